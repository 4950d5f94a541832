#include "platform/drive_map.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

namespace tovantra::platform {

namespace {

// `name` inside `folder` as spelled on disk; `name` itself when nothing matches.
QString entryNamed(const QString& folder, const QString& name) {
  if (QFileInfo::exists(folder + '/' + name)) return name;
  const QStringList entries = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
  for (const QString& entry : entries)
    if (entry.compare(name, Qt::CaseInsensitive) == 0) return entry;
  return name;
}

QString joined(const QString& folder, const QString& name) {
  return folder.endsWith('/') ? folder + name : folder + '/' + name;
}

}  // namespace

QString DriveMap::toLocal(const QString& path) const {
  if (isEmpty() || path.size() < 2 || path[1] != ':' || !path[0].isLetter()) return path;
  const QFileInfo drive(dosdevices_ + '/' + path[0].toLower() + ':');
  if (!drive.exists()) return path;
  QString local = drive.canonicalFilePath();
  const QStringList names = path.mid(2).split(QRegularExpression("[\\\\/]"), Qt::SkipEmptyParts);
  for (const QString& name : names) local = joined(local, entryNamed(local, name));
  return local;
}

QString winePrefix(const EnvLookup& env) {
  const QString named = env("WINEPREFIX");
  if (!named.isEmpty()) return withoutTrailingSeparator(named);
  const QString home = env("HOME");
  return home.isEmpty() ? QString() : withoutTrailingSeparator(home) + "/.wine";
}

DriveMap wineDrives(const EnvLookup& env) {
  const QString prefix = winePrefix(env);
  if (prefix.isEmpty() || !folderExists(prefix + "/dosdevices")) return DriveMap();
  return DriveMap(prefix + "/dosdevices");
}

}  // namespace tovantra::platform
