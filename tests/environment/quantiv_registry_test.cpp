#include "environment/quantiv_registry.h"

#include "env_fixture.h"

namespace tovantra::environment {
namespace {

using testing::qkey;

class LocateDataPathTest : public testing::SpaceTest {
 protected:
  QString locate(const QString& dataPathValue, const QString& programFolder) {
    const QString body = dataPathValue.isNull() ? qkey("SYSTEM") + "\"LASTUSER\"=\" ann \"\r\n"
                                                : qkey("SYSTEM") + "\"DATAPATH\"=\"" +
                                                      QString(dataPathValue).replace("\\", "\\\\") +
                                                      "\"\r\n\"LASTUSER\"=\" ann \"\r\n";
    TQuantivRec rec;
    ResetQuantivRec(rec);
    LocateDataPath(rec, registry(body), programFolder);
    EXPECT_EQ(rec.UserName, " ann ");  // taken as stored
    return rec.DataPath;
  }
};

TEST_F(LocateDataPathTest, FallsBackToTheProgramFolderAndItsParent) {
  mkdir("space/System");
  mkdir("apps/Q/System");
  mkdir("apps/Q/toVANTRA");
  mkdir("bare/prog");
  mkdir("both/System");
  mkdir("both/prog/System");
  struct Case {
    QString dataPath;  // null: no DATAPATH value
    QString program;
    QString expected;
  };
  const Case cases[] = {
      {path("space") + "\\", path("bare/prog"), path("space")},
      {path("space") + "/", path("bare/prog"), path("space")},
      {path("space"), path("bare/prog"), path("space")},
      {QString(), path("apps/Q/toVANTRA"), path("apps/Q/toVANTRA") + "/.."},
      {path("nowhere"), path("apps/Q/toVANTRA"), path("apps/Q/toVANTRA") + "/.."},
      {path("nowhere"), path("bare/prog"), path("bare/prog")},
      {path("nowhere"), path("both/prog"), path("both/prog")},
  };
  for (const Case& c : cases)
    EXPECT_EQ(locate(c.dataPath, c.program), c.expected) << c.dataPath.toStdString();
}

TEST(ReadDataPath, RemovesOneTrailingSeparatorAndReadsMissingAsEmpty) {
  const auto read = [](const QString& body) {
    return ReadDataPath(testing::SpaceTest::registry(body));
  };
  EXPECT_EQ(read(qkey("SYSTEM") + "\"DATAPATH\"=\"D:\\\\Estimates\\\\\"\r\n"), "D:\\Estimates");
  EXPECT_EQ(read(qkey("SYSTEM") + "\"DATAPATH\"=\"D:\\\\\"\r\n"), "D:");
  EXPECT_EQ(read(qkey("SYSTEM")), "");
  EXPECT_EQ(read(qkey("Labels")), "");
  EXPECT_THROW(read(qkey("SYSTEM") + "\"DATAPATH\"=dword:00000001\r\n"), platform::RegistryError);
}

TEST(Labels, DefaultsAndTheSuffixThatKeepsEachPairApart) {
  struct Case {
    QString body;
    QStringList expected;  // Material1, Material2, Labor1, Labor2, Location4, Markup2
  };
  const Case cases[] = {
      {"", {"Direct", "InDirect", "Direct", "InDirect", "Scope", "Profit"}},
      {qkey("Labels") + "\"Material1\"=\"Supply\"\r\n\"Material2\"=\"Supply\"\r\n"
                        "\"Labor1\"=\"Shop\"\r\n\"Labor2\"=\"Shop\"\r\n\"Location4\"=\"\"\r\n",
       {"Supply", "Supply1", "Shop", "Shop1", "", "Profit"}},
      {qkey("Labels") + "\"Material1\"=\"Direct\"\r\n\"Material2\"=\"direct\"\r\n",
       {"Direct", "direct", "Direct", "InDirect", "Scope", "Profit"}},
  };
  for (const Case& c : cases) {
    TLabelRec labels;
    LoadLabels(labels, MakeLabelReader(testing::SpaceTest::registry(c.body)));
    EXPECT_EQ(QStringList({labels.Material1, labels.Material2, labels.Labor1, labels.Labor2,
                           labels.Location4, labels.Markup2}),
              c.expected);
  }
}

TEST(Labels, MilestoneMarksReadOnDemandWithTheirOwnNames) {
  const auto registry = testing::SpaceTest::registry(qkey("Labels") + "\"Mile1\"=\"Ordered\"\r\n");
  const auto reader = MakeLabelReader(registry);
  EXPECT_EQ(ReadMileLabel(reader, 1), "Ordered");
  EXPECT_EQ(ReadMileLabel(reader, 3), "Mile3");
  EXPECT_EQ(ReadMileLabel(reader, 8), "Mile8");
  EXPECT_EQ(ReadLabel(reader, LabelValue::Alteration4), "Revision2");
}

TEST(ResetQuantivRec, KeepsTheShortNameAndSetsProvisionalLabels) {
  TQuantivRec rec;
  rec.DataPath = "x";
  rec.MRU[3] = "y";
  rec.ProjectOpen = true;
  rec.ProjectShortName = "P1";
  ResetQuantivRec(rec);
  EXPECT_TRUE(rec.DataPath.isEmpty());
  EXPECT_TRUE(rec.MRU[3].isEmpty());
  EXPECT_FALSE(rec.ProjectOpen);
  EXPECT_EQ(rec.ProjectShortName, "P1");
  EXPECT_EQ(rec.SystemName, "QuantivSystem");
  EXPECT_EQ(rec.Labels.Location4, "Notes");
  EXPECT_EQ(rec.Labels.Labor2, "Indirect");
}

TEST(TIniOut, FileNameTakesTheIniExtensionInUpperCase) {
  const platform::Registry empty;
  TIniOut out(empty);
  out.setFileName("/opt/q/toVantra.exe");
  EXPECT_EQ(out.FileName(), "/OPT/Q/TOVANTRA.INI");
  out.ChangeExt = false;
  out.setFileName("plain.cfg");
  EXPECT_EQ(out.FileName(), "plain.cfg");
  EXPECT_EQ(out.ReadRegString("A", "B", "fallback"), "fallback");
}

}  // namespace
}  // namespace tovantra::environment
