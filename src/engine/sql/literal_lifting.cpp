#include "engine/sql/literal_lifting.h"

namespace tovantra::engine {

QString liftedParameterName(std::size_t index) {
  return QStringLiteral("TvLit%1").arg(index + 1);
}

namespace {

bool isWordChar(QChar c) {
  return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('.');
}

// The integer starting at `pos` (after blanks and an optional minus), ending at `end`; false when
// the text there is no whole integer that stands alone.
bool integerAt(const QString& s, qsizetype pos, qsizetype& start, qsizetype& end, qint64& value) {
  while (pos < s.size() && s[pos] == QLatin1Char(' ')) ++pos;
  start = pos;
  if (pos < s.size() && s[pos] == QLatin1Char('-')) ++pos;
  const qsizetype digits = pos;
  while (pos < s.size() && s[pos].isDigit()) ++pos;
  if (pos == digits || pos - digits > 15 || (pos < s.size() && isWordChar(s[pos]))) return false;
  end = pos;
  bool ok = false;
  value = s.mid(start, end - start).toLongLong(&ok);
  return ok;
}

}  // namespace

LiftedText liftIntegerLiterals(const QString& s) {
  LiftedText out;
  QChar quote;
  qsizetype copied = 0;
  for (qsizetype i = 0; i < s.size(); ++i) {
    const QChar c = s[i];
    if (!quote.isNull()) {
      if (c == quote) quote = QChar();
      continue;
    }
    if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
      quote = c;
      continue;
    }
    // Also the "=" of "<=" and ">=": a bound integer orders exactly as the literal does.
    if (c != QLatin1Char('=')) continue;
    qsizetype start = 0, end = 0;
    qint64 value = 0;
    if (!integerAt(s, i + 1, start, end, value)) continue;
    out.text += s.mid(copied, start - copied);
    out.text += QLatin1Char(':') + liftedParameterName(out.values.size());
    out.values.push_back(value);
    copied = end;
    i = end - 1;
  }
  out.text += s.mid(copied);
  return out;
}

}  // namespace tovantra::engine
