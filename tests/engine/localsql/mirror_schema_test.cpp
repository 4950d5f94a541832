#include "engine/sql/localsql/mirror_schema.h"
#include "engine/types/engine_error.h"

#include <gtest/gtest.h>

namespace tovantra::engine::localsql {
namespace {

TableSchema sampleSchema(const QString& sortOrder) {
  TableSchema s;
  s.sortOrder = sortOrder;
  s.fields = {{"LINEID", FieldType::Long, 4},       {"Name", FieldType::Alpha, 20},
              {"Qty", FieldType::Number, 8},        {"Cost", FieldType::Money, 8},
              {"Done", FieldType::Logical, 1},      {"Made", FieldType::Date, 4},
              {"At", FieldType::Time, 4},           {"Stamp", FieldType::Timestamp, 8},
              {"Notes", FieldType::Memo, 11},       {"Pic", FieldType::Graphic, 10},
              {"Odd \"name\"", FieldType::Short, 2}};
  return s;
}

TEST(MirrorSchema, CreateTableDeclaresTypesCollationsAndRecordNumber) {
  EXPECT_EQ(createMirrorTableSql(sampleSchema("ANSIINTL"), "m_items").toStdString(),
            "CREATE TABLE \"m_items\" (\"_recno\" INTEGER PRIMARY KEY, \"LINEID\" INTEGER, "
            "\"Name\" TEXT COLLATE PDX_INTL, \"Qty\" REAL, \"Cost\" REAL, \"Done\" INTEGER, "
            "\"Made\" TEXT, \"At\" TEXT, \"Stamp\" TEXT, \"Notes\" TEXT COLLATE PDX_INTL, "
            "\"Pic\" BLOB, \"Odd \"\"name\"\"\" INTEGER)");
  EXPECT_EQ(insertMirrorRowSql(sampleSchema("ascii"), "m").count(u'?'), 12);
}

TEST(MirrorSchema, SortOrderChoosesCollation) {
  const std::pair<const char*, const char*> cases[] = {
      {"", "PDX_ASCII"},        {"ascii", "PDX_ASCII"},    {"Paradox 'ascii'", "PDX_ASCII"},
      {"ANSIINTL", "PDX_INTL"}, {"intl", "PDX_INTL"},      {"intl850", "PDX_INTL"},
      {"nordan40", "PDX_INTL"}, {"DBWINUS0", "PDX_ASCII"}, {"DBWINWE0", "PDX_INTL"},
  };
  for (const auto& [order, collation] : cases) {
    EXPECT_EQ(collationForSortOrder(order).toStdString(), collation) << order;
  }
}

TEST(MirrorSchema, FieldNamedLikeRecordNumberIsRefused) {
  TableSchema s;
  s.fields = {{"_RECNO", FieldType::Long, 4}};
  EXPECT_THROW(createMirrorTableSql(s, "m"), EngineError);
}

TEST(MirrorSchema, DateAndTimeTextRoundTripsAndSortsAsText) {
  const QDateTime stamp(QDate(987, 3, 4), QTime(5, 6, 7, 89));
  EXPECT_EQ(mirrorTimestampText(stamp).toStdString(), "0987-03-04 05:06:07.089");
  EXPECT_EQ(timestampFromMirrorText(mirrorTimestampText(stamp)), stamp);
  EXPECT_EQ(dateFromMirrorText(mirrorDateText(QDate(2024, 2, 29))), QDate(2024, 2, 29));
  EXPECT_EQ(timeFromMirrorText(mirrorTimeText(QTime(23, 59, 59, 999))), QTime(23, 59, 59, 999));
  EXPECT_LT(mirrorDateText(QDate(999, 12, 31)), mirrorDateText(QDate(1000, 1, 1)));
}

TEST(MirrorSchema, LocalSqlDateConstants) {
  const std::tuple<FieldType, const char*, const char*> cases[] = {
      {FieldType::Date, "12/31/2020", "2020-12-31"},
      {FieldType::Date, "1/2/2021", "2021-01-02"},
      {FieldType::Date, "2021-01-02", "2021-01-02"},
      {FieldType::Time, "14:30", "14:30:00.000"},
      {FieldType::Time, "14:30:05.5", "14:30:05.500"},
      {FieldType::Timestamp, "12/31/2020 14:30:00", "2020-12-31 14:30:00.000"},
      {FieldType::Timestamp, "12/31/2020", "2020-12-31 00:00:00.000"},
  };
  for (const auto& [type, literal, expected] : cases) {
    const auto text = mirrorTextForLiteral(type, literal);
    ASSERT_TRUE(text.has_value()) << literal;
    EXPECT_EQ(text->toStdString(), expected);
  }
  EXPECT_FALSE(mirrorTextForLiteral(FieldType::Date, "13/31/2020"));
  EXPECT_FALSE(mirrorTextForLiteral(FieldType::Date, "soon"));
  EXPECT_FALSE(mirrorTextForLiteral(FieldType::Alpha, "12/31/2020"));
}

}  // namespace
}  // namespace tovantra::engine::localsql
