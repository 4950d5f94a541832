#include "core/debug_log.h"

#include <QDateTime>
#include <QLocale>

#include "platform/local_time.h"
#include "platform/process.h"

namespace tovantra::core {

namespace {

using Locked = platform::SharedAppendFile::Locked;

qsizetype lineCount(QByteArrayView bytes) {
  const qsizetype ends = bytes.count('\n');
  return bytes.isEmpty() || bytes.endsWith('\n') ? ends : ends + 1;
}

// The newest `count` lines, without the NUL bytes that a killed run of an older build, which
// wrote through a memory mapping, could leave at the end.
QByteArrayView newestLines(QByteArrayView bytes, qsizetype count) {
  qsizetype end = bytes.size();
  while (end > 0 && bytes[end - 1] == '\0') --end;
  qsizetype lines = 0;
  // The last line's own line feed is no boundary.
  for (qsizetype i = end - 2; i >= 0; --i) {
    if (bytes[i] == '\n' && ++lines == count) return bytes.sliced(i + 1, end - i - 1);
  }
  return bytes.first(end);
}

}  // namespace

DebugLog::~DebugLog() {
  Flush();
}

void DebugLog::Open(const QString& filePath) {
  Flush();
  file_.close();
  path_ = filePath;
  const QLocale locale = QLocale::system();
  dateFormat_ = locale.dateFormat(QLocale::ShortFormat);
  timeFormat_ = platform::longTimeFormat(locale);
  threadId_ = platform::currentThreadId();
  headSecond_ = -1;
  fileSize_ = -1;
  fileLines_ = 0;
  unsettled_ = false;
  started_ = false;
  off_ = false;
}

const QString& DebugLog::Head() {
  const qint64 second = QDateTime::currentMSecsSinceEpoch() / 1000;
  if (second != headSecond_) {
    headSecond_ = second;
    const QDateTime now = QDateTime::fromSecsSinceEpoch(second);
    const QLocale locale = QLocale::system();
    head_ = locale.toString(now.date(), dateFormat_) + ' ' +
            locale.toString(now.time(), timeFormat_) + " [" + QString::number(threadId_) + "]  ";
  }
  return head_;
}

void DebugLog::Write(const QString& text) {
  if (off_ || path_.isEmpty()) return;
  if (!started_ && !Start()) return SwitchOff();
  if (!Append((Head() + text).toUtf8() + "\r\n")) SwitchOff();
}

// The program calls this whenever it waits for the user, at times many times a second. Without
// a line written since the last call there is nothing to cut: a program that wrote since cuts
// the file when it settles its own lines.
void DebugLog::Flush() {
  if (off_ || !started_ || !unsettled_) return;
  const Locked locked(file_);
  if (!locked || !CountLines()) return SwitchOff();
  if (fileLines_ > kMaxLines && !KeepNewestLines()) return SwitchOff();
  unsettled_ = false;
}

// The lines of earlier runs stay, the newest kMaxLines of them.
bool DebugLog::Start() {
  started_ = true;
  if (!file_.open(path_)) return false;
  const Locked locked(file_);
  return locked && KeepNewestLines();
}

bool DebugLog::Append(const QByteArray& line) {
  const Locked locked(file_);
  // CountLines() has just made fileSize_ the file's size, under the lock.
  if (!locked || !CountLines() || !file_.append(line, fileSize_)) return false;
  fileSize_ += line.size();
  fileLines_ += line.count('\n');
  unsettled_ = true;
  return fileLines_ < 2 * qsizetype(kMaxLines) || KeepNewestLines();
}

// Counts the lines anew when another program has changed the file since this one last did. A
// count that is off (another program cut the file and wrote it back to the same size) only
// moves the moment of the next cut: the cut itself counts the lines it keeps.
bool DebugLog::CountLines() {
  if (file_.size() == fileSize_) return true;
  const std::optional<QByteArray> bytes = file_.readAll();
  if (!bytes) return false;
  fileSize_ = bytes->size();
  fileLines_ = lineCount(*bytes);
  return true;
}

bool DebugLog::KeepNewestLines() {
  const std::optional<QByteArray> bytes = file_.readAll();
  if (!bytes) return false;
  const QByteArrayView kept = newestLines(*bytes, kMaxLines);
  if (kept.size() < bytes->size() && !file_.replace(kept)) return false;
  fileSize_ = kept.size();
  fileLines_ = lineCount(kept);
  return true;
}

void DebugLog::SwitchOff() {
  off_ = true;
  file_.close();
  fileSize_ = -1;
  fileLines_ = 0;
}

DebugLog& TheDebugLog() {
  static DebugLog log;
  return log;
}

void WriteDebugLog(const QString& text) {
  TheDebugLog().Write(text);
}

}  // namespace tovantra::core
