#pragma once

#include <QString>

#include <memory>

struct sqlite3;

namespace tovantra::engine {

class EngineError;
class StoredTable;

// What the "pdx_store" virtual tables need of their owner: the stored table behind a name, and
// a place for an engine error met while SQLite was running (it cannot cross SQLite's frames;
// the owner raises it once the statement has failed).
class StoreModuleHost {
 public:
  // The stored table that the virtual table `name` is being created over.
  virtual std::shared_ptr<StoredTable> storedTableFor(const QString& name) = 0;
  virtual void keepFailure(const EngineError& error) = 0;

 protected:
  ~StoreModuleHost() = default;
};

// Registers the module "pdx_store" on `db`. A table made with
//   CREATE VIRTUAL TABLE "name" USING pdx_store
// reads the records of host.storedTableFor("name") in place, with the columns of a mirror
// (mirror_schema.h): "_recno", the record's position from 1, then the table's fields, with their
// declared types and collations. The planner is offered "=" lookups on any non-blob field and on
// "_recno", costed from the number of records per value, and scans in record order, which
// satisfy an ORDER BY "_recno" by themselves. Every row a lookup gives is checked again by SQLite,
// so a lookup may give more rows than match, never fewer. Throws EngineError when SQLite refuses.
void registerStoreModule(sqlite3* db, StoreModuleHost& host);

// The statement that makes the virtual table `name` over a stored table.
QString createStoreTableSql(const QString& name);

}  // namespace tovantra::engine
