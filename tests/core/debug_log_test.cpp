#include "core/debug_log.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <unistd.h>
#endif

#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <algorithm>
#include <memory>
#include <set>
#include <vector>

#include "platform/local_time.h"
#include "platform/text_file.h"
#include "test_support.h"

namespace tovantra::core {
namespace {

using namespace testing;

QStringList fileLines(const QString& path) {
  return platform::readLines(path).value_or(QStringList{"<unreadable>"});
}

// "NAME 1" to "NAME count", as the log's earlier runs or a writer leave them.
QStringList numberedLines(const QString& name, int count) {
  QStringList lines;
  for (int i = 1; i <= count; ++i) lines << QString("%1 %2").arg(name).arg(i);
  return lines;
}

TEST(DebugLog, KeepsTheNewest500LinesInTheLineFormat) {
  QTemporaryDir dir;
  const QString path = dir.filePath("DEBUG.LOG");
  const QStringList old = numberedLines("old", 500);
  ASSERT_TRUE(platform::writeLines(path, old));

  DebugLog log;
  log.Open(path);
  const qint64 before = QDateTime::currentSecsSinceEpoch();
  log.Write("new line");
  const qint64 after = QDateTime::currentSecsSinceEpoch();
  log.Flush();

  const QStringList lines = fileLines(path);
  ASSERT_EQ(lines.size(), 500);
  EXPECT_EQ(lines.first(), "old 2");
  // The system's short date, a space, its long time without a zone, " [", the thread id, "]  ",
  // the text.
  const QString stamp = lines.last().section(" [", 0, 0);
  QStringList moments;
  for (qint64 second = before; second <= after; ++second)
    moments << platform::shortDateLongTime(QDateTime::fromSecsSinceEpoch(second),
                                           QLocale::system());
  EXPECT_TRUE(moments.contains(stamp))
      << stamp.toStdString() << " is none of " << moments.join(", ").toStdString();
  EXPECT_TRUE(QRegularExpression("^\\S.* \\[\\d+\\]  new line$").match(lines.last()).hasMatch())
      << lines.last().toStdString();
  EXPECT_TRUE(readBytes(path).endsWith("new line\r\n"));
}

// The file must end with the newest lines in order and never hold fewer than the newest 500.
void expectNewestLinesOnDisk(const QString& path, const QStringList& written) {
  const QStringList lines = writtenLines(path);
  const qsizetype newest = std::min<qsizetype>(written.size(), DebugLog::kMaxLines);
  ASSERT_GE(lines.size(), newest) << written.size() << " lines written";
  ASSERT_LE(lines.size(), 2 * DebugLog::kMaxLines) << written.size() << " lines written";
  ASSERT_LE(lines.size(), written.size());
  const QStringList expected = written.mid(written.size() - lines.size());
  for (qsizetype i = 0; i < lines.size(); ++i)
    ASSERT_TRUE(lines[i].endsWith("]  " + expected[i]) || lines[i] == expected[i])
        << "line " << i << " of " << lines.size() << ": " << lines[i].toStdString()
        << " instead of " << expected[i].toStdString();
}

TEST(DebugLog, EveryLineIsInTheFileAsSoonAsItIsWrittenAndTheFileRolls) {
  QTemporaryDir dir;
  const QString path = dir.filePath("DEBUG.LOG");
  DebugLog log;
  log.Open(path);
  QStringList written;
  const std::set<int> checked = {1, 2, 3, 499, 500, 501, 999, 1000, 1001, 2345};
  for (int i = 1; i <= 2345; ++i) {
    written << QString("line %1").arg(i);
    log.Write(written.last());
    if (checked.count(i)) expectNewestLinesOnDisk(path, written);
  }
  log.Flush();  // the program waits for the user: the file is cut back
  EXPECT_EQ(fileLines(path).size(), DebugLog::kMaxLines);
  expectNewestLinesOnDisk(path, written);
}

// A run of lines keeps the file's lock, so a second writer must get it back once the run
// pauses, without any Flush(): here two logs of one program take turns line by line, which
// would wait forever on a lock that a pause does not give back.
TEST(DebugLog, APauseInARunOfLinesGivesTheLockBackToOtherWriters) {
  QTemporaryDir dir;
  const QString path = dir.filePath("DEBUG.LOG");
  DebugLog first, second;
  first.Open(path);
  second.Open(path);
  QStringList written;
  for (int i = 1; i <= 3; ++i) {
    for (DebugLog* log : {&first, &second}) {
      written << QString("%1 %2").arg(log == &first ? "first" : "second").arg(i);
      log->Write(written.last());
    }
  }
  EXPECT_FALSE(first.DebugLogOff());
  EXPECT_FALSE(second.DebugLogOff());
  expectNewestLinesOnDisk(path, written);
}

// Writes the lines "new 1" to "new COUNT" in a program of its own, which is then killed
// without any chance to clean up. True when it wrote and was killed.
bool writeThenGetKilled(const QString& path, int count) {
  QProcess writer;
  writer.start(QStringLiteral(TOVANTRA_DEBUG_LOG_WRITER),
               {path, QStringLiteral("new"), QString::number(count), QStringLiteral("-1")});
  writer.write("go\n");
  const bool wrote = writer.waitForReadyRead(60000) && writer.readLine().trimmed() == "written";
  writer.kill();
  writer.waitForFinished(60000);
  return wrote && writer.exitStatus() == QProcess::CrashExit;
}

TEST(DebugLog, AKilledProgramLeavesEveryLineItWrote) {
  struct Case {
    int oldLines;
    int newLines;
  };
  const Case cases[] = {{0, 3}, {0, 1}, {450, 120}, {700, 10}, {0, 1700}};
  for (const Case& c : cases) {
    QTemporaryDir dir;
    const QString path = dir.filePath("DEBUG.LOG");
    QStringList written = numberedLines("old", c.oldLines);
    if (c.oldLines > 0) {
      ASSERT_TRUE(platform::writeLines(path, written));
    }
    ASSERT_TRUE(writeThenGetKilled(path, c.newLines));
    written << numberedLines("new", c.newLines);
    SCOPED_TRACE(QString("%1 old, %2 new").arg(c.oldLines).arg(c.newLines).toStdString());
    expectNewestLinesOnDisk(path, written);

    // The next run goes on right after the last line.
    DebugLog next;
    next.Open(path);
    next.Write("next run");
    next.Flush();
    EXPECT_FALSE(readBytes(path).contains('\0'));
    EXPECT_TRUE(fileLines(path).last().endsWith("]  next run"));
    EXPECT_EQ(fileLines(path).size(), std::min<qsizetype>(written.size() + 1, DebugLog::kMaxLines));
  }
}

// Builds that wrote the log through a memory mapping left NUL bytes at its end when killed.
TEST(DebugLog, TheNulBytesAKilledEarlierBuildLeftAreDropped) {
  QTemporaryDir dir;
  const QString path = dir.filePath("DEBUG.LOG");
  writeBytes(path, "old 1\r\nold 2\r\n" + QByteArray(16 * 1024, '\0'));
  DebugLog log;
  log.Open(path);
  log.Write("new");
  const QStringList lines = fileLines(path);
  ASSERT_EQ(lines.size(), 3) << lines.join('|').toStdString();
  EXPECT_EQ(lines.first(), "old 1");
  EXPECT_TRUE(lines.last().endsWith("]  new"));
  EXPECT_FALSE(readBytes(path).contains('\0'));
}

TEST(DebugLog, AFailedWriteSwitchesTheLogOffUntilTheNextRun) {
  QTemporaryDir dir;
  // A plain file where the folder should be refuses everyone, the superuser included; a
  // write-protected folder refuses everyone else.
  writeBytes(dir.filePath("blocked"), "x");
  QStringList refused = {dir.filePath("blocked/DEBUG.LOG")};
#ifndef _WIN32  // Windows keeps no write bit on folders
  if (::geteuid() != 0) {
    QDir().mkpath(dir.filePath("readonly"));
    QFile::setPermissions(dir.filePath("readonly"), QFile::ReadOwner | QFile::ExeOwner);
    refused << dir.filePath("readonly/DEBUG.LOG");
  }
#endif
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

struct Writer {
  QString name;
  int flushEvery;  // 0: at the end only
};

// Starts the writers, lets them write at once and waits for them to end.
void writeAtOnce(const QString& path, const std::vector<Writer>& writers, int count) {
  std::vector<std::unique_ptr<QProcess>> running;
  for (const Writer& w : writers) {
    running.push_back(std::make_unique<QProcess>());
    running.back()->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    running.back()->start(TOVANTRA_DEBUG_LOG_WRITER,
                          {path, w.name, QString::number(count), QString::number(w.flushEvery)});
  }
  for (auto& process : running) ASSERT_TRUE(process->waitForStarted());
  for (auto& process : running) {
    process->write("go\n");
    ASSERT_TRUE(process->waitForBytesWritten());
  }
  for (std::size_t i = 0; i < running.size(); ++i) {
    QProcess& process = *running[i];
    // A guard against a writer that hangs, not a limit on how fast they write.
    ASSERT_TRUE(process.waitForFinished(600000)) << writers[i].name.toStdString();
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << writers[i].name.toStdString();
    EXPECT_EQ(process.exitCode(), 0) << writers[i].name.toStdString();
  }
}

// Programs that write one log at the same time (two exports from one program folder, two users
// of one installation) neither harm each other nor lose, tear or reorder a line: what is left
// is every writer's newest lines, each writer's in its order, and the file rolls as for one.
TEST(DebugLog, ProgramsWritingOneLogAtOnceKeepEachOthersLines) {
  QTemporaryDir dir;
  const QString path = dir.filePath("DEBUG.LOG");
  const QStringList old = numberedLines("old", 700);
  ASSERT_TRUE(platform::writeLines(path, old));
  const std::vector<Writer> writers = {{"a", 0}, {"b", 3}, {"c", 37}, {"d", 500}};
  const int count = 5000;
  writeAtOnce(path, writers, count);

  const QByteArray bytes = readBytes(path);
  EXPECT_TRUE(bytes.endsWith("\r\n"));
  EXPECT_FALSE(bytes.contains('\0'));
  const QStringList lines = writtenLines(path);
  EXPECT_EQ(lines.size(), DebugLog::kMaxLines);
  const QRegularExpression format("^\\S.* \\[\\d+\\]  ([a-d]) (\\d+)$");
  QMap<QString, int> lastNumber;
  for (const QString& line : lines) {
    const QRegularExpressionMatch match = format.match(line);
    ASSERT_TRUE(match.hasMatch()) << "torn or foreign line: " << line.toStdString();
    const QString name = match.captured(1);
    const int number = match.captured(2).toInt();
    // A writer's lines follow one another; the first one left may be any of them.
    if (lastNumber.contains(name)) {
      ASSERT_EQ(number, lastNumber[name] + 1)
          << "after " << name.toStdString() << ' ' << lastNumber[name];
    }
    lastNumber[name] = number;
  }
  // Whoever wrote last left its last line at the end, and every writer still in the file
  // left all of its lines after the first one kept.
  EXPECT_EQ(lines.last().section(' ', -1).toInt(), count);
  for (auto it = lastNumber.cbegin(); it != lastNumber.cend(); ++it)
    EXPECT_EQ(it.value(), count) << it.key().toStdString();
}

}  // namespace
}  // namespace tovantra::core
