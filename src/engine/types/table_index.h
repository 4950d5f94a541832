#pragma once

#include <QString>
#include <QStringList>

namespace tovantra::engine {

// Index options of the engine's own index definitions.
struct IndexOptions {
  bool primary = false;
  bool unique = false;
  bool caseInsensitive = false;
  bool descending = false;
};

// An index of a table as callers see it: the primary key (empty name) and secondary indexes,
// whether their definitions come from the table's own index files or from the engine's.
struct TableIndex {
  QString name;
  QStringList fields;
  IndexOptions options;
};

}  // namespace tovantra::engine
