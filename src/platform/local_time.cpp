/*
 * Strips the time-zone field from a locale's time format: each pass of the loop removes one zone
 * run, with the spacing or brackets around it, until none is left. The short-date, long-time text
 * is built from the result.
 */
#include "platform/local_time.h"

#include <utility>

namespace tovantra::platform {

namespace {

// The first run of "t" outside quoted text, as [begin, end); begin is -1 when there is none.
std::pair<qsizetype, qsizetype> zoneField(const QString& format) {
  bool quoted = false;
  for (qsizetype i = 0; i < format.size(); ++i) {
    const QChar c = format.at(i);
    // A quote opens or closes literal text, so a 't' inside quotes is kept.
    if (c == u'\'') quoted = !quoted;
    if (quoted || c != u't') continue;
    qsizetype end = i;
    while (end < format.size() && format.at(end) == u't') ++end;
    return {i, end};
  }
  return {-1, -1};
}

bool isSpacing(QChar c) {
  return c.isSpace() || c == u',';
}

bool enclosedByBrackets(const QString& format, qsizetype begin, qsizetype end) {
  if (begin == 0 || end == format.size()) return false;
  const QChar open = format.at(begin - 1), close = format.at(end);
  return (open == u'(' && close == u')') || (open == u'[' && close == u']');
}

}  // namespace

QString withoutTimeZone(const QString& timeFormat) {
  QString format = timeFormat;
  for (;;) {
    auto [begin, end] = zoneField(format);
    if (begin < 0) return format;
    if (enclosedByBrackets(format, begin, end)) {
      --begin;
      ++end;
    }
    qsizetype left = begin, right = end;
    while (left > 0 && isSpacing(format.at(left - 1))) --left;
    while (right < format.size() && isSpacing(format.at(right))) ++right;
    // A zone between two fields leaves the separator that stood before it.
    const bool between = left > 0 && right < format.size();
    // For "h:mm:ss (t) ap", the run at 9 widens to the brackets and then over the spaces to span 7
    // to 12; both sides have text, so the span becomes the one space before it, giving "h:mm:ss
    // ap".
    format.replace(left, right - left, between ? format.mid(left, begin - left) : QString());
  }
}

QString longTimeFormat(const QLocale& locale) {
  return withoutTimeZone(locale.timeFormat(QLocale::LongFormat));
}

QString shortDateLongTime(const QDateTime& moment, const QLocale& locale) {
  return locale.toString(moment.date(), QLocale::ShortFormat) + u' ' +
         locale.toString(moment.time(), longTimeFormat(locale));
}

}  // namespace tovantra::platform
