// Cost staging: the widened copy of the cost-line table, the material and labour lines, their
// codes and level split, and the ways the step fails.
#include "engine/table.h"
#include "engine/types/engine_error.h"
#include "staging_fixture.h"

#include <QDir>

namespace tovantra::staging::testing {
namespace {

using samplespace::CostTypeField;

// restage rebuilds the cost table from a fresh project each time, so a single test can stage
// several projects in turn.
class CostsTest : public StagingTest {
 protected:
  // Each row becomes one text of field=value pairs joined by |, limited to the link, level and
  // quantity fields.
  QStringList costs() {
    return rows("XQVCOSTS", {"LINK_QUANTIVPRD", "GRPTYPE", "LINK_COST", "GRPTYPE2", "QTY", "COST",
                             "QTY2", "COST2"});
  }
  void restage(const TinyProject& p) {
    // The abort flag and the recorded messages and statuses are reset so each run stands alone.
    // The folders are emptied and recreated so no table from an earlier run is reused.
    aborted = false;
    ui.messages.clear();
    ui.statuses.clear();
    QDir(projectFolder()).removeRecursively();
    QDir(stagingFolder()).removeRecursively();
    QDir().mkpath(stagingFolder());
    bind(p);
    dm.BuildCosts();
  }
};

TEST_F(CostsTest, TheCopiedStructureIsWidenedAndItsSeventhFieldReplaced) {
  restage(TinyProject::Complete());
  EXPECT_FALSE(aborted) << ui.messages.join('\n').toStdString();
  engine::Table t(session);
  t.setDatabaseName(stagingFolder());
  t.setTableName("XQVCOSTS");
  t.open();
  QStringList names;
  for (const engine::FieldDef& f : t.fields()) names << f.name;
  EXPECT_EQ(
      names,
      (QStringList{"LINK_QUANTIVPRD", "GRPTYPE",  "LINK_COST", "ISEXTRA",   "QTY",       "COST",
                   "GRPTYPE2",        "FACTOR",   "WEIGHT",    "QTY2",      "LINK_CST",  "COST2",
                   "UNITCOST",        "LIBRARY",  "CATEGORY",  "LIBEXPORT", "CATEXPORT", "DESCT",
                   "EXPORT",          "UOM",      "WASTE",     "MATIMAGE1", "MATIMAGE2", "MATDATE",
                   "MATTIME",         "SUPPLIER", "PHONE",     "WEB",       "COC"}));
  // The autoincrement of the source becomes a long integer; the key stays that of the source.
  EXPECT_EQ(t.fields()[10].type, engine::FieldType::Long);
  // Field 6, GRPTYPE2, is two characters wide, enough for level codes such as M0 and L1.
  EXPECT_EQ(t.fields()[6].size, 2);
  ASSERT_FALSE(t.indexDefs().empty());
  // The first index keeps the source key: product link, group type and cost link.
  EXPECT_EQ(t.indexDefs()[0].fields, (QStringList{"LINK_QUANTIVPRD", "GRPTYPE", "LINK_COST"}));
  t.close();
  EXPECT_EQ(ui.statuses, (QStringList{"Building labor/material table", "Material table added",
                                      "Labor table added"}));
  EXPECT_EQ(ui.position, 10);
}

TEST_F(CostsTest, MaterialAndLabourLinesAreJoinedAndSplitByLevel) {
  restage(TinyProject::Complete());
  // Material lines have GRPTYPE C and labour lines L. A level-0 line keeps its figures in QTY and
  // COST, while a higher level moves them to QTY2 and COST2 and zeroes the first pair.
  EXPECT_EQ(
      costs(),
      (QStringList{
          "LINK_QUANTIVPRD=1|GRPTYPE=C|LINK_COST=1|GRPTYPE2=M0|QTY=4|COST=13|QTY2=0|COST2=0",
          "LINK_QUANTIVPRD=1|GRPTYPE=L|LINK_COST=2|GRPTYPE2=L0|QTY=1.5|COST=45|QTY2=0|COST2=0",
          "LINK_QUANTIVPRD=2|GRPTYPE=C|LINK_COST=1|GRPTYPE2=M1|QTY=0|COST=0|QTY2=2|COST2=6.5"}));
  // Both material lines point to the same material, so their joined fields are identical. The
  // labour line fills only some fields and leaves the rest empty.
  const QString material =
      "DESCT=Hinge|EXPORT=H-1|UNITCOST=3.25|LIBRARY=Doors|CATEGORY=Interior|LIBEXPORT=DR|"
      "CATEXPORT=INT|UOM=EA|WASTE=5|MATIMAGE1=hinge.png|SUPPLIER=Supply Co|PHONE=555-0200|"
      "WEB=supply.example|COC=S-22";
  EXPECT_EQ(rows("XQVCOSTS",
                 {"DESCT", "EXPORT", "UNITCOST", "LIBRARY", "CATEGORY", "LIBEXPORT", "CATEXPORT",
                  "UOM", "WASTE", "MATIMAGE1", "SUPPLIER", "PHONE", "WEB", "COC"}),
            (QStringList{material,
                         "DESCT=Hang door|EXPORT=LAB-1|UNITCOST=45|LIBRARY=Doors|CATEGORY=Interior|"
                         "LIBEXPORT=DR|CATEXPORT=INT|UOM=EA|WASTE=|MATIMAGE1=|SUPPLIER=|PHONE=|"
                         "WEB=|COC=",
                         material}));
  engine::Table t(session);
  t.setDatabaseName(stagingFolder());
  t.setTableName("XQVCOSTS");
  t.open();
  // The material's date and time are staged as separate date and time fields.
  EXPECT_EQ(t.value("MATDATE").toDate(), QDate(2024, 1, 2));
  EXPECT_EQ(t.value("MATTIME").toTime(), QTime(8, 0));
}

TEST_F(CostsTest, LabourOfLevelOneIsStagedOnlyWithIncLaborL1) {
  for (const bool both : {false, true}) {
    // The row added below is a level-1 labour line (COSTTYPE L1), staged only when IncLaborL1 is
    // set.
    app.IncLaborL1 = both;
    TinyProject p = TinyProject::Complete();
    p.row("QNTV_CST", {{"LINK_QUANTIVPRD", I(2)},
                       {"GRPTYPE", T("L")},
                       {"LINK_COST", I(2)},
                       {"QTY", N(3)},
                       {"COST", N(90)},
                       {"COSTTYPE", T("L1")}});
    restage(p);
    EXPECT_FALSE(aborted);
    const QString levelOne =
        "LINK_QUANTIVPRD=2|GRPTYPE=L|LINK_COST=2|GRPTYPE2=L1|QTY=0|COST=0|QTY2=3|COST2=90";
    // When staged, the level-1 line carries its figures in QTY2 and COST2, and the row count grows
    // from 3 to 4.
    EXPECT_EQ(costs().contains(levelOne), both) << both;
    EXPECT_EQ(costs().size(), both ? 4 : 3);
  }
}

TEST_F(CostsTest, WithoutCostTypeMaterialIsM0AndLabourTakesTheProductType) {
  // Without a COSTTYPE field, every material line is M0, including the one that was M1, so its
  // figures stay in QTY and COST.
  TinyProject p = TinyProject::Complete(CostTypeField::Absent);
  app.IncLaborL1 = true;
  restage(p);
  EXPECT_FALSE(aborted) << ui.messages.join('\n').toStdString();
  EXPECT_EQ(
      costs(),
      (QStringList{
          "LINK_QUANTIVPRD=1|GRPTYPE=C|LINK_COST=1|GRPTYPE2=M0|QTY=4|COST=13|QTY2=0|COST2=0",
          "LINK_QUANTIVPRD=1|GRPTYPE=L|LINK_COST=2|GRPTYPE2=L0|QTY=1.5|COST=45|QTY2=0|COST2=0",
          "LINK_QUANTIVPRD=2|GRPTYPE=C|LINK_COST=1|GRPTYPE2=M0|QTY=2|COST=6.5|QTY2=0|COST2=0"}));

  // The level-0 labour filter needs COSTTYPE: its query cannot be opened and the build ends.
  app.IncLaborL1 = false;
  // The engine error escapes BuildCosts instead of becoming a message.
  EXPECT_THROW(restage(p), engine::EngineError);
}

TEST_F(CostsTest, AMaterialDescriptionTooLongForItsFieldFailsTheMaterialMove) {
  TinyProject p = TinyProject::Complete();
  // The source field is widened to 80 so it can hold the 61-character text that the staged field
  // cannot.
  p.schema("material").fields[1].size = 80;  // Desct
  p.clearRows("material");
  p.row("material", {{"Link_mat", I(1)},
                     {"Desct", engine::Value::text(QString(61, u'd'))},
                     {"Link_cat", I(1)},
                     {"Link_uom", I(1)}});
  restage(p);
  EXPECT_TRUE(aborted);
  ASSERT_EQ(ui.messages.size(), 1);
  // The message names the step and the record number where it stopped, followed by CR LF and
  // further detail.
  EXPECT_TRUE(ui.messages[0].startsWith("Error MAT moving tblQntv_cst near record: 0\r\n"))
      << ui.messages[0].toStdString();
  // No labour line is added and no level split is made.
  EXPECT_TRUE(costs().isEmpty());
  // The statuses stop after the material step, so the labour step never ran.
  EXPECT_EQ(ui.statuses, (QStringList{"Building labor/material table", "Material table added"}));
}

TEST_F(CostsTest, TheFirstRowsCodeMustHaveTwoCharacters) {
  struct Case {
    const char* firstCode;
    const char* laterCode;
    bool aborts;
    QStringList messages;
  };
  // Each case gives the codes of the first and second cost lines. A one-character first code
  // aborts with no message, an empty later code aborts with the recalc message, and a
  // one-character later code is accepted.
  const Case cases[] = {
      {"M", "M1", true, {}},
      {"M0", "", true, {"Project needs ad Recalc prior to starting diDudere"}},
      {"M0", "M", false, {}},  // a later one-character code counts as a higher level
  };
  for (const Case& c : cases) {
    TinyProject full = TinyProject::Complete();
    full.clearRows("QNTV_CST");
    for (const auto& [line, code] : {std::pair{1, c.firstCode}, std::pair{2, c.laterCode}}) {
      full.row("QNTV_CST", {{"LINK_QUANTIVPRD", I(line)},
                            {"GRPTYPE", T("C")},
                            {"LINK_COST", I(1)},
                            {"QTY", N(2)},
                            {"COST", N(7)},
                            {"COSTTYPE", T(code)}});
    }
    restage(full);
    EXPECT_EQ(aborted, c.aborts) << c.firstCode << "/" << c.laterCode;
    EXPECT_EQ(ui.messages, c.messages) << c.firstCode << "/" << c.laterCode;
    if (!c.aborts) {
      // The accepted code M is staged as a higher level, with its figures in QTY2 and COST2.
      EXPECT_EQ(costs().last(),
                "LINK_QUANTIVPRD=2|GRPTYPE=C|LINK_COST=1|GRPTYPE2=M|QTY=0|COST=0|QTY2=2|COST2=7");
    }
  }
}

TEST_F(CostsTest, AnEmptyCostTableGivesAnEmptyTableWithTheFullStructure) {
  TinyProject p = TinyProject::Complete();
  p.clearRows("QNTV_CST");
  restage(p);
  EXPECT_FALSE(aborted);
  EXPECT_TRUE(costs().isEmpty());
  engine::Table t(session);
  t.setDatabaseName(stagingFolder());
  t.setTableName("XQVCOSTS");
  t.open();
  // Even with no rows, the staged table has all 29 fields.
  EXPECT_EQ(t.fields().size(), 29u);
}

TEST_F(CostsTest, RequiredFlagsOfTheSourceAreCopied) {
  TinyProject p = TinyProject::Complete();
  // Index 2 of the source schema is LINK_COST, the only field that must come out required.
  p.schema("QNTV_CST").fields[2].required = true;  // LINK_COST
  restage(p);
  EXPECT_FALSE(aborted) << ui.messages.join('\n').toStdString();
  engine::Table t(session);
  t.setDatabaseName(stagingFolder());
  t.setTableName("XQVCOSTS");
  t.open();
  for (const engine::FieldDef& f : t.fields())
    EXPECT_EQ(f.required, f.name == "LINK_COST") << f.name.toStdString();
}

TEST_F(CostsTest, AnEarlierAbortCreatesNothing) {
  // With aborted already set, BuildCosts must create no table and report no status.
  aborted = true;
  bind(TinyProject::Complete());
  dm.BuildCosts();
  EXPECT_FALSE(stagingFileExists("XQVCOSTS"));
  EXPECT_TRUE(ui.statuses.isEmpty());
}

}  // namespace
}  // namespace tovantra::staging::testing
