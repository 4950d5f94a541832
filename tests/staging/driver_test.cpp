// The staging driver: clearing the staging folder and the order of the builders.
#include "engine/paradox/store_file.h"
#include "engine/types/engine_error.h"
#include "staging/file_list.h"
#include "staging/open_project.h"
#include "staging_fixture.h"

#ifndef _WIN32
#include <unistd.h>
#endif

#include <QDir>
#include <QFile>

namespace tovantra::staging::testing {
namespace {

using DriverTest = StagingTest;

void touch(const QString& path, bool readOnly) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
  f.write("x");
  f.close();
  if (readOnly) QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadOther);
}

TEST_F(DriverTest, ClearStagingDeletesLeftoversOfTheFourTablesOnly) {
  const QStringList leftovers = {"xLocation.DB", "XLOCATION.PX", "xlocation.XG0", "xQvCosts.DB",
                                 "xQvCosts.VAL", "XQVITEMS.DB",  "xQvOptions.MB", "xQvOptions.px"};
  const QStringList kept = {"xLocationOld.DB", "xQvItems2.DB", "xQvCosts", "other.DB"};
  for (int i = 0; i < leftovers.size(); ++i)
    touch(QDir(stagingFolder()).filePath(leftovers[i]), i % 2 == 0);
  for (const QString& name : kept) touch(QDir(stagingFolder()).filePath(name), true);
  QDir(stagingFolder()).mkdir("xQvItems.sub");  // a folder is not a file of the table

  dm.ClearStaging();
  EXPECT_TRUE(ui.messages.isEmpty()) << ui.messages.join('\n').toStdString();
  QStringList left =
      QDir(stagingFolder()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
  left.sort();
  QStringList expected = kept + QStringList{"xQvItems.sub"};
  expected.sort();
  EXPECT_EQ(left, expected);
}

TEST_F(DriverTest, DeleteFileListDeletesTheNamedFilesAndPassesOverMissingOnes) {
  // A name that is not there is no error; a missing folder cannot clear anything either.
  EXPECT_TRUE(DeleteFileList(stagingFolder() + "/", {"missing.DB"}, ui));
  EXPECT_TRUE(ui.messages.isEmpty());
  touch(QDir(stagingFolder()).filePath("a.DB"), false);
  EXPECT_TRUE(DeleteFileList(stagingFolder() + "/", {"a.DB"}, ui));
  EXPECT_FALSE(QFile::exists(QDir(stagingFolder()).filePath("a.DB")));
}

TEST_F(DriverTest, DeleteFileListWarnsWhenAFileCannotBeMadeWritable) {
  // A file of another owner: only the superuser may make it writable.
#ifdef _WIN32
  GTEST_SKIP() << "built on a link to a file of another Linux user";
#else
  if (::geteuid() == 0) GTEST_SKIP() << "the superuser may make any file writable";
#endif
  const QString locked = QDir(stagingFolder()).filePath("locked.DB");
  ASSERT_TRUE(QFile::link("/etc/passwd", locked));
  touch(QDir(stagingFolder()).filePath("b.DB"), true);
  EXPECT_FALSE(DeleteFileList(stagingFolder() + "/", {"locked.DB", "b.DB"}, ui));
  EXPECT_EQ(ui.warnings, QStringList{"Unable to Delete:\r" + QDir::toNativeSeparators(locked)});
  EXPECT_EQ(ui.messages, ui.warnings);
  EXPECT_FALSE(QFile::exists(QDir(stagingFolder()).filePath("b.DB"))) << "the next name goes on";
}

TEST_F(DriverTest, APhaseListThatCannotBeReadIsAWarningAndTheProjectIsNoLongerOpen) {
  TinyProject project = TinyProject::Complete();
  project.drop("phase");
  bind(project);
  app.AppPath = dir_.path();
  quantiv.ProjectOpen = true;
  EXPECT_EQ(LoadOpenedProject(session, app, quantiv, ui, {}), std::nullopt);
  EXPECT_FALSE(quantiv.ProjectOpen);
  EXPECT_EQ(ui.warnings, QStringList{"Table open error @ " + projectFolder() + "\r\n\r\n" +
                                     " Check path in Edit|Preferences"});
  EXPECT_EQ(ui.messages, ui.warnings);
}

TEST_F(DriverTest, BuildStagingBindsBothFoldersAndStagesEverything) {
  build(TinyProject::Complete());
  EXPECT_FALSE(aborted) << ui.messages.join('\n').toStdString();
  EXPECT_TRUE(ui.messages.isEmpty()) << ui.messages.join('\n').toStdString();
  EXPECT_EQ(dm.ProjectDatabase.params(), QStringList{"Path=" + projectFolder()});
  EXPECT_EQ(dm.TempDatabase.params(), QStringList{"Path=" + stagingFolder()});
  EXPECT_TRUE(dm.ProjectDatabase.connected());
  EXPECT_TRUE(dm.TempDatabase.connected());
  for (const char* table : {"XLOCATION", "XQVCOSTS", "XQVITEMS", "XQVOPTIONS"})
    EXPECT_TRUE(stagingFileExists(table)) << table;
  EXPECT_EQ(proj.Contacts[1].Name, "Acme Builders");
  EXPECT_EQ(ui.position, 0);

  // A second open starts from an empty staging folder.
  dm.ClearStaging();
  EXPECT_FALSE(dm.ProjectDatabase.connected());
  EXPECT_TRUE(dm.TempDatabase.params().isEmpty());
  EXPECT_TRUE(QDir(stagingFolder()).entryList(QDir::Files).isEmpty());
}

// The staging folder's edits wait for one synced write at close; the project's are synced one by
// one, as the work-order write-back needs.
TEST_F(DriverTest, OnlyStagingTableEditsPutOffTheirSync) {
  build(TinyProject::Complete());
  ASSERT_FALSE(aborted) << ui.messages.join('\n').toStdString();
  const std::pair<const QString*, const char*> tables[] = {{&kProjectAlias, "QNTV_PRD"},
                                                           {&kTempAlias, "XQVITEMS"}};
  for (const auto& [alias, name] : tables) {
    SCOPED_TRACE(name);
    engine::Table table(session);
    table.setDatabaseName(*alias);
    table.setTableName(QString::fromLatin1(name));
    table.open();
    int syncs = 0;
    engine::setStoreFaultHook([&syncs](engine::StoreOp op, const QString&) {
      if (op == engine::StoreOp::Sync) ++syncs;
      return engine::StoreFault::None;
    });
    table.first();
    table.edit();
    table.setValue(QStringLiteral("COMMENTS"), T("edited"));
    table.post();
    table.close();  // where a project table's edits are synced
    engine::setStoreFaultHook(nullptr);
    EXPECT_EQ(syncs > 0, alias == &kProjectAlias);
  }
}

TEST_F(DriverTest, AFailingItemQueryLeavesHeaderLocationsAndCostsStaged) {
  TinyProject p = TinyProject::Complete();
  p.drop("revision");
  build(p);
  EXPECT_TRUE(aborted);
  EXPECT_EQ(proj.Estimator, "Eve Estimator");
  EXPECT_TRUE(stagingFileExists("XLOCATION"));
  EXPECT_TRUE(stagingFileExists("XQVCOSTS"));
  EXPECT_FALSE(stagingFileExists("XQVITEMS"));
  EXPECT_FALSE(stagingFileExists("XQVOPTIONS"));
}

TEST_F(DriverTest, AMissingProjectTableEndsTheBuildWithItsError) {
  TinyProject p = TinyProject::Complete();
  p.drop("Location");
  EXPECT_THROW(build(p), engine::EngineError);
  EXPECT_FALSE(stagingFileExists("XQVITEMS"));
}

}  // namespace
}  // namespace tovantra::staging::testing
