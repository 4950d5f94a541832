#include "platform/folders.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>

namespace tovantra::platform {
namespace {

EnvLookup fakeEnv(QMap<QString, QString> vars) {
  return [vars](const QString& name) { return vars.value(name); };
}

TEST(TemporaryFolder, FallsBackInOrderAndNeverToTheRoot) {
  struct Case {
    QMap<QString, QString> env;
    QString expected;
  };
  const Case cases[] = {
      {{{"Temp", "/srv/t/"}, {"TEMP", "/a"}}, "/srv/t"},
      {{{"TEMP", "/a"}, {"TMP", "/b"}}, "/a"},
      {{{"Temp", "  "}, {"TMP", "/b"}, {"TMPDIR", "/c"}}, "/b"},
      {{{"TMPDIR", "/c//"}}, "/c"},
  };
  for (const Case& c : cases) EXPECT_EQ(temporaryFolder(fakeEnv(c.env)), c.expected);

  const QString fallback = temporaryFolder(fakeEnv({}));
  EXPECT_FALSE(fallback.isEmpty());
  EXPECT_NE(fallback, "/");
  EXPECT_TRUE(folderExists(fallback));
}

// Where each user's settings and logs go when the program folder cannot be written.
TEST(UserConfigFolder, IsTheSystemsFolderForEachUsersSettings) {
  struct Case {
    QMap<QString, QString> env;
    QString expected;
  };
  const QString appData = "C:\\Users\\ann\\AppData\\Roaming\\";
#ifdef Q_OS_WIN
  const Case cases[] = {
      {{{"APPDATA", appData}, {"XDG_CONFIG_HOME", "C:/xdg"}}, "C:/Users/ann/AppData/Roaming"},
      {{{"APPDATA", "AppData"}, {"HOME", "C:/Users/ann"}}, ""},
      {{{"HOME", "C:/Users/ann"}}, ""},
  };
#else
  const Case cases[] = {
      {{{"XDG_CONFIG_HOME", "/srv/cfg/"}, {"HOME", "/home/ann"}}, "/srv/cfg"},
      {{{"XDG_CONFIG_HOME", "cfg"}, {"HOME", "/home/ann/"}}, "/home/ann/.config"},
      {{{"APPDATA", appData}, {"HOME", "/home/ann"}}, "/home/ann/.config"},
      {{{"APPDATA", appData}}, ""},
  };
#endif
  for (const Case& c : cases)
    EXPECT_EQ(userConfigFolder(fakeEnv(c.env)), c.expected) << c.env.first().toStdString();
}

TEST(DrivePart, IsTheDriveOrShareOfAWindowsPathAndEmptyOtherwise) {
  const std::pair<const char*, const char*> cases[] = {
      {"C:\\Quantiv\\Projects\\P1", "C:"},
      {"d:/data", "d:"},
      {"\\\\server\\share\\Projects\\P1", "\\\\server\\share"},
      {"\\\\server\\share", "\\\\server\\share"},
      {"//nas/est/p", "//nas/est"},
      {"\\\\server", ""},
      {"\\\\server\\", ""},
      {"/home/est/Projects/P1", ""},
      {"Projects\\P1", ""},
      {"", ""},
  };
  for (const auto& [path, drive] : cases) EXPECT_EQ(drivePart(path), drive) << path;
}

TEST(DeleteFiles, DeletesPlainFilesOnlyAndKeepsFoldersAndHiddenFiles) {
  QTemporaryDir dir;
  for (const char* name : {"a.DB", "b", ".hidden", "sub/c.txt"}) {
    const QString path = dir.filePath(name);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  EXPECT_EQ(deleteFiles(dir.filePath("*.*")), 2);
  EXPECT_FALSE(QFile::exists(dir.filePath("a.DB")));
  EXPECT_FALSE(QFile::exists(dir.filePath("b")));
  EXPECT_TRUE(QFile::exists(dir.filePath(".hidden")));
  EXPECT_TRUE(QFile::exists(dir.filePath("sub/c.txt")));
  EXPECT_EQ(deleteFiles(dir.filePath("nothere/*.*")), 0);
}

TEST(ForceFolders, CreatesParentsAndReportsFailureByItsResult) {
  QTemporaryDir dir;
  EXPECT_TRUE(forceFolders(dir.filePath("a/b/c")));
  EXPECT_TRUE(folderExists(dir.filePath("a/b/c")));
  QFile file(dir.filePath("plain"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  EXPECT_FALSE(forceFolders(dir.filePath("plain/sub")));
  EXPECT_FALSE(forceFolders(""));

  QString whyNot;
  EXPECT_TRUE(forceFolders(dir.filePath("d/e"), whyNot));
  EXPECT_TRUE(forceFolders(dir.filePath("d/e"), whyNot)) << "an existing folder is no failure";
  EXPECT_TRUE(whyNot.isEmpty());
  EXPECT_FALSE(forceFolders(dir.filePath("plain/sub"), whyNot));
  EXPECT_EQ(whyNot, "Cannot create " + dir.filePath("plain/sub") + ": Not a directory");
  EXPECT_FALSE(forceFolders(dir.filePath("plain"), whyNot));
  EXPECT_EQ(whyNot.toStdString(),
            ("Cannot create " + dir.filePath("plain") + ": Not a directory").toStdString());
}

}  // namespace
}  // namespace tovantra::platform
