#include "core/staging_folder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/folders.h"

namespace tovantra::core {

namespace {

// The family's base name: the file name up to its first dot ("XQVITEMS.X02" -> "XQVITEMS").
bool isStagingFile(const QString& fileName) {
  const QString base = fileName.section('.', 0, 0);
  for (const char* table : kStagingTables)
    if (base.compare(QLatin1String(table), Qt::CaseInsensitive) == 0) return true;
  return false;
}

}  // namespace

QString MakeStagingFolder(const QString& tempDir, const QString& exeBase) {
  const QString plain = tempDir + "/" + exeBase;
  if (!platform::sharedFolder(tempDir)) {
    if (!platform::folderExists(plain)) platform::forceFolders(plain);
    return plain;
  }
  const QString own = plain + "-" + platform::loginName();
  if (platform::forcePrivateFolder(own)) return own;
  // Someone else holds that name: a new folder of a name nobody could foresee.
  QTemporaryDir fresh(own + "-XXXXXX");
  if (!fresh.isValid()) return own;
  fresh.setAutoRemove(false);
  return fresh.path();
}

int FlushStagingFolder(const QString& folder) {
  if (folder.isEmpty()) return 0;
  const QDir dir(folder);
  int deleted = 0;
  for (const QString& name : dir.entryList(QDir::Files)) {
    if (isStagingFile(name) && QFile::remove(dir.filePath(name))) ++deleted;
  }
  return deleted;
}

}  // namespace tovantra::core
