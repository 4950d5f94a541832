#include "platform/process.h"

#include <gtest/gtest.h>

#include <QFileInfo>

#include <algorithm>

namespace tovantra::platform {
namespace {

TEST(RunningExecutables, ListsThisProcess) {
  const auto executables = runningExecutables();
  ASSERT_TRUE(executables.has_value());
  const QString own = ownExecutable();
  EXPECT_EQ(QFileInfo(own).completeBaseName(), "platform_tests");
  // Linux lists whole paths; Windows' process snapshot the file names alone.
  const bool listed = std::any_of(executables->begin(), executables->end(), [&](const QString& e) {
    return e == own || e.compare(QFileInfo(own).fileName(), Qt::CaseInsensitive) == 0;
  });
  EXPECT_TRUE(listed) << own.toStdString();
}

}  // namespace
}  // namespace tovantra::platform
