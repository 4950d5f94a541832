#include "engine/paradox/store_file.h"

#include "engine/types/engine_error.h"

#include <QFile>

#include <cerrno>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tovantra::engine {

namespace {

StoreFaultHook& faultHook() {
  static StoreFaultHook hook;
  return hook;
}

StoreFault faultFor(StoreOp op, const QString& path) {
  const StoreFaultHook& hook = faultHook();
  if (!hook) return StoreFault::None;
  const StoreFault fault = hook(op, path);
  if (fault == StoreFault::Kill) ::kill(::getpid(), SIGKILL);
  return fault;
}

[[noreturn]] void ioError(const QString& what, const QString& path, int error) {
  throw EngineError(
      QStringLiteral("%1 %2: %3").arg(what, path, QString::fromLocal8Bit(std::strerror(error))),
      {ErrorCode::kIoError});
}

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

void setStoreFaultHook(StoreFaultHook hook) {
  faultHook() = std::move(hook);
}

StoreFile::StoreFile(const QString& path, Mode mode) : path_(path) {
  if (faultFor(StoreOp::Open, path) != StoreFault::None) fail("Cannot open", EIO);
  const int flags = mode == Mode::Create ? O_RDWR | O_CREAT | O_TRUNC : O_RDWR;
  fd_ = retried([&] { return ::open(nativePath(path).constData(), flags | O_CLOEXEC, 0666); });
  if (fd_ < 0) fail("Cannot open", errno);
}

StoreFile::~StoreFile() {
  if (fd_ >= 0) ::close(fd_);
}

void StoreFile::fail(const char* what, int error) const {
  ioError(QString::fromLatin1(what), path_, error);
}

qint64 StoreFile::size() const {
  struct stat st {};
  if (::fstat(fd_, &st) != 0) fail("Cannot read the size of", errno);
  return st.st_size;
}

QByteArray StoreFile::readAt(qint64 offset, qint64 length) const {
  QByteArray out(length, '\0');
  qint64 done = 0;
  while (done < length) {
    const auto n = retried(
        [&] { return ::pread(fd_, out.data() + done, size_t(length - done), offset + done); });
    if (n < 0) fail("Cannot read", errno);
    if (n == 0) break;
    done += n;
  }
  out.truncate(done);
  return out;
}

void StoreFile::writeAt(qint64 offset, const char* data, qint64 length) {
  const StoreFault fault = faultFor(StoreOp::Write, path_);
  if (fault == StoreFault::ShortWrite && length > 1) {
    const qint64 half = length / 2;
    if (::pwrite(fd_, data, size_t(half), offset) < 0) fail("Cannot write to", errno);
  }
  if (fault != StoreFault::None)
    fail("Cannot write to", fault == StoreFault::ShortWrite ? ENOSPC : EIO);
  qint64 done = 0;
  while (done < length) {
    const auto n =
        retried([&] { return ::pwrite(fd_, data + done, size_t(length - done), offset + done); });
    if (n <= 0) fail("Cannot write to", n < 0 ? errno : ENOSPC);
    done += n;
  }
}

void StoreFile::truncate(qint64 size) {
  if (faultFor(StoreOp::Truncate, path_) != StoreFault::None) fail("Cannot resize", EIO);
  if (retried([&] { return ::ftruncate(fd_, size); }) != 0) fail("Cannot resize", errno);
}

void StoreFile::sync() {
  if (faultFor(StoreOp::Sync, path_) != StoreFault::None) fail("Cannot save", EIO);
  if (retried([&] { return ::fsync(fd_); }) != 0) fail("Cannot save", errno);
}

void StoreFile::close() {
  if (fd_ < 0) return;
  const int fd = fd_;
  fd_ = -1;
  // Delayed write errors of network file systems show up here.
  if (::close(fd) != 0 && errno != EINTR) fail("Cannot close", errno);
}

void renameStoreFile(const QString& from, const QString& to) {
  if (faultFor(StoreOp::Rename, from) != StoreFault::None)
    ioError(QStringLiteral("Cannot rename"), from, EIO);
  if (::rename(nativePath(from).constData(), nativePath(to).constData()) != 0)
    ioError(QStringLiteral("Cannot rename %1 to").arg(from), to, errno);
}

void removeStoreFile(const QString& path) {
  if (faultFor(StoreOp::Remove, path) != StoreFault::None)
    ioError(QStringLiteral("Cannot delete"), path, EIO);
  if (::unlink(nativePath(path).constData()) != 0 && errno != ENOENT)
    ioError(QStringLiteral("Cannot delete"), path, errno);
}

void syncFolder(const QString& folder) {
  if (faultFor(StoreOp::Sync, folder) != StoreFault::None)
    ioError(QStringLiteral("Cannot save folder"), folder, EIO);
  const int fd = retried(
      [&] { return ::open(nativePath(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
  if (fd < 0) ioError(QStringLiteral("Cannot open folder"), folder, errno);
  const int rc = retried([&] { return ::fsync(fd); });
  const int error = errno;
  ::close(fd);
  // Some file systems (network shares among them) cannot sync a folder; their renames are
  // already durable or cannot be made so from here.
  if (rc != 0 && error != EINVAL && error != ENOTSUP)
    ioError(QStringLiteral("Cannot save folder"), folder, error);
}

void writeWholeStoreFile(const QString& path, const QByteArray& data) {
  StoreFile file(path, StoreFile::Mode::Create);
  file.writeAt(0, data);
  file.sync();
  file.close();
}

}  // namespace tovantra::engine
