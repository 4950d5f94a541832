// Paradox dates and times name no zone: a wall-clock time that does not exist locally (the hour
// skipped when clocks spring forward) or exists twice (the hour repeated in autumn) must come back
// exactly as stored, through values, the table writer and reader, and a query with a literal.
// This program runs in a zone with daylight saving, whatever zone the machine is set to.
#include "engine/paradox/paradox_table.h"
#include "engine/paradox/table_writer.h"
#include "engine/session.h"
#include "engine/sql/query.h"
#include "engine_fixtures.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ctime>

using namespace tovantra::engine;
using namespace tovantra::engine::testing;

namespace {

// Central European rules, spelled out so that no time zone database is needed.
constexpr char kDaylightSavingZone[] = "CET-1CEST,M3.5.0,M10.5.0/3";

const QDate kSpringForward(2024, 3, 31);  // 02:00-03:00 does not exist
const QDate kFallBack(2024, 10, 27);      // 02:00-03:00 happens twice
const QTime kInTheGap(2, 30, 15, 250);

struct Stamp {
  QDate date;
  QTime time;
};
const Stamp kStamps[] = {
    {kSpringForward, kInTheGap},
    {kFallBack, kInTheGap},
    {QDate(2024, 3, 31), QTime(0, 0)},
    {QDate(2024, 7, 1), QTime(23, 59, 59, 999)},
};

QString stampText(const Stamp& s) {
  return s.date.toString(Qt::ISODate) + u' ' + s.time.toString(QStringLiteral("HH:mm:ss.zzz"));
}

Value stampValue(const Stamp& s) {
  return Value::timestampMs(double(dayNumberFromDate(s.date)) * kMsPerDay +
                            s.time.msecsSinceStartOfDay());
}

TableSchema stampSchema() {
  TableSchema schema;
  schema.fields = {field("ID", FieldType::Long, 4), field("Stamp", FieldType::Timestamp, 8),
                   field("Day", FieldType::Date, 4), field("Clock", FieldType::Time, 4)};
  schema.keyFields = 1;
  return schema;
}

}  // namespace

// Without the zone in force every test below would pass on the old code too.
TEST(ZonelessTime, TheTestZoneHasDaylightSaving) {
  const QDateTime winter(QDate(2024, 1, 15), QTime(12, 0), Qt::LocalTime);
  const QDateTime summer(QDate(2024, 7, 15), QTime(12, 0), Qt::LocalTime);
  EXPECT_EQ(summer.offsetFromUtc() - winter.offsetFromUtc(), 3600)
      << "TZ=" << qgetenv("TZ").toStdString();
}

TEST(ZonelessTime, ValuesKeepTheirWallClock) {
  for (const Stamp& s : kStamps) {
    SCOPED_TRACE(stampText(s).toStdString());
    const Value v = stampValue(s);
    EXPECT_EQ(v.toText(), stampText(s));
    EXPECT_EQ(v.toDate(), s.date);
    EXPECT_EQ(v.toTime(), s.time);
    EXPECT_EQ(v.toDateTime().time(), s.time);
    EXPECT_TRUE(Value::timestamp(v.toDateTime()) == v);
    EXPECT_EQ(Value::date(s.date).toDateTime().date(), s.date);
  }
}

TEST(ZonelessTime, TablesKeepTheirWallClock) {
  QTemporaryDir dir;
  const QString db = QDir(dir.path()).filePath(QStringLiteral("STAMPS.DB"));
  std::vector<Record> rows;
  for (const Stamp& s : kStamps)
    rows.push_back({Value::integer(qint64(rows.size())), stampValue(s), Value::date(s.date),
                    Value::time(s.time)});
  writeTable(db, stampSchema(), rows);

  ParadoxTable table(db);
  const std::vector<Record> read = table.readAll();
  ASSERT_EQ(read.size(), std::size(kStamps));
  for (std::size_t i = 0; i < read.size(); ++i) {
    SCOPED_TRACE(stampText(kStamps[i]).toStdString());
    EXPECT_EQ(read[i][1].toText(), stampText(kStamps[i]));
    EXPECT_EQ(read[i][2].toDate(), kStamps[i].date);
    EXPECT_EQ(read[i][3].toTime(), kStamps[i].time);
  }
}

TEST(ZonelessTime, QueriesKeepTheirWallClock) {
  QTemporaryDir dir;
  std::vector<Record> rows;
  for (const Stamp& s : kStamps)
    rows.push_back({Value::integer(qint64(rows.size())), stampValue(s), Value::date(s.date),
                    Value::time(s.time)});
  writeTable(QDir(dir.path()).filePath(QStringLiteral("STAMPS.DB")), stampSchema(), rows);

  Session session;
  Query q(session);
  q.setDatabaseName(dir.path());
  // A literal in the gap finds its row, and the answer gives it back unmoved.
  q.setSql({QStringLiteral("SELECT Stamp, ID FROM Stamps WHERE Stamp = '3/31/2024 02:30:15.250'"),
            QStringLiteral("OR Stamp = '2024-10-27 02:30:15.250' ORDER BY ID")});
  q.open();
  QStringList found;
  for (q.first(); !q.eof(); q.next()) found << q.value(0).toText();
  EXPECT_EQ(found, (QStringList{stampText(kStamps[0]), stampText(kStamps[1])}));
}

int main(int argc, char** argv) {
  qputenv("TZ", kDaylightSavingZone);
  tzset();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
