// Every project of the small sample space staged through the data module and every phase of it
// exported without a window; each file compared byte for byte with the expected file kept in
// tests/data/export/<project>/. A phase without item lines gives no file.
// TOVANTRA_UPDATE_EXPORT_FILES=1 writes the expected files afresh instead of comparing.
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "export/export_flow.h"
#include "export/export_run.h"
#include "staged_space.h"
#include "support/expected_file.h"

namespace tovantra::e2e {
namespace {

const QLocale kEnglish(QLocale::English, QLocale::UnitedStates);

// A view that only keeps the messages: the lines are compared through the saved file.
class QuietView : public exporting::ExportView {
 public:
  QStringList messages;
  void SetCaption(const QString&) override {}
  void AppendLine(const QString&) override {}
  void SetProgressMaximum(int) override {}
  void SetProgress(int) override {}
  void SetLocationLabel(const QString&) override {}
  void SetStatusLabel(const QString&) override {}
  void SetPathLabel(const QString&) override {}
  void ProcessEvents() override {}
  void Message(const QString& text) override { messages << text; }
};

QByteArray readBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void compareWithExpected(const QString& expectedPath, const QByteArray& actual) {
  ::tovantra::testing::CompareWithExpectedFile(expectedPath, actual,
                                               "TOVANTRA_UPDATE_EXPORT_FILES");
}

TEST(ExportEndToEnd, EveryPhaseOfTheSmallSpaceExportsAsItsExpectedFile) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  StagedSpace space(dir.path(), 1);
  space.app.Inbox = dir.filePath(QStringLiteral("VTInbox"));
  const QString expected = QStringLiteral(TOVANTRA_EXPORT_EXPECTED);
  const QStringList projects = space.Projects();
  ASSERT_FALSE(projects.isEmpty());
  int files = 0, emptyPhases = 0;
  for (const QString& project : projects) {
    SCOPED_TRACE(project.toStdString());
    ASSERT_TRUE(space.Stage(project)) << space.reporter.messages.join('\n').toStdString();
    const exporting::ProjectNames names = space.Names(project);
    ASSERT_FALSE(names.LongName.isEmpty());
    space.app.Export = core::TExportRec();
    space.app.Export.Phases = space.Phases(project);
    for (int i = 0; i < space.app.Export.Phases.size(); ++i) {
      SCOPED_TRACE(space.app.Export.Phases[i].Name.toStdString());
      ASSERT_TRUE(exporting::SelectPhaseForExport(space.app.Export, i, names.LongName));
      const exporting::ExportJob job =
          exporting::MakeExportJob(space.app, space.StagingFolder(), names, space.header);
      QuietView view;
      exporting::ExportRun run(space.session, view, exporting::ExportFormat(kEnglish));
      const exporting::ExportOutcome out = run.Run(job);
      EXPECT_TRUE(view.messages.isEmpty()) << view.messages.join('\n').toStdString();
      EXPECT_FALSE(out.Aborted);
      if (out.LineCount == 0) {
        // No item line of the phase: no file, and none kept.
        EXPECT_FALSE(out.Saved);
        EXPECT_FALSE(QFile::exists(out.Path));
        EXPECT_FALSE(
            QFile::exists(expected + "/" + project + "/" + QFileInfo(out.Path).fileName()));
        ++emptyPhases;
        continue;
      }
      ASSERT_TRUE(out.Saved);
      compareWithExpected(expected + "/" + project + "/" + QFileInfo(out.Path).fileName(),
                          readBytes(out.Path));
      ++files;
    }
  }
  // The space holds phases of both kinds; the expected files are all in use.
  EXPECT_GT(files, 0);
  EXPECT_GT(emptyPhases, 0);
  int kept = 0;
  for (const QString& project : projects)
    kept += QDir(expected + "/" + project).entryList({QStringLiteral("*.txt")}, QDir::Files).size();
  EXPECT_EQ(kept, files);
}

}  // namespace
}  // namespace tovantra::e2e
