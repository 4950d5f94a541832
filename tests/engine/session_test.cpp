// A dataset names its tables' folder by an alias or by the folder itself; when neither leads to a
// folder, the error says which alias or folder is at fault.
#include "engine/session.h"
#include "engine/paradox/table_writer.h"
#include "engine/sql/mirror_cache.h"
#include "engine/sql/query.h"
#include "engine/table.h"
#include "engine/types/engine_error.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tovantra::engine;

namespace {

// Opens table T of `databaseName` as a table and as a query; returns both error messages.
std::pair<std::string, std::string> openErrors(Session& session, const QString& databaseName) {
  std::pair<std::string, std::string> messages;
  try {
    Table t(session);
    t.setDatabaseName(databaseName);
    t.setTableName(QStringLiteral("T.DB"));
    t.open();
  } catch (const EngineError& e) {
    EXPECT_TRUE(e.hasCode(ErrorCode::kFileNotFound)) << e.what();
    messages.first = e.what();
  }
  try {
    Query q(session);
    q.setDatabaseName(databaseName);
    q.setSql({QStringLiteral("SELECT * FROM T")});
    q.open();
  } catch (const EngineError& e) {
    messages.second = e.what();
  }
  return messages;
}

}  // namespace

TEST(Session, AnAliasOrFolderThatLeadsNowhereIsNamed) {
  QTemporaryDir dir;
  const QString gone = QDir(dir.path()).filePath(QStringLiteral("gone"));
  const QString moved = QDir(dir.path()).filePath(QStringLiteral("moved"));
  QDir(dir.path()).mkdir(QStringLiteral("moved"));
  Session session;
  session.database(QStringLiteral("GoneAlias")).addParam(QStringLiteral("Path=") + gone);
  session.database(QStringLiteral("NoPathAlias"));
  session.database(QStringLiteral("MovedAlias")).addParam(QStringLiteral("Path=") + moved);
  EXPECT_EQ(openErrors(session, QStringLiteral("MovedAlias")).first.find("Folder"),
            std::string::npos);  // connected while the folder is there: only the table is missing
  QDir(moved).removeRecursively();

  struct Case {
    QString databaseName;
    std::vector<std::string> mentions;
  };
  const Case cases[] = {
      {QStringLiteral("NoSuchAlias"), {"Unknown alias", "NoSuchAlias"}},
      {gone, {"Folder does not exist", QDir::toNativeSeparators(gone).toStdString()}},
      {QStringLiteral("GoneAlias"),
       {"Folder does not exist", QDir::toNativeSeparators(gone).toStdString(), "GoneAlias"}},
      {QStringLiteral("NoPathAlias"), {"NoPathAlias", "no folder"}},
      {QStringLiteral("MovedAlias"),
       {"Folder does not exist", QDir::toNativeSeparators(moved).toStdString(), "MovedAlias"}},
      {QString(), {"No database"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.databaseName.toStdString());
    const auto [table, query] = openErrors(session, c.databaseName);
    for (const std::string& text : c.mentions) {
      EXPECT_NE(table.find(text), std::string::npos) << table;
      // A query may go without one: its tables can name their own alias or folder.
      if (!c.databaseName.isEmpty()) EXPECT_NE(query.find(text), std::string::npos) << query;
    }
  }
}

// A long step of the query engine asks the busy check as it goes; a "stop" ends the step with
// kCancelled, and what it left half done is not used afterwards.
TEST(Session, ABusyCheckStopsAFillOrAQueryAndTheNextQueryIsWhole) {
  QTemporaryDir dir;
  const QString path = QDir(dir.path()).filePath(QStringLiteral("T.DB"));
  TableSchema schema;
  schema.fields = {{QStringLiteral("ID"), FieldType::Long, 4},
                   {QStringLiteral("Name"), FieldType::Alpha, 10}};
  schema.keyFields = 1;
  std::vector<Record> rows;
  for (int i = 0; i < 3000; ++i)
    rows.push_back({Value::integer(i), Value::text(QStringLiteral("n%1").arg(i % 7))});
  writeTable(path, schema, rows, {});
  Session session;
  const auto count = [&](const QString& sql) {
    Query q(session);
    q.setDatabaseName(dir.path());
    q.setSql({sql});
    q.open();
    return q.value(0).toInt();
  };
  const QString join = QStringLiteral("SELECT COUNT(*) FROM T A INNER JOIN T B ON A.Name = B.Name");
  struct Case {
    const char* stage;
    bool filledBefore;  // the mirror is there already: the join itself is stopped
  } cases[] = {{"while the mirror fills", false}, {"while the join runs", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stage);
    session.mirrors().invalidate(path);
    if (c.filledBefore) EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM T")), 3000);
    int asked = 0;
    session.mirrors().setBusyCheck([&] { return ++asked >= 1; });
    try {
      count(join);
      ADD_FAILURE() << "the query was not stopped";
    } catch (const EngineError& e) {
      EXPECT_TRUE(e.hasCode(ErrorCode::kCancelled)) << e.what();
    }
    EXPECT_GE(asked, 1);
    session.mirrors().setBusyCheck({});
    // 3000 names in 7 groups of 428 or 429.
    EXPECT_EQ(count(join), 4 * 429 * 429 + 3 * 428 * 428);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM T")), 3000);
  }
}
