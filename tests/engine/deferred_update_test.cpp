// When an edit of an existing record reaches the disk: at once and synced for a project's tables,
// at close (one whole, synced write) for tables of a connection with deferred updates.
#include "engine/paradox/paradox_table.h"
#include "engine/paradox/store_file.h"
#include "engine/paradox/table_writer.h"
#include "engine/session.h"
#include "engine/table.h"
#include "engine_fixtures.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

using namespace tovantra::engine;
using namespace tovantra::engine::testing;

namespace {

const QString kAlias = QStringLiteral("TestAlias");

struct StoreCounts {
  std::map<StoreOp, int> ops;
  int of(StoreOp op) const {
    const auto it = ops.find(op);
    return it == ops.end() ? 0 : it->second;
  }
};

// Counts every store operation while it lives.
class CountingHook {
 public:
  explicit CountingHook(StoreCounts& counts) {
    setStoreFaultHook([&counts](StoreOp op, const QString&) {
      ++counts.ops[op];
      return StoreFault::None;
    });
  }
  ~CountingHook() { setStoreFaultHook(nullptr); }
};

QString writeKeyedTable(const QString& folder) {
  TableSchema schema;
  schema.fields = {field("ID", FieldType::Long, 4), field("NAME", FieldType::Alpha, 20)};
  schema.keyFields = 1;
  std::vector<Record> rows;
  for (int i = 1; i <= 3; ++i)
    rows.push_back({Value::integer(i), Value::text(QStringLiteral("row %1").arg(i))});
  const QString path = QDir(folder).filePath(QStringLiteral("ITEMS.DB"));
  writeTable(path, schema, std::move(rows));
  return path;
}

QString nameOfSecondRecord(const QString& path) {
  return ParadoxTable(path).readAll().at(1).at(1).toText();
}

struct Case {
  const char* what;
  bool throughAlias;  // else the folder itself is the database name
  bool deferred;      // of the alias
};

// Binds the alias to `folder`, deferring or not, and opens ITEMS through the alias or, when
// `throughAlias` is off, through the folder itself.
void openItems(Session& session, Table& table, const QString& folder, const Case& c) {
  Database& database = session.database(kAlias);
  database.addParam("Path=" + folder);
  database.setDeferredUpdates(c.deferred);
  table.setDatabaseName(c.throughAlias ? kAlias : folder);
  table.setTableName(QStringLiteral("ITEMS"));
  table.open();
}

}  // namespace

// A project's edit is written at once and synced at the close, with every other edit of the
// table; a deferring connection's (the staging folder, rebuilt at every open) waits for the close
// and is written there whole, without syncs.
TEST(DeferredUpdates, OnlyADeferringConnectionPutsOffTheWriteOfAnEdit) {
  const Case cases[] = {
      {"a project connection", true, false},
      {"the folder named directly, beside a deferring alias", false, true},
      {"a connection with deferred updates", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QTemporaryDir dir;
    const QString path = writeKeyedTable(dir.path());
    Session session;
    Table table(session);
    openItems(session, table, dir.path(), c);
    const bool deferring = c.throughAlias && c.deferred;

    StoreCounts atPost, atClose;
    {
      CountingHook hook(atPost);
      table.first();
      table.next();
      table.edit();
      table.setValue(QStringLiteral("NAME"), Value::text(QStringLiteral("changed")));
      table.post();
    }
    EXPECT_EQ(nameOfSecondRecord(path), deferring ? "row 2" : "changed");
    EXPECT_EQ(atPost.of(StoreOp::Sync), 0);
    EXPECT_EQ(atPost.of(StoreOp::Write) == 0, deferring);
    EXPECT_EQ(table.asString(QStringLiteral("NAME")), "changed");  // the cursor stayed put
    {
      CountingHook hook(atClose);
      table.close();
    }
    EXPECT_EQ(nameOfSecondRecord(path), "changed");
    EXPECT_EQ(atClose.of(StoreOp::Write) > 0, deferring);
    EXPECT_EQ(atClose.of(StoreOp::Sync), deferring ? 0 : 1);
  }
}

// Closing and opening a table again gives its rows back from the start of its order, as written.
// A deferring connection keeps them in memory instead of writing and reading them back: the file
// changes once, at the close.
TEST(DeferredUpdates, AReopenGivesTheRowsBackAndOnlyADeferringConnectionKeepsThemInMemory) {
  const Case cases[] = {
      {"a project connection", true, false},
      {"a connection with deferred updates", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QTemporaryDir dir;
    const QString path = writeKeyedTable(dir.path());
    Session session;
    Table table(session);
    openItems(session, table, dir.path(), c);
    table.append();
    table.setValue(QStringLiteral("ID"), Value::integer(0));
    table.setValue(QStringLiteral("NAME"), Value::text(QStringLiteral("appended")));
    table.post();
    table.last();
    table.edit();
    table.setValue(QStringLiteral("NAME"), Value::text(QStringLiteral("never posted")));

    StoreCounts atReopen;
    {
      CountingHook hook(atReopen);
      table.reopen();
    }
    EXPECT_EQ(atReopen.of(StoreOp::Write) == 0, c.deferred);
    EXPECT_EQ(ParadoxTable(path).readAll().size(), c.deferred ? 3u : 4u);
    EXPECT_EQ(table.state(), Table::State::Browse);
    QStringList names;
    for (table.first(); !table.eof(); table.next()) names << table.asString(QStringLiteral("NAME"));
    EXPECT_EQ(names, QStringList({"appended", "row 1", "row 2", "row 3"}));

    table.first();
    table.edit();
    table.setValue(QStringLiteral("NAME"), Value::text(QStringLiteral("after the reopen")));
    table.post();
    table.close();
    const std::vector<Record> written = ParadoxTable(path).readAll();
    ASSERT_EQ(written.size(), 4u);
    EXPECT_EQ(written.front().at(1).toText(), "after the reopen");
    EXPECT_EQ(written.back().at(1).toText(), "row 3");
  }
}
