// The rolling debug log "DEBUG.LOG" beside the executable: the newest 500 lines.
#pragma once

#include <QString>
#include <deque>

#include "core/clock.h"

namespace tovantra::core {

// Lines are kept in memory and the file is rewritten at most every kFlushIntervalMs while
// lines keep coming, so a loop that logs every record does not spend its time rewriting the
// file. Flush() brings the file up to date; the program calls it whenever it waits for the
// user and at exit.
class DebugLog {
 public:
  static constexpr int kMaxLines = 500;
  static constexpr qint64 kFlushIntervalMs = 50;

  explicit DebugLog(MonotonicClock clock = steadyClock());
  ~DebugLog();
  DebugLog(const DebugLog&) = delete;
  DebugLog& operator=(const DebugLog&) = delete;

  // Points the log at its file and switches it back on (a new run tries again).
  void Open(const QString& filePath);
  // Appends one time-stamped line; never fails its caller.
  void Write(const QString& text);
  void Flush();

  // True once a save has failed: the log stays silent for the rest of the run.
  bool DebugLogOff() const { return off_; }
  bool HasPending() const { return dirty_; }
  const QString& FilePath() const { return path_; }

 private:
  // The line's head: time stamp and thread. Formatting a local time is the costly part of a
  // line, so the head is made once per second.
  const QString& Head();

  MonotonicClock clock_;
  Throttle flushes_;
  QString path_;
  QString dateFormat_;
  QString timeFormat_;
  qint64 threadId_ = 0;
  qint64 headSecond_ = -1;
  QString head_;
  std::deque<QString> lines_;
  bool loaded_ = false;
  bool dirty_ = false;
  bool off_ = false;
};

// The program's one debug log.
DebugLog& TheDebugLog();
void WriteDebugLog(const QString& text);

}  // namespace tovantra::core
