#include "engine/types/path_key.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

namespace tovantra::engine {

// Every query asks for the keys of the tables it reads, a few thousand times in an export: the
// keys of absolute paths (which do not depend on the working folder) are kept per thread.
QString canonicalPathKey(const QString& path) {
  const bool absolute = QDir::isAbsolutePath(path);
  thread_local QHash<QString, QString> known;
  if (absolute) {
    const auto found = known.constFind(path);
    if (found != known.constEnd()) return *found;
  }
  QString key = QDir::cleanPath(QFileInfo(path).absoluteFilePath()).toLower();
  if (absolute) {
    constexpr qsizetype kKept = 512;
    if (known.size() >= kKept) known.clear();
    known.insert(path, key);
  }
  return key;
}

}  // namespace tovantra::engine
