#pragma once

#include "engine/types/table_index.h"

#include <QByteArray>
#include <QString>

#include <vector>

namespace tovantra::engine {

// Secondary index definitions of tables that this engine creates live in NAME.IDX beside the
// table, one line per index: name, tab, fields separated by ';', tab, flags (U unique,
// C case-insensitive, D descending). Being part of the family, the file goes with the table.
std::vector<TableIndex> readOwnIndexes(const QString& dbPath);
void writeOwnIndexes(const QString& dbPath, const std::vector<TableIndex>& indexes);
// The content of that file for `indexes`.
QByteArray ownIndexFileBytes(const std::vector<TableIndex>& indexes);

}  // namespace tovantra::engine
