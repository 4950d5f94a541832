/*
 * Wraps one NativeFile. open and close manage the opening; lock and unlock guard it. The reads and
 * writes take explicit offsets, and callers run them while holding the lock, usually through
 * Locked.
 */
#include "platform/shared_append_file.h"

namespace tovantra::platform {

SharedAppendFile::~SharedAppendFile() {
  close();
}

bool SharedAppendFile::open(const QString& path) {
  close();
  return file_.open(path, NativeFile::Mode::OpenOrCreate);
}

void SharedAppendFile::close() {
  file_.close();
}

bool SharedAppendFile::lock() {
  return file_.isOpen() && file_.lockWhole();
}

void SharedAppendFile::unlock() {
  if (file_.isOpen()) file_.unlockWhole();
}

qint64 SharedAppendFile::size() const {
  return file_.isOpen() ? file_.size() : -1;
}

std::optional<QByteArray> SharedAppendFile::readAll() const {
  const qint64 length = size();
  if (length < 0) return std::nullopt;
  QByteArray bytes(length, Qt::Uninitialized);
  // A short read gives nullopt, so a caller never gets a partial copy of the file.
  if (file_.readAt(0, bytes.data(), length) != length) return std::nullopt;
  return bytes;
}

// Every writer appends under the lock, so the end found here is where the bytes go.
bool SharedAppendFile::append(QByteArrayView bytes, qint64 end) {
  const qint64 start = end >= 0 ? end : size();
  if (start < 0) return false;
  if (file_.writeAt(start, bytes.data(), bytes.size())) return true;
  // This cuts the file back to where the append began, so a failed write leaves the file as it was
  // before.
  file_.truncate(start);
  return false;
}

bool SharedAppendFile::replace(QByteArrayView bytes) {
  return file_.isOpen() && file_.writeAt(0, bytes.data(), bytes.size()) &&
         file_.truncate(bytes.size());
}

}  // namespace tovantra::platform
