// The command's progress line as a real export run drives it, over the export tests' small
// staging fixture, written into a file that stands in for the terminal.
#include <gtest/gtest.h>

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>

#include "cli/terminal.h"
#include "export/export_flow.h"
#include "export/export_run.h"
#include "staging_tables.h"

namespace tovantra::cli {
namespace {

// Counts the event rounds the run asks for, item lines or not.
class CountingTerminal : public Terminal {
 public:
  explicit CountingTerminal(FILE* errors) : Terminal(false, errors, true) {}
  void ProcessEvents() override {
    ++events;
    Terminal::ProcessEvents();
  }
  int events = 0;
};

QString readAll(FILE* file) {
  std::fflush(file);
  std::rewind(file);
  QByteArray bytes;
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) bytes.append(buffer, n);
  return QString::fromLocal8Bit(bytes);
}

TEST(TerminalProgress, CountsTheItemLinesWrittenNotTheEventRoundsOfTheEnginesLongSteps) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString staging = dir.filePath(QStringLiteral("staging"));
  ASSERT_TRUE(QDir().mkpath(staging));
  exporting::testing::StagingData data = exporting::testing::SmallProject();
  const exporting::testing::CostRow other = data.costs.front();
  for (int i = 0; i < 3000; ++i) {  // cost lines outside the phase: a first query that takes long
    data.costs.push_back(other);
    data.costs.back().LineId = 100000 + i;
  }
  engine::Session session;
  exporting::testing::WriteStagingTables(session, staging, data);

  core::TAppRec app;
  app.Inbox = dir.filePath(QStringLiteral("inbox"));
  app.ContactType = 1;
  core::TPhaseRec phase;
  phase.Link_Phs = 10;  // three item lines in two locations
  phase.Name = QStringLiteral("Phase 1");
  app.Export.Phases = {phase};
  app.Export.ItemCount = 3;
  ASSERT_TRUE(exporting::SelectPhaseForExport(app.Export, 0, QStringLiteral("Oak Tower")));
  const exporting::ExportJob job = exporting::MakeExportJob(
      app, staging, {QStringLiteral("OAK"), QStringLiteral("Oak Tower")}, staging::TProjRec());

  const std::unique_ptr<FILE, int (*)(FILE*)> screen(std::tmpfile(), &std::fclose);
  ASSERT_NE(screen, nullptr);
  CountingTerminal terminal(screen.get());
  terminal.BeginExport(app.Export.ItemCount);
  exporting::ExportRun run(session, terminal);
  run.SetEventInterval(0);  // an event round at every check of the engine, as on a slow machine
  const exporting::ExportOutcome outcome = run.Run(job);
  terminal.EndExport();
  const QString shown = readAll(screen.get());

  ASSERT_TRUE(outcome.Saved);
  ASSERT_EQ(outcome.LineCount, 3);
  ASSERT_GT(terminal.events, outcome.LineCount) << "no event rounds without an item line";
  QList<int> counts;
  for (const QRegularExpressionMatch& m :
       QRegularExpression(QStringLiteral("\\] (\\d+)/3")).globalMatch(shown))
    counts << m.captured(1).toInt();
  ASSERT_FALSE(counts.isEmpty()) << shown.toStdString();
  EXPECT_EQ(counts.first(), 0);
  EXPECT_EQ(counts.last(), 3) << shown.toStdString();  // the bar as the run ended
  for (int count : counts) EXPECT_LE(count, 3) << shown.toStdString();
}

}  // namespace
}  // namespace tovantra::cli
