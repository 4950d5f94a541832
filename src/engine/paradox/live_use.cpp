#include "engine/paradox/live_use.h"

#include "engine/types/engine_error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include "platform/native_file.h"

namespace tovantra::engine {

namespace {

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
    if (!path.isEmpty() && platform::rangeLockedByAnother(path)) refuse(dbPath, path);
}

}  // namespace tovantra::engine
