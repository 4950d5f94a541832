#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>

#include "platform/shared_append_file.h"

namespace tovantra::platform {

namespace {

// Locks the whole file. Open-file-description locks belong to the opening rather than to the
// process, so closing some other descriptor of the same file does not let go of them.
bool setLock(int fd, short type) {
  struct flock range {};
  range.l_type = type;
  range.l_whence = SEEK_SET;
  for (;;) {
    if (::fcntl(fd, type == F_UNLCK ? F_OFD_SETLK : F_OFD_SETLKW, &range) == 0) return true;
    if (errno != EINTR) return false;
  }
}

// Writes all the bytes, at `offset` or, with offset -1, at the end; answers the bytes written.
qint64 writeAll(int fd, QByteArrayView bytes, qint64 offset) {
  qint64 done = 0;
  while (done < bytes.size()) {
    const char* from = bytes.data() + done;
    const size_t left = size_t(bytes.size() - done);
    const ssize_t n =
        offset < 0 ? ::write(fd, from, left) : ::pwrite(fd, from, left, offset + done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += n;
  }
  return done;
}

bool setAppending(int fd, bool on) {
  const int flags = ::fcntl(fd, F_GETFL);
  return flags >= 0 && ::fcntl(fd, F_SETFL, on ? flags | O_APPEND : flags & ~O_APPEND) == 0;
}

}  // namespace

SharedAppendFile::~SharedAppendFile() {
  close();
}

bool SharedAppendFile::open(const QString& path) {
  close();
  // O_APPEND makes each write land at the end as one piece, whoever else writes.
  handle_ =
      ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
  return handle_ >= 0;
}

void SharedAppendFile::close() {
  if (handle_ < 0) return;
  ::close(int(handle_));
  handle_ = -1;
}

bool SharedAppendFile::lock() {
  return handle_ >= 0 && setLock(int(handle_), F_WRLCK);
}

void SharedAppendFile::unlock() {
  if (handle_ >= 0) setLock(int(handle_), F_UNLCK);
}

qint64 SharedAppendFile::size() const {
  struct stat info {};
  return handle_ >= 0 && ::fstat(int(handle_), &info) == 0 ? qint64(info.st_size) : -1;
}

std::optional<QByteArray> SharedAppendFile::readAll() const {
  const qint64 length = size();
  if (length < 0) return std::nullopt;
  QByteArray bytes(length, Qt::Uninitialized);
  qint64 done = 0;
  while (done < length) {
    const ssize_t n = ::pread(int(handle_), bytes.data() + done, size_t(length - done), done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return std::nullopt;
    done += n;
  }
  return bytes;
}

bool SharedAppendFile::append(QByteArrayView bytes) {
  if (handle_ < 0) return false;
  const int fd = int(handle_);
  const qint64 written = writeAll(fd, bytes, -1);
  if (written == bytes.size()) return true;
  // Each write moved the offset to the file's end, just after the bytes it wrote.
  const off_t end = ::lseek(fd, 0, SEEK_CUR);
  if (written > 0 && end >= written) (void)::ftruncate(fd, end - written);
  return false;
}

bool SharedAppendFile::replace(QByteArrayView bytes) {
  if (handle_ < 0) return false;
  const int fd = int(handle_);
  // Linux writes at the end whatever the offset while the descriptor appends.
  if (!setAppending(fd, false)) return false;
  const bool written = writeAll(fd, bytes, 0) == bytes.size() && ::ftruncate(fd, bytes.size()) == 0;
  return setAppending(fd, true) && written;
}

}  // namespace tovantra::platform
