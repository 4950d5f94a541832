#include "staging/open_project.h"

#include "core/debug_log.h"
#include "core/settings.h"
#include "staging/phase_views.h"

namespace tovantra::staging {

bool TakeChosenProject(TDataModule1& data, const environment::TOpenRec& chosen,
                       environment::TQuantivRec& rec, bool& stagingAborted) {
  data.ClearStaging();
  stagingAborted = false;
  rec.ProjectOpen = false;
  if (!chosen.Found) return false;
  rec.ProjectName = chosen.LongName;
  rec.ProjectFolder = chosen.ProjectFolder;
  rec.ProjectShortName = chosen.ShortName;
  rec.ProjectPassword = chosen.Password;
  rec.ProjectOpen = true;
  return true;
}

environment::TOpenRec OpenProjectChoice(const environment::TQuantivRec& rec) {
  if (!rec.ProjectOpen) return {};
  return {true, rec.ProjectFolder, rec.ProjectShortName, rec.ProjectName, rec.ProjectPassword};
}

std::optional<int> LoadOpenedProject(engine::Session& session, core::TAppRec& app,
                                     environment::TQuantivRec& rec, core::Reporter& reporter,
                                     const std::function<void(const core::TPhaseRec&)>& added) {
  core::WriteDebugLog("Project Open       = " + rec.ProjectName);
  core::ReadPhaseMemory(app, rec.ProjectShortName);
  core::TExportRec& state = app.Export;
  ResetPhaseState(state);
  if (!rec.ProjectOpen) return std::nullopt;
  engine::Query checklist(session);
  checklist.setDatabaseName(kProjectAlias);
  checklist.setSql(ChecklistSql());
  try {
    ReadPhaseList(checklist, state, added);
    const int selected = ChooseRememberedPhase(state);
    MarkExportedFromMemory(state);
    return selected;
  } catch (const std::exception&) {
    reporter.Warning("Table open error @ " + rec.ProjectFolder + "\r\n" + "\r\n" +
                     " Check path in Edit|Preferences");
    rec.ProjectOpen = false;
    return std::nullopt;
  }
}

}  // namespace tovantra::staging
