#include "staged_space.h"

#include <QDir>

#include "engine/table.h"
#include "sample_space.h"

namespace tovantra::e2e {

StagedSpace::StagedSpace(const QString& folder, std::uint64_t seed)
    : root_(folder),
      dm_(session, {app, quantiv, header, aborted}, {reporter, [](int, const QString&) {}}) {
  samplespace::writeSampleSpace(root_ + "/space", {samplespace::SpaceSize::Small, seed});
  app.myTemp = root_ + "/myTemp";
  QDir().mkpath(app.myTemp);
  quantiv.UserName = QStringLiteral("MLABELLE");
}

QStringList StagedSpace::Projects() const {
  return QDir(root_ + "/space/Projects").entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
}

QString StagedSpace::ProjectFolder(const QString& project) const {
  return root_ + "/space/Projects/" + project;
}

bool StagedSpace::Stage(const QString& project) {
  // Both labour levels for the two office blocks, as the staging dumps were made.
  app.IncLaborL1 = project.startsWith(QStringLiteral("OFFICEBLK"));
  quantiv.ProjectFolder = ProjectFolder(project);
  dm_.ClearStaging();
  aborted = false;
  reporter.messages.clear();
  dm_.BuildStaging();
  return !aborted && reporter.messages.isEmpty();
}

exporting::ProjectNames StagedSpace::Names(const QString& project) {
  engine::Table catalogue(session);
  catalogue.setDatabaseName(root_ + "/space/System");
  catalogue.setTableName(QStringLiteral("Projname"));
  catalogue.open();
  exporting::ProjectNames names;
  for (catalogue.first(); !catalogue.eof(); catalogue.next()) {
    if (catalogue.asString(QStringLiteral("ShortName")).compare(project, Qt::CaseInsensitive))
      continue;
    names = {catalogue.asString(QStringLiteral("ShortName")),
             catalogue.asString(QStringLiteral("LongName"))};
  }
  catalogue.close();
  return names;
}

QList<core::TPhaseRec> StagedSpace::Phases(const QString& project) {
  engine::Table table(session);
  table.setDatabaseName(ProjectFolder(project));
  table.setTableName(QStringLiteral("phase"));
  table.open();
  QList<core::TPhaseRec> phases;
  for (table.first(); !table.eof(); table.next()) {
    core::TPhaseRec p;
    p.Name = table.asString(QStringLiteral("Name"));
    p.Desct = table.asString(QStringLiteral("Desct"));
    p.Link_Phs = qint32(table.asInteger(QStringLiteral("Link_Phs")));
    p.Issue_Date = table.asDateTime(QStringLiteral("Issue_Date"));
    p.End_Date = table.asDateTime(QStringLiteral("End_Date"));
    phases << p;
  }
  table.close();
  return phases;
}

}  // namespace tovantra::e2e
