/*
 * Resolves drive-letter paths through the dosdevices links of a Wine prefix, and finds that prefix
 * from the environment.
 */
#include "platform/drive_map.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

namespace tovantra::platform {

QString DriveMap::toLocal(const QString& path) const {
  if (isEmpty() || path.size() < 2 || path[1] != ':' || !path[0].isLetter()) return path;
  // The drive's link is named by the lower-case letter and a colon; its canonical path is where
  // the drive's files lie.
  const QFileInfo drive(dosdevices_ + '/' + path[0].toLower() + ':');
  if (!drive.exists()) return path;
  QString local = drive.canonicalFilePath();
  // Either separator counts and empty names are skipped, so "C:\Quantiv\\Data" walks Quantiv and
  // then Data, each spelled as on disk by childPath.
  const QStringList names = path.mid(2).split(QRegularExpression("[\\\\/]"), Qt::SkipEmptyParts);
  for (const QString& name : names) local = childPath(local, name);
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
