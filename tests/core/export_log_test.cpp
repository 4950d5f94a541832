#include "core/export_log.h"

#include <gtest/gtest.h>

#include "core/settings.h"
#include "platform/ini_file.h"
#include "test_support.h"

namespace tovantra::core {
namespace {

using namespace testing;

class ExportLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    app_.AppPath = dir_.path();
    app_.Inbox = dir_.filePath("VTInbox");
    app_.Export.MruPhases = {"3", "9"};
    app_.Export.Phases = {TPhaseRec{"A", "", 3, {}, {}, true},
                          TPhaseRec{"B", "", 4, {}, {}, false}};
  }
  QString iniPath() const { return dir_.filePath("toVANTRA.INI"); }
  QString logPath() const { return dir_.filePath("ToVT.log"); }

  QTemporaryDir dir_;
  TAppRec app_;
};

TEST_F(ExportLogTest, ClearLogWithoutASettingsFileWritesAnEmptyLogAndNoSettings) {
  writeBytes(logPath(), "\r\nProject X\r\nExported: today\r\n");
  ClearLog(app_, {true, "P1"});
  EXPECT_TRUE(app_.Export.MruPhases.isEmpty());
  EXPECT_FALSE(app_.Export.Phases[0].Exported);
  EXPECT_TRUE(QFileInfo(logPath()).isFile());
  EXPECT_EQ(readBytes(logPath()), "");
  EXPECT_FALSE(QFile::exists(iniPath()));
}

TEST_F(ExportLogTest, ClearLogRenewsTheSettingsFileAndForgetsEveryProjectsPhases) {
  writeBytes(iniPath(),
             "[SYSTEM]\r\nSaveLog=1\r\n[OTHER]\r\nMRU_PHASE=5\r\n[P1]\r\nMRU_PHASE=3,9\r\n");
  app_.SaveLog = true;
  app_.Export.PhaseIndex = 1;
  ClearLog(app_, {true, "P1"});
  const platform::IniFile ini(iniPath());
  EXPECT_EQ(ini.ReadSections(), QStringList({"SYSTEM", "VANTRA", "OPTIONS", "P1"}));
  EXPECT_EQ(ini.ReadString("P1", "MRU_PHASE", "?"), "");
  EXPECT_EQ(ini.ReadInteger("P1", "PHASE_INDEX", 0), 1);
  EXPECT_EQ(readBytes(logPath()), "");
}

TEST_F(ExportLogTest, TheLogFileIsReadOnlyWhileSaveLogIsOn) {
  writeBytes(logPath(), "\r\nProject X\r\nExported: today\r\n");
  EXPECT_FALSE(LoadExportLog(app_).has_value());
  app_.SaveLog = true;
  EXPECT_EQ(LoadExportLog(app_), QStringList({"", "Project X", "Exported: today"}));
  QFile::remove(logPath());
  EXPECT_FALSE(LoadExportLog(app_).has_value());
}

}  // namespace
}  // namespace tovantra::core
