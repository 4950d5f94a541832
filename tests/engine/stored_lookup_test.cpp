// Queries read tables in place and look records up by "=" through an index of the field. A
// lookup must find exactly the records that SQL's own comparison would: numbers whatever their
// written type, texts byte for byte (also outside ASCII), dates as dates, and nothing for a blank.
#include "engine/paradox/paradox_table.h"
#include "engine/paradox/table_writer.h"
#include "engine/session.h"
#include "engine/sql/query.h"
#include "engine/types/engine_error.h"
#include "engine_fixtures.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tovantra::engine;

namespace {

class StoredLookup : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    TableSchema schema;
    schema.fields = {{QStringLiteral("ID"), FieldType::Long, 4},
                     {QStringLiteral("Qty"), FieldType::Long, 4},
                     {QStringLiteral("Price"), FieldType::Number, 8},
                     {QStringLiteral("Code"), FieldType::Alpha, 12},
                     {QStringLiteral("Day"), FieldType::Date, 4}};
    schema.keyFields = 1;
    schema.sortOrder = QStringLiteral("ANSIINTL");
    const QDate day(2026, 3, 1);
    std::vector<Record> rows;
    const auto add = [&](int id, Value qty, Value price, Value code, Value date) {
      rows.push_back(
          {Value::integer(id), std::move(qty), std::move(price), std::move(code), std::move(date)});
    };
    add(1, Value::integer(12), Value::number(2), Value::text(QStringLiteral("abc")),
        Value::date(day));
    add(2, Value::integer(7), Value::number(2.5), Value::text(QStringLiteral("ABC")), {});
    add(3, Value::integer(12), {}, Value::text(QStringLiteral("Zürich")), Value::date(day));
    add(4, {}, Value::number(-0.0), Value::text(QStringLiteral("12")), {});
    add(5, Value::integer(12), Value::number(0), {}, Value::date(day.addDays(1)));
    writeTable(QDir(dir_.path()).filePath(QStringLiteral("T.DB")), schema, rows, {});
  }

  // IDs of the records that `condition` selects, in record order.
  QString ids(const QString& condition, const Value& param) {
    Query q(session_);
    q.setDatabaseName(dir_.path());
    q.setSql({QStringLiteral("SELECT ID FROM T WHERE ") + condition});
    q.setParam(QStringLiteral("v"), param);
    q.open();
    QStringList found;
    for (q.first(); !q.eof(); q.next()) found << q.value(0).toText();
    return found.join(u',');
  }

  QTemporaryDir dir_;
  Session session_;
};

TEST_F(StoredLookup, FindsWhatTheComparisonSelects) {
  const struct {
    const char* condition;
    Value param;
    const char* expected;
  } cases[] = {
      {"Qty = :v", Value::integer(12), "1,3,5"},
      {"Qty = :v", Value::number(12.0), "1,3,5"},
      {"Qty = :v", Value::text(QStringLiteral("12")), "1,3,5"},  // converted as SQL does
      {"Qty = :v", Value::number(12.5), ""},
      {"Qty = :v", Value(), ""},  // a blank equals nothing, not even the blank record
      {"Price = :v", Value::integer(2), "1"},
      {"Price = :v", Value::number(0), "4,5"},  // -0 is 0
      {"Code = :v", Value::text(QStringLiteral("abc")), "1"},
      {"Code = :v", Value::text(QStringLiteral("ABC")), "2"},
      {"Code = :v", Value::text(QStringLiteral("Zürich")), "3"},
      {"Code = :v", Value::integer(12), "4"},  // text compared as text
      {"Day = :v", Value::date(QDate(2026, 3, 1)), "1,3"},
      {"Qty = 12 AND Day = :v", Value::date(QDate(2026, 3, 2)), "5"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.condition) + " with " + c.param.toText().toStdString());
    EXPECT_EQ(ids(QString::fromLatin1(c.condition), c.param).toStdString(), c.expected);
  }
}

// A join looks the inner table up by its field; each outer record meets its matches in record
// order, and a record whose join field is blank meets none.
TEST_F(StoredLookup, AJoinMeetsEveryMatchInRecordOrder) {
  Query q(session_);
  q.setDatabaseName(dir_.path());
  q.setSql(
      {QStringLiteral("SELECT A.ID, B.ID AS Other FROM T A INNER JOIN T B ON B.Qty = A.Qty "
                      "LEFT OUTER JOIN T C ON C.Code = A.Code WHERE A.ID <= 4")});
  q.open();
  QStringList pairs;
  for (q.first(); !q.eof(); q.next()) pairs << q.value(0).toText() + u'-' + q.value(1).toText();
  EXPECT_EQ(pairs.join(u' ').toStdString(), "1-1 1-3 1-5 2-2 3-1 3-3 3-5");
}

// Reading a table that changed on disk since the last query gives the new records.
TEST_F(StoredLookup, AChangedTableIsReadAgain) {
  EXPECT_EQ(ids(QStringLiteral("Qty = :v"), Value::integer(7)).toStdString(), "2");
  TableSchema schema;
  schema.fields = {{QStringLiteral("ID"), FieldType::Long, 4},
                   {QStringLiteral("Qty"), FieldType::Long, 4}};
  schema.keyFields = 1;
  writeTable(QDir(dir_.path()).filePath(QStringLiteral("T.DB")), schema,
             {{Value::integer(8), Value::integer(7)}, {Value::integer(9), Value::integer(7)}}, {});
  EXPECT_EQ(ids(QStringLiteral("Qty = :v"), Value::integer(7)).toStdString(), "8,9");
}

// Queries keep records without the zeros that end their fields; every type must read back as
// the table holds it: full-width texts, numbers whose low bytes are zero, negative numbers, BCD,
// blanks, and the blob descriptors of memos and pictures.
TEST(StoredRecords, EveryTypeReadsBackThroughAQueryAsTheTableHoldsIt) {
  QTemporaryDir dir;
  const QString path = QDir(dir.path()).filePath(QStringLiteral("EVERY.DB"));
  std::vector<Record> records = tovantra::engine::testing::everyTypeRecords();
  records.push_back(records.front());
  records.back()[0] = Value::integer(256);             // low bytes zero
  records.back()[1] = Value::text(QString(20, u'w'));  // the whole field
  records.back()[2] = Value::integer(-256);
  records.back()[4] = Value::number(1.0);  // a double whose low bytes are zero
  writeTable(path, tovantra::engine::testing::everyTypeSchema(), records, {});
  const std::vector<Record> stored = ParadoxTable(path).readAll();

  Session session;
  Query q(session);
  q.setDatabaseName(dir.path());
  q.setSql({QStringLiteral("SELECT * FROM EVERY")});
  q.open();
  ASSERT_EQ(q.recordCount(), int(stored.size()));
  int row = 0;
  for (q.first(); !q.eof(); q.next(), ++row) {
    for (std::size_t f = 0; f < stored[std::size_t(row)].size(); ++f) {
      SCOPED_TRACE(
          QStringLiteral("record %1, field %2").arg(row).arg(q.fields()[f].name).toStdString());
      const Value& expected = stored[std::size_t(row)][f];
      const Value& got = q.value(int(f));
      EXPECT_EQ(got.isNull(), expected.isNull());
      if (expected.kind() == Value::Kind::Binary)
        EXPECT_EQ(got.bytes(), expected.bytes());
      else
        EXPECT_EQ(got.toText().toStdString(), expected.toText().toStdString());
    }
  }
}

}  // namespace
