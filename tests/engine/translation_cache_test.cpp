// Translations shared by the queries of a session: kept per text and folder, least recent first
// out, and never reused once a table they read was rewritten with other fields.
#include "engine/sql/translation_cache.h"
#include "engine/paradox/table_writer.h"
#include "engine/session.h"
#include "engine/sql/localsql/translator.h"
#include "engine/sql/query.h"
#include "engine_fixtures.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tovantra::engine;
using namespace tovantra::engine::testing;

namespace {

TranslationCache::Entry entryFor(const char* sql) {
  auto t = std::make_shared<localsql::Translation>();
  t->sql = QString::fromLatin1(sql);
  return {t, {}};
}

QString sqlOf(const TranslationCache::Entry* e) {
  return e ? e->translation->sql : QStringLiteral("(none)");
}

}  // namespace

TEST(TranslationCache, KeepsTheMostRecentlyUsedPerTextAndFolder) {
  TranslationCache cache(2);
  const QString a = QStringLiteral("SELECT a"), b = QStringLiteral("SELECT b");
  cache.insert(a, QStringLiteral("/p1"), entryFor("a in p1"));
  cache.insert(a, QStringLiteral("/p2"), entryFor("a in p2"));
  EXPECT_EQ(sqlOf(cache.find(a, QStringLiteral("/p1"))), QStringLiteral("a in p1"));
  // p1 was used last, so p2 makes room for b.
  cache.insert(b, QStringLiteral("/p1"), entryFor("b in p1"));
  EXPECT_EQ(sqlOf(cache.find(a, QStringLiteral("/p2"))), QStringLiteral("(none)"));
  EXPECT_EQ(sqlOf(cache.find(a, QStringLiteral("/p1"))), QStringLiteral("a in p1"));
  cache.insert(b, QStringLiteral("/p1"), entryFor("b again"));
  EXPECT_EQ(sqlOf(cache.find(b, QStringLiteral("/p1"))), QStringLiteral("b again"));
  cache.erase(b, QStringLiteral("/p1"));
  EXPECT_EQ(sqlOf(cache.find(b, QStringLiteral("/p1"))), QStringLiteral("(none)"));
}

TEST(TranslationCache, ATableRewrittenWithOtherFieldsIsTranslatedAfresh) {
  QTemporaryDir dir;
  const QString file = QDir(dir.path()).filePath(QStringLiteral("PHASE.DB"));
  TableSchema two;
  two.fields = {field("Link_Phs", FieldType::Long, 4), field("Name", FieldType::Alpha, 10)};
  writeTable(file, two, {{Value::integer(1), Value::text(QStringLiteral("Rough"))}});

  Session session;
  auto open = [&] {
    auto q = std::make_unique<Query>(session);
    q->setDatabaseName(dir.path());
    q->sql() = {QStringLiteral("SELECT * FROM phase WHERE Link_Phs = 1")};
    q->open();
    return q;
  };
  EXPECT_EQ(open()->fields().size(), 2u);

  TableSchema three = two;
  three.fields.push_back(field("Descript", FieldType::Alpha, 20));
  writeTable(file, three,
             {{Value::integer(1), Value::text(QStringLiteral("Rough")),
               Value::text(QStringLiteral("Walls and floors"))}});
  const auto q = open();
  ASSERT_EQ(q->fields().size(), 3u);
  EXPECT_EQ(q->asString(QStringLiteral("Descript")), QStringLiteral("Walls and floors"));
}
