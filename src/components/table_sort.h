// Sorting a table by selecting an index on the column, or creating one when none fits. Indexes
// made here stay in the table, so later sorts find them.
#pragma once

#include <QString>
#include <optional>
#include <stdexcept>

#include "engine/table.h"

namespace tovantra::components {

class EExclusiveTableOpen : public std::runtime_error {
 public:
  EExclusiveTableOpen();
  QString message() const { return QString::fromUtf8(what()); }
};

// A detail table's link to its master: the master field names separated by ';'. The engine's
// tables have no master link of their own, so callers say whether a table is linked.
struct MasterLink {
  QString masterFields;
  bool hasMasterSource = false;
};

// The first m fields of the table's current index, m being the number of master fields; empty
// for an unlinked table.
QString MasterIndexFields(const engine::Table& table, const MasterLink& link);
// "_" + the field's number (1 = first) for each name of `fields`; empty when one is no field.
QString IndexFieldNumbers(const engine::Table& table, const QString& fields);

struct SortIndexSearch {
  std::optional<QString> fitting;           // the first index that serves the sort
  std::optional<engine::TableIndex> named;  // the index that has the wanted name
};
SortIndexSearch FindSortIndex(engine::Table& table, const QString& name,
                              const engine::IndexOptions& options, const QString& fields);

// The name of the sort index, as the sort would create it.
QString SortIndexName(engine::Table& table, const QString& fields, const QString& driverType,
                      const engine::IndexOptions& options, bool linked);

// Sorts an open table on `fieldName`; false when the table cannot be sorted that way. Raises
// EExclusiveTableOpen when an index must be made or removed while another user has the table.
bool SortTableByIndex(engine::Table& table, const QString& fieldName, bool ascending,
                      const QString& driverType, bool caseSensitive, const MasterLink& link = {});

}  // namespace tovantra::components
