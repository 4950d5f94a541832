// Other users of a project: another program holding byte-range locks on the engine's lock files
// or on the table, a record changed on disk since it was read, and failures that only surface
// when a table is closed.
#include "engine/batch_move.h"
#include "engine/paradox/paradox_table.h"
#include "engine/paradox/store_file.h"
#include "engine/paradox/table_writer.h"
#include "engine/session.h"
#include "engine/table.h"
#include "engine/types/engine_error.h"
#include "engine/types/late_errors.h"
#include "engine_fixtures.h"
#include "foreign_lock.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tovantra::engine;
using namespace tovantra::engine::testing;
using tovantra::testing::ForeignLock;

namespace {

TableSchema lineSchema() {
  TableSchema s;
  s.fields = {field("ID", FieldType::Long, 4), field("Name", FieldType::Alpha, 12),
              field("Qty", FieldType::Number, 8)};
  s.keyFields = 1;
  return s;
}

std::vector<Record> lines(int first, int count) {
  std::vector<Record> rows;
  for (int i = first; i < first + count; ++i)
    rows.push_back(
        {Value::integer(i), Value::text(QStringLiteral("Line %1").arg(i)), Value::number(i)});
  return rows;
}

int errorCodeOf(const std::function<void()>& write) {
  try {
    write();
    return 0;
  } catch (const EngineError& e) {
    return e.codes().empty() ? -1 : e.codes().front();
  }
}

}  // namespace

// The folder's lock files and the table tell that another program uses this project; the network
// control file is held by every program of the database engine while it runs, whatever it has
// open, so holding it must not stop writes (the staging tables, another project's write-back).
TEST(LiveApplication, HeldLockFilesAndTablesRefuseWritesStaleOnesDoNot) {
  struct Case {
    const char* what;
    const char* file;  // created in the project folder
    bool held;
    int expected;
  };
  const Case cases[] = {
      {"PARADOX.LCK held", "PARADOX.LCK", true, ErrorCode::kTableInUse},
      {"PDOXUSRS.LCK held, name in lower case", "pdoxusrs.lck", true, ErrorCode::kTableInUse},
      {"the table itself held", "LINES.DB", true, ErrorCode::kTableInUse},
      {"PDOXUSRS.NET held: the engine runs, nothing says for this folder", "PDOXUSRS.NET", true, 0},
      {"stale PARADOX.LCK", "PARADOX.LCK", false, 0},
      {"stale PDOXUSRS.LCK", "PDOXUSRS.LCK", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QTemporaryDir project;
    const QString db = QDir(project.path()).filePath(QStringLiteral("LINES.DB"));
    writeTable(db, lineSchema(), lines(1, 3));
    const QString file = QDir(project.path()).filePath(c.file);
    if (!QFile::exists(file)) writeBytes(file, QByteArray(64, '\0'));
    std::unique_ptr<ForeignLock> lock;
    if (c.held) {
      lock = std::make_unique<ForeignLock>(file);
      ASSERT_TRUE(lock->held());
    }
    const QByteArray before = readBytes(db);
    EXPECT_EQ(errorCodeOf([&] {
                ParadoxTable(db).updateRecord(0, {{2, Value::number(9)}});
              }),
              c.expected);
    EXPECT_EQ(errorCodeOf([&] { appendRecords(db, lines(10, 1)); }), c.expected);
    if (c.expected != 0) {
      EXPECT_EQ(readBytes(db), before);
      try {
        writeTable(db, lineSchema(), lines(1, 1));
        ADD_FAILURE() << "not refused";
      } catch (const EngineError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("open in the estimating application")))
            << e.what();
      }
    } else {
      EXPECT_NO_THROW(writeTable(db, lineSchema(), lines(1, 1)));
    }
  }
}

TEST(LiveApplication, AFolderMarkedReadOnlyIsNotWritten) {
  QTemporaryDir project;
  const QString db = QDir(project.path()).filePath(QStringLiteral("LINES.DB"));
  writeTable(db, lineSchema(), lines(1, 3));
  QByteArray lockFile(128, '\0');
  lockFile.replace(16, 11, "PARADOX.DRO");
  writeBytes(QDir(project.path()).filePath(QStringLiteral("PDOXUSRS.LCK")), lockFile);
  const QByteArray before = readBytes(db);
  EXPECT_EQ(errorCodeOf([&] {
              ParadoxTable(db).updateRecord(0, {{2, Value::number(9)}});
            }),
            ErrorCode::kReadOnly);
  EXPECT_EQ(errorCodeOf([&] { appendRecords(db, lines(10, 1)); }), ErrorCode::kReadOnly);
  EXPECT_EQ(readBytes(db), before);
}

TEST(ChangedUnderUs, AnUpdateOfARecordAnotherWriterChangedOrMovedIsRefused) {
  struct Case {
    const char* what;
    std::function<void(const QString& db)> otherWriter;
  };
  const Case cases[] = {
      {"the same record changed",
       [](const QString& db) {
         ParadoxTable(db).updateRecord(1, {{1, Value::text(QStringLiteral("Theirs"))}});
       }},
      {"a record inserted before it",
       [](const QString& db) { writeTable(db, lineSchema(), lines(0, 6)); }},
      {"records deleted", [](const QString& db) { writeTable(db, lineSchema(), lines(1, 1)); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QTemporaryDir dir;
    const QString db = QDir(dir.path()).filePath(QStringLiteral("LINES.DB"));
    writeTable(db, lineSchema(), lines(1, 5));
    ParadoxTable ours(db);
    c.otherWriter(db);
    const QByteArray theirs = readBytes(db);
    try {
      ours.updateRecord(1, {{2, Value::number(77)}});
      ADD_FAILURE() << "not refused";
    } catch (const EngineError& e) {
      EXPECT_TRUE(e.hasCode(ErrorCode::kRecordChanged)) << e.what();
      EXPECT_TRUE(e.message().contains(QStringLiteral("changed by another user")));
    }
    EXPECT_EQ(readBytes(db), theirs);
  }
}

TEST(NameCase, ALowerCaseFamilyKeepsItsNamesAndStaysOpenable) {
  QTemporaryDir dir;
  const QString db = QDir(dir.path()).filePath(QStringLiteral("lines.db"));
  TableSchema s = lineSchema();
  s.fields.push_back(field("Note", FieldType::Memo, 11));
  std::vector<Record> rows = lines(1, 2);
  for (Record& r : rows) r.push_back(Value::text(QStringLiteral("long enough for the blob file")));
  writeTable(db, s, rows);
  Session session;
  Table t(session);
  t.setDatabaseName(dir.path());
  t.setTableName(QStringLiteral("LINES"));
  t.open();
  t.append();
  t.setValue(0, Value::integer(3));
  t.post();
  t.flush();  // rewrites the family, then takes hold of the new .db again
  t.close();
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files, QDir::Name),
            (QStringList{QStringLiteral("lines.db"), QStringLiteral("lines.mb"),
                         QStringLiteral("lines.px")}));
  EXPECT_EQ(ParadoxTable(db).recordCount(), 3u);
}

TEST(LateErrors, ATableThatCannotWriteItsRowsWhenDestroyedSaysSo) {
  QTemporaryDir dir;
  writeTable(QDir(dir.path()).filePath(QStringLiteral("LINES.DB")), lineSchema(), lines(1, 2));
  QStringList logged;
  setLateErrorHandler([&](const QString& m) { logged << m; });
  {
    Session session;
    Table t(session);
    t.setDatabaseName(dir.path());
    t.setTableName(QStringLiteral("LINES"));
    t.open();
    t.append();
    t.setValue(0, Value::integer(3));
    t.post();
    setStoreFaultHook([](StoreOp, const QString&) { return StoreFault::Error; });
  }
  setStoreFaultHook({});
  setLateErrorHandler({});
  ASSERT_EQ(logged.size(), 1);
  EXPECT_TRUE(logged[0].contains(QStringLiteral("NOT saved"))) << logged[0].toStdString();
  EXPECT_TRUE(logged[0].contains(QStringLiteral("LINES.DB")));
}

TEST(LateErrors, ABatchMoveReportsItsFirstErrorAndLogsTheLaterOne) {
  QTemporaryDir dir;
  writeTable(QDir(dir.path()).filePath(QStringLiteral("SRC.DB")), lineSchema(), lines(1, 3));
  writeTable(QDir(dir.path()).filePath(QStringLiteral("DEST.DB")), lineSchema(), lines(3, 1));
  Session session;
  Table source(session), dest(session);
  for (auto* t : {&source, &dest}) t->setDatabaseName(dir.path());
  source.setTableName(QStringLiteral("SRC"));
  dest.setTableName(QStringLiteral("DEST"));
  QStringList logged;
  setLateErrorHandler([&](const QString& m) { logged << m; });
  setStoreFaultHook([](StoreOp, const QString&) { return StoreFault::Error; });
  BatchMove move;
  move.setSource(&source);
  move.setDestination(&dest);
  const int code = errorCodeOf([&] { move.execute(); });
  setStoreFaultHook({});
  setLateErrorHandler({});
  EXPECT_EQ(code, ErrorCode::kKeyViolation);  // rows 1 and 2 were moved; 3 repeats DEST's key
  ASSERT_EQ(logged.size(), 1);
  EXPECT_TRUE(logged[0].contains(QStringLiteral("Cannot"))) << logged[0].toStdString();
}
