// Malformed texts end in an EngineError, never in a crash or another exception.

#include "case_file.h"
#include "engine/types/engine_error.h"
#include "test_db.h"

#include <QDir>

#include <gtest/gtest.h>

namespace tovantra::engine::localsql {
namespace {

// Every query of the case files, with the mirrors its file defines.
struct Corpus {
  std::vector<std::pair<std::shared_ptr<test::TestDb>, QString>> queries;
};

Corpus loadCorpus() {
  Corpus c;
  const QDir dir(QStringLiteral(LOCALSQL_CASES_DIR));
  for (const QString& name : dir.entryList({QStringLiteral("*.txt")}, QDir::Files)) {
    auto db = std::make_shared<test::TestDb>();
    for (const test::CaseBlock& b : test::readCaseFile(dir.filePath(name))) {
      if (b.kind == test::CaseBlock::Kind::Table) {
        const TableSchema schema = test::parseSchema(b.fields, b.sortOrder);
        db->addTable(b.title, schema, {});
      } else {
        c.queries.emplace_back(db, b.sql);
      }
    }
  }
  return c;
}

TEST(Robustness, EveryPrefixOfEveryQueryTranslatesOrFailsCleanly) {
  const Corpus corpus = loadCorpus();
  ASSERT_FALSE(corpus.queries.empty());
  for (const auto& [db, sql] : corpus.queries) {
    for (qsizetype n = 0; n <= sql.size(); ++n) {
      try {
        translate(sql.left(n), db->resolver());
      } catch (const EngineError&) {
      } catch (...) {
        ADD_FAILURE() << "unexpected exception for: " << sql.left(n).toStdString();
      }
    }
  }
}

TEST(Robustness, DeepNestingIsRefused) {
  test::TestDb db;
  db.addTable("t", test::parseSchema("A:Long", "ascii"), {});
  for (const QString& open : {QStringLiteral("("), QStringLiteral("NOT "), QStringLiteral("-")}) {
    const QString sql = QStringLiteral("SELECT A FROM t WHERE ") + open.repeated(100000) + u'1';
    EXPECT_THROW(translate(sql, db.resolver()), EngineError);
  }
}

}  // namespace
}  // namespace tovantra::engine::localsql
