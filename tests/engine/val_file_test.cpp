// Required flags through the family's .VAL file: read from the samples, written for tables the
// engine creates, kept as they are when records are appended.
#include "engine/paradox/val_file.h"
#include "engine/paradox/paradox_table.h"
#include "engine/paradox/table_writer.h"
#include "engine/session.h"
#include "engine/table.h"
#include "engine_fixtures.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tovantra::engine;
using namespace tovantra::engine::testing;

namespace {

ValidityChecks checksOf(const QString& db) {
  return readValidityChecks(db, ParadoxTable(db).codePage());
}

TEST(ValFile, ReadsTheSamples) {
  struct Case {
    const char* table;
    QStringList required, other;
    bool refInt;
  };
  const std::vector<Case> cases = {
      {"db/AREACODE.DB", {}, {"Area Code", "State"}, false},
      {"fields/logical.db", {"BOOL"}, {"BOOL"}, false},
      {"joins/primary.db", {}, {}, true},
      {"misc/testtab.DB", {}, {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.table);
    const ValidityChecks checks = checksOf(samplePath(QString::fromLatin1(c.table)));
    EXPECT_EQ(checks.unreadable, QString());
    EXPECT_EQ(checks.requiredFields, c.required);
    EXPECT_EQ(checks.otherChecks, c.other);
    EXPECT_EQ(checks.referentialIntegrity, c.refInt);
  }
}

TEST(ValFile, CreatedTablesKeepTheirRequiredFields) {
  QTemporaryDir dir;
  Session session;
  Table t(session);
  t.setDatabaseName(dir.path());
  t.setTableName(QStringLiteral("REQ"));
  std::vector<FieldDef> fields = {field("CODE", FieldType::Alpha, 4),
                                  field("QTY", FieldType::Short, 2)};
  fields[1].required = true;
  t.setFieldDefs(fields);
  t.createTable();
  t.open();
  EXPECT_FALSE(t.fieldDefs()[0].required);
  EXPECT_TRUE(t.fieldDefs()[1].required);
  t.append();
  t.setValue(0, Value::text("A"));
  t.setValue(1, Value::integer(2));
  t.post();
  t.close();
  const QString db = QDir(dir.path()).filePath(QStringLiteral("REQ.DB"));
  EXPECT_EQ(checksOf(db).requiredFields, QStringList{"QTY"});
  EXPECT_EQ(ParadoxTable(db).readAll().size(), 1u);
}

TEST(ValFile, AppendingKeepsAForeignValFileAsItIs) {
  QTemporaryDir dir;
  const QString db = copySampleFamily(QStringLiteral("fields/logical.db"), dir.path());
  const QString val = checksOf(db).path;
  const QByteArray before = readBytes(val);
  appendRecords(db, {{Value::logical(false)}});
  EXPECT_EQ(readBytes(val), before);
}

TEST(ValFile, ADamagedFileIsReportedNotThrown) {
  QTemporaryDir dir;
  const QString db = copySampleFamily(QStringLiteral("db/AREACODE.DB"), dir.path());
  const QString val = checksOf(db).path;
  writeBytes(val, readBytes(val).left(0x60));
  const ValidityChecks checks = checksOf(db);
  EXPECT_TRUE(checks.present);
  EXPECT_FALSE(checks.unreadable.isEmpty());
  Session session;
  Table t(session);
  t.setDatabaseName(dir.path());
  t.setTableName(QStringLiteral("AREACODE"));
  EXPECT_NO_THROW(t.open());
}

}  // namespace
