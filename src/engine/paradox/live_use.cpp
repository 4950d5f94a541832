#include "engine/paradox/live_use.h"

#include "engine/types/engine_error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace tovantra::engine {

namespace {

// Whether another process holds a byte-range lock anywhere in the file. Open-file-description
// locks see every other holder, also one in this process; where the kernel lacks them the
// classic query sees other processes only.
bool lockedByAnother(const QString& path) {
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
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

// The folder's lock-related files by upper-case name, from one listing.
QHash<QString, QString> controlFiles(const QString& folder) {
  QHash<QString, QString> found;
  const QStringList names =
      QDir(folder).entryList({QStringLiteral("*.LCK"), QStringLiteral("*.DRO")},
                             QDir::Files | QDir::Hidden | QDir::System);
  for (const QString& name : names) found.insert(name.toUpper(), QDir(folder).filePath(name));
  return found;
}

// The engine marks a folder read-only (CD-ROMs, archives) with a persistent lock on the
// pseudo-table PARADOX.DRO, recorded in the folder's lock file.
bool markedReadOnly(const QHash<QString, QString>& files) {
  if (files.contains(QStringLiteral("PARADOX.DRO"))) return true;
  for (const QString& name : {QStringLiteral("PDOXUSRS.LCK"), QStringLiteral("PARADOX.LCK")}) {
    QFile f(files.value(name));
    if (!f.fileName().isEmpty() && f.open(QIODevice::ReadOnly) &&
        f.read(1 << 20).toUpper().contains("PARADOX.DRO"))
      return true;
  }
  return false;
}

[[noreturn]] void refuse(const QString& dbPath, const QString& heldFile) {
  throw EngineError(
      QStringLiteral("Cannot write %1: the project is open in the estimating application "
                     "(%2 is locked by another program). Close the project there and try again.")
          .arg(QDir::toNativeSeparators(dbPath), QDir::toNativeSeparators(heldFile)),
      {ErrorCode::kTableInUse});
}

}  // namespace

void ensureNoLiveUse(const QString& dbPath) {
  const QString folder = QFileInfo(dbPath).absolutePath();
  const QHash<QString, QString> files = controlFiles(folder);
  if (markedReadOnly(files))
    throw EngineError(QStringLiteral("Cannot write %1: the folder is marked read-only for the "
                                     "database engine (PARADOX.DRO)")
                          .arg(QDir::toNativeSeparators(dbPath)),
                      {ErrorCode::kReadOnly});
  const QString candidates[] = {files.value(QStringLiteral("PDOXUSRS.LCK")),
                                files.value(QStringLiteral("PARADOX.LCK")), dbPath};
  for (const QString& path : candidates)
    if (!path.isEmpty() && lockedByAnother(path)) refuse(dbPath, path);
}

}  // namespace tovantra::engine
