#pragma once

#include "engine/paradox/px_header.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace tovantra::engine {

// A secondary index as its files define it.
struct IndexDef {
  QString name;        // index name (.XGn) or the field's name (.Xnn)
  QString fileName;    // NAME.X06, NAME.XG0, ...
  QStringList fields;  // indexed fields of the table, in index order
  bool caseInsensitive = false;
  bool descending = false;
  bool unique = false;
  bool maintained = false;
};

// Reads the definitions of the secondary indexes in the family of the table `dbPath`, whose own
// header is `table`. An index file that cannot be read raises EngineError naming it.
std::vector<IndexDef> readSecondaryIndexes(const QString& dbPath, const PxHeader& table);

// The definition held by one index file's header.
IndexDef indexDefFromHeader(const PxHeader& index, const PxHeader& table, const QString& fileName);

}  // namespace tovantra::engine
