#include "engine/sql/localsql/translator.h"
#include "engine/sql/localsql/mirror_schema.h"
#include "engine/types/engine_error.h"
#include "test_db.h"

#include <sqlite3.h>

#include <gtest/gtest.h>

namespace tovantra::engine::localsql {
namespace {

using test::parseSchema;
using test::TestDb;

// Resolver over fixed schemas that counts its calls.
struct CountingResolver {
  std::map<QString, TableSchema> schemas;  // by lower-case base name
  int calls = 0;

  TableResolver resolver() {
    return [this](const QString& written) {
      ++calls;
      const QString base = tableBaseName(written).toLower();
      return MirrorTable{QStringLiteral("m_") + base, schemas.at(base)};
    };
  }
};

TEST(Translate, ReportsTablesAsWrittenWithCorrelationsAndMirrors) {
  CountingResolver r;
  r.schemas["qntv_prd"] = parseSchema("Link_Con:Long|Link_Fin:Long|Desct:Alpha", "ascii");
  r.schemas["groups"] = parseSchema("Link_Group:Long|Name:Alpha", "ascii");
  const Translation t = translate(
      "SELECT T.*, GRP2.Name FROM \"qntv_prd.db\" T LEFT OUTER JOIN \"groups.db\" GRP1 ON "
      "T.Link_Con = GRP1.Link_Group LEFT JOIN \"Groups.DB\" AS GRP2 ON T.Link_Fin = "
      "GRP2.Link_Group",
      r.resolver());
  ASSERT_EQ(t.tables.size(), 3u);
  EXPECT_EQ(t.tables[0].nameAsWritten, "qntv_prd.db");
  EXPECT_EQ(t.tables[0].correlation, "T");
  EXPECT_EQ(t.tables[0].mirrorName, "m_qntv_prd");
  EXPECT_EQ(t.tables[2].nameAsWritten, "Groups.DB");
  EXPECT_EQ(t.tables[2].correlation, "GRP2");
  EXPECT_EQ(r.calls, 2);  // "groups.db" and "Groups.DB" are one table
  EXPECT_TRUE(
      t.sql.contains("FROM \"m_qntv_prd\" AS \"T\" LEFT OUTER JOIN \"m_groups\" AS "
                     "\"GRP1\""));
}

TEST(Translate, ListsParametersOnceInOrderOfAppearance) {
  CountingResolver r;
  r.schemas["t"] = parseSchema("Link_Phs:Long|Link_Loc:Long|Name:Alpha", "ascii");
  const Translation t = translate(
      "SELECT Name FROM t WHERE (Link_Phs=:Phs) AND (Link_Loc=:Loc) AND Name <> ':Nope' "
      "OR Link_Phs = :PHS OR Link_Loc = ?",
      r.resolver());
  ASSERT_EQ(t.parameters.size(), 3u);
  EXPECT_EQ(t.parameters[0].name, "Phs");
  EXPECT_EQ(t.parameters[0].sqliteName, ":phs");
  EXPECT_EQ(t.parameters[1].name, "Loc");
  EXPECT_EQ(t.parameters[1].sqliteName, ":loc");
  EXPECT_EQ(t.parameters[2].sqliteName, "?");
  EXPECT_TRUE(t.sql.contains("':Nope'"));
}

TEST(Translate, ResultColumnsCarryNamesAndTypes) {
  CountingResolver r;
  r.schemas["t"] = parseSchema("Id:Short|Name:Alpha|Made:Date|Qty:Long", "ascii");
  const Translation t = translate(
      "SELECT t.ID, Name AS Label, MAX(Made), SUM(Qty), COUNT(Name), Qty * 2 AS Twice FROM t "
      "GROUP BY t.Id, Name",
      r.resolver());
  const std::vector<std::pair<QString, std::optional<FieldType>>> expected = {
      {"Id", FieldType::Short},           {"Label", FieldType::Alpha},
      {"MAX OF Made", FieldType::Date},   {"SUM OF Qty", FieldType::Number},
      {"COUNT OF Name", FieldType::Long}, {"Twice", std::nullopt}};
  ASSERT_EQ(t.columns.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(t.columns[i].name, expected[i].first);
    EXPECT_EQ(t.columns[i].type, expected[i].second) << i;
  }
}

TEST(Translate, ReferencedTablesNeedNoResolver) {
  const auto tables = referencedTables(
      "SELECT T.Link_loc FROM xlocation.db AS L JOIN xqvitems.db As T ON L.link_loc=T.Link_loc "
      ", Projname, \":WORK:sub\\x.DB\" X");
  ASSERT_EQ(tables.size(), 4u);
  EXPECT_EQ(tables[0].nameAsWritten, "xlocation.db");
  EXPECT_EQ(tables[0].correlation, "L");
  EXPECT_EQ(tables[1].nameAsWritten, "xqvitems.db");
  EXPECT_EQ(tables[2].nameAsWritten, "Projname");
  EXPECT_TRUE(tables[2].correlation.isEmpty());
  EXPECT_EQ(tableBaseName(tables[3].nameAsWritten), "x");
  EXPECT_EQ(tableBaseName("Qntv_prd.db"), "Qntv_prd");
  EXPECT_EQ(tableBaseName("QNTV_CST"), "QNTV_CST");
}

TEST(Translate, ThreeValuedLogicWhenAskedFor) {
  TestDb db;
  const TableSchema s = parseSchema("Flag:Short|Name:Alpha", "ascii");
  db.addTable("Projname", s, {{QVariant(1), "lib"}, {QVariant(), "blank"}, {QVariant(0), "zero"}});
  TranslateOptions sqlLogic;
  sqlLogic.blankComparisonIsFalse = false;
  const QString text = "SELECT Name FROM Projname WHERE NOT (Projname.Flag = 1)";
  EXPECT_EQ(db.runSqlite(translate(text, db.resolver(), sqlLogic).sql), QStringList{"zero"});
  EXPECT_EQ(db.runSqlite(translate(text, db.resolver()).sql), (QStringList{"blank", "zero"}));
}

TEST(Translate, QuotesInsideConstantsAndNamesSurvive) {
  TestDb db;
  db.addTable("t", parseSchema("Name:Alpha|Odd \"x\":Long", "ascii"),
              {{"it's", 1}, {"say \"hi\"", 2}});
  EXPECT_EQ(db.run("SELECT T.'Odd \"x\"' FROM t T WHERE Name = 'it''s'"),
            (QStringList{"Odd \"x\"", "1"}));
  EXPECT_EQ(db.run("SELECT Name FROM t WHERE Name=\"say \"\"hi\"\"\""),
            (QStringList{"Name", "say \"hi\""}));
}

TEST(PrepareConnection, LeftOverDoubleQuotedConstantFailsLoudly) {
  TestDb db;
  db.addTable("t", parseSchema("GrpType:Alpha", "ascii"), {{"C"}});
  // Stock SQLite would read "C" as the string 'C' here; the prepared connection refuses it.
  EXPECT_THROW(db.runSqlite("SELECT * FROM m_t WHERE GrpType = \"C\""), EngineError);
  EXPECT_EQ(db.runSqlite("SELECT 'x' WHERE 'a' LIKE 'A'"), QStringList{});
}

TEST(Translate, IndexHintsLetLookupsUseIndexes) {
  TestDb db;
  std::vector<std::vector<QVariant>> items;
  std::vector<std::vector<QVariant>> costs;
  for (int i = 1; i <= 300; ++i) {
    items.push_back({i, i % 7, i % 11});
    costs.push_back({i, i % 50 == 0 ? "C" : "L", i % 3 == 0 ? "L0" : "L1", "Fit", 1.5});
  }
  db.addTable("xQvItems", parseSchema("LINEID:Long|LINK_PHS:Long|LINK_LOC:Long", "intl"), items);
  db.addTable(
      "xQvCosts",
      parseSchema("LINK_QUANTIVPRD:Long|GRPTYPE:Alpha|GRPTYPE2:Alpha|DESCT:Alpha|QTY:Number",
                  "intl"),
      costs);
  const Translation t = translate(
      "SELECT C.GrpType2, SUM(C.Qty) as SumQty, T.Link_Phs FROM xQvItems AS T JOIN xQvCosts as C "
      "ON T.LineId=C.Link_QuantivPrd WHERE (C.GrpType=\"L\")AND(T.LineID=3) "
      "GROUP BY T.Link_Phs, C.GrpType2, C.Desct",
      db.resolver());
  ASSERT_EQ(t.tables.size(), 2u);
  EXPECT_EQ(t.tables[0].indexHints, (std::vector<QString>{"LINEID"}));
  EXPECT_EQ(t.tables[1].indexHints, (std::vector<QString>{"LINK_QUANTIVPRD"}));
  for (const TableReference& ref : t.tables) {
    for (const QString& field : ref.indexHints) {
      db.runSqlite(createMirrorIndexSql(ref.mirrorName, field));
      db.runSqlite(createMirrorIndexSql(ref.mirrorName, field));  // a second time is harmless
    }
    db.runSqlite(analyzeMirrorSql(ref.mirrorName));
  }
  // The line's costs are found through the link, not by walking every labour line.
  const QString plan = db.runSqlite("EXPLAIN QUERY PLAN " + t.sql).join(u'\n');
  EXPECT_TRUE(plan.contains("m_xqvcosts__link_quantivprd")) << plan.toStdString();
  EXPECT_FALSE(plan.contains("grptype")) << plan.toStdString();
  EXPECT_FALSE(plan.contains("AUTOMATIC")) << plan.toStdString();
  EXPECT_EQ(db.runSqlite(t.sql), QStringList{"L0|1.5|3"});
}

// Inner joins written after a left outer join are joined first, so that the main table can be
// looked up by their fields; one whose condition names the outer-joined table cannot move, and
// neither the rows nor their order change either way.
TEST(Translator, InnerJoinsGoAheadOfOuterJoinsOnlyWhereTheRowsStayTheSame) {
  TestDb db;
  db.addTable("items", parseSchema("ID:Long|GRP:Long|PROD:Long", "intl"),
              {{1, 10, 100}, {2, QVariant(), 200}, {3, 20, 100}});
  db.addTable("groups", parseSchema("GRP:Long|NAME:Alpha", "intl"), {{10, "ten"}, {20, "twenty"}});
  db.addTable("products", parseSchema("PROD:Long|NAME:Alpha", "intl"),
              {{100, "bolt"}, {200, "nut"}});
  const struct {
    const char* sql;
    const char* from;  // the FROM clause begins with these joins
    QStringList rows;
  } cases[] = {
      {"SELECT T.ID, G.NAME AS G, P.NAME AS P FROM items T LEFT OUTER JOIN groups G ON "
       "T.GRP = G.GRP INNER JOIN products P ON P.PROD = T.PROD",
       "FROM \"m_items\" AS \"T\" INNER JOIN \"m_products\"",
       {"ID|G|P", "1|ten|bolt", "2|NULL|nut", "3|twenty|bolt"}},
      {"SELECT T.ID, G.NAME AS G, P.NAME AS P FROM items T LEFT OUTER JOIN groups G ON "
       "T.GRP = G.GRP INNER JOIN products P ON P.NAME <> G.NAME",
       "FROM \"m_items\" AS \"T\" LEFT OUTER JOIN \"m_groups\"",
       {"ID|G|P", "1|ten|bolt", "1|ten|nut", "3|twenty|bolt", "3|twenty|nut"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sql);
    Translation t;
    EXPECT_EQ(db.run(c.sql, {}, &t), c.rows);
    EXPECT_TRUE(t.sql.contains(QString::fromLatin1(c.from))) << t.sql.toStdString();
  }
}

// Rows tie on a table's record number only where it does not follow from the tables before it:
// a look-up joined by its whole primary key adds nothing to the order, a look-up joined by part
// of its key, by a converted text, or an outer table of its own still does.
TEST(Translator, ALookUpJoinedByItsWholeKeyAddsNoRecordNumberToTheOrder) {
  TestDb db;
  TableSchema keyed = parseSchema("ID:Long|CODE:Alpha:4|NAME:Alpha", "intl");
  keyed.keyFields = 1;
  TableSchema twoKeys = parseSchema("ID:Long|CODE:Alpha:4|NAME:Alpha", "intl");
  twoKeys.keyFields = 2;
  db.addTable("lines", parseSchema("LINE:Long|ID:Long|CODE:Alpha:4|TEXT:Alpha", "intl"),
              {{1, 1, "a", "x"}, {2, 2, "b", "y"}, {3, 1, "1", "z"}});
  db.addTable("keyed", keyed, {{1, "a", "one"}, {2, "b", "two"}});
  db.addTable("twokeys", twoKeys, {{1, "a", "one"}, {1, "b", "uno"}});
  const struct {
    const char* join;
    const char* orderBy;
  } cases[] = {
      {"INNER JOIN keyed K ON K.ID = L.ID", "ORDER BY \"L\".\"_recno\""},
      {"LEFT OUTER JOIN keyed K ON L.ID = K.ID AND K.NAME <> 'x'", "ORDER BY \"L\".\"_recno\""},
      {"INNER JOIN twokeys K ON K.ID = L.ID", "ORDER BY \"L\".\"_recno\", \"K\".\"_recno\""},
      {"INNER JOIN twokeys K ON K.ID = L.ID AND K.CODE = L.CODE", "ORDER BY \"L\".\"_recno\""},
      {"INNER JOIN keyed K ON K.ID = L.TEXT", "ORDER BY \"L\".\"_recno\", \"K\".\"_recno\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.join);
    Translation t;
    const QString sql = QStringLiteral("SELECT L.LINE, K.NAME FROM lines L ") + c.join;
    db.run(sql, {}, &t);
    EXPECT_TRUE(t.sql.endsWith(QString::fromLatin1(c.orderBy))) << t.sql.toStdString();
  }
}

}  // namespace
}  // namespace tovantra::engine::localsql
