/*
 * Builds the SQLite mirror of a Paradox table and the text forms its values take there. Field
 * types map to column affinities, and text fields get a collation chosen by the table's sort
 * order. The SQL for the table, its rows, indexes and ANALYZE is written with quoted identifiers.
 * Dates, times and timestamps are stored as fixed-width text (YYYY-MM-DD, HH:MM:SS.mmm, and both
 * joined by a blank), so stored values compare in time order as plain text. The parsers read those
 * forms back, and mirrorTextForLiteral turns query constants into the same forms.
 */
#include "mirror_schema.h"

#include "engine/types/engine_error.h"
#include "engine/types/value.h"

#include <QRegularExpression>
#include <QStringList>

#include <cstdio>

namespace tovantra::engine::localsql {

// A sort order that isByteOrderDriver accepts gets kAsciiCollation, any other gets kIntlCollation;
// the result becomes the COLLATE of text columns and the plan's collation class.
QString collationForSortOrder(const QString& sortOrder) {
  return QString::fromLatin1(isByteOrderDriver(sortOrder) ? kAsciiCollation : kIntlCollation);
}

namespace {

enum class ColumnKind { Integer, Real, Text, Blob };

// Dates, times and timestamps are Text because the mirror stores them in the text forms below; the
// blob types, and any value the switch does not name, fall out to Blob.
ColumnKind columnKind(FieldType type) {
  switch (type) {
    case FieldType::Short:
    case FieldType::Long:
    case FieldType::AutoInc:
    case FieldType::Logical:
      return ColumnKind::Integer;
    case FieldType::Number:
    case FieldType::Money:
    case FieldType::Bcd:
      return ColumnKind::Real;
    case FieldType::Alpha:
    case FieldType::Memo:
    case FieldType::FmtMemo:
    case FieldType::Date:
    case FieldType::Time:
    case FieldType::Timestamp:
      return ColumnKind::Text;
    case FieldType::Blob:
    case FieldType::Graphic:
    case FieldType::Ole:
    case FieldType::Bytes:
      break;
  }
  return ColumnKind::Blob;
}

}  // namespace

// The declared type gives the column its SQLite affinity, so a REAL column turns an inserted
// integer into a real.
QString mirrorColumnType(FieldType type) {
  switch (columnKind(type)) {
    case ColumnKind::Integer:
      return QStringLiteral("INTEGER");
    case ColumnKind::Real:
      return QStringLiteral("REAL");
    case ColumnKind::Text:
      return QStringLiteral("TEXT");
    case ColumnKind::Blob:
      break;
  }
  return QStringLiteral("BLOB");
}

// Logical is counted as numeric, so join plans compare it as a number.
bool mirrorColumnIsNumeric(FieldType type) {
  const ColumnKind kind = columnKind(type);
  return kind == ColumnKind::Integer || kind == ColumnKind::Real;
}

// Inner double quotes are doubled: a"b becomes "a""b".
QString quoteIdentifier(const QString& name) {
  QString quoted = name;
  quoted.replace(u'"', QStringLiteral("\"\""));
  return u'"' + quoted + u'"';
}

// The record number column comes first. With RowId it is INTEGER PRIMARY KEY, so it takes the
// place of SQLite's rowid.
QString mirrorColumnsSql(const TableSchema& schema, RecordNumberColumn recordNumber) {
  const QString recno = QString::fromLatin1(kRecordNumberColumn);
  const QString collation = collationForSortOrder(schema.sortOrder);
  QStringList columns{quoteIdentifier(recno) + (recordNumber == RecordNumberColumn::RowId
                                                    ? QStringLiteral(" INTEGER PRIMARY KEY")
                                                    : QStringLiteral(" INTEGER"))};
  for (const FieldDef& f : schema.fields) {
    // A field whose name matches the record number column, in any case, would give a duplicate
    // column, so it is refused.
    if (f.name.compare(recno, Qt::CaseInsensitive) == 0) {
      throw EngineError(QStringLiteral("Field name reserved by the query engine: %1").arg(f.name),
                        {ErrorCode::kUnsupported});
    }
    QString column = quoteIdentifier(f.name) + u' ' + mirrorColumnType(f.type);
    const bool text =
        f.type == FieldType::Alpha || f.type == FieldType::Memo || f.type == FieldType::FmtMemo;
    // Only Alpha, Memo and FmtMemo get the collation; date and time text compares by bytes, which
    // the fixed-width forms keep in time order.
    if (text) column += QStringLiteral(" COLLATE ") + collation;
    columns << column;
  }
  return columns.join(QStringLiteral(", "));
}

QString createMirrorTableSql(const TableSchema& schema, const QString& mirrorName) {
  return QStringLiteral("CREATE TABLE %1 (%2)")
      .arg(quoteIdentifier(mirrorName), mirrorColumnsSql(schema, RecordNumberColumn::RowId));
}

// ?1 binds the record number and ?2 onward the fields in schema order; a table of 3 fields gets ?1
// to ?4.
QString insertMirrorRowSql(const TableSchema& schema, const QString& mirrorName) {
  QStringList names{quoteIdentifier(QString::fromLatin1(kRecordNumberColumn))};
  QStringList placeholders{QStringLiteral("?1")};
  for (size_t i = 0; i < schema.fields.size(); ++i) {
    names << quoteIdentifier(schema.fields[i].name);
    placeholders << QStringLiteral("?%1").arg(i + 2);
  }
  return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
      .arg(quoteIdentifier(mirrorName), names.join(QStringLiteral(", ")),
           placeholders.join(QStringLiteral(", ")));
}

namespace {
// The field name is lower-cased, so two spellings of one field name the same index, and IF NOT
// EXISTS makes the second create do nothing.
QString mirrorIndexName(const QString& mirrorName, const QString& fieldName) {
  return mirrorName + QStringLiteral("__") + fieldName.toLower();
}
}  // namespace

QString createMirrorIndexSql(const QString& mirrorName, const QString& fieldName) {
  return QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2 (%3)")
      .arg(quoteIdentifier(mirrorIndexName(mirrorName, fieldName)), quoteIdentifier(mirrorName),
           quoteIdentifier(fieldName));
}

QString analyzeMirrorSql(const QString& mirrorName) {
  return QStringLiteral("ANALYZE ") + quoteIdentifier(mirrorName);
}

QString analyzeMirrorIndexSql(const QString& mirrorName, const QString& fieldName) {
  return QStringLiteral("ANALYZE ") + quoteIdentifier(mirrorIndexName(mirrorName, fieldName));
}

namespace {

// Writes exactly `digits` digits from right to left, padding with zeros and dropping higher
// digits; 7 with 2 digits gives "07". Expects a value that is not negative.
char* putDigits(char* out, int value, int digits) {
  for (int i = digits - 1; i >= 0; --i, value /= 10) out[i] = char('0' + value % 10);
  return out + digits;
}

}  // namespace

// Returns the number of characters written, with no terminator; the fast path always writes 10.
int mirrorDateText(QDate date, char* out) {
  // Paradox holds the years 1 to 9999; any other year takes the general form.
  if (date.year() < 1 || date.year() > 9999)
    return std::snprintf(out, kMirrorTextMax, "%04d-%02d-%02d", date.year(), date.month(),
                         date.day());
  char* p = putDigits(out, date.year(), 4);
  *p++ = '-';
  p = putDigits(p, date.month(), 2);
  *p++ = '-';
  p = putDigits(p, date.day(), 2);
  return int(p - out);
}

// Always writes 12 characters; 9:05:03 with 7 ms gives "09:05:03.007".
int mirrorTimeText(QTime time, char* out) {
  char* p = putDigits(out, time.hour(), 2);
  *p++ = ':';
  p = putDigits(p, time.minute(), 2);
  *p++ = ':';
  p = putDigits(p, time.second(), 2);
  *p++ = '.';
  p = putDigits(p, time.msec(), 3);
  return int(p - out);
}

// The time starts one past the date, so an in-range year gives 23 characters.
int mirrorTimestampText(const QDateTime& timestamp, char* out) {
  const int n = mirrorDateText(timestamp.date(), out);
  out[n] = ' ';
  return n + 1 + mirrorTimeText(timestamp.time(), out + n + 1);
}

// kMirrorTextMax bounds the buffer for every form, including the snprintf path.
QString mirrorDateText(QDate date) {
  char text[kMirrorTextMax];
  return QString::fromLatin1(text, mirrorDateText(date, text));
}

QString mirrorTimeText(QTime time) {
  char text[kMirrorTextMax];
  return QString::fromLatin1(text, mirrorTimeText(time, text));
}

QString mirrorTimestampText(const QDateTime& timestamp) {
  char text[kMirrorTextMax];
  return QString::fromLatin1(text, mirrorTimestampText(timestamp, text));
}

namespace {

// Digits at `text[at..at+n)` as a number; -1 when any of them is not a digit.
template <typename Char>
int digitsAt(const Char* text, int at, int n) {
  int v = 0;
  for (int i = at; i < at + n; ++i) {
    // Subtracting as unsigned makes a character below '0' wrap to a large value, so the single
    // test d > 9 rejects both sides.
    const unsigned d = unsigned(text[i]) - unsigned('0');
    if (d > 9) return -1;
    v = v * 10 + int(d);
  }
  return v;
}

// Query results carry every date and time as text; parsing them field by field keeps a large
// result from spending its time in a general date parser.
template <typename Char>
QDate parseDate(const Char* t, qsizetype n) {
  // Only the first 10 characters are read, so anything after the date is ignored here.
  if (n < 10 || t[4] != Char('-') || t[7] != Char('-')) return {};
  const int y = digitsAt(t, 0, 4), m = digitsAt(t, 5, 2), d = digitsAt(t, 8, 2);
  if (y < 0 || m < 0 || d < 0) return {};
  return QDate(y, m, d);  // invalid for a day that does not exist
}

template <typename Char>
QTime parseTime(const Char* t, qsizetype n) {
  // The time must be exactly 12 characters, so a timestamp parses only at exactly 23.
  if (n != 12 || t[2] != Char(':') || t[5] != Char(':') || t[8] != Char('.')) return {};
  const int h = digitsAt(t, 0, 2), m = digitsAt(t, 3, 2), s = digitsAt(t, 6, 2),
            ms = digitsAt(t, 9, 3);
  if (h < 0 || m < 0 || s < 0 || ms < 0 || !QTime::isValid(h, m, s, ms)) return {};
  return QTime(h, m, s, ms);
}

template <typename Char>
QDateTime parseTimestamp(const Char* t, qsizetype n) {
  if (n < 23 || t[10] != Char(' ')) return {};
  return zonelessDateTime(parseDate(t, 10), parseTime(t + 11, n - 11));
}

}  // namespace

// Both the UTF-16 and the byte overloads go through one template, so they accept the same text.
QDate dateFromMirrorText(const QString& text) {
  return parseDate(text.utf16(), text.size());
}

QTime timeFromMirrorText(const QString& text) {
  return parseTime(text.utf16(), text.size());
}

QDateTime timestampFromMirrorText(const QString& text) {
  return parseTimestamp(text.utf16(), text.size());
}

QDate dateFromMirrorText(std::string_view text) {
  return parseDate(text.data(), qsizetype(text.size()));
}

QTime timeFromMirrorText(std::string_view text) {
  return parseTime(text.data(), qsizetype(text.size()));
}

QDateTime timestampFromMirrorText(std::string_view text) {
  return parseTimestamp(text.data(), qsizetype(text.size()));
}

namespace {

std::optional<QDate> literalDate(const QString& text) {
  // The US form is month/day/year: "3/4/2024" is March 4. A day that does not exist, such as 2/30,
  // gives an invalid QDate and so nullopt.
  static const QRegularExpression kUs(QStringLiteral(R"(^(\d{1,2})/(\d{1,2})/(\d{4})$)"));
  static const QRegularExpression kIso(QStringLiteral(R"(^(\d{4})-(\d{1,2})-(\d{1,2})$)"));
  QRegularExpressionMatch m = kUs.match(text);
  QDate d;
  if (m.hasMatch()) {
    d = QDate(m.captured(3).toInt(), m.captured(1).toInt(), m.captured(2).toInt());
  } else if ((m = kIso.match(text)).hasMatch()) {
    d = QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
  }
  if (!d.isValid()) return std::nullopt;
  return d;
}

std::optional<QTime> literalTime(const QString& text) {
  static const QRegularExpression kTime(
      QStringLiteral(R"(^(\d{1,2}):(\d{2})(?::(\d{2})(?:\.(\d{1,3}))?)?$)"));
  const QRegularExpressionMatch m = kTime.match(text);
  if (!m.hasMatch()) return std::nullopt;
  // The fraction is padded on the right: ".5" becomes "500", 500 ms. Missing seconds capture empty
  // text, which toInt reads as 0.
  const int ms = m.captured(4).isEmpty() ? 0 : m.captured(4).leftJustified(3, u'0').toInt();
  const QTime t(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(), ms);
  if (!t.isValid()) return std::nullopt;
  return t;
}

}  // namespace

// Returns nullopt for any other type, or for text it cannot read; the join planner then keeps the
// literal text as written.
std::optional<QString> mirrorTextForLiteral(FieldType type, const QString& literal) {
  const QString text = literal.trimmed();
  if (type == FieldType::Date) {
    if (auto d = literalDate(text)) return mirrorDateText(*d);
  } else if (type == FieldType::Time) {
    if (auto t = literalTime(text)) return mirrorTimeText(*t);
  } else if (type == FieldType::Timestamp) {
    // A timestamp splits at its first blank, and one without a blank means midnight: "1/5/2024
    // 9:30" gives "2024-01-05 09:30:00.000".
    const int blank = int(text.indexOf(u' '));
    const auto d = literalDate(blank < 0 ? text : text.left(blank));
    const auto t =
        blank < 0 ? std::optional<QTime>(QTime(0, 0)) : literalTime(text.mid(blank + 1).trimmed());
    if (d && t) return mirrorTimestampText(zonelessDateTime(*d, *t));
  }
  return std::nullopt;
}

}  // namespace tovantra::engine::localsql
