#include "core/debug_log.h"

#include <QDateTime>
#include <QLocale>

#include "platform/local_time.h"
#include "platform/process.h"

namespace tovantra::core {

namespace {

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
  StopReleaser();
}

void DebugLog::Open(const QString& filePath) {
  Flush();
  StopReleaser();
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
  const QByteArray line = (Head() + text).toUtf8() + "\r\n";
  const std::lock_guard<std::mutex> guard(mutex_);
  if (!started_ && !Start()) return SwitchOff();
  if (!Append(line)) SwitchOff();
}

// The program calls this whenever it waits for the user, at times many times a second. Without
// a line written since the last call there is nothing to cut: a program that wrote since cuts
// the file when it settles its own lines.
void DebugLog::Flush() {
  const std::lock_guard<std::mutex> guard(mutex_);
  if (off_ || !started_ || !unsettled_) return LetGo();
  if (!holding_ && !Hold()) return SwitchOff();
  if (fileLines_ > kMaxLines && !KeepNewestLines()) return SwitchOff();
  unsettled_ = false;
  LetGo();
}

// The lines of earlier runs stay, the newest kMaxLines of them.
bool DebugLog::Start() {
  started_ = true;
  if (!file_.open(path_)) return false;
  return TakeLock() && KeepNewestLines();  // which learns the file's size and lines itself
}

// While the lock is held nobody else writes, so fileSize_ stays the file's size.
bool DebugLog::Append(const QByteArray& line) {
  if (!holding_ && !Hold()) return false;
  if (!file_.append(line, fileSize_)) return false;
  fileSize_ += line.size();
  fileLines_ += line.count('\n');
  unsettled_ = true;
  const auto now = std::chrono::steady_clock::now();
  lastLine_ = now;
  if (fileLines_ >= 2 * qsizetype(kMaxLines) && !KeepNewestLines()) return false;
  if (now - heldSince_ >= std::chrono::milliseconds(kHoldMs)) LetGo();  // others' turn
  return true;
}

// Takes the lock and learns what others wrote since this program last held it.
bool DebugLog::Hold() {
  return TakeLock() && CountLines();
}

bool DebugLog::TakeLock() {
  if (!file_.lock()) return false;
  holding_ = true;
  heldSince_ = lastLine_ = std::chrono::steady_clock::now();
  if (!releaser_.joinable()) {
    stopping_ = false;
    releaser_ = std::thread([this] { ReleaseWhenIdle(); });
  }
  wake_.notify_one();
  return true;
}

void DebugLog::LetGo() {
  if (!holding_) return;
  file_.unlock();
  holding_ = false;
}

// The releasing thread: gives the lock back kIdleMs after the last line.
void DebugLog::ReleaseWhenIdle() {
  std::unique_lock<std::mutex> guard(mutex_);
  const auto idle = std::chrono::milliseconds(kIdleMs);
  while (!stopping_) {
    if (!holding_)
      wake_.wait(guard);
    else if (std::chrono::steady_clock::now() - lastLine_ >= idle)
      LetGo();
    else
      wake_.wait_until(guard, lastLine_ + idle);
  }
}

void DebugLog::StopReleaser() {
  {
    const std::lock_guard<std::mutex> guard(mutex_);
    LetGo();
    stopping_ = true;
  }
  wake_.notify_one();
  if (releaser_.joinable()) releaser_.join();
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
  LetGo();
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
