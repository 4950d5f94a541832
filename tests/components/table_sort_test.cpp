#include "components/table_sort.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "engine/paradox/table_writer.h"
#include "engine/session.h"

namespace tovantra::components {
namespace {

class TableSortTest : public ::testing::Test {
 protected:
  // A table of `fieldCount` alpha fields F1..Fn, keyed on F1 when `keyed`.
  void makeTable(int fieldCount, bool keyed = true) {
    engine::TableSchema schema;
    for (int i = 1; i <= fieldCount; ++i)
      schema.fields.push_back({QString("F%1").arg(i), engine::FieldType::Alpha, 10});
    schema.keyFields = keyed ? 1 : 0;
    std::vector<engine::Record> rows;
    for (const char* v : {"b", "C", "a"}) {
      engine::Record r;
      for (int i = 1; i <= fieldCount; ++i)
        r.push_back(engine::Value::text(QString(v) + QString::number(i)));
      rows.push_back(r);
    }
    engine::writeTable(dir_.filePath("T.DB"), schema, rows);
    table_.setDatabaseName(dir_.path());
    table_.setTableName("t");
    table_.open();
  }

  QStringList column(const QString& field) {
    QStringList values;
    for (table_.first(); !table_.eof(); table_.next()) values << table_.asString(field);
    return values;
  }

  QStringList indexNames() {
    QStringList names;
    for (const auto& index : table_.indexDefs()) names << index.name;
    return names;
  }

  QTemporaryDir dir_;
  engine::Session session_;
  engine::Table table_{session_};
};

TEST_F(TableSortTest, IndexNamesFollowTheFieldNumbersAndTheTenCharacterCut) {
  makeTable(12);
  struct Case {
    QString fields;
    bool caseInsensitive, descending, linked;
    QString expected;
  };
  const Case cases[] = {
      {"F2", true, false, false, "SG_2_NC_A"},
      {"F12", true, false, false, "SG_12_NC_A"},
      {"F2", false, true, false, "SG_2_C_D"},
      {"F2", false, false, false, "F2"},
      {"F2;F5", true, false, false, "SG_2_5_NC_"},
      {"F2;F5", true, true, true, "SG_2_5_NC_D"},
      {"F12;F11;F10;F9", false, false, true, "SG_12_11_10_9_C_A"},
  };
  for (const Case& c : cases) {
    engine::IndexOptions options;
    options.caseInsensitive = c.caseInsensitive;
    options.descending = c.descending;
    EXPECT_EQ(SortIndexName(table_, c.fields, "PARADOX", options, c.linked), c.expected);
  }
  EXPECT_EQ(IndexFieldNumbers(table_, "F2;F5"), "_2_5");
  EXPECT_EQ(IndexFieldNumbers(table_, "F2;Nope"), "");
  EXPECT_EQ(MasterIndexFields(table_, {}), "");
}

TEST_F(TableSortTest, CreatesAnIndexOnceAndReusesAFittingOne) {
  makeTable(3);
  ASSERT_TRUE(SortTableByIndex(table_, "F2", true, "PARADOX", false));
  EXPECT_EQ(table_.indexName(), "SG_2_NC_A");
  EXPECT_EQ(column("F2"), QStringList({"a2", "b2", "C2"}));
  ASSERT_TRUE(SortTableByIndex(table_, "F2", false, "PARADOX", false));
  EXPECT_EQ(column("F2"), QStringList({"C2", "b2", "a2"}));
  EXPECT_EQ(indexNames(), QStringList({"", "SG_2_NC_A", "SG_2_NC_D"}));

  // Sorting again finds the index that exists; a longer index that starts with the field fits.
  ASSERT_TRUE(SortTableByIndex(table_, "F2", true, "PARADOX", false));
  EXPECT_EQ(table_.indexName(), "SG_2_NC_A");
  table_.close();
  table_.addIndex("ByThree", "F3;F1", {false, false, true, false});
  table_.open();
  ASSERT_TRUE(SortTableByIndex(table_, "F3", true, "PARADOX", false));
  EXPECT_EQ(table_.indexName(), "ByThree");
  EXPECT_EQ(indexNames().size(), 4);
  // A case-sensitive sort on the key field uses the primary index.
  ASSERT_TRUE(SortTableByIndex(table_, "F1", true, "PARADOX", true));
  EXPECT_EQ(table_.indexName(), "");
}

TEST_F(TableSortTest, RefusedSorts) {
  makeTable(2, false);
  EXPECT_FALSE(SortTableByIndex(table_, "F2", true, "PARADOX", false));
  EXPECT_FALSE(SortTableByIndex(table_, "F2", true, "ASCIIDRV", false));
  EXPECT_FALSE(SortTableByIndex(table_, "Nope", true, "PARADOX", false));
  EXPECT_EQ(indexNames(), QStringList());
}

TEST_F(TableSortTest, AnIndexCannotBeMadeWhileAnotherUserHasTheTable) {
  makeTable(2);
  engine::Table other(session_);
  other.setDatabaseName(dir_.path());
  other.setTableName("T.db");
  other.open();
  try {
    SortTableByIndex(table_, "F2", true, "PARADOX", false);
    ADD_FAILURE() << "sorted";
  } catch (const EExclusiveTableOpen& error) {
    EXPECT_TRUE(error.message().startsWith(
        "Could not open the source table exclusively to create/delete an index. \r\n"));
  }
  EXPECT_TRUE(table_.active());  // reopened all the same
  other.close();
  EXPECT_TRUE(SortTableByIndex(table_, "F2", true, "PARADOX", false));
}

}  // namespace
}  // namespace tovantra::components
