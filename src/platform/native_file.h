// Files opened through the system itself, for what QFile does not offer: positioned reads and
// writes, durable syncs, advisory locks, replacing a file by rename, and the lock query that
// tells whether another program works on a table.
#pragma once

#include <QString>

namespace tovantra::platform {

// A system error number as the system gives it (errno on Linux, GetLastError() on Windows).
using SystemError = int;

// The system's own wording of the error.
QString errorText(SystemError error);
// The errors a failed device and a full disk give, for fault injection.
SystemError ioFailureError();
SystemError diskFullError();
// Whether the error says that another program holds the file open (Windows refuses to replace
// or delete such a file; Linux never does).
bool isHeldOpenError(SystemError error);

// One open file. Every call answers false (or -1) on failure and keeps the reason in error().
// Handles are not inherited by child processes, and on Windows they let other programs read,
// write, rename and delete the file, as a Linux descriptor does.
class NativeFile {
 public:
  // Create makes the file or empties it; OpenOrCreate makes it only when missing.
  enum class Mode { ReadOnly, Update, Create, OpenOrCreate };

  NativeFile() = default;
  ~NativeFile();
  NativeFile(const NativeFile&) = delete;
  NativeFile& operator=(const NativeFile&) = delete;

  bool open(const QString& path, Mode mode);
  bool isOpen() const;
  SystemError error() const { return error_; }

  qint64 size();
  // Reads up to `length` bytes at `offset`; fewer only at the end of the file.
  qint64 readAt(qint64 offset, char* data, qint64 length);
  // Writes all of `data` at `offset` or fails.
  bool writeAt(qint64 offset, const char* data, qint64 length);
  bool truncate(qint64 size);
  // Returns once the file's bytes are on the disk.
  bool sync();
  // Reports a failure to close (delayed write errors of network shares show up here).
  bool close();

  // A lock that other handles honour, this process's included, taken without waiting: shared
  // locks live side by side, an exclusive one with none other. It covers no byte of the file's
  // content, so reads and writes through other handles go on. Released by close().
  bool tryLockWhole(bool exclusive);
  // The exclusive lock of tryLockWhole(), waiting for the holders to let go; and its release.
  bool lockWhole();
  void unlockWhole();

 private:
  bool failed();
#ifdef _WIN32
  friend class OwnLockHandles;
  void* handle_ = nullptr;
  // What a lock handle needs to let go of its file while it is replaced and to take the new one.
  QString path_;
  Mode mode_ = Mode::ReadOnly;
  bool exclusiveLock_ = false;
#else
  int fd_ = -1;
#endif
  SystemError error_ = 0;
};

// Renames `from` to `to`, replacing `to` in one step where it exists. Whole-file locks that this
// process holds on `to` do not stop it; a caller that must keep the file locked locks the new
// one again (on Linux the old locks stay with the replaced file).
bool replaceFile(const QString& from, const QString& to, SystemError& error);
// Deletes the file; one that is already gone is no failure.
bool removeFile(const QString& path, SystemError& error);
// Makes the folder's entries (renames, new files) durable. Answers true where the file system
// cannot sync a folder or needs no sync for it.
bool syncFolder(const QString& folder, SystemError& error);

// Whether any handle other than our whole-file locks holds a byte-range lock anywhere in the
// file, in this process or another: how the database engine marks a file it works on.
bool rangeLockedByAnother(const QString& path);

// Size, modification time and identity of a file, to see whether it changed since it was read.
struct FileStamp {
  qint64 size = -1;
  qint64 modifiedNs = 0;
  quint64 id = 0;
  bool operator==(const FileStamp&) const = default;
};
FileStamp fileStamp(const QString& path);  // size -1 when the file cannot be found

// Ends this process at once, as a kill from outside would: no clean-up, no flush.
[[noreturn]] void killCurrentProcess();

}  // namespace tovantra::platform
