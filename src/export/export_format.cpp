#include "export/export_format.h"

#include <cmath>
#include <cstdio>

namespace tovantra::exporting {

namespace {

constexpr int kSignificantDigits = 15;

struct Decimal {
  QString digits;    // significant digits, no trailing zeros; empty for zero
  int exponent = 0;  // value = 0.digits * 10^exponent
};

// Rounds to 15 significant digits the way the C library does (correctly), whatever the
// process's numeric locale: only the digits and the exponent are read from its text.
Decimal toDecimal(long double magnitude) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*Le", kSignificantDigits - 1, magnitude);
  Decimal d;
  const char* p = text;
  for (; *p && *p != 'e' && *p != 'E'; ++p)
    if (*p >= '0' && *p <= '9') d.digits += QLatin1Char(*p);
  const int exp10 = *p ? std::atoi(p + 1) : 0;
  while (d.digits.endsWith(QLatin1Char('0'))) d.digits.chop(1);
  d.exponent = exp10 + 1;
  return d;
}

}  // namespace

ExportFormat::ExportFormat(const QLocale& locale)
    : locale_(locale), decimal_(locale.decimalPoint()) {}

QString ExportFormat::Number(long double value) const {
  if (std::isnan(value)) return QStringLiteral("NAN");
  if (std::isinf(value)) return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
  const Decimal d = toDecimal(std::fabs(value));
  if (d.digits.isEmpty()) return QStringLiteral("0");
  QString out = value < 0 ? QStringLiteral("-") : QString();
  if (d.exponent > kSignificantDigits || d.exponent < -3) {
    out += d.digits.left(1);
    if (d.digits.size() > 1) out += decimal_ + d.digits.mid(1);
    return out + QLatin1Char('E') + QString::number(d.exponent - 1);
  }
  if (d.exponent <= 0)
    return out + QLatin1Char('0') + decimal_ + QString(-d.exponent, QLatin1Char('0')) + d.digits;
  if (d.digits.size() <= d.exponent)
    return out + d.digits + QString(d.exponent - d.digits.size(), QLatin1Char('0'));
  return out + d.digits.left(d.exponent) + decimal_ + d.digits.mid(d.exponent);
}

QString ExportFormat::Date(const QDate& date) const {
  const QDate shown = date.isValid() ? date : QDate(1899, 12, 30);
  return locale_.standaloneMonthName(shown.month(), QLocale::LongFormat) + QStringLiteral(", ") +
         QStringLiteral("%1, %2")
             .arg(shown.day(), 2, 10, QLatin1Char('0'))
             .arg(shown.year(), 4, 10, QLatin1Char('0'));
}

QString ExportFormat::Time(const QTime& time) {
  const QTime shown = time.isValid() ? time : QTime(0, 0);
  return QStringLiteral("%1:%2")
      .arg(shown.hour(), 2, 10, QLatin1Char('0'))
      .arg(shown.minute(), 2, 10, QLatin1Char('0'));
}

QString ExportFormat::Text(const QString& text) {
  QString out = text;
  for (QChar& c : out)
    if (c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\n'))
      c = QLatin1Char(' ');
  return out;
}

}  // namespace tovantra::exporting
