#include "platform/folders.h"

#include <QFileInfo>

#include <windows.h>

namespace tovantra::platform {

// Windows gives every user a temporary folder of their own under the profile ("Temp"); Qt's
// permission bits there reflect only the read-only attribute and would call every folder shared.
bool sharedFolder(const QString&) {
  return false;
}

// Every user has a temporary folder of their own under their profile, which others cannot
// enter; there is no owner to check beyond that.
bool forcePrivateFolder(const QString& path) {
  if (!folderExists(path) && !forceFolders(path)) return false;
  const QFileInfo info(path);
  return info.isDir() && !info.isSymLink();
}

QString loginName() {
  wchar_t name[256 + 1];
  DWORD size = DWORD(std::size(name));
  if (GetUserNameW(name, &size) && size > 1) return QString::fromWCharArray(name, int(size - 1));
  return QStringLiteral("user");
}

QString currentUserKey() {
  return loginName();
}

}  // namespace tovantra::platform
