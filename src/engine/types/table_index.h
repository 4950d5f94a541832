#pragma once

#include <QString>
#include <QStringList>

#include <vector>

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

// Index names compare without regard to case, as the database engine's do.
inline bool sameIndexName(const TableIndex& index, const QString& name) {
  return index.name.compare(name, Qt::CaseInsensitive) == 0;
}

// The index named `name` among `indexes`; nullptr when there is none.
inline const TableIndex* findIndexByName(const std::vector<TableIndex>& indexes,
                                         const QString& name) {
  for (const TableIndex& index : indexes)
    if (sameIndexName(index, name)) return &index;
  return nullptr;
}

}  // namespace tovantra::engine
