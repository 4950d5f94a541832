// Restructuring a Paradox table in place: fields added, inserted, moved, dropped and changed in
// type or size, the primary key re-specified, with the data, the index definitions and the
// required flags carried along.
#pragma once

#include "engine/types/field_def.h"
#include "engine/types/table_index.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace tovantra::engine {

class Session;

// A table's structure as a restructure starts from it.
struct TableStructure {
  QString path;                     // the .DB file
  TableSchema schema;               // fields with their required flags, key, level, code page
  std::vector<TableIndex> indexes;  // secondary index definitions
  bool encrypted = false;
  // Why restructuring would lose something the family holds (password protection, another
  // program's index files, validity checks beyond required flags, referential integrity);
  // empty when nothing stands in the way.
  QString obstacle;
};

TableStructure readTableStructure(Session& session, const QString& databaseName,
                                  const QString& tableName);

// One field of the restructured table and where its values come from.
struct RestructureField {
  FieldDef def;     // name, type, size and required flag after the restructure
  int source = -1;  // 0-based field of the current table whose values it takes; -1 = new, blank
};

struct RestructurePlan {
  std::vector<RestructureField> fields;
  int keyFields = 0;  // leading fields forming the primary key; 0 = none
};

// Rewrites the table by `plan`: values are converted to their new field's type and size, and a
// value that does not fit raises EngineError(kValueDoesNotFit) naming the field and the record;
// a repeated key raises kKeyViolation. The level, code page and sort order stay; secondary index
// definitions follow their fields (an index that names a dropped field goes); required flags are
// those of the plan. The family is replaced as a whole or, on any failure, left as it was.
// Throws kUnsupported with the obstacle of readTableStructure, and kTableInUse while the table is
// open.
void restructureTable(Session& session, const QString& databaseName, const QString& tableName,
                      const RestructurePlan& plan);

}  // namespace tovantra::engine
