#include "engine/types/value.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <new>

namespace tovantra::engine {

namespace {
// QDate's Julian day of 0001-01-01 minus one.
constexpr qint64 kJulianDayOfDayZero = 1721425;
}  // namespace

qint64 dayNumberFromDate(const QDate& d) {
  return d.toJulianDay() - kJulianDayOfDayZero;
}
QDate dateFromDayNumber(qint64 day) {
  return QDate::fromJulianDay(day + kJulianDayOfDayZero);
}

QDateTime zonelessDateTime(const QDate& date, const QTime& time) {
  return QDateTime(date, time, Qt::UTC);
}

struct Value::TextNode {
  std::atomic<int> refs{1};
  QString text;
};

struct Value::BytesNode {
  std::atomic<int> refs{1};
  QByteArray bytes;
};

void Value::share() const {
  if (kind_ == Kind::Text)
    text_->refs.fetch_add(1, std::memory_order_relaxed);
  else
    bytes_->refs.fetch_add(1, std::memory_order_relaxed);
}

void Value::release() {
  if (kind_ == Kind::Text) {
    if (text_->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete text_;
  } else if (bytes_->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) {
    delete bytes_;
  }
  kind_ = Kind::Null;
  i_ = 0;
}

Value& Value::operator=(const Value& other) {
  if (this != &other) {
    if (other.holdsNode()) other.share();
    if (holdsNode()) release();
    kind_ = other.kind_;
    i_ = other.i_;
  }
  return *this;
}

Value& Value::operator=(Value&& other) noexcept {
  if (this != &other) {
    if (holdsNode()) release();
    kind_ = other.kind_;
    i_ = other.i_;
    other.kind_ = Kind::Null;
    other.i_ = 0;
  }
  return *this;
}

const QByteArray& Value::bytes() const {
  static const QByteArray empty;
  return kind_ == Kind::Binary ? bytes_->bytes : empty;
}

const QString& Value::rawText() const {
  static const QString empty;
  return kind_ == Kind::Text ? text_->text : empty;
}

Value Value::number(double v) {
  Value r(Kind::Float, 0);
  r.d_ = v;
  return r;
}

Value Value::text(QString v) {
  Value r;
  r.text_ = new TextNode{{1}, std::move(v)};
  r.kind_ = Kind::Text;
  return r;
}

Value Value::binary(QByteArray v) {
  Value r;
  r.bytes_ = new BytesNode{{1}, std::move(v)};
  r.kind_ = Kind::Binary;
  return r;
}

Value Value::date(const QDate& d) {
  return d.isValid() ? dayNumber(dayNumberFromDate(d)) : Value();
}

Value Value::time(const QTime& t) {
  return t.isValid() ? timeMs(t.msecsSinceStartOfDay()) : Value();
}

Value Value::timestamp(const QDateTime& dt) {
  if (!dt.isValid()) return {};
  return timestampMs(double(dayNumberFromDate(dt.date())) * kMsPerDay +
                     dt.time().msecsSinceStartOfDay());
}

Value Value::timestampMs(double ms) {
  Value r(Kind::Timestamp, 0);
  r.d_ = ms;
  return r;
}

QString Value::toText() const {
  switch (kind_) {
    case Kind::Null:
      return {};
    case Kind::Integer:
      return QString::number(i_);
    case Kind::Float:
      return QString::number(d_, 'g', 15);
    case Kind::Text:
      return text_->text;
    case Kind::Date:
      return toDate().toString(Qt::ISODate);
    case Kind::Time:
      return toTime().toString(QStringLiteral("HH:mm:ss.zzz"));
    case Kind::Timestamp:
      return toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    case Kind::Logical:
      return i_ ? QStringLiteral("True") : QStringLiteral("False");
    case Kind::Binary:
      return QString::fromLatin1(bytes_->bytes);
  }
  return {};
}

qint64 Value::toInt() const {
  switch (kind_) {
    case Kind::Integer:
    case Kind::Logical:
    case Kind::Date:
    case Kind::Time:
      return i_;
    case Kind::Float:
    case Kind::Timestamp:
      return std::isfinite(d_) ? qint64(d_) : 0;
    case Kind::Text:
      return text_->text.trimmed().toLongLong();
    default:
      return 0;
  }
}

double Value::toDouble() const {
  switch (kind_) {
    case Kind::Integer:
    case Kind::Logical:
    case Kind::Date:
    case Kind::Time:
      return double(i_);
    case Kind::Float:
    case Kind::Timestamp:
      return d_;
    case Kind::Text:
      return text_->text.trimmed().toDouble();
    default:
      return 0;
  }
}

bool Value::toBool() const {
  return kind_ == Kind::Text ? !text_->text.isEmpty() : toInt() != 0;
}

QDate Value::toDate() const {
  if (kind_ == Kind::Date) return dateFromDayNumber(i_);
  if (kind_ == Kind::Timestamp) return toDateTime().date();
  return {};
}

QTime Value::toTime() const {
  if (kind_ == Kind::Time) return QTime::fromMSecsSinceStartOfDay(int(i_ % kMsPerDay));
  if (kind_ == Kind::Timestamp) return toDateTime().time();
  return {};
}

QDateTime Value::toDateTime() const {
  if (kind_ == Kind::Date) return zonelessDateTime(toDate(), QTime(0, 0));
  if (kind_ == Kind::Time) return zonelessDateTime(QDate(1899, 12, 30), toTime());
  if (kind_ != Kind::Timestamp) return {};
  // A damaged field can hold any double: beyond year 10,000 (or NaN) there is no date to give.
  constexpr double kMaxMs = 3.2e14;
  if (!(std::fabs(d_) <= kMaxMs)) return {};
  const auto ms = qint64(std::floor(d_));
  const qint64 day = ms >= 0 ? ms / kMsPerDay : -((-ms + kMsPerDay - 1) / kMsPerDay);
  const qint64 rest = ms - day * kMsPerDay;
  return zonelessDateTime(dateFromDayNumber(day), QTime::fromMSecsSinceStartOfDay(int(rest)));
}

bool Value::operator==(const Value& other) const {
  if (kind_ != other.kind_) return false;
  switch (kind_) {
    case Kind::Null:
      return true;
    case Kind::Float:
    case Kind::Timestamp:
      return d_ == other.d_;
    case Kind::Text:
      return text_ == other.text_ || text_->text == other.text_->text;
    case Kind::Binary:
      return bytes_ == other.bytes_ || bytes_->bytes == other.bytes_->bytes;
    default:
      return i_ == other.i_;
  }
}

}  // namespace tovantra::engine
