#include "platform/process.h"

#include <gtest/gtest.h>

#include <QFileInfo>

namespace tovantra::platform {
namespace {

TEST(RunningExecutables, ListsThisProcess) {
  const auto executables = runningExecutables();
  ASSERT_TRUE(executables.has_value());
  const QString own = ownExecutable();
  EXPECT_EQ(QFileInfo(own).fileName(), "platform_tests");
  EXPECT_TRUE(executables->contains(own));
}

}  // namespace
}  // namespace tovantra::platform
