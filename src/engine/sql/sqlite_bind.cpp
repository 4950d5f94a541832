#include "engine/sql/sqlite_bind.h"

#include "engine/sql/localsql/mirror_schema.h"

#include <sqlite3.h>

namespace tovantra::engine {

namespace {

void bindText(sqlite3_stmt* stmt, int index, const QString& text) {
  const QByteArray utf8 = text.toUtf8();
  sqlite3_bind_text(stmt, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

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

}  // namespace

void bindSqliteValue(sqlite3_stmt* stmt, int index, const Value& value,
                     std::optional<FieldType> column) {
  if (value.isNull()) {
    sqlite3_bind_null(stmt, index);
    return;
  }
  if (const std::optional<FieldType> temporal = temporalType(value, column)) {
    char text[localsql::kMirrorTextMax];
    const int n = *temporal == FieldType::Date ? localsql::mirrorDateText(value.toDate(), text)
                  : *temporal == FieldType::Time
                      ? localsql::mirrorTimeText(value.toTime(), text)
                      : localsql::mirrorTimestampText(value.toDateTime(), text);
    sqlite3_bind_text(stmt, index, text, n, SQLITE_TRANSIENT);
    return;
  }
  switch (value.kind()) {
    case Value::Kind::Integer:
    case Value::Kind::Logical:
      sqlite3_bind_int64(stmt, index, value.rawInt());
      return;
    case Value::Kind::Float:
      sqlite3_bind_double(stmt, index, value.rawDouble());
      return;
    case Value::Kind::Binary:
      sqlite3_bind_blob(stmt, index, value.bytes().constData(), int(value.bytes().size()),
                        SQLITE_TRANSIENT);
      return;
    default:
      bindText(stmt, index, value.toText());
  }
}

}  // namespace tovantra::engine
