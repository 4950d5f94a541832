#include "core/status.h"

#include <gtest/gtest.h>

#include "platform/text_file.h"
#include "test_support.h"

namespace tovantra::core {
namespace {

using namespace testing;

TEST(StatusChannel, EveryTextReachesPanelAndLogButTheWindowIsServedNowAndThen) {
  QTemporaryDir dir;
  FakeClock clock;
  DebugLog log;
  log.Open(dir.filePath("DEBUG.LOG"));
  RecordingReporter window;
  StatusChannel status(window, log, clock.fn());

  for (int i = 0; i < 100; ++i) status.ShowStatus(0, QString("Location %1").arg(i));
  EXPECT_EQ(window.panels[0], "Location 99");
  EXPECT_EQ(window.processed, 1);

  clock.now += StatusChannel::kEventIntervalMs;
  status.ShowStatus(3, "Friday");
  EXPECT_EQ(window.processed, 2);
  EXPECT_EQ(window.panels[3], "Friday");

  const QStringList lines = writtenLines(dir.filePath("DEBUG.LOG"));
  ASSERT_EQ(lines.size(), 101);
  EXPECT_TRUE(lines[0].endsWith("]  Status panel: Location 0"));
  EXPECT_TRUE(lines[99].endsWith("]  Status panel: Location 99"));
  EXPECT_TRUE(lines[100].endsWith("]  Status panel: Friday"));
}

}  // namespace
}  // namespace tovantra::core
