#include "platform/reg_file_keys.h"

#include <QStringList>

namespace tovantra::platform {

namespace {

// An empty name between two separators is kept: such a path names no key, as in the registry.
QString cleanKeyPath(QString keyPath) {
  if (keyPath.startsWith('\\')) keyPath.remove(0, 1);
  if (keyPath.endsWith('\\')) keyPath.chop(1);
  return keyPath.toLower();
}

// Where a file keeps the key of `view`: a 64-bit Windows, and Wine with it, keeps the 32-bit
// view of HKEY_LOCAL_MACHINE\SOFTWARE under SOFTWARE\WOW6432Node.
QString pathInView(TRegRoots root, const QString& keyPath, RegView view) {
  const QString clean = cleanKeyPath(keyPath);
  if (view == RegView::Bit64 || root != TRegRoots::LOCAL_MACHINE) return clean;
  const QString software = "software";
  const QString node = "wow6432node";
  const QStringList names = clean.split('\\');
  if (names[0] != software || names.value(1) == node) return clean;
  return software + '\\' + node + clean.mid(software.size());
}

QString keyId(TRegRoots root, const QString& cleanPath) {
  return QString::number(int(root)) + ':' + cleanPath;
}

}  // namespace

RegFileKeys::Values& RegFileKeys::makeKey(TRegRoots root, const QString& keyPath) {
  const QStringList names = cleanKeyPath(keyPath).split('\\', Qt::SkipEmptyParts);
  QString path;
  for (const QString& name : names) {
    path += (path.isEmpty() ? "" : "\\") + name;
    keys_[keyId(root, path)];
  }
  return keys_[keyId(root, path)];
}

void RegFileKeys::deleteKey(TRegRoots root, const QString& keyPath) {
  const QString id = keyId(root, cleanKeyPath(keyPath));
  for (auto it = keys_.begin(); it != keys_.end();) {
    if (it.key() == id || it.key().startsWith(id + '\\')) {
      it = keys_.erase(it);
    } else {
      ++it;
    }
  }
}

bool RegFileKeys::keyExists(TRegRoots root, const QString& keyPath, RegView view) const {
  return keys_.contains(keyId(root, pathInView(root, keyPath, view)));
}

std::optional<RegValue> RegFileKeys::value(TRegRoots root, const QString& keyPath,
                                           const QString& name, RegView view) const {
  const auto key = keys_.constFind(keyId(root, pathInView(root, keyPath, view)));
  if (key == keys_.constEnd()) return std::nullopt;
  const auto found = key->constFind(name.toLower());
  if (found == key->constEnd()) return std::nullopt;
  return *found;
}

}  // namespace tovantra::platform
