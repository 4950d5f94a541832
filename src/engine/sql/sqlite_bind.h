#pragma once

#include "engine/types/field_def.h"
#include "engine/types/value.h"

#include <QByteArray>

#include <cstdint>
#include <optional>

struct sqlite3_context;
struct sqlite3_stmt;

namespace tovantra::engine {

// One value in the form the queries' tables hold it (see mirror_schema.h): blank is Null, dates,
// times and timestamps are their mirror texts, logicals 1 or 0, numbers numbers, bytes blobs,
// everything else UTF-8 text.
struct SqlCell {
  enum class Type : std::uint8_t { Null, Integer, Real, Text, Blob };
  Type type = Type::Null;
  qint64 integer = 0;
  double real = 0;
  // Text or blob bytes. They point into a stored record when its bytes are already the text
  // (plain ASCII), and then stay valid as long as that record (`stable`); otherwise into the
  // scratch buffer the cell was made with, valid until it is used again.
  const char* data = nullptr;
  int size = 0;
  bool stable = false;
};

// `value` as a cell. `column` is the type of the column the value goes into, when known; without
// it the value's own kind decides, so that a date parameter compares with a date column.
SqlCell sqlCellOf(const Value& value, std::optional<FieldType> column, QByteArray& scratch);

// Binds `value` to parameter `index` of `stmt` as sqlCellOf makes it.
void bindSqliteValue(sqlite3_stmt* stmt, int index, const Value& value,
                     std::optional<FieldType> column = std::nullopt);
void bindSqlCell(sqlite3_stmt* stmt, int index, const SqlCell& cell);
// Makes `cell` the result of a function or a virtual table's column.
void resultSqlCell(sqlite3_context* context, const SqlCell& cell);

}  // namespace tovantra::engine
