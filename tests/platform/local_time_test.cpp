/*
 * Checks withoutTimeZone, which removes the time-zone field from a time format, and
 * longTimeFormat, which applies it to a locale's long time format. Also checks shortDateLongTime,
 * which joins the short date, a space and that long time. The expected strings depend on the
 * locale data Qt ships, so each locale case pins both the derived format and the text it produces.
 */
#include "platform/local_time.h"

#include <gtest/gtest.h>

namespace tovantra::platform {
namespace {

TEST(LongTimeFormat, IsTheLocalesLongTimeWithoutTheZone) {
  const QTime evening(21, 49, 10);
  struct Case {
    const char* locale;
    const char* format;
    const char* shown;
  };
  const Case cases[] = {
      {"en_US", "h:mm:ss AP", "9:49:10 PM"},
      {"de_DE", "HH:mm:ss", "21:49:10"},
      {"fr_CA", "HH 'h' mm 'min' ss 's'", "21 h 49 min 10 s"},  // quoted literals stay
      {"ca_ES", "H:mm:ss", "21:49:10"},                         // "(t)" after the time
      {"sq_AL", "h:mm:ss AP", "9:49:10 E PASDITES"},            // ", t" after the time
      {"my_MM", "HH:mm:ss", "၂၁:၄၉:၁၀"},                        // zone before the time
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locale);
    const QLocale locale(QString::fromLatin1(c.locale));
    // This assertion guards the premise: each listed locale's long format must contain a t field,
    // or the case would test no removal.
    ASSERT_TRUE(locale.timeFormat(QLocale::LongFormat).contains(u't')) << "a zone to drop";
    EXPECT_EQ(longTimeFormat(locale), QString::fromUtf8(c.format));
    EXPECT_EQ(locale.toString(evening, longTimeFormat(locale)), QString::fromUtf8(c.shown));
  }
}

TEST(LongTimeFormat, DropsOnlyTheZoneFieldAndWhatSetsItApart) {
  // Each pair is a format and what is left once the zone field, the separator before it and any
  // brackets around it alone are gone.
  const std::pair<const char*, const char*> cases[] = {
      {"HH:mm:ss", "HH:mm:ss"},
      {"t APh:mm:ss", "APh:mm:ss"},
      {"APh:mm:ss [t]", "APh:mm:ss"},
      {"HH:mm:ss, tttt", "HH:mm:ss"},
      {"h:mm (AP) t", "h:mm (AP)"},                  // brackets that hold another field stay
      {"HH:mm (t) ss", "HH:mm ss"},                  // between two fields: one separator is left
      {"'it''s' h:mm 'at' t", "'it''s' h:mm 'at'"},  // a quoted "t" is text, not the zone
      {"t", ""},
  };
  for (const auto& [format, expected] : cases)
    EXPECT_EQ(withoutTimeZone(QString::fromLatin1(format)), QString::fromLatin1(expected))
        << format;
}

TEST(LongTimeFormat, ShortDateASpaceAndTheLongTime) {
  const QDateTime moment(QDate(2024, 2, 3), QTime(8, 9, 10));
  // US English gives month/day/two-digit year with an unpadded hour, and German gives day.month.
  // with leading zeros in date and time.
  EXPECT_EQ(shortDateLongTime(moment, QLocale(QLocale::English, QLocale::UnitedStates)),
            "2/3/24 8:09:10 AM");
  EXPECT_EQ(shortDateLongTime(moment, QLocale(QLocale::German, QLocale::Germany)),
            "03.02.24 08:09:10");
}

}  // namespace
}  // namespace tovantra::platform
