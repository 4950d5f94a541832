#include "app/settings_summary.h"

#include "export/export_records.h"

namespace tovantra::app {

QString YesNo(bool value) {
  return value ? "Yes" : "No";
}

AboutTexts AboutLabelTexts(const platform::VersionInfo& version, const QString& compiled) {
  return {version.ProductName, "File version: " + version.FileVersion, "Compiled: " + compiled,
          "Copyright: " + version.LegalCopyright, "Comments: " + version.Comments};
}

QStringList SettingsSummary(const core::TAppRec& app, const environment::TQuantivRec& quantiv,
                            const staging::TProjRec& proj) {
  // A contact type the settings file got wrong names no contact rather than a stray one.
  const staging::TContactRec* contact = exporting::ChosenContact(proj, app.ContactType);
  return {
      "",
      "quantiv",
      "\tConnect\t" + app.AppPath,
      "\tTEMP\t" + app.myTemp,
      "\tPRIV\t" + app.myPriv,
      "\tData\t" + quantiv.DataPath,
      "\tUser\t" + quantiv.UserName,
      "",
      "Logging",
      "\tInclude Milestones\t" + YesNo(app.IncMileLog),
      "\tMilestone\t\t" + QString::number(app.MileIndex),
      "\tInclude Reference field\t" + YesNo(app.IncRefLog),
      "",
      "My file",
      "\tProject\t" + quantiv.ProjectName,
      "\tFolder\t" + quantiv.ProjectFolder,
      "",
      "VANTRA",
      "\tInbox\t" + app.Inbox,
      "",
      "Export",
      "\tJob Contact\tContact" + QString::number(app.ContactType) + ": " +
          (contact ? contact->Name : QString()),
      "\tInclude Site labor " + quantiv.Labels.Labor2 + "\t" + YesNo(app.IncLaborL1),
      "",
      "\tSave Logfile\t\t" + YesNo(app.SaveLog),
      "",
  };
}

}  // namespace tovantra::app
