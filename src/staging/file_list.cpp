#include "staging/file_list.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace tovantra::staging {

namespace {

QString WithoutTrailingSeparator(QString folder) {
  while (folder.size() > 1 && (folder.endsWith(u'/') || folder.endsWith(u'\\'))) folder.chop(1);
  return folder;
}

bool ClearReadOnly(const QString& path) {
  const QFileInfo info(path);
  if (!info.exists() || info.isWritable()) return true;
  return QFile::setPermissions(
      path, QFile::permissions(path) | QFileDevice::WriteOwner | QFileDevice::WriteUser);
}

}  // namespace

bool DeleteFileList(const QString& folder, const QStringList& names, core::Reporter& out) {
  const QString dir = WithoutTrailingSeparator(folder);
  bool allDone = true;
  for (const QString& name : names) {
    const QString path = dir + u'/' + name;
    if (!ClearReadOnly(path)) {
      out.Warning("Unable to Delete:\r" + QDir::toNativeSeparators(path));
      allDone = false;
      continue;
    }
    QFile::remove(path);
  }
  return allDone;
}

QStringList StagingFamilyFiles(const QString& folder, const QString& baseName) {
  QStringList names;
  const QString prefix = baseName + u'.';
  const QDir dir(folder);
  for (const QFileInfo& entry :
       dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
    if (entry.fileName().startsWith(prefix, Qt::CaseInsensitive)) names << entry.fileName();
  }
  return names;
}

}  // namespace tovantra::staging
