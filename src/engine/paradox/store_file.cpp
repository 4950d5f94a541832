#include "engine/paradox/store_file.h"

#include "engine/types/engine_error.h"

namespace tovantra::engine {

namespace {

using platform::SystemError;

StoreFaultHook& faultHook() {
  static StoreFaultHook hook;
  return hook;
}

StoreFault faultFor(StoreOp op, const QString& path) {
  const StoreFaultHook& hook = faultHook();
  if (!hook) return StoreFault::None;
  const StoreFault fault = hook(op, path);
  if (fault == StoreFault::Kill) platform::killCurrentProcess();
  return fault;
}

[[noreturn]] void ioError(const QString& what, const QString& path, SystemError error) {
  QString reason = platform::errorText(error);
  if (platform::isHeldOpenError(error)) reason += QStringLiteral(" (another program has it open)");
  throw EngineError(QStringLiteral("%1 %2: %3").arg(what, path, reason), {ErrorCode::kIoError});
}

}  // namespace

void setStoreFaultHook(StoreFaultHook hook) {
  faultHook() = std::move(hook);
}

StoreFile::StoreFile(const QString& path, Mode mode) : path_(path) {
  if (faultFor(StoreOp::Open, path) != StoreFault::None)
    fail("Cannot open", platform::ioFailureError());
  const auto nativeMode = mode == Mode::Create ? platform::NativeFile::Mode::Create
                                               : platform::NativeFile::Mode::Update;
  if (!file_.open(path, nativeMode)) fail("Cannot open");
}

StoreFile::~StoreFile() = default;

void StoreFile::fail(const char* what, SystemError error) const {
  ioError(QString::fromLatin1(what), path_, error);
}

qint64 StoreFile::size() const {
  const qint64 size = file_.size();
  if (size < 0) fail("Cannot read the size of");
  return size;
}

QByteArray StoreFile::readAt(qint64 offset, qint64 length) const {
  QByteArray out(length, '\0');
  const qint64 done = file_.readAt(offset, out.data(), length);
  if (done < 0) fail("Cannot read");
  out.truncate(done);
  return out;
}

void StoreFile::writeAt(qint64 offset, const char* data, qint64 length) {
  const StoreFault fault = faultFor(StoreOp::Write, path_);
  if (fault == StoreFault::ShortWrite && length > 1) {
    if (!file_.writeAt(offset, data, length / 2)) fail("Cannot write to");
  }
  if (fault != StoreFault::None)
    fail("Cannot write to",
         fault == StoreFault::ShortWrite ? platform::diskFullError() : platform::ioFailureError());
  if (!file_.writeAt(offset, data, length)) fail("Cannot write to");
}

void StoreFile::truncate(qint64 size) {
  if (faultFor(StoreOp::Truncate, path_) != StoreFault::None)
    fail("Cannot resize", platform::ioFailureError());
  if (!file_.truncate(size)) fail("Cannot resize");
}

void StoreFile::sync() {
  if (faultFor(StoreOp::Sync, path_) != StoreFault::None)
    fail("Cannot save", platform::ioFailureError());
  if (!file_.sync()) fail("Cannot save");
}

void StoreFile::close() {
  if (!file_.close()) fail("Cannot close");
}

void renameStoreFile(const QString& from, const QString& to) {
  if (faultFor(StoreOp::Rename, from) != StoreFault::None)
    ioError(QStringLiteral("Cannot rename"), from, platform::ioFailureError());
  SystemError error = 0;
  if (!platform::replaceFile(from, to, error))
    ioError(QStringLiteral("Cannot rename %1 to").arg(from), to, error);
}

void removeStoreFile(const QString& path) {
  if (faultFor(StoreOp::Remove, path) != StoreFault::None)
    ioError(QStringLiteral("Cannot delete"), path, platform::ioFailureError());
  SystemError error = 0;
  if (!platform::removeFile(path, error)) ioError(QStringLiteral("Cannot delete"), path, error);
}

void syncFolder(const QString& folder) {
  if (faultFor(StoreOp::Sync, folder) != StoreFault::None)
    ioError(QStringLiteral("Cannot save folder"), folder, platform::ioFailureError());
  SystemError error = 0;
  if (!platform::syncFolder(folder, error))
    ioError(QStringLiteral("Cannot save folder"), folder, error);
}

void writeWholeStoreFile(const QString& path, const QByteArray& data) {
  StoreFile file(path, StoreFile::Mode::Create);
  file.writeAt(0, data);
  file.sync();
  file.close();
}

}  // namespace tovantra::engine
