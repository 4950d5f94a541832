// Who works and which project comes first: the login or a title from the command line, then
// the user's details and recent projects, then the project list when nothing was found.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

#include "core/reporter.h"
#include "engine/session.h"
#include "environment/project_catalogue.h"
#include "environment/quantiv_rec.h"
#include "platform/registry.h"

namespace tovantra::environment {

struct UserAndProjectSteps {
  // Shows the login dialog with `loginName`; true when accepted, `loginName` then holds the name.
  std::function<bool(QString& loginName)> Login;
  // Shows the project list modally.
  std::function<void()> ShowOpenProject;
};

// `arguments` are the command-line parameters after the program name.
void ChooseUserAndProject(const QStringList& arguments, TQuantivRec& rec,
                          ProjectCatalogue& catalogue, const platform::Registry& registry,
                          engine::Session& session, core::Reporter& reporter,
                          const UserAndProjectSteps& steps);

}  // namespace tovantra::environment
