#include "cli/listing.h"

#include <QDir>
#include <algorithm>
#include <cstdio>

#include "core/settings.h"
#include "environment/project_catalogue.h"
#include "platform/console.h"
#include "staging/phase_views.h"

namespace tovantra::cli {

namespace {

void printLine(const QStringList& values) {
  platform::writeText(stdout, values.join(QLatin1Char('\t')) + QLatin1Char('\n'));
}

QString isoDate(const QDateTime& moment, const char* format) {
  return moment.isValid() ? moment.toString(QLatin1String(format)) : QString();
}

}  // namespace

ExitCode ListProjects(CommandContext& context) {
  environment::ProjectCatalogue catalogue(context.env.Session, context.env.QuantivRec,
                                          context.env.OpenRec, context.terminal);
  QList<QStringList> rows;
  try {
    catalogue.OpenCatalogue();
    engine::Query& query = catalogue.query();
    for (query.first(); !query.eof(); query.next())
      rows.append({query.asString(QStringLiteral("LongName")),
                   query.asString(QStringLiteral("ShortName")),
                   isoDate(query.asDateTime(QStringLiteral("Modified")), "yyyy-MM-dd HH:mm")});
    query.close();
  } catch (const std::exception& error) {
    context.terminal.Message("Cannot read the project list of " +
                             QDir::toNativeSeparators(catalogue.SystemFolder()) + "\r\n" +
                             QString::fromUtf8(error.what()));
    return kNotFound;
  }
  std::stable_sort(rows.begin(), rows.end(), [](const QStringList& a, const QStringList& b) {
    return a[0].compare(b[0], Qt::CaseInsensitive) < 0;
  });
  for (const QStringList& row : rows) printLine(row);
  return kExported;
}

ExitCode ListPhases(CommandContext& context) {
  if (const auto failed = ChooseProject(context, context.options.project)) return *failed;
  const environment::TOpenRec& project = context.env.OpenRec;
  core::TExportRec& state = context.app.Export;
  core::ReadPhaseMemory(context.app, project.ShortName);
  engine::Query checklist(context.env.Session);
  checklist.setDatabaseName(project.ProjectFolder);
  checklist.setSql(staging::ChecklistSql());
  try {
    staging::ReadPhaseList(checklist, state, nullptr);
  } catch (const std::exception& error) {
    context.terminal.Message("Table open error @ " + project.ProjectFolder + "\r\n" +
                             QString::fromUtf8(error.what()));
    return kStagingFailed;
  }
  staging::MarkExportedFromMemory(state);
  for (const core::TPhaseRec& phase : state.Phases)
    printLine({phase.Name, phase.Desct, isoDate(phase.Issue_Date, "yyyy-MM-dd"),
               isoDate(phase.End_Date, "yyyy-MM-dd"),
               phase.Exported ? QStringLiteral("exported") : QStringLiteral("not exported")});
  return kExported;
}

}  // namespace tovantra::cli
