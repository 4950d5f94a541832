// A file that several processes append to at once, taking turns through a lock on the file.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>

#include "platform/native_file.h"

namespace tovantra::platform {

// Every process that opens the file through this class holds its lock while it reads or changes
// the file, so a reader never sees another's change half done. The lock is the system's own
// lock on the open file (NativeFile's whole-file lock): it waits for the holder, it also keeps
// apart two openings within one process, and it goes with the process however that ends, so a
// killed writer never leaves the file locked. An append is one write at the end of the file, made
// under the lock: it is in the system's cache when append() returns, and outlives the process.
class SharedAppendFile {
 public:
  SharedAppendFile() = default;
  ~SharedAppendFile();
  SharedAppendFile(const SharedAppendFile&) = delete;
  SharedAppendFile& operator=(const SharedAppendFile&) = delete;

  // Creates the file when missing; false when it cannot be opened for reading and writing.
  bool open(const QString& path);
  void close();

  // Waits for the lock and takes it; false when the system refuses it.
  bool lock();
  void unlock();

  // The rest is for the holder of the lock.
  qint64 size() const;  // -1 when unknown
  std::optional<QByteArray> readAll() const;
  // Adds the bytes at the end: `end` when the holder knows it (the size it read under the lock),
  // else the size asked of the system. A write that fails part way is cut off again, so that no
  // partial line is left for the next one to run into.
  bool append(QByteArrayView bytes, qint64 end = -1);
  // Makes the bytes the whole file by writing them over its start and cutting off the rest, in
  // place, because Windows cannot replace a file that others hold open. A process killed while
  // it does so leaves the bytes written so far followed by the rest of the former content.
  bool replace(QByteArrayView bytes);

  // Holds the lock while it lives.
  class Locked {
   public:
    explicit Locked(SharedAppendFile& file) : file_(file), held_(file.lock()) {}
    ~Locked() {
      if (held_) file_.unlock();
    }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;
    explicit operator bool() const { return held_; }

   private:
    SharedAppendFile& file_;
    bool held_;
  };

 private:
  mutable NativeFile file_;
};

}  // namespace tovantra::platform
