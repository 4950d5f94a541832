#include "export/safe_file_name.h"

namespace tovantra::exporting {

namespace {

bool replacedByUnderscore(QChar c) {
  const char16_t u = c.unicode();
  if (u < 32) return true;  // control characters: Windows refuses them in names
  switch (u) {
    case ' ':
    case '!':
    case ':':
    case '<':
    case '=':
    case '>':
    case '@':
    case '^':
    case '\\':
    case '"':
    case '?':
    case '|':
      return true;
    default:
      return u >= 35 && u <= 47;  // # $ % & ' ( ) * + , - . /
  }
}

}  // namespace

QString SafeFileName(const QString& text) {
  if (text.isEmpty()) return {};
  QString t;
  t.reserve(text.size() + 1);
  int start = 0;
  if (text.at(0).unicode() >= '0' && text.at(0).unicode() <= '9') {
    t += QLatin1Char('_');
    t += text.at(0);
    start = 1;
  }
  for (int i = start; i < text.size(); ++i)
    t += replacedByUnderscore(text.at(i)) ? QLatin1Char('_') : text.at(i);

  QString result;
  result.reserve(t.size());
  for (int i = 0; i < t.size(); ++i) {
    const bool runOfUnderscores =
        i > 0 && t.at(i) == QLatin1Char('_') && t.at(i - 1) == QLatin1Char('_');
    if (!runOfUnderscores) result += t.at(i);
  }
  return result;
}

}  // namespace tovantra::exporting
