#include "platform/folders.h"

#include <QFile>
#include <QFileInfo>

#include <pwd.h>
#include <unistd.h>

namespace tovantra::platform {

bool sharedFolder(const QString& path) {
  return QFileInfo(path).permission(QFile::WriteOther);
}

bool forcePrivateFolder(const QString& path) {
  if (!folderExists(path)) {
    if (!forceFolders(path)) return false;
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }
  const QFileInfo info(path);
  return info.isDir() && !info.isSymLink() && info.ownerId() == uint(geteuid()) &&
         !sharedFolder(path);
}

QString loginName() {
  if (const passwd* entry = getpwuid(geteuid()); entry && entry->pw_name && *entry->pw_name)
    return QString::fromLocal8Bit(entry->pw_name);
  return QString::number(geteuid());
}

QString currentUserKey() {
  return QString::number(::getuid());
}

}  // namespace tovantra::platform
