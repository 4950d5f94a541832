#include "collations.h"

#include "engine/types/engine_error.h"
#include "mirror_schema.h"

#include <QChar>
#include <QString>
#include <QVarLengthArray>

#include <sqlite3.h>

#include <array>
#include <cstring>

namespace tovantra::engine::localsql {
namespace {

// Decodes the next code point of UTF-8 text; a malformed byte stands for itself.
char32_t nextCodePoint(const unsigned char*& p, const unsigned char* end) {
  const unsigned char c = *p++;
  if (c < 0x80) return c;
  int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
  if (extra == 0 || end - p < extra) return c;
  char32_t cp = c & (0x3F >> extra);
  for (int i = 0; i < extra; ++i) {
    if ((p[i] & 0xC0) != 0x80) return c;
    cp = (cp << 6) | (p[i] & 0x3F);
  }
  p += extra;
  return cp;
}

bool isAscii(QByteArrayView s) {
  for (char c : s) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

int memoryOrder(QByteArrayView a, QByteArrayView b) {
  const int n = std::memcmp(a.data(), b.data(), size_t(std::min(a.size(), b.size())));
  if (n != 0) return n;
  return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

// Windows-1252 byte of a code point; code points the code page lacks sort after all bytes.
char32_t cp1252Weight(char32_t cp) {
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF) || (cp >= 0x80 && cp <= 0x9F)) return cp;
  static const std::array<std::pair<char32_t, char32_t>, 27> kHigh = {{
      {0x20AC, 0x80}, {0x201A, 0x82}, {0x0192, 0x83}, {0x201E, 0x84}, {0x2026, 0x85},
      {0x2020, 0x86}, {0x2021, 0x87}, {0x02C6, 0x88}, {0x2030, 0x89}, {0x0160, 0x8A},
      {0x2039, 0x8B}, {0x0152, 0x8C}, {0x017D, 0x8E}, {0x2018, 0x91}, {0x2019, 0x92},
      {0x201C, 0x93}, {0x201D, 0x94}, {0x2022, 0x95}, {0x2013, 0x96}, {0x2014, 0x97},
      {0x02DC, 0x98}, {0x2122, 0x99}, {0x0161, 0x9A}, {0x203A, 0x9B}, {0x0153, 0x9C},
      {0x017E, 0x9E}, {0x0178, 0x9F},
  }};
  for (const auto& [from, to] : kHigh) {
    if (from == cp) return to;
  }
  return 0x100 + cp;
}

// Collation weights of one character (up to two for expansions).
struct IntlKey {
  char32_t primary;
  // Case and accent: lower case first, its accented variants next, then upper case.
  char32_t secondary;
};

constexpr char32_t kUpperCase = 0x100000;  // above every combining mark

using IntlKeys = QVarLengthArray<IntlKey, 64>;

void appendIntlKeys(char32_t cp, IntlKeys& out) {
  if (cp < 0x80) {
    const bool lower = cp >= 'a' && cp <= 'z';
    const bool upper = cp >= 'A' && cp <= 'Z';
    out.append({lower ? cp - 32 : cp, upper ? kUpperCase : 0});
    return;
  }
  const char32_t upper = QChar::isUpper(cp) ? kUpperCase : 0;
  auto expand = [&](char first, char second) {
    out.append({char32_t(first), upper + 1});
    out.append({char32_t(second), upper});
  };
  switch (QChar::toLower(cp)) {
    case 0xDF:
      return expand('S', 'S');  // ß
    case 0xE6:
      return expand('A', 'E');  // æ
    case 0x153:
      return expand('O', 'E');  // œ
    case 0xFE:
      return expand('T', 'H');  // þ
    case 0xF8:
      out.append({'O', upper + 0x338});
      return;  // ø
    case 0xF0:
      out.append({'D', upper + 0x335});
      return;  // ð
    default:
      break;
  }
  const QString decomposed = QChar::decomposition(cp);
  if (!decomposed.isEmpty() && decomposed[0].unicode() < 0x80 && decomposed[0].isLetter()) {
    const char32_t base = decomposed[0].toUpper().unicode();
    const char32_t mark = decomposed.size() > 1 ? decomposed[1].unicode() : 1;
    out.append({base, upper + mark});
    return;
  }
  out.append({0x100 + cp1252Weight(cp), 0});
}

IntlKeys intlKeys(QByteArrayView s) {
  IntlKeys keys;
  auto p = reinterpret_cast<const unsigned char*>(s.data());
  const auto end = p + s.size();
  while (p < end) appendIntlKeys(nextCodePoint(p, end), keys);
  return keys;
}

template <typename Member>
int compareLevel(const IntlKeys& a, const IntlKeys& b, Member member) {
  const qsizetype n = std::min(a.size(), b.size());
  for (qsizetype i = 0; i < n; ++i) {
    if (a[i].*member != b[i].*member) return a[i].*member < b[i].*member ? -1 : 1;
  }
  return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

// Both texts ASCII: compare letters folded to upper case; on a tie lower case comes first.
int compareIntlAscii(QByteArrayView a, QByteArrayView b) {
  const qsizetype n = std::min(a.size(), b.size());
  for (qsizetype i = 0; i < n; ++i) {
    const int x = QChar::toUpper(char32_t(static_cast<unsigned char>(a[i])));
    const int y = QChar::toUpper(char32_t(static_cast<unsigned char>(b[i])));
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  return -memoryOrder(a, b);  // same letters: the one with lower case first wins
}

template <int (*Compare)(QByteArrayView, QByteArrayView)>
int sqliteCollation(void*, int na, const void* a, int nb, const void* b) {
  return Compare(QByteArrayView(static_cast<const char*>(a), na),
                 QByteArrayView(static_cast<const char*>(b), nb));
}

void check(sqlite3* db, int rc, const char* what) {
  if (rc == SQLITE_OK) return;
  throw EngineError(QStringLiteral("Cannot prepare the query connection (%1): %2")
                        .arg(QString::fromLatin1(what), QString::fromUtf8(sqlite3_errmsg(db))));
}

}  // namespace

int compareAscii(QByteArrayView a, QByteArrayView b) {
  if (isAscii(a) && isAscii(b)) return memoryOrder(a, b);
  auto p = reinterpret_cast<const unsigned char*>(a.data());
  auto q = reinterpret_cast<const unsigned char*>(b.data());
  const auto pe = p + a.size();
  const auto qe = q + b.size();
  while (p < pe && q < qe) {
    const char32_t x = cp1252Weight(nextCodePoint(p, pe));
    const char32_t y = cp1252Weight(nextCodePoint(q, qe));
    if (x != y) return x < y ? -1 : 1;
  }
  if (p < pe) return 1;
  if (q < qe) return -1;
  return memoryOrder(a, b);
}

int compareIntl(QByteArrayView a, QByteArrayView b) {
  if (isAscii(a) && isAscii(b)) return compareIntlAscii(a, b);
  const IntlKeys x = intlKeys(a);
  const IntlKeys y = intlKeys(b);
  if (int c = compareLevel(x, y, &IntlKey::primary)) return c;
  if (int c = compareLevel(x, y, &IntlKey::secondary)) return c;
  return memoryOrder(a, b);
}

void prepareConnection(sqlite3* db) {
  check(db, sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr), "DQS_DML");
  check(db, sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr), "DQS_DDL");
  check(db, sqlite3_exec(db, "PRAGMA case_sensitive_like = ON", nullptr, nullptr, nullptr),
        "case_sensitive_like");
  check(db,
        sqlite3_create_collation_v2(db, kAsciiCollation, SQLITE_UTF8, nullptr,
                                    &sqliteCollation<compareAscii>, nullptr),
        kAsciiCollation);
  check(db,
        sqlite3_create_collation_v2(db, kIntlCollation, SQLITE_UTF8, nullptr,
                                    &sqliteCollation<compareIntl>, nullptr),
        kIntlCollation);
}

}  // namespace tovantra::engine::localsql
