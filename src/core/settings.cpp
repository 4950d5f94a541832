#include "core/settings.h"

#include <QFileInfo>

#include "core/export_log.h"
#include "platform/ini_file.h"
#include "platform/text_file.h"

namespace tovantra::core {

namespace {

QString defaultInbox(const TAppRec& app) {
  return app.AppPath + "/VTInbox";
}

void resetSettings(TAppRec& app) {
  app.SaveLog = false;
  app.IncLaborL1 = false;
  app.ContactType = 1;
  app.IncMileLog = false;
  app.IncRefLog = false;
  app.MileIndex = 0;
}

}  // namespace

QString SettingsFilePath(const TAppRec& app) {
  return app.AppPath + "/" + kSettingsFileName;
}

void InitAppRec(TAppRec& app, const AppPlace& place, DebugLog& log) {
  const QFileInfo exe(place.ExecutableFile);
  app.AppPath = platform::withoutTrailingSeparator(exe.absolutePath());
  log.Open(app.AppPath + "/DEBUG.LOG");
  const QString exeBase = exe.completeBaseName();
  app.TempDir = platform::temporaryFolder(place.Env);
  app.myTemp = app.TempDir + "/" + exeBase;
  if (!platform::folderExists(app.myTemp)) platform::forceFolders(app.myTemp);
  app.PrivDir = app.AppPath + "/Priv";
  app.myPriv = app.PrivDir + "/" + exeBase;
  resetSettings(app);
  app.Export = TExportRec{};
  ReadIni(app);
}

void ReadIni(TAppRec& app) {
  const platform::IniFile ini(SettingsFilePath(app));
  app.SaveLog = ini.ReadBool("SYSTEM", "SaveLog", false);
  app.IncLaborL1 = ini.ReadBool("SYSTEM", "IncLaborL1", false);
  app.ContactType = ini.ReadInteger("SYSTEM", "ContactType", 1);
  if (app.ContactType < 1 || app.ContactType > 4) app.ContactType = 1;
  app.Inbox = ini.ReadString("VANTRA", "Inbox", defaultInbox(app));
  if (app.Inbox.isEmpty()) app.Inbox = defaultInbox(app);
  app.IncMileLog = ini.ReadBool("OPTIONS", "INCMILELOG", false);
  app.IncRefLog = ini.ReadBool("OPTIONS", "INCREFLOG", false);
  app.MileIndex = ini.ReadInteger("OPTIONS", "MILEINDEX", 0);
}

void WriteIni(const TAppRec& app, const ProjectRef& project) {
  platform::IniFile ini(SettingsFilePath(app));
  ini.WriteBool("SYSTEM", "SaveLog", app.SaveLog);
  ini.WriteBool("SYSTEM", "IncLaborL1", app.IncLaborL1);
  ini.WriteInteger("SYSTEM", "ContactType", app.ContactType);
  ini.WriteString("VANTRA", "Inbox", app.Inbox);
  ini.WriteBool("OPTIONS", "INCMILELOG", app.IncMileLog);
  ini.WriteBool("OPTIONS", "INCREFLOG", app.IncRefLog);
  ini.WriteInteger("OPTIONS", "MILEINDEX", app.MileIndex);
  if (project.ProjectOpen && app.SaveLog) {
    ini.WriteString(project.ProjectShortName, "MRU_PHASE", app.Export.MruPhases.join(','));
    ini.WriteInteger(project.ProjectShortName, "PHASE_INDEX", app.Export.PhaseIndex);
  }
}

void ReadPhaseMemory(TAppRec& app, const QString& projectShortName) {
  const platform::IniFile ini(SettingsFilePath(app));
  const QString phases = ini.ReadString(projectShortName, "MRU_PHASE", QString());
  app.Export.MruPhases.clear();
  for (const QString& entry : phases.split(',', Qt::SkipEmptyParts)) {
    if (!entry.trimmed().isEmpty()) app.Export.MruPhases << entry.trimmed();
  }
  app.Export.PhaseIndex = ini.ReadInteger(projectShortName, "PHASE_INDEX", -1);
}

bool DoneAppRec(TAppRec& app, const ProjectRef& project,
                const std::optional<QStringList>& exportLog, Reporter& reporter) {
  bool saved = false;
  for (;;) {
    try {
      WriteIni(app, project);
      if (app.SaveLog && exportLog) SaveExportLog(app, *exportLog);
      saved = true;
      break;
    } catch (const platform::WriteError& error) {
      if (!reporter.AskRetry(error.message())) break;
    }
  }
  app.Export.Phases.clear();
  app.Export.MruPhases.clear();
  return saved;
}

}  // namespace tovantra::core
