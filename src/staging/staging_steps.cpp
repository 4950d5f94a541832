// Steps shared by the item and option builders.
#include "staging/data_module.h"
#include "staging/engine_message.h"

namespace tovantra::staging {

void TDataModule1::CreateStagingTable(engine::Table& staged, const QString& name,
                                      std::vector<engine::FieldDef> fields, int keyFields) {
  staged.setDatabaseName(kTempAlias);
  staged.setTableName(name);
  staged.setFieldDefs(std::move(fields));
  staged.setKeyFieldCount(keyFields);
  staged.createTable();
}

// The query's row count, on its first row; a query that cannot be opened aborts the build and
// counts as empty.
int TDataModule1::OpenSource(engine::Query& query) {
  try {
    query.open();
    query.first();
    return query.recordCount();
  } catch (const std::exception& error) {
    ui_.Out.Message(EngineMessage(error));
    rec_.StagingAborted = true;
    return 0;
  }
}

// An aborted build leaves no item or option table behind, whichever step failed.
void TDataModule1::DropIfAborted(engine::Table& staged) {
  staged.close();
  if (rec_.StagingAborted) staged.deleteTable();
}

}  // namespace tovantra::staging
