#include "platform/drive_map.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/registry.h"
#include "support/system_skips.h"

namespace tovantra::platform {
namespace {

// A Wine prefix as winecfg leaves it: c: links to drive_c beside it, z: to a folder elsewhere.
class WinePrefixTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SKIP_WINE_PREFIX_ON_WINDOWS();
    ASSERT_TRUE(dir_.isValid());
    root_ = QDir(dir_.path()).canonicalPath();
    ASSERT_TRUE(QDir().mkpath(prefix() + "/dosdevices"));
    ASSERT_TRUE(QDir().mkpath(prefix() + "/drive_c/Quantiv/Data/System"));
    ASSERT_TRUE(QDir().mkpath(root_ + "/zroot/spaces/B"));
    ASSERT_TRUE(QFile::link("../drive_c", prefix() + "/dosdevices/c:"));
    ASSERT_TRUE(QFile::link(root_ + "/zroot", prefix() + "/dosdevices/z:"));
  }
  QString prefix() const { return root_ + "/prefix"; }
  EnvLookup env() const {
    return [this](const QString& name) { return name == "WINEPREFIX" ? prefix() : QString(); };
  }

  QTemporaryDir dir_;
  QString root_;
};

TEST_F(WinePrefixTest, DriveLettersNameTheFoldersOfThePrefix) {
  const DriveMap drives = wineDrives(env());
  ASSERT_FALSE(drives.isEmpty());
  const QString data = prefix() + "/drive_c/Quantiv/Data";
  struct Case {
    QString windows, local;
  };
  const Case cases[] = {
      {"C:\\Quantiv\\Data", data},
      {"c:\\QUANTIV\\data\\", data},
      {"C:/Quantiv/Data", data},
      {"C:", prefix() + "/drive_c"},
      {"C:\\Quantiv\\New\\Space", prefix() + "/drive_c/Quantiv/New/Space"},
      {"Z:\\spaces\\b", root_ + "/zroot/spaces/B"},
      {"D:\\Estimates", "D:\\Estimates"},
      {"\\\\server\\share\\x", "\\\\server\\share\\x"},
      {"/srv/space", "/srv/space"},
      {"", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(drives.toLocal(c.windows), c.local) << c.windows.toStdString();
  EXPECT_EQ(DriveMap().toLocal("C:\\Quantiv"), "C:\\Quantiv");
  EXPECT_TRUE(wineDrives([](const QString&) { return QString(); }).isEmpty());
}

TEST_F(WinePrefixTest, ThePrefixRegistryComesWithItsDrivesAndItsThirtyTwoBitView) {
  QFile file(prefix() + "/system.reg");
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(
      "WINE REGISTRY Version 2\n"
      ";; All keys relative to \\\\Machine\n\n"
      "[Software\\\\Wow6432Node\\\\Corvane Software Corp.\\\\Quantiv\\\\2.0\\\\SYSTEM] 1700000000\n"
      "\"DATAPATH\"=\"C:\\\\Quantiv\\\\Data\"\n\n"
      "[Software\\\\Both] 1700000000\n\"Where\"=\"64\"\n\n"
      "[Software\\\\Wow6432Node\\\\Both] 1700000000\n\"Where\"=\"32\"\n");
  file.close();
  const Registry registry = loadRegistry(env(), root_ + "/program");
  EXPECT_EQ(registry.drives().dosdevicesFolder(), prefix() + "/dosdevices");

  RegAccessor accessor(registry);
  accessor.setRootKey(TRegRoots::LOCAL_MACHINE);
  ASSERT_TRUE(accessor.openKey("SOFTWARE\\Corvane Software Corp.\\Quantiv\\2.0\\SYSTEM", false));
  EXPECT_EQ(accessor.readString("DATAPATH"), "C:\\Quantiv\\Data");
  // As Windows shows a 32-bit program its own view first.
  ASSERT_TRUE(accessor.openKey("\\Software\\Both", false));
  EXPECT_EQ(accessor.readString("Where"), "32");
  accessor.setRootKey(TRegRoots::CURRENT_USER);
  EXPECT_FALSE(accessor.openKey("Software\\Corvane Software Corp.\\Quantiv\\2.0\\SYSTEM", false));
}

}  // namespace
}  // namespace tovantra::platform
