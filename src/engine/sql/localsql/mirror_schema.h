#pragma once

#include "engine/types/field_def.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

#include <optional>
#include <string_view>

namespace tovantra::engine::localsql {

// The SQLite mirror of a Paradox table, as the translated SQL expects it.
//
// Columns, in table order, keep the Paradox field names. Before them comes the hidden column
// "_recno" INTEGER PRIMARY KEY: the record's position in the table (1, 2, ...), which for a
// keyed table is key order. Translated queries that neither group nor use DISTINCT end their
// ORDER BY on it, so rows that tie on the query's keys come out in record order. Inserting
// rows in record order with "_recno" left NULL numbers them correctly.
//
// Values (a blank field of any type is SQL NULL, never '' or 0; an empty alpha or memo text is
// blank too, since Paradox cannot tell the two apart). Query parameters bind the same way:
// dates, times and timestamps as the texts below, logicals as 1/0.
//   Alpha, Memo, FmtMemo      TEXT (as read; alpha and memo declared with the table's collation)
//   Short, Long, AutoInc      INTEGER
//   Number, Money, Bcd        REAL
//   Logical                   INTEGER 1 (true) / 0 (false)
//   Date                      TEXT "YYYY-MM-DD"              (mirrorDateText)
//   Time                      TEXT "HH:MM:SS.zzz"            (mirrorTimeText)
//   Timestamp                 TEXT "YYYY-MM-DD HH:MM:SS.zzz" (mirrorTimestampText)
//   Blob, Graphic, Ole, Bytes BLOB
// Fixed-width ISO text keeps ORDER BY and comparisons chronological.

inline constexpr char kRecordNumberColumn[] = "_recno";

// Collation names that prepareConnection() registers.
inline constexpr char kAsciiCollation[] = "PDX_ASCII";  // Paradox 'ascii': code-page byte order
inline constexpr char kIntlCollation[] = "PDX_INTL";    // Paradox 'intl' dictionary order

// The collation for a table's language driver name as stored (TableSchema::sortOrder): the
// byte-order drivers ("ascii", "DBWINUS0", an empty name) give PDX_ASCII, so that ORDER BY agrees
// with the table's own key order; every other driver ("intl", "ANSIINTL", ...) PDX_INTL.
QString collationForSortOrder(const QString& sortOrder);

// Declared SQLite type of a field's column: "TEXT", "INTEGER", "REAL" or "BLOB".
QString mirrorColumnType(FieldType type);
// Whether the field's column holds numbers ("INTEGER" or "REAL"): SQL compares such a column
// with a text only after converting one of the two.
bool mirrorColumnIsNumeric(FieldType type);

// The column definitions of a mirror of `schema`, separated by commas. `recordNumber` says how
// "_recno" is declared: as the row id of a table of its own, or as a plain column (a virtual
// table, which gives the row id itself). Throws EngineError when a field is named like it.
enum class RecordNumberColumn { RowId, Plain };
QString mirrorColumnsSql(const TableSchema& schema, RecordNumberColumn recordNumber);

// CREATE TABLE statement of the mirror named `mirrorName` for `schema` (see above). Throws
// EngineError when a field is named like the hidden record-number column.
QString createMirrorTableSql(const TableSchema& schema, const QString& mirrorName);

// INSERT statement filling one mirror row: parameter 1 is the record number (or NULL),
// parameter k + 2 the value of field k (0-based, table order).
QString insertMirrorRowSql(const TableSchema& schema, const QString& mirrorName);

// CREATE INDEX IF NOT EXISTS statement for one field of a mirror (see
// TableReference::indexHints); the index is named after the mirror and the field. Run
// analyzeMirrorSql after adding indexes: without statistics SQLite takes any indexed "=" for
// selective and may walk half the table through an index on a field such as GrpType.
QString createMirrorIndexSql(const QString& mirrorName, const QString& fieldName);

// ANALYZE statement for one mirror (statistics that let SQLite choose the right index).
QString analyzeMirrorSql(const QString& mirrorName);
// The same for the one index createMirrorIndexSql made: the table's other indexes keep the
// statistics they have (analysing a whole large mirror again for each new index costs as much as
// filling it).
QString analyzeMirrorIndexSql(const QString& mirrorName, const QString& fieldName);

// SQL identifier in double quotes, inner quotes doubled.
QString quoteIdentifier(const QString& name);

QString mirrorDateText(QDate date);
QString mirrorTimeText(QTime time);
QString mirrorTimestampText(const QDateTime& timestamp);
// The same as bytes written into `out` (at least kMirrorTextMax), for binding without a string;
// they return the length.
inline constexpr int kMirrorTextMax = 48;
int mirrorDateText(QDate date, char* out);
int mirrorTimeText(QTime time, char* out);
int mirrorTimestampText(const QDateTime& timestamp, char* out);
QDate dateFromMirrorText(const QString& text);           // invalid QDate when not a date
QTime timeFromMirrorText(const QString& text);           // invalid QTime when not a time
QDateTime timestampFromMirrorText(const QString& text);  // invalid when not a timestamp
// The same from the UTF-8 bytes of a result column.
QDate dateFromMirrorText(std::string_view text);
QTime timeFromMirrorText(std::string_view text);
QDateTime timestampFromMirrorText(std::string_view text);

// A Local SQL date/time string constant ("12/31/2020", "12/31/2020 14:30:00", "14:30") in the
// mirror representation of a column of `type`; empty when the text is no such value, or the
// type is not Date, Time or Timestamp.
std::optional<QString> mirrorTextForLiteral(FieldType type, const QString& literal);

}  // namespace tovantra::engine::localsql
