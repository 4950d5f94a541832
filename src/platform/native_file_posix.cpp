#include "platform/native_file.h"

#include <QFile>

#include <cerrno>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tovantra::platform {

namespace {

QByteArray nativePath(const QString& path) {
  return QFile::encodeName(path);
}

// Runs a system call again when a signal interrupted it.
template <typename F>
auto retried(F&& call) {
  decltype(call()) result;
  do result = call();
  while (result < 0 && errno == EINTR);
  return result;
}

}  // namespace

QString errorText(SystemError error) {
  return QString::fromLocal8Bit(std::strerror(error));
}

SystemError ioFailureError() {
  return EIO;
}

SystemError diskFullError() {
  return ENOSPC;
}

bool isHeldOpenError(SystemError) {
  return false;
}

NativeFile::~NativeFile() {
  if (fd_ >= 0) ::close(fd_);
}

bool NativeFile::failed() {
  error_ = errno;
  return false;
}

bool NativeFile::open(const QString& path, Mode mode) {
  int flags = O_RDONLY;
  if (mode == Mode::Update) flags = O_RDWR;
  if (mode == Mode::Create) flags = O_RDWR | O_CREAT | O_TRUNC;
  if (mode == Mode::OpenOrCreate) flags = O_RDWR | O_CREAT;
  fd_ = retried([&] { return ::open(nativePath(path).constData(), flags | O_CLOEXEC, 0666); });
  return fd_ >= 0 || failed();
}

bool NativeFile::isOpen() const {
  return fd_ >= 0;
}

qint64 NativeFile::size() {
  struct stat st {};
  if (::fstat(fd_, &st) != 0) {
    failed();
    return -1;
  }
  return st.st_size;
}

qint64 NativeFile::readAt(qint64 offset, char* data, qint64 length) {
  qint64 done = 0;
  while (done < length) {
    const auto n =
        retried([&] { return ::pread(fd_, data + done, size_t(length - done), offset + done); });
    if (n < 0) {
      failed();
      return -1;
    }
    if (n == 0) break;
    done += n;
  }
  return done;
}

bool NativeFile::writeAt(qint64 offset, const char* data, qint64 length) {
  qint64 done = 0;
  while (done < length) {
    const auto n =
        retried([&] { return ::pwrite(fd_, data + done, size_t(length - done), offset + done); });
    if (n < 0) return failed();
    if (n == 0) {
      error_ = ENOSPC;
      return false;
    }
    done += n;
  }
  return true;
}

bool NativeFile::truncate(qint64 size) {
  return retried([&] { return ::ftruncate(fd_, size); }) == 0 || failed();
}

bool NativeFile::sync() {
  return retried([&] { return ::fsync(fd_); }) == 0 || failed();
}

bool NativeFile::close() {
  if (fd_ < 0) return true;
  const int fd = fd_;
  fd_ = -1;
  return ::close(fd) == 0 || errno == EINTR || failed();
}

// flock() locks never meet the fcntl() byte-range locks that rangeLockedByAnother() asks about,
// so our own table locks are not mistaken for another program's.
bool NativeFile::tryLockWhole(bool exclusive) {
  return ::flock(fd_, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) == 0 || failed();
}

bool NativeFile::lockWhole() {
  return retried([&] { return ::flock(fd_, LOCK_EX); }) == 0 || failed();
}

void NativeFile::unlockWhole() {
  ::flock(fd_, LOCK_UN);
}

bool replaceFile(const QString& from, const QString& to, SystemError& error) {
  if (::rename(nativePath(from).constData(), nativePath(to).constData()) == 0) return true;
  error = errno;
  return false;
}

bool removeFile(const QString& path, SystemError& error) {
  if (::unlink(nativePath(path).constData()) == 0 || errno == ENOENT) return true;
  error = errno;
  return false;
}

bool syncFolder(const QString& folder, SystemError& error) {
  const int fd = retried(
      [&] { return ::open(nativePath(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
  if (fd < 0) {
    error = errno;
    return false;
  }
  const int rc = retried([&] { return ::fsync(fd); });
  error = errno;
  ::close(fd);
  // Some file systems (network shares among them) cannot sync a folder; their renames are
  // already durable or cannot be made so from here.
  return rc == 0 || error == EINVAL || error == ENOTSUP;
}

// Open-file-description locks see every other holder, also one in this process; where the
// kernel lacks them the classic query sees other processes only.
bool rangeLockedByAnother(const QString& path) {
  const int fd = ::open(nativePath(path).constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct flock query {};
  query.l_type = F_WRLCK;
  query.l_whence = SEEK_SET;
  query.l_start = 0;
  query.l_len = 0;  // to the end of any file size
  int rc = -1;
#ifdef F_OFD_GETLK
  rc = ::fcntl(fd, F_OFD_GETLK, &query);
#endif
  if (rc != 0) {
    query.l_type = F_WRLCK;
    query.l_pid = 0;
    rc = ::fcntl(fd, F_GETLK, &query);
  }
  ::close(fd);
  return rc == 0 && query.l_type != F_UNLCK;
}

FileStamp fileStamp(const QString& path) {
  struct stat st {};
  if (::stat(nativePath(path).constData(), &st) != 0) return {};
  return {qint64(st.st_size), qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
          quint64(st.st_ino)};
}

void killCurrentProcess() {
  ::kill(::getpid(), SIGKILL);
  ::_exit(137);
}

}  // namespace tovantra::platform
