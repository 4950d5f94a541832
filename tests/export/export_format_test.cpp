// The rendering rules of the export file, its name and its bytes.
#include <gtest/gtest.h>
#include <QLocale>

#include "export/export_file.h"
#include "export/export_format.h"
#include "export/export_records.h"
#include "export/safe_file_name.h"

namespace tovantra::exporting {
namespace {

const QLocale kEnglish(QLocale::English, QLocale::UnitedStates);
const QLocale kGerman(QLocale::German, QLocale::Germany);

TEST(ExportFormat, NumbersKeepFifteenDigitsAndTakeTheScientificFormAtTheEdges) {
  struct Case {
    long double value;
    const char* english;
    const char* german;
  } cases[] = {
      {12.5L, "12.5", "12,5"},
      {3.0L, "3", "3"},
      {0.0L, "0", "0"},
      {0.0001L, "0.0001", "0,0001"},
      {0.00012345L, "0.00012345", "0,00012345"},
      {1e-5L, "1E-5", "1E-5"},
      {-2e-6L, "-2E-6", "-2E-6"},
      {1.5e-7L, "1.5E-7", "1,5E-7"},
      {1e15L, "1E15", "1E15"},
      {999999999999999.0L, "999999999999999", "999999999999999"},
      {123456789012345678.0L, "1.23456789012346E17", "1,23456789012346E17"},
      {-12.5L, "-12.5", "-12,5"},
      {-1234567.25L, "-1234567.25", "-1234567,25"},
      {0.1L + 0.2L, "0.3", "0,3"},
      {1.0L / 3.0L, "0.333333333333333", "0,333333333333333"},
      {2.0L / 3.0L * 100.0L, "66.6666666666667", "66,6666666666667"},
      {100.0L, "100", "100"},
  };
  const ExportFormat english(kEnglish), german(kGerman);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.english);
    EXPECT_EQ(english.Number(c.value), QLatin1String(c.english));
    EXPECT_EQ(german.Number(c.value), QLatin1String(c.german));
  }
}

TEST(ExportFormat, DatesAndTimesUseTheirPatternsAndDayZeroWhenEmpty) {
  const ExportFormat english(kEnglish), german(kGerman);
  EXPECT_EQ(english.Date(QDate(2005, 3, 7)), QStringLiteral("March, 07, 2005"));
  EXPECT_EQ(german.Date(QDate(2005, 3, 7)), QString::fromUtf8("M\u00E4rz, 07, 2005"));
  EXPECT_EQ(english.Date(QDate()), QStringLiteral("December, 30, 1899"));
  EXPECT_EQ(ExportFormat::Time(QTime(14, 5, 59)), QStringLiteral("14:05"));
  EXPECT_EQ(ExportFormat::Time(QTime(0, 0)), QStringLiteral("00:00"));
  EXPECT_EQ(ExportFormat::Time(QTime()), QStringLiteral("00:00"));
}

TEST(ExportFormat, TabsAndLineBreaksInsideATextBecomeOneBlankEach) {
  EXPECT_EQ(ExportFormat::Text(QStringLiteral("a\tb\r\nc\nd\re")), QStringLiteral("a b  c d e"));
  EXPECT_EQ(ExportFormat::Text(QStringLiteral("  kept  as is ")), QStringLiteral("  kept  as is "));
}

TEST(SafeFileName, ReplacesPunctuationAndWhatWindowsRefusesAndCollapsesRuns) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"Oak Tower_Phase 1", "Oak_Tower_Phase_1"},
      {"12 Main St._Phase 1", "_12_Main_St_Phase_1"},
      {"Job (A)_Ph", "Job_A_Ph"},
      {"", ""},
      {"7", "_7"},
      {"_", "_"},
      {"__a__", "_a_"},
      {"A!#$%&'()*+,-./:<=>@^Z", "A_Z"},
      {"keep;[]`{}~_UPPER", "keep;[]`{}~_UPPER"},
      // Refused by Windows: back slash, double quote, question mark, bar, control characters.
      {"a\\b\"c?d|e", "a_b_c_d_e"},
      {"tab\there\x01x", "tab_here_x"},
      {"9\\lives", "_9_lives"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(SafeFileName(QString::fromLatin1(c.in)), QLatin1String(c.out));
  }
  EXPECT_EQ(SafeFileName(QString::fromUtf8("Caf\u00E9 \u00C9t\u00E9")),
            QString::fromUtf8("Caf\u00E9_\u00C9t\u00E9"));
}

TEST(GrossQuantity, DividesByWhatIsLeftAfterWasteAndGivesNoneFromAHundredUp) {
  const ExportFormat english(kEnglish);
  struct Case {
    double sum, waste;
    const char* gross;  // nullptr: written as "0"
  } cases[] = {
      {8, 0, "8"},       {8, 20, "10"},     {6, 20, "7.5"}, {1, 30, "1.42857142857143"},
      {8, 100, nullptr}, {8, 150, nullptr}, {0, 20, "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.waste);
    const auto gross = GrossQuantity(c.sum, c.waste);
    ASSERT_EQ(gross.has_value(), c.gross != nullptr);
    if (gross) EXPECT_EQ(english.Number(*gross), QLatin1String(c.gross));
  }
}

TEST(ExportFile, IsWindows1252WithCrLfAfterEveryLineAndQuestionMarksForTheRest) {
  const QStringList lines = {QStringLiteral("PROJECT\t0"), QString(),
                             QString::fromUtf8("\u00E9\u20AC\u0101\u4E2D")};
  EXPECT_EQ(ExportFileBytes(lines), QByteArray("PROJECT\t0\r\n\r\n\xE9\x80??\r\n"));
  EXPECT_EQ(ExportFileBytes({}), QByteArray());
}

}  // namespace
}  // namespace tovantra::exporting
