#include "engine/sql/sqlite_bind.h"

#include "engine/sql/localsql/mirror_schema.h"

#include <sqlite3.h>

namespace tovantra::engine {

namespace {

std::optional<FieldType> temporalType(const Value& value, std::optional<FieldType> column) {
  if (column) {
    if (*column == FieldType::Date || *column == FieldType::Time || *column == FieldType::Timestamp)
      return column;
    return std::nullopt;
  }
  switch (value.kind()) {
    case Value::Kind::Date:
      return FieldType::Date;
    case Value::Kind::Time:
      return FieldType::Time;
    case Value::Kind::Timestamp:
      return FieldType::Timestamp;
    default:
      return std::nullopt;
  }
}

SqlCell bytesCell(SqlCell::Type type, const QByteArray& bytes) {
  SqlCell cell;
  cell.type = type;
  cell.data = bytes.constData();
  cell.size = int(bytes.size());
  return cell;
}

SqlCell temporalCell(const Value& value, FieldType temporal, QByteArray& scratch) {
  scratch.resize(localsql::kMirrorTextMax);
  char* text = scratch.data();
  const int n = temporal == FieldType::Date ? localsql::mirrorDateText(value.toDate(), text)
                : temporal == FieldType::Time
                    ? localsql::mirrorTimeText(value.toTime(), text)
                    : localsql::mirrorTimestampText(value.toDateTime(), text);
  scratch.resize(n);
  return bytesCell(SqlCell::Type::Text, scratch);
}

}  // namespace

SqlCell sqlCellOf(const Value& value, std::optional<FieldType> column, QByteArray& scratch) {
  if (value.isNull()) return {};
  if (const std::optional<FieldType> temporal = temporalType(value, column))
    return temporalCell(value, *temporal, scratch);
  SqlCell cell;
  switch (value.kind()) {
    case Value::Kind::Integer:
    case Value::Kind::Logical:
      cell.type = SqlCell::Type::Integer;
      cell.integer = value.rawInt();
      return cell;
    case Value::Kind::Float:
      cell.type = SqlCell::Type::Real;
      cell.real = value.rawDouble();
      return cell;
    case Value::Kind::Binary:
      scratch = value.bytes();
      return bytesCell(SqlCell::Type::Blob, scratch);
    default:
      scratch = value.toText().toUtf8();
      return bytesCell(SqlCell::Type::Text, scratch);
  }
}

void bindSqlCell(sqlite3_stmt* stmt, int index, const SqlCell& cell) {
  const auto keep = cell.stable ? SQLITE_STATIC : SQLITE_TRANSIENT;
  switch (cell.type) {
    case SqlCell::Type::Null:
      sqlite3_bind_null(stmt, index);
      return;
    case SqlCell::Type::Integer:
      sqlite3_bind_int64(stmt, index, cell.integer);
      return;
    case SqlCell::Type::Real:
      sqlite3_bind_double(stmt, index, cell.real);
      return;
    case SqlCell::Type::Text:
      sqlite3_bind_text(stmt, index, cell.data, cell.size, keep);
      return;
    case SqlCell::Type::Blob:
      sqlite3_bind_blob(stmt, index, cell.data, cell.size, keep);
      return;
  }
}

void resultSqlCell(sqlite3_context* context, const SqlCell& cell) {
  const auto keep = cell.stable ? SQLITE_STATIC : SQLITE_TRANSIENT;
  switch (cell.type) {
    case SqlCell::Type::Null:
      sqlite3_result_null(context);
      return;
    case SqlCell::Type::Integer:
      sqlite3_result_int64(context, cell.integer);
      return;
    case SqlCell::Type::Real:
      sqlite3_result_double(context, cell.real);
      return;
    case SqlCell::Type::Text:
      sqlite3_result_text(context, cell.data, cell.size, keep);
      return;
    case SqlCell::Type::Blob:
      sqlite3_result_blob(context, cell.data, cell.size, keep);
      return;
  }
}

void bindSqliteValue(sqlite3_stmt* stmt, int index, const Value& value,
                     std::optional<FieldType> column) {
  QByteArray scratch;
  bindSqlCell(stmt, index, sqlCellOf(value, column, scratch));
}

}  // namespace tovantra::engine
