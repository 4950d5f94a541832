#pragma once

#include <QByteArray>
#include <QString>

#include "platform/native_file.h"

#include <functional>

namespace tovantra::engine {

// Every change the store makes to a table's files goes through here, so that tests can fail each
// one in turn and see that no table is left damaged.
enum class StoreOp { Open, Write, Sync, Rename, Remove, Truncate };
enum class StoreFault {
  None,
  Error,       // the operation fails as a broken device would, and changes nothing
  ShortWrite,  // a write stores half of its bytes, then fails; other operations fail as Error
  Kill,        // the process ends at once, as if killed, before the operation
};

// Asked before every operation; `path` is the file (for a rename, its source). Tests only.
using StoreFaultHook = std::function<StoreFault(StoreOp op, const QString& path)>;
void setStoreFaultHook(StoreFaultHook hook);

// A file of a table opened for changes. Errors raise EngineError(kIoError) naming the file.
class StoreFile {
 public:
  enum class Mode { Update, Create };  // Create truncates or makes the file
  StoreFile(const QString& path, Mode mode);
  ~StoreFile();
  StoreFile(const StoreFile&) = delete;
  StoreFile& operator=(const StoreFile&) = delete;

  const QString& path() const { return path_; }
  qint64 size() const;
  QByteArray readAt(qint64 offset, qint64 length) const;  // fewer bytes at the end of the file
  void writeAt(qint64 offset, const char* data, qint64 length);
  void writeAt(qint64 offset, const QByteArray& data) {
    writeAt(offset, data.constData(), data.size());
  }
  void truncate(qint64 size);
  void sync();
  // Reports a failure to close; the destructor closes silently.
  void close();

 private:
  [[noreturn]] void fail(const char* what, platform::SystemError error) const;
  [[noreturn]] void fail(const char* what) const { fail(what, file_.error()); }
  QString path_;
  mutable platform::NativeFile file_;
};

// Whole-file operations under the same hook.
void renameStoreFile(const QString& from, const QString& to);
void removeStoreFile(const QString& path);  // a file already gone is not an error
void syncFolder(const QString& folder);
// Writes `data` as the whole new content of `path` and syncs it.
void writeWholeStoreFile(const QString& path, const QByteArray& data);

}  // namespace tovantra::engine
