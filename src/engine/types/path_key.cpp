#include "engine/types/path_key.h"

#include <QDir>
#include <QFileInfo>

namespace tovantra::engine {

QString canonicalPathKey(const QString& path) {
  return QDir::cleanPath(QFileInfo(path).absoluteFilePath()).toLower();
}

}  // namespace tovantra::engine
