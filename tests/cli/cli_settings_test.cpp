// The command and the window share the settings file: what the command leaves out comes from it,
// what it is told overrides it for that run only, and a saved export is remembered there and in
// the export log as the window remembers it.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "command_runner.h"
#include "support/expected_file.h"

namespace tovantra::clitest {
namespace {

const QString kOffice = QStringLiteral("Office Block");
const QString kPhase = QStringLiteral("Phase 2");
const QString kFile = QStringLiteral("Office_Block_Phase_2.txt");

QString settingsText(const QString& inbox) {
  return QStringLiteral(
             "[SYSTEM]\r\nSaveLog=1\r\nIncLaborL1=1\r\nContactType=1\r\n"
             "[VANTRA]\r\nInbox=%1\r\n"
             "[OPTIONS]\r\nINCMILELOG=0\r\nINCREFLOG=0\r\nMILEINDEX=0\r\n")
      .arg(inbox);
}

QStringList phaseRow(const QByteArray& listing, const QString& phase) {
  for (const QString& line : QString::fromUtf8(listing).split('\n'))
    if (line.startsWith(phase + "\t")) return line.split('\t');
  return {};
}

TEST(CliSettings, SettingsLeftOutComeFromTheWindowsSettingsFile) {
  CommandRunner runner;
  runner.AddInbox = false;
  const QString inbox = runner.Root() + "/from-settings";
  runner.WriteSettings(settingsText(inbox));
  const CommandResult r =
      runner.Run({QStringLiteral("--project"), kOffice, QStringLiteral("--phase"), kPhase});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  // The settings' import folder, and both labour levels as IncLaborL1=1 asks.
  ::tovantra::testing::CompareWithExpectedFile(
      QStringLiteral(TOVANTRA_EXPORT_EXPECTED) + "/OFFICEBLK/" + kFile,
      ReadBytes(inbox + "/" + kFile), "TOVANTRA_UPDATE_EXPORT_FILES_NEVER");
}

TEST(CliSettings, TheWindowsOwnCopyInTheUsersConfigurationFolderIsShared) {
  // Installed where the user may not write, the window keeps its settings in
  // <config>/toVANTRA/; once that copy exists it is the one read, by the command too.
  CommandRunner runner;
  runner.AddInbox = false;
  runner.WriteSettings(settingsText(runner.Root() + "/beside-the-program"));
  const QString userCopy = runner.Root() + "/config/toVANTRA/toVANTRA.INI";
  ASSERT_TRUE(QDir().mkpath(QFileInfo(userCopy).path()));
  QFile file(userCopy);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(settingsText(runner.Root() + "/users-copy").toUtf8());
  file.close();
  const CommandResult r = runner.Run(ExportArgs(kOffice, kPhase));
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_TRUE(QFile::exists(runner.Root() + "/users-copy/" + kFile));
  EXPECT_FALSE(QFile::exists(runner.Root() + "/beside-the-program/" + kFile));
}

TEST(CliSettings, WithoutSpaceTheEstimatingApplicationsDataPathIsTheSpace) {
  CommandRunner runner;
  runner.AddSpace = false;
  // No registry: the data path falls back to the program folder, which is no project space.
  const CommandResult none = runner.Run({QStringLiteral("--list-projects")});
  EXPECT_EQ(none.exitCode, 3);
  EXPECT_TRUE(none.err.contains("Cannot read the project list of")) << none.err.toStdString();
  runner.SetEnv(QStringLiteral("TOVANTRA_REGISTRY"), runner.Space() + "/registry.reg");
  const CommandResult listed = runner.Run({QStringLiteral("--list-projects")});
  EXPECT_EQ(listed.exitCode, 0) << listed.err.toStdString();
  EXPECT_TRUE(listed.out.contains("Office Block\tOFFICEBLK\t")) << listed.out.toStdString();
}

TEST(CliSettings, OptionsOverrideTheSettingsForOneRunWithoutChangingTheFile) {
  CommandRunner runner;
  runner.WriteSettings(settingsText(runner.Root() + "/from-settings"));
  const QByteArray before = ReadBytes(runner.SettingsFile());
  const CommandResult r =
      runner.Run({QStringLiteral("--project"), kOffice, QStringLiteral("--phase"), kPhase,
                  QStringLiteral("--labor-level1"), QStringLiteral("off"),
                  QStringLiteral("--contact"), QStringLiteral("2")});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_FALSE(QFile::exists(runner.Root() + "/from-settings/" + kFile));
  const QByteArray made = ReadBytes(runner.Inbox() + "/" + kFile);
  const QByteArray window =
      ReadBytes(QStringLiteral(TOVANTRA_EXPORT_EXPECTED) + "/OFFICEBLK/" + kFile);
  ASSERT_FALSE(made.isEmpty());
  // Another contact and one labour level make another file.
  EXPECT_NE(made.split('\n')[2], window.split('\n')[2]);
  EXPECT_LT(made.count("LABOR\t"), window.count("LABOR\t"));
  // Only the project's phase memory was added to the settings file.
  const QByteArray after = ReadBytes(runner.SettingsFile());
  EXPECT_TRUE(after.startsWith(before)) << after.toStdString();
  EXPECT_TRUE(after.mid(before.size()).startsWith("[OFFICEBLK]")) << after.toStdString();
}

TEST(CliSettings, ASavedExportIsRememberedAsTheWindowRemembersIt) {
  CommandRunner runner;
  runner.WriteSettings(settingsText(runner.Inbox()));
  const CommandResult before = runner.Run({QStringLiteral("--list-phases"), kOffice});
  ASSERT_EQ(phaseRow(before.out, kPhase).value(4), QStringLiteral("not exported"));
  const CommandResult r =
      runner.Run({QStringLiteral("--project"), kOffice, QStringLiteral("--phase"), kPhase});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();

  const CommandResult after = runner.Run({QStringLiteral("--list-phases"), kOffice});
  EXPECT_EQ(phaseRow(after.out, kPhase).value(4), QStringLiteral("exported"));
  for (const QString& other : {QStringLiteral("Phase 1"), QStringLiteral("Phase 3")})
    EXPECT_EQ(phaseRow(after.out, other).value(4), QStringLiteral("not exported"));
  const QString settings = QString::fromUtf8(ReadBytes(runner.SettingsFile()));
  EXPECT_TRUE(settings.contains(QStringLiteral("PHASE_INDEX=1"))) << settings.toStdString();

  const QStringList log = QString::fromUtf8(ReadBytes(runner.ProgramFolder() + "/ToVT.log"))
                              .split(QStringLiteral("\n"));
  ASSERT_GE(log.size(), 5) << log.join('|').toStdString();
  EXPECT_EQ(log[1].trimmed(), kOffice);
  EXPECT_TRUE(log[2].startsWith(QStringLiteral("Exported: ")));
  EXPECT_TRUE(log[3].contains(QStringLiteral(" lines itemsd exported.")));
  // The window's log names the file without its extension.
  EXPECT_TRUE(log[4].trimmed().endsWith(QStringLiteral("/Office_Block_Phase_2")))
      << log[4].toStdString();
}

}  // namespace
}  // namespace tovantra::clitest
