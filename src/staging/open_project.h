// Opening a project, as the main window and the command-line exporter both do it: the project
// chosen in the catalogue replaces the open one and its staging, and once the staging is built
// the project's phase list is read with the phases it remembers as exported.
#pragma once

#include <QString>
#include <functional>
#include <optional>

#include "core/app_rec.h"
#include "core/reporter.h"
#include "engine/session.h"
#include "environment/project_catalogue.h"
#include "environment/quantiv_rec.h"
#include "staging/data_module.h"

namespace tovantra::staging {

// Clears the staging and makes the catalogue's choice the open project; true when one was found.
// A choice that was not found (its folder deleted) leaves no project open: the previous one's
// staging is gone all the same.
bool TakeChosenProject(TDataModule1& data, const environment::TOpenRec& chosen,
                       environment::TQuantivRec& rec, bool& stagingAborted);

// The open project as the catalogue hands a choice back; not found when no project is open.
environment::TOpenRec OpenProjectChoice(const environment::TQuantivRec& rec);

// After the build: the debug-log line, the project's phase memory from the settings file and its
// phase list (ProjectAlias), with the remembered phase selected and the exported ones marked.
// Answers the selected index (-1 when the project has no phase with item lines). When the list
// cannot be read the user is warned, the project no longer counts as open, and nothing is answered.
// `added` hears of each phase as it is read.
std::optional<int> LoadOpenedProject(engine::Session& session, core::TAppRec& app,
                                     environment::TQuantivRec& rec, core::Reporter& reporter,
                                     const std::function<void(const core::TPhaseRec&)>& added);

}  // namespace tovantra::staging
