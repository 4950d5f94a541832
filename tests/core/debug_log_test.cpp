#include "core/debug_log.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <QRegularExpression>

#include "platform/text_file.h"
#include "test_support.h"

namespace tovantra::core {
namespace {

using namespace testing;

QStringList fileLines(const QString& path) {
  return platform::readLines(path).value_or(QStringList{"<unreadable>"});
}

TEST(DebugLog, KeepsTheNewest500LinesInTheLineFormat) {
  QTemporaryDir dir;
  const QString path = dir.filePath("DEBUG.LOG");
  QStringList old;
  for (int i = 1; i <= 500; ++i) old << QString("old %1").arg(i);
  ASSERT_TRUE(platform::writeLines(path, old));

  DebugLog log;
  log.Open(path);
  log.Write("new line");
  log.Flush();

  const QStringList lines = fileLines(path);
  ASSERT_EQ(lines.size(), 500);
  EXPECT_EQ(lines.first(), "old 2");
  // Local date, a space, local time, " [", the thread id, "]  ", the text.
  EXPECT_TRUE(QRegularExpression("^\\S.* \\[\\d+\\]  new line$").match(lines.last()).hasMatch())
      << lines.last().toStdString();
  EXPECT_TRUE(readBytes(path).endsWith("new line\r\n"));
}

TEST(DebugLog, WritesTheFileNowAndThenButEveryLineArrivesInOrder) {
  QTemporaryDir dir;
  const QString path = dir.filePath("DEBUG.LOG");
  FakeClock clock;
  DebugLog log(clock.fn());
  log.Open(path);

  log.Write("one");  // the first line of a run goes out at once
  EXPECT_EQ(fileLines(path).size(), 1);
  log.Write("two");
  log.Write("three");
  EXPECT_EQ(fileLines(path).size(), 1) << "no rewrite within the interval";
  EXPECT_TRUE(log.HasPending());

  clock.now += DebugLog::kFlushIntervalMs;
  log.Write("four");
  QStringList lines = fileLines(path);
  ASSERT_EQ(lines.size(), 4);
  for (int i = 0; i < 4; ++i) {
    EXPECT_TRUE(lines[i].endsWith(QStringList({"one", "two", "three", "four"})[i]));
  }

  log.Write("five");
  log.Flush();  // the program waits for the user: the file catches up
  EXPECT_TRUE(fileLines(path).last().endsWith("five"));
  EXPECT_FALSE(log.HasPending());
}

TEST(DebugLog, AFailedSaveSwitchesTheLogOffUntilTheNextRun) {
  QTemporaryDir dir;
  // A plain file where the folder should be refuses everyone, the superuser included; a
  // write-protected folder refuses everyone else.
  writeBytes(dir.filePath("blocked"), "x");
  QStringList refused = {dir.filePath("blocked/DEBUG.LOG")};
  if (::geteuid() != 0) {
    QDir().mkpath(dir.filePath("readonly"));
    QFile::setPermissions(dir.filePath("readonly"), QFile::ReadOwner | QFile::ExeOwner);
    refused << dir.filePath("readonly/DEBUG.LOG");
  }
  for (const QString& path : refused) {
    DebugLog log;
    log.Open(path);
    log.Write("lost");  // fails silently
    EXPECT_TRUE(log.DebugLogOff()) << path.toStdString();
    log.Write("also lost");
    log.Flush();
    EXPECT_TRUE(log.DebugLogOff());
    EXPECT_FALSE(QFile::exists(path));

    log.Open(dir.filePath("DEBUG.LOG"));  // the next run tries again
    EXPECT_FALSE(log.DebugLogOff());
    log.Write("back");
    log.Flush();
    EXPECT_TRUE(fileLines(dir.filePath("DEBUG.LOG")).last().endsWith("back"));
  }
}

}  // namespace
}  // namespace tovantra::core
