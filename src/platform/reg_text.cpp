#include "platform/reg_text.h"

#include <QStringList>

namespace tovantra::platform {

namespace {

// ASCII digits only: QChar would also take the digits of other scripts.
int digitValue(QChar c, int base) {
  const char16_t u = c.unicode();
  int d = -1;
  if (u >= '0' && u <= '9') d = u - '0';
  if (u >= 'a' && u <= 'f') d = u - 'a' + 10;
  if (u >= 'A' && u <= 'F') d = u - 'A' + 10;
  return d < base ? d : -1;
}

// Up to `maxDigits` digits of `base` from s[from]; `last` ends on the last one read.
std::optional<char16_t> escapedNumber(const QString& s, qsizetype from, int base, int maxDigits,
                                      qsizetype& last) {
  quint32 value = 0;
  qsizetype i = from;
  for (; i < s.size() && i < from + maxDigits && digitValue(s[i], base) >= 0; ++i)
    value = value * base + quint32(digitValue(s[i], base));
  if (i == from) return std::nullopt;
  last = i - 1;
  return char16_t(value);
}

// The character that Wine's escape stands for, s[i] being the character after the '\'; `i`
// ends on the escape's last character. An escape Wine does not write stands for its character.
QChar wineEscaped(const QString& s, qsizetype& i) {
  const char* const letters = "abtnvfre";
  const char16_t codes[] = {7, 8, 9, 10, 11, 12, 13, 27};
  const char16_t c = s[i].unicode();
  for (int k = 0; letters[k]; ++k)
    if (c == char16_t(letters[k])) return QChar(codes[k]);
  if (c == 'x') {
    if (const auto n = escapedNumber(s, i + 1, 16, 4, i)) return QChar(*n);
  } else if (const auto n = escapedNumber(s, i, 8, 3, i)) {
    return QChar(*n);
  }
  return s[i];
}

}  // namespace

QString readQuoted(const QString& line, qsizetype& pos, RegEscapes escapes) {
  QString out;
  for (qsizetype i = pos + 1; i < line.size(); ++i) {
    const QChar c = line[i];
    if (c == '"') {
      pos = i + 1;
      return out;
    }
    if (c != '\\' || i + 1 >= line.size()) {
      out += c;
      continue;
    }
    const QChar e = line[++i];
    if (escapes == RegEscapes::Wine) {
      out += wineEscaped(line, i);
    } else if (e == '\\' || e == '"') {
      out += e;
    } else {
      out += '\\';
      out += e;
    }
  }
  throw RegLineError{"a text without its closing quote"};
}

QString readWineKeyPath(const QString& line) {
  QString out;
  for (qsizetype i = 1; i < line.size(); ++i) {
    if (line[i] == ']') return out;
    if (line[i] == '\\' && i + 1 < line.size()) {
      out += wineEscaped(line, ++i);
    } else {
      out += line[i];
    }
  }
  throw RegLineError{"a key without its closing ']'"};
}

std::optional<quint32> hexNumber(const QString& digits, int maxDigits) {
  if (digits.isEmpty() || digits.size() > maxDigits) return std::nullopt;
  quint32 value = 0;
  for (const QChar c : digits) {
    const int d = digitValue(c, 16);
    if (d < 0) return std::nullopt;
    value = value << 4 | quint32(d);
  }
  return value;
}

QByteArray readHexBytes(const QString& list) {
  QByteArray out;
  for (const QString& item : list.split(',', Qt::SkipEmptyParts)) {
    const QString byte = item.trimmed();
    const std::optional<quint32> b = byte.size() == 2 ? hexNumber(byte, 2) : std::nullopt;
    if (!b) throw RegLineError{"\"" + byte.left(20) + "\" is not a hexadecimal byte"};
    out.append(char(*b));
  }
  return out;
}

}  // namespace tovantra::platform
