#include "staging/copy_structure.h"

#include "staging/engine_message.h"

namespace tovantra::staging {

namespace {

using engine::FieldDef;
using engine::FieldType;

// An autoincrement has no place in a copy that other tables' rows are moved into.
std::vector<FieldDef> CopiedFields(const std::vector<FieldDef>& fields) {
  std::vector<FieldDef> copied = fields;
  for (FieldDef& f : copied)
    if (f.type == FieldType::AutoInc) {
      f.type = FieldType::Long;
      f.size = 4;
    }
  return copied;
}

}  // namespace

void CopyTableStructure(engine::Table& source, engine::Table& destination, core::Reporter& out) {
  source.open();
  destination.setFieldDefs(CopiedFields(source.fields()));
  std::vector<engine::TableIndex> secondary;
  destination.setKeyFieldCount(0);
  for (const engine::TableIndex& index : source.indexDefs()) {
    if (index.options.primary)
      destination.setKeyFieldCount(int(index.fields.size()));
    else
      secondary.push_back(index);
  }
  destination.setIndexName(source.indexName());
  try {
    destination.createTable();
    for (const engine::TableIndex& index : secondary)
      destination.addIndex(index.name, index.fields.join(u';'), index.options);
    destination.open();
    destination.close();
    source.close();
  } catch (const std::exception& error) {
    out.Message("Failed creating " + destination.tableName() + "\r\n" + EngineMessage(error));
  }
}

}  // namespace tovantra::staging
