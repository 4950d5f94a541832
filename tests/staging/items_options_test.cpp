// Item and option staging: the joined rows, the value rules and how an abort removes the table.
#include "staging_fixture.h"

#include <QDir>

namespace tovantra::staging::testing {
namespace {

using ItemsTest = StagingTest;
using OptionsTest = StagingTest;

TEST_F(ItemsTest, LinesAreJoinedAndKeyedByTheirGroups) {
  TinyProject p = TinyProject::Complete();
  // A line whose phase is missing is not staged.
  p.row("QNTV_PRD",
        {{"Link_QuantivPrd", I(3)}, {"Link_Prod", I(1)}, {"Link_phs", I(9)}, {"Link_rev", I(1)}});
  bind(p);
  dm.BuildItems();
  EXPECT_FALSE(aborted);
  EXPECT_EQ(
      rows("XQVITEMS", {"LINEID", "ITEM", "CATEGORY", "LIBRARY", "G1", "G2", "G3", "SPECIFICATION",
                        "PHASE", "REVISIONTITLE", "LINK_LOC"}),
      (QStringList{"LINEID=1|ITEM=Door slab|CATEGORY=Interior|LIBRARY=Doors|G1=Wood|G2=  Paint  |"
                   "G3=Brass|SPECIFICATION=Wood|Paint|Brass|PHASE=Rough|REVISIONTITLE=Original|"
                   "LINK_LOC=3",
                   "LINEID=2|ITEM=Door slab|CATEGORY=Interior|LIBRARY=Doors|G1=|G2=  Paint  |G3=|"
                   "SPECIFICATION=None|Paint|None|PHASE=Rough|REVISIONTITLE=Original|LINK_LOC=4"}));
  EXPECT_EQ(ui.statuses,
            (QStringList{"Build table XQVITEMS.DB", "Building item 1\\2", "Building item 2\\2"}));
}

TEST_F(ItemsTest, LongTextsAreCutToTheirFields) {
  TinyProject p = TinyProject::Complete();
  const QString desc = QString("Fifty characters of door description").leftJustified(50, u'x');
  const QString group = QString("Twenty-five chars group").leftJustified(25, u'y');
  p.clearRows("product");
  p.row("product", {{"Link_Prod", I(1)},
                    {"Desct", engine::Value::text(desc)},
                    {"Link_cat", I(1)},
                    {"Link_uom", I(1)}});
  p.clearRows("groups");
  p.row("groups", {{"Link_Group", I(1)}, {"Name", engine::Value::text(group)}});
  bind(p);
  dm.BuildItems();
  EXPECT_FALSE(aborted);
  EXPECT_EQ(rows("XQVITEMS", {"ITEM", "G1", "SPECIFICATION"})[0],
            "ITEM=" + desc.left(40) + "|G1=" + group.left(20) + "|SPECIFICATION=" + group.left(20) +
                "|None|None");
}

TEST_F(ItemsTest, AFailingRowAbortsAndTheTableIsDeleted) {
  TinyProject p = TinyProject::Complete();
  // Two products with the same link: line 1 is joined twice, and its second row has the same key.
  p.schema("product").keyFields = 0;
  p.row("product", {{"Link_Prod", I(1)}, {"Desct", T("Twin")}, {"Link_cat", I(1)}});
  bind(p);
  dm.BuildItems();
  EXPECT_TRUE(aborted);
  ASSERT_EQ(ui.messages.size(), 1);
  EXPECT_TRUE(ui.messages[0].startsWith("Key violation")) << ui.messages[0].toStdString();
  EXPECT_FALSE(stagingFileExists("XQVITEMS"));
  // The rows after the failed one show no status.
  EXPECT_EQ(ui.statuses,
            (QStringList{"Build table XQVITEMS.DB", "Building item 1\\4", "Building item 2\\4"}));
}

TEST_F(ItemsTest, AFailingQueryAbortsAndTheTableIsDeleted) {
  TinyProject p = TinyProject::Complete();
  p.drop("revision");
  bind(p);
  dm.BuildItems();
  EXPECT_TRUE(aborted);
  EXPECT_EQ(ui.messages.size(), 1);
  EXPECT_FALSE(stagingFileExists("XQVITEMS"));
  EXPECT_EQ(ui.statuses, QStringList{"Build table XQVITEMS.DB"});
}

TEST_F(ItemsTest, AnEarlierAbortCopiesNothingAndDeletesTheTable) {
  aborted = true;
  bind(TinyProject::Complete());
  dm.BuildItems();
  dm.BuildOptions();
  EXPECT_FALSE(stagingFileExists("XQVITEMS"));
  EXPECT_FALSE(stagingFileExists("XQVOPTIONS"));
  EXPECT_TRUE(ui.messages.isEmpty());
  EXPECT_EQ(ui.statuses, (QStringList{"Build table XQVITEMS.DB", "Build table XQVOPTIONS.DB"}));
}

TEST_F(OptionsTest, OnlySymbolsWithAnExportCodeAreStaged) {
  bind(TinyProject::Complete());
  dm.BuildOptions();
  EXPECT_FALSE(aborted);
  EXPECT_EQ(rows("XQVOPTIONS"),
            (QStringList{"LINEID=1|OPTID=1|NAME=Swing|OPTVALUE=2|OPTSTRVALUE=Left|EXPORT=SW",
                         "LINEID=2|OPTID=1|NAME=Swing|OPTVALUE=0|OPTSTRVALUE=Right|EXPORT=SW"}));
  EXPECT_EQ(ui.statuses, (QStringList{"Build table XQVOPTIONS.DB", "Building option 1\\2",
                                      "Building option 2\\2"}));
}

TEST_F(OptionsTest, DuplicateKeysDeleteTheTableButIdenticalRowsAreOne) {
  struct Case {
    double second;
    bool fails;
  };
  for (const Case c : {Case{2, false}, Case{3, true}}) {
    aborted = false;
    ui.messages.clear();
    QDir(projectFolder()).removeRecursively();
    TinyProject p = TinyProject::Complete();
    p.schema("qntv_opt").keyFields = 0;
    p.row("qntv_opt", {{"Link_QuantivPrd", I(1)},
                       {"Link_Symbol", I(1)},
                       {"OptValue", N(c.second)},
                       {"Str_Val", T("Left")}});
    bind(p);
    dm.BuildOptions();
    EXPECT_EQ(aborted, c.fails);
    EXPECT_EQ(ui.messages.size(), c.fails ? 1 : 0);
    EXPECT_EQ(stagingFileExists("XQVOPTIONS"), !c.fails);
    if (!c.fails) {
      EXPECT_EQ(rows("XQVOPTIONS").size(), 2);
    }
  }
}

}  // namespace
}  // namespace tovantra::staging::testing
