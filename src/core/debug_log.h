// The rolling debug log "DEBUG.LOG": the newest 500 lines.
#pragma once

#include <QString>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/shared_append_file.h"

namespace tovantra::core {

// Every line reaches the file as it is written, so a program that is killed or crashes leaves
// all its lines behind. The oldest lines are dropped once the file holds twice kMaxLines, and
// whenever the program settles the file with Flush(): when it waits for the user and at exit.
// Several programs may write one log at the same time (two runs from one program folder, two
// users of one installation): they take turns through the file's lock (SharedAppendFile), so
// each line arrives whole, and whichever of them drops lines keeps the newest of all of them.
//
// The staging writes a line per record, thousands a second, and taking and giving back the lock
// for each was most of a line's cost (four system calls; far more under Wine). A run of lines
// therefore keeps the lock: the first line takes it and learns the file's size, the next ones
// only write. The lock goes back once no line has come for kIdleMs (a thread of the log's own
// sees to that, so a program busy elsewhere never keeps others waiting longer), after kHoldMs
// of holding it however many lines come, and at Flush().
class DebugLog {
 public:
  static constexpr int kMaxLines = 500;
  static constexpr int kIdleMs = 20;
  static constexpr int kHoldMs = 100;

  DebugLog() = default;
  ~DebugLog();
  DebugLog(const DebugLog&) = delete;
  DebugLog& operator=(const DebugLog&) = delete;

  // Points the log at its file and switches it back on (a new run tries again).
  void Open(const QString& filePath);
  // Appends one time-stamped line; never fails its caller.
  void Write(const QString& text);
  // Cuts the file back to the newest kMaxLines lines when it holds more.
  void Flush();

  // True once a write has failed: the log stays silent for the rest of the run.
  bool DebugLogOff() const { return off_; }
  const QString& FilePath() const { return path_; }

 private:
  // The line's head: time stamp and thread. Formatting a local time is the costly part of a
  // line, so the head is made once per second.
  const QString& Head();
  bool Start();
  bool Append(const QByteArray& line);
  bool Hold();
  bool TakeLock();
  void LetGo();
  void ReleaseWhenIdle();
  void StopReleaser();
  bool CountLines();
  bool KeepNewestLines();
  void SwitchOff();

  QString path_;
  QString dateFormat_;
  QString timeFormat_;
  qint64 threadId_ = 0;
  qint64 headSecond_ = -1;
  QString head_;
  platform::SharedAppendFile file_;
  // The file as this program last left it: another program's writing changes its size.
  qint64 fileSize_ = -1;
  qsizetype fileLines_ = 0;
  bool unsettled_ = false;  // written since the last Flush()
  bool started_ = false;
  bool off_ = false;

  // The lock held across a run of lines, and the thread that gives it back when the run ends.
  // The mutex keeps the file to one of the two threads at a time.
  std::mutex mutex_;
  std::condition_variable wake_;
  std::thread releaser_;
  bool holding_ = false;
  bool stopping_ = false;
  std::chrono::steady_clock::time_point heldSince_;
  std::chrono::steady_clock::time_point lastLine_;
};

// The program's one debug log.
DebugLog& TheDebugLog();
void WriteDebugLog(const QString& text);

}  // namespace tovantra::core
