// An estimator whose estimating application runs under Wine: no registry file of the program's
// own, only the prefix's system.reg as Wine wrote it, the application's keys in its 32-bit view
// and its data path a Windows path on the prefix's drive C:.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "command_runner.h"
#include "support/system_skips.h"

namespace tovantra::clitest {
namespace {

// A prefix with the registry `systemReg` whose drive C: holds the sample space where that
// registry's data path, C:\Quantiv\Data, points.
QString makePrefix(CommandRunner& runner, const QByteArray& systemReg) {
  const QString prefix = runner.Root() + "/prefix";
  EXPECT_TRUE(QDir().mkpath(prefix + "/dosdevices"));
  EXPECT_TRUE(QDir().mkpath(prefix + "/drive_c/Quantiv"));
  EXPECT_TRUE(QFile::link("../drive_c", prefix + "/dosdevices/c:"));
  EXPECT_TRUE(QFile::link(runner.Space(), prefix + "/drive_c/Quantiv/Data"));
  QFile file(prefix + "/system.reg");
  EXPECT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(systemReg);
  runner.AddSpace = false;
  runner.SetEnv(QStringLiteral("WINEPREFIX"), prefix);
  return prefix;
}

QByteArray wineSystemReg() {
  return ReadBytes(QStringLiteral(TOVANTRA_WINE_DATA) + "/system.reg");
}

TEST(CliWinePrefix, TheProjectsAreListedFromTheDataPathInThePrefixRegistry) {
  SKIP_WINE_PREFIX_ON_WINDOWS();
  CommandRunner runner;
  makePrefix(runner, wineSystemReg());
  const CommandResult r = runner.Run({QStringLiteral("--list-projects")});
  EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_TRUE(r.out.contains("Office Block\tOFFICEBLK\t")) << r.out.toStdString();
  EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
}

// A prefix copied from another machine by a copy that stopped short: its registry, cut off in
// the middle of its last line, still gives the data path, and the debug log names the line.
TEST(CliWinePrefix, ARegistryCutOffLosesOnlyItsLastLine) {
  SKIP_WINE_PREFIX_ON_WINDOWS();
  const QByteArray whole = wineSystemReg();
  ASSERT_TRUE(whole.endsWith("\"Service\"=\"wineusb\"\n"));
  const QByteArray cut = whole.chopped(5);
  CommandRunner runner;
  const QString prefix = makePrefix(runner, cut);
  const CommandResult r = runner.Run({QStringLiteral("--list-projects")});
  EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_TRUE(r.out.contains("Office Block\tOFFICEBLK\t")) << r.out.toStdString();
  const QString log = QString::fromUtf8(ReadBytes(runner.ProgramFolder() + "/tovantra-export.log"));
  const QString line = QString("%1/system.reg, line %2: a text without its closing quote")
                           .arg(prefix)
                           .arg(cut.count('\n') + 1);
  EXPECT_TRUE(log.contains("Registry line left out: " + line)) << log.toStdString();
}

}  // namespace
}  // namespace tovantra::clitest
