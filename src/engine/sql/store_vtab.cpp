#include "engine/sql/store_vtab.h"

#include "engine/sql/localsql/mirror_schema.h"
#include "engine/sql/stored_table.h"
#include "engine/types/engine_error.h"

#include <sqlite3.h>

#include <cmath>
#include <new>

namespace tovantra::engine {

namespace {

struct StoreTable {
  sqlite3_vtab base{};
  StoreModuleHost* host = nullptr;
  std::shared_ptr<StoredTable> table;
};

struct StoreCursor {
  sqlite3_vtab_cursor base{};
  StoredTable* table = nullptr;
  // Either every record from `next` to `end`, or the rows of a lookup.
  bool lookup = false;
  std::uint32_t next = 0, end = 0;
  const std::uint32_t* rows = nullptr;
  const std::uint32_t* rowsEnd = nullptr;
  std::uint32_t current = 0;
  bool eof = true;
  QByteArray scratch;
};

// idxNum values besides a field's position + 1 (the column of its lookup).
constexpr int kScan = -1;
constexpr int kRecordNumber = 0;

StoreTable* storeOf(sqlite3_vtab* vtab) {
  return reinterpret_cast<StoreTable*>(vtab);
}

StoreCursor* cursorOf(sqlite3_vtab_cursor* cursor) {
  return reinterpret_cast<StoreCursor*>(cursor);
}

// Engine errors cannot cross SQLite's C frames: each entry point runs its work through this.
template <typename Work>
int guarded(StoreModuleHost& host, Work&& work) {
  try {
    return work();
  } catch (const EngineError& e) {
    host.keepFailure(e);
    return SQLITE_ERROR;
  } catch (const std::bad_alloc&) {
    return SQLITE_NOMEM;
  }
}

int connect(sqlite3* db, void* aux, int argc, const char* const* argv, sqlite3_vtab** out,
            char** error) {
  auto* host = static_cast<StoreModuleHost*>(aux);
  if (argc < 3) return SQLITE_ERROR;
  std::shared_ptr<StoredTable> table = host->storedTableFor(QString::fromUtf8(argv[2]));
  if (!table) {
    *error = sqlite3_mprintf("no stored table for %s", argv[2]);
    return SQLITE_ERROR;
  }
  const QString columns =
      localsql::mirrorColumnsSql(table->schema(), localsql::RecordNumberColumn::Plain);
  const int rc =
      sqlite3_declare_vtab(db, QStringLiteral("CREATE TABLE x(%1)").arg(columns).toUtf8());
  if (rc != SQLITE_OK) return rc;
  auto* store = new (std::nothrow) StoreTable;
  if (!store) return SQLITE_NOMEM;
  store->host = host;
  store->table = std::move(table);
  *out = &store->base;
  return SQLITE_OK;
}

int disconnect(sqlite3_vtab* vtab) {
  delete storeOf(vtab);
  return SQLITE_OK;
}

// Only byte-for-byte equal texts are equal under these collations, so an index of the bytes
// finds exactly the rows that match.
bool collationFindsBytes(const char* collation) {
  return collation == nullptr || sqlite3_stricmp(collation, "BINARY") == 0 ||
         sqlite3_stricmp(collation, localsql::kAsciiCollation) == 0 ||
         sqlite3_stricmp(collation, localsql::kIntlCollation) == 0;
}

struct Choice {
  int constraint = -1;
  int idxNum = kScan;
  double rows = 0;
  bool unique = false;
};

Choice chooseLookup(StoredTable& table, sqlite3_index_info* info) {
  Choice best;
  best.rows = std::max(1, table.recordCount());
  for (int i = 0; i < info->nConstraint; ++i) {
    const auto& c = info->aConstraint[i];
    if (!c.usable || c.op != SQLITE_INDEX_CONSTRAINT_EQ) continue;
    Choice lookup{i, kRecordNumber, 1, true};  // the row id or "_recno"
    if (c.iColumn > 0) {
      const int field = c.iColumn - 1;
      if (!table.indexable(field) || !collationFindsBytes(sqlite3_vtab_collation(info, i)))
        continue;
      lookup.idxNum = c.iColumn;
      lookup.rows = table.rowsPerKey(field);
      lookup.unique = table.uniqueKeys(field);
    }
    if (lookup.rows < best.rows || (lookup.unique && !best.unique)) best = lookup;
  }
  return best;
}

bool ordersByRecordNumber(const sqlite3_index_info* info) {
  return info->nOrderBy == 1 && info->aOrderBy[0].iColumn <= 0 && !info->aOrderBy[0].desc;
}

// What the planner weighs: a record visited costs a decode and a test of each constraint on it,
// about as much as ten steps of a binary search.
constexpr double kRecordCost = 10;

int bestIndex(sqlite3_vtab* vtab, sqlite3_index_info* info) {
  StoreTable* store = storeOf(vtab);
  return guarded(*store->host, [&] {
    const Choice choice = chooseLookup(*store->table, info);
    const double records = std::max(1, store->table->recordCount());
    info->idxNum = choice.idxNum;
    info->estimatedRows = sqlite3_int64(std::ceil(choice.rows));
    bool inList = false;
    if (choice.constraint >= 0) {
      info->aConstraintUsage[choice.constraint].argvIndex = 1;
      info->aConstraintUsage[choice.constraint].omit = 0;
      info->estimatedCost = std::log2(records + 1) + choice.rows * kRecordCost;
      if (choice.unique) info->idxFlags |= SQLITE_INDEX_SCAN_UNIQUE;
      inList = sqlite3_vtab_in(info, choice.constraint, -1) != 0;
    } else {
      // A scan is weighed above its length: in the inner loop of a join it is repeated for
      // every outer row, where a lookup on the join's field would have been a binary search.
      info->estimatedCost = records * kRecordCost * std::log2(records + 1);
    }
    // Scans and lookups give records in record order, but a list of values is looked up one
    // value at a time.
    info->orderByConsumed = ordersByRecordNumber(info) && !inList ? 1 : 0;
    return SQLITE_OK;
  });
}

int open(sqlite3_vtab* vtab, sqlite3_vtab_cursor** out) {
  auto* cursor = new (std::nothrow) StoreCursor;
  if (!cursor) return SQLITE_NOMEM;
  cursor->table = storeOf(vtab)->table.get();
  *out = &cursor->base;
  return SQLITE_OK;
}

int close(sqlite3_vtab_cursor* cursor) {
  delete cursorOf(cursor);
  return SQLITE_OK;
}

void advance(StoreCursor& c) {
  if (c.lookup) {
    c.eof = c.rows == c.rowsEnd;
    if (!c.eof) c.current = *c.rows++;
  } else {
    c.eof = c.next >= c.end;
    if (!c.eof) c.current = c.next++;
  }
}

SqlCell cellOfArgument(sqlite3_value* value) {
  SqlCell cell;
  switch (sqlite3_value_type(value)) {
    case SQLITE_INTEGER:
      cell.type = SqlCell::Type::Integer;
      cell.integer = sqlite3_value_int64(value);
      break;
    case SQLITE_FLOAT:
      cell.type = SqlCell::Type::Real;
      cell.real = sqlite3_value_double(value);
      break;
    case SQLITE_TEXT:
      cell.type = SqlCell::Type::Text;
      cell.data = reinterpret_cast<const char*>(sqlite3_value_text(value));
      cell.size = sqlite3_value_bytes(value);
      break;
    case SQLITE_BLOB:
      cell.type = SqlCell::Type::Blob;
      break;
    default:
      break;
  }
  return cell;
}

void scanAll(StoreCursor& c) {
  c.lookup = false;
  c.next = 0;
  c.end = std::uint32_t(c.table->recordCount());
}

void noRows(StoreCursor& c) {
  c.lookup = false;
  c.next = c.end = 0;
}

void lookUpRecordNumber(StoreCursor& c, const SqlCell& key) {
  const double number = key.type == SqlCell::Type::Integer ? double(key.integer) : key.real;
  noRows(c);
  if (number >= 1 && number <= c.table->recordCount() && std::floor(number) == number) {
    c.next = std::uint32_t(number) - 1;
    c.end = c.next + 1;
  }
}

// Whether a lookup can answer for `key`: a number for "_recno", a value of the field's own kind
// otherwise. Any other key (a text compared with a number field) is left to a scan, where
// SQLite's conversions decide row by row.
bool canLookUp(const StoreCursor& c, int idxNum, const SqlCell& key) {
  if (idxNum == kScan) return false;
  if (key.type == SqlCell::Type::Null) return true;  // nothing equals a blank
  if (idxNum == kRecordNumber)
    return key.type == SqlCell::Type::Integer || key.type == SqlCell::Type::Real;
  return c.table->keyFits(idxNum - 1, key.type);
}

void filterRows(StoreCursor& c, int idxNum, sqlite3_value* argument) {
  const SqlCell key = idxNum == kScan ? SqlCell{} : cellOfArgument(argument);
  if (!canLookUp(c, idxNum, key)) {
    scanAll(c);
  } else if (key.type == SqlCell::Type::Null) {
    noRows(c);
  } else if (idxNum == kRecordNumber) {
    lookUpRecordNumber(c, key);
  } else {
    const StoredTable::Rows rows = c.table->equalRows(idxNum - 1, key);
    c.lookup = true;
    c.rows = rows.begin;
    c.rowsEnd = rows.end;
  }
  advance(c);
}

int filter(sqlite3_vtab_cursor* cursor, int idxNum, const char*, int argc, sqlite3_value** argv) {
  StoreCursor& c = *cursorOf(cursor);
  return guarded(*storeOf(cursor->pVtab)->host, [&] {
    filterRows(c, idxNum, argc > 0 ? argv[0] : nullptr);
    return SQLITE_OK;
  });
}

int next(sqlite3_vtab_cursor* cursor) {
  advance(*cursorOf(cursor));
  return SQLITE_OK;
}

int eof(sqlite3_vtab_cursor* cursor) {
  return cursorOf(cursor)->eof ? 1 : 0;
}

int column(sqlite3_vtab_cursor* cursor, sqlite3_context* context, int column) {
  StoreCursor& c = *cursorOf(cursor);
  if (column == 0) {
    sqlite3_result_int64(context, sqlite3_int64(c.current) + 1);
    return SQLITE_OK;
  }
  return guarded(*storeOf(cursor->pVtab)->host, [&] {
    resultSqlCell(context, c.table->cell(int(c.current), column - 1, c.scratch));
    return SQLITE_OK;
  });
}

int rowid(sqlite3_vtab_cursor* cursor, sqlite3_int64* out) {
  *out = sqlite3_int64(cursorOf(cursor)->current) + 1;
  return SQLITE_OK;
}

sqlite3_module makeModule() {
  sqlite3_module m{};
  m.iVersion = 1;
  m.xCreate = connect;
  m.xConnect = connect;
  m.xBestIndex = bestIndex;
  m.xDisconnect = disconnect;
  m.xDestroy = disconnect;
  m.xOpen = open;
  m.xClose = close;
  m.xFilter = filter;
  m.xNext = next;
  m.xEof = eof;
  m.xColumn = column;
  m.xRowid = rowid;
  return m;
}

const sqlite3_module kModule = makeModule();

}  // namespace

void registerStoreModule(sqlite3* db, StoreModuleHost& host) {
  if (sqlite3_create_module_v2(db, "pdx_store", &kModule, &host, nullptr) != SQLITE_OK)
    throw EngineError(QStringLiteral("Cannot start the query engine: %1")
                          .arg(QString::fromUtf8(sqlite3_errmsg(db))),
                      {ErrorCode::kGeneral});
}

QString createStoreTableSql(const QString& name) {
  return QStringLiteral("CREATE VIRTUAL TABLE %1 USING pdx_store")
      .arg(localsql::quoteIdentifier(name));
}

}  // namespace tovantra::engine
