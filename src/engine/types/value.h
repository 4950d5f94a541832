#pragma once

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

#include <cstdint>
#include <cstring>
#include <vector>

namespace tovantra::engine {

// A typed field value with Paradox's notion of blank: a blank field is null, whatever its type.
// Reading a null as text gives "", as a number 0.
class Value {
 public:
  enum class Kind : std::uint8_t {
    Null,
    Integer,    // short, long, autoincrement
    Float,      // number, money, BCD
    Text,       // alpha, memo
    Date,       // day number, 0001-01-01 = 1
    Time,       // milliseconds since midnight
    Timestamp,  // day number * 86400000 + milliseconds of the day
    Logical,
    Binary,  // BLOB, formatted memo, OLE, graphic, bytes
  };

  Value() : i_(0) {}
  Value(const Value& other) : kind_(other.kind_), i_(other.i_) {
    if (holdsNode()) share();
  }
  Value(Value&& other) noexcept : kind_(other.kind_), i_(other.i_) {
    other.kind_ = Kind::Null;
    other.i_ = 0;
  }
  Value& operator=(const Value& other);
  Value& operator=(Value&& other) noexcept;
  ~Value() {
    if (holdsNode()) release();
  }

  static Value integer(qint64 v) { return Value(Kind::Integer, v); }
  static Value number(double v);
  static Value text(QString v);
  static Value logical(bool v) { return Value(Kind::Logical, v ? 1 : 0); }
  static Value binary(QByteArray v);
  static Value date(const QDate& d);  // null when d is invalid
  static Value dayNumber(qint64 day) { return Value(Kind::Date, day); }
  static Value time(const QTime& t);  // null when t is invalid
  static Value timeMs(qint64 ms) { return Value(Kind::Time, ms); }
  // Wall-clock date and time of `dt`, whatever its zone; null when invalid.
  static Value timestamp(const QDateTime& dt);
  static Value timestampMs(double ms);

  Kind kind() const { return kind_; }
  bool isNull() const { return kind_ == Kind::Null; }

  // Conversions used by callers that read a value in a type of their choice.
  QString toText() const;
  qint64 toInt() const;
  double toDouble() const;
  bool toBool() const;
  QDate toDate() const;
  QTime toTime() const;
  // Date and time as zoneless wall-clock fields (see zonelessDateTime).
  QDateTime toDateTime() const;
  // The bytes of a binary value; empty for every other kind.
  const QByteArray& bytes() const;

  // Raw payloads for the codec: day number, milliseconds of the day, timestamp milliseconds.
  qint64 rawInt() const { return i_; }
  double rawDouble() const { return d_; }
  const QString& rawText() const;

  bool operator==(const Value& other) const;

 private:
  // A text or byte string lives in a node of its own that copies of the value share (values
  // never change once made), so a value stays at 16 bytes: whole tables are held as values.
  struct TextNode;
  struct BytesNode;

  Value(Kind k, qint64 v) : kind_(k), i_(v) {}
  bool holdsNode() const { return kind_ == Kind::Text || kind_ == Kind::Binary; }
  void share() const;
  void release();

  Kind kind_ = Kind::Null;
  union {
    qint64 i_;
    double d_;
    TextNode* text_;    // Kind::Text
    BytesNode* bytes_;  // Kind::Binary
  };
};

using Record = std::vector<Value>;

// Day numbers as Paradox counts them: 0001-01-01 is day 1.
qint64 dayNumberFromDate(const QDate& d);
QDate dateFromDayNumber(qint64 day);
inline constexpr qint64 kMsPerDay = 86400000;

// Paradox dates and times name no zone. A QDateTime in local time would move a wall-clock time
// that falls in a daylight-saving gap (02:30 on the night clocks spring forward) by an hour, so
// the engine builds every QDateTime in UTC, where no such gap exists: date() and time() give back
// exactly what was stored.
QDateTime zonelessDateTime(const QDate& date, const QTime& time);

}  // namespace tovantra::engine
