#pragma once

// The small sample space, written once per test run, and ways to read its tables by the names
// the exporter uses.
#include "engine/types/field_def.h"
#include "engine/types/value.h"

#include <QString>

#include <vector>

namespace tovantra::samplespace::testing {

// Folder of the small space written with seed 1; created on first use.
const QString& smallSpace();
QString projectFolder(const QString& shortName);
QString systemFolder();

struct TableData {
  engine::TableSchema schema;
  std::vector<engine::Record> rows;

  bool hasField(const QString& name) const { return schema.fieldIndex(name) >= 0; }
  // The value of field `name` in row `row`; fails the test when the field is missing.
  const engine::Value& at(std::size_t row, const char* name) const;
};

// Reads table `name` of `folder`, found without regard to the case of its file name.
TableData readTable(const QString& folder, const QString& name);

}  // namespace tovantra::samplespace::testing
