#include "core/debug_log.h"

#include <QDateTime>
#include <QLocale>
#include <QStringList>

#include "platform/process.h"
#include "platform/text_file.h"

namespace tovantra::core {

DebugLog::DebugLog(MonotonicClock clock)
    : clock_(clock), flushes_(kFlushIntervalMs, std::move(clock)) {}

DebugLog::~DebugLog() {
  Flush();
}

void DebugLog::Open(const QString& filePath) {
  Flush();
  path_ = filePath;
  const QLocale locale = QLocale::system();
  dateFormat_ = locale.dateFormat(QLocale::ShortFormat);
  timeFormat_ = locale.timeFormat(QLocale::LongFormat);
  threadId_ = platform::currentThreadId();
  headSecond_ = -1;
  lines_.clear();
  loaded_ = false;
  dirty_ = false;
  off_ = false;
  flushes_.Reset();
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
  if (!loaded_) {
    // An unreadable or missing file starts a new log.
    const QStringList old = platform::readLines(path_).value_or(QStringList{});
    lines_.assign(old.begin(), old.end());
    loaded_ = true;
  }
  lines_.push_back(Head() + text);
  while (lines_.size() > static_cast<size_t>(kMaxLines)) lines_.pop_front();
  dirty_ = true;
  if (flushes_.Due()) Flush();
}

void DebugLog::Flush() {
  if (!dirty_ || off_) return;
  dirty_ = false;
  flushes_.Reset();
  flushes_.Due();  // the interval restarts from this save
  const QStringList lines(lines_.begin(), lines_.end());
  if (!platform::writeLines(path_, lines, platform::Durability::Cached)) {
    off_ = true;
    lines_.clear();
  }
}

DebugLog& TheDebugLog() {
  static DebugLog log;
  return log;
}

void WriteDebugLog(const QString& text) {
  TheDebugLog().Write(text);
}

}  // namespace tovantra::core
