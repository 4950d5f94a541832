#include "engine/sql/localsql/collations.h"

#include <QByteArray>

#include <gtest/gtest.h>

namespace tovantra::engine::localsql {
namespace {

int sign(int v) {
  return (v > 0) - (v < 0);
}

struct Ordered {
  const char* lower;
  const char* higher;
};

// Each pair must sort strictly in this order, and the reverse comparison must agree.
void expectOrdered(int (*compare)(QByteArrayView, QByteArrayView), const Ordered& p) {
  const QByteArray a = QByteArray(p.lower);
  const QByteArray b = QByteArray(p.higher);
  EXPECT_LT(compare(a, b), 0) << p.lower << " < " << p.higher;
  EXPECT_GT(compare(b, a), 0) << p.higher << " > " << p.lower;
}

TEST(AsciiCollation, FollowsWindows1252ByteOrder) {
  const Ordered pairs[] = {
      {"", "A"},
      {"Zebra", "apple"},
      {"APPLE", "Apple"},
      {"abc", "abcd"},
      {"a b", "ab"},
      {"9", "A"},
      {"z", "\xE2\x82\xAC"},         // € is byte 0x80
      {"\xE2\x82\xAC", "\xC3\xA9"},  // € (0x80) before é (0xE9), unlike code-point order
      {"\xC5\x92", "\xC2\xA0"},      // Œ (0x8C) before no-break space (0xA0)
      {"\xC3\xBF", "\xE2\x98\x83"},  // ÿ before a character the code page lacks
  };
  for (const Ordered& p : pairs) expectOrdered(&compareAscii, p);
  EXPECT_EQ(compareAscii("same", "same"), 0);
}

TEST(IntlCollation, IsCaseBlindWithLowerCaseFirstOnTies) {
  const Ordered pairs[] = {
      {"apple", "Apple"},
      {"Apple", "apples"},
      {"apples", "Banana"},
      {"b", "B"},
      {"B", "Banana"},
      {"AB", "A_1"},
      {"Zebra", "["},
      {"a b", "ab"},
      {"Emile", "\xC3\x89mile"},  // Émile right after Emile
      {"\xC3\x89mile", "Ezra"},   // ... and before Ezra
      {"Strasse",
       "Stra\xC3\x9F"
       "e"},  // ß sorts as ss, after the plain spelling
      {"Stra\xC3\x9F"
       "e",
       "Strasses"},
      {"\xC3\xA6on", "AF"},  // æ expands to ae
      {"a", "\xC3\xA0"},     // a < à < A < À
      {"\xC3\xA0", "A"},
      {"A", "\xC3\x80"},
      {"\xC3\xA0"
       "b",
       "Ab"},
  };
  for (const Ordered& p : pairs) expectOrdered(&compareIntl, p);
}

TEST(IntlCollation, EqualOnlyWhenIdentical) {
  const char* const texts[] = {"apple", "Apple", "APPLE", "\xC3\xA4pple", "a\xCC\x88pple"};
  for (const char* a : texts) {
    for (const char* b : texts) {
      const int c = compareIntl(QByteArrayView(a), QByteArrayView(b));
      EXPECT_EQ(c == 0, QByteArrayView(a) == QByteArrayView(b)) << a << " vs " << b;
      EXPECT_EQ(sign(c), -sign(compareIntl(QByteArrayView(b), QByteArrayView(a))));
    }
  }
}

}  // namespace
}  // namespace tovantra::engine::localsql
