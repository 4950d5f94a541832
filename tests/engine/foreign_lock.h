// Another process holding a byte-range write lock on a file (at a high offset, as programs under
// Wine do), the way a running estimating application holds its lock files and tables.
#pragma once

#include <QProcess>
#include <QString>

namespace tovantra::testing {

// Holds the lock from construction until destroyed.
class ForeignLock {
 public:
  explicit ForeignLock(const QString& path) {
    holder_.start(QStringLiteral(TOVANTRA_LOCK_HOLDER_EXE), {path});
    held_ = holder_.waitForReadyRead(60000) && holder_.readLine().trimmed() == "locked";
  }
  ~ForeignLock() {
    holder_.closeWriteChannel();  // the holder ends when its input closes
    if (!holder_.waitForFinished(60000)) holder_.kill();
  }
  ForeignLock(const ForeignLock&) = delete;
  ForeignLock& operator=(const ForeignLock&) = delete;
  bool held() const { return held_; }

 private:
  QProcess holder_;
  bool held_ = false;
};

}  // namespace tovantra::testing
