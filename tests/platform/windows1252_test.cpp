/*
 * Checks decodeWindows1252 and its two encoders. encodeWindows1252 returns no value when a
 * character has no byte in the code page, while encodeWindows1252Lossy writes a question mark in
 * its place.
 */
#include "platform/windows1252.h"

#include <gtest/gtest.h>

namespace tovantra::platform {
namespace {

TEST(Windows1252, EveryByteSurvivesARoundTripAndTheHighControlsAreTypography) {
  QByteArray all;
  for (int b = 0; b < 256; ++b) all += char(b);
  const QString text = decodeWindows1252(all);
  // Every byte decodes to exactly one character and encodes back to itself, so the mapping is
  // one-to-one over all 256 bytes.
  ASSERT_EQ(text.size(), 256);
  EXPECT_EQ(encodeWindows1252(text), all);
  EXPECT_EQ(text.mid(0x80, 1), QString::fromUtf8("\u20AC"));
  EXPECT_EQ(text.mid(0x91, 4), QString::fromUtf8("\u2018\u2019\u201C\u201D"));
  EXPECT_EQ(text.mid(0x9F, 1), QString::fromUtf8("\u0178"));
  EXPECT_EQ(text.mid(0xE9, 1), QString::fromUtf8("\u00E9"));
  EXPECT_EQ(encodeWindows1252(QString::fromUtf8("\u20AC\u2122")), QByteArray("\x80\x99"));
  EXPECT_FALSE(encodeWindows1252(QString::fromUtf8("\u0100")).has_value());
}

TEST(Windows1252, LossyEncodingWritesOneQuestionMarkPerMissingCharacter) {
  // A, e-acute, euro, a-macron (missing), a smiley outside the BMP (missing, two code units), z.
  const QString text = QString::fromUtf8("A\u00E9\u20AC\u0101\U0001F600z");
  // The smiley's surrogate pair gives a single ?, not one per code unit.
  EXPECT_EQ(encodeWindows1252Lossy(text), QByteArray("A\xE9\x80??z"));
  EXPECT_EQ(encodeWindows1252Lossy(QString()), QByteArray());
}

}  // namespace
}  // namespace tovantra::platform
