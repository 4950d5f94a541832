#include "core/debug_log.h"

#include <QDateTime>
#include <QLocale>

#include "platform/local_time.h"
#include "platform/process.h"

namespace tovantra::core {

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
  fileLines_ = 0;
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
  const QByteArray bytes = (Head() + text).toUtf8() + "\r\n";
  if (!file_.append(bytes)) return SwitchOff();
  fileLines_ += bytes.count('\n');
  if (fileLines_ >= 2 * kMaxLines && !KeepNewestLines()) SwitchOff();
}

void DebugLog::Flush() {
  if (off_ || !started_) return;
  if (fileLines_ > kMaxLines && !KeepNewestLines()) return SwitchOff();
  file_.trim();
}

// The lines of earlier runs stay, the newest kMaxLines of them.
bool DebugLog::Start() {
  started_ = true;
  return file_.open(path_) && KeepNewestLines();
}

bool DebugLog::KeepNewestLines() {
  fileLines_ = file_.keepLastLines(kMaxLines);
  return fileLines_ >= 0;
}

void DebugLog::SwitchOff() {
  off_ = true;
  file_.close();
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
