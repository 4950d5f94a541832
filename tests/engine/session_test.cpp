// A dataset names its tables' folder by an alias or by the folder itself; when neither leads to a
// folder, the error says which alias or folder is at fault.
#include "engine/session.h"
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
