#include "environment/quantiv_registry.h"

#include "env_fixture.h"
#include "environment/project_spaces.h"
#include "support/system_skips.h"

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

// Under Wine the estimating application stores Windows paths; they name the prefix's drives.
TEST_F(LocateDataPathTest, WinePathsNameTheFoldersOfThePrefix) {
  SKIP_WINE_PREFIX_ON_WINDOWS();
  const QString root = QDir(path("")).canonicalPath();
  mkdir("prefix/dosdevices");
  mkdir("prefix/drive_c/Quantiv/Data/System");
  mkdir("elsewhere/Spaces/Second/System");
  ASSERT_TRUE(QFile::link("../drive_c", path("prefix/dosdevices/c:")));
  ASSERT_TRUE(QFile::link(root + "/elsewhere", path("prefix/dosdevices/z:")));
  mkdir("prog");
  platform::Registry reg = registry(
      qkey("SYSTEM") + "\"DATAPATH\"=\"C:\\\\QUANTIV\\\\Data\\\\\"\r\n\"LASTUSER\"=\"ann\"\r\n" +
      "[HKEY_LOCAL_MACHINE\\Software\\Corvane Software "
      "Corp.\\Quantiv\\2.0\\users\\ann\\MRUList]\r\n"
      "\"PATH1\"=\"Z:\\\\spaces\\\\second\"\r\n\"PATH2\"=\"C:\\\\Quantiv\\\\Data\"\r\n");
  reg.setDrives(platform::DriveMap(path("prefix/dosdevices")));
  TQuantivRec rec;
  ResetQuantivRec(rec);
  LocateDataPath(rec, reg, path("prog"));
  const QString data = root + "/prefix/drive_c/Quantiv/Data";
  EXPECT_EQ(rec.DataPath, data);
  const ProjectSpaceChoice choice = ProjectSpaces(reg, rec);
  EXPECT_EQ(choice.items, QStringList({root + "/elsewhere/Spaces/Second", data}));
  EXPECT_EQ(choice.selected, 1);
}

TEST(ReadDataPath, RemovesOneTrailingSeparatorAndReadsMissingAsEmpty) {
  const auto read = [](const QString& body) {
    return ReadDataPath(testing::SpaceTest::registry(body));
  };
  EXPECT_EQ(read(qkey("SYSTEM") + "\"DATAPATH\"=\"D:\\\\Estimates\\\\\"\r\n"), "D:\\Estimates");
  EXPECT_EQ(read(qkey("SYSTEM") + "\"DATAPATH\"=\"D:\\\\\"\r\n"), "D:");
  EXPECT_EQ(read(qkey("SYSTEM")), "");
  EXPECT_EQ(read(qkey("Labels")), "");
  EXPECT_EQ(read(qkey("SYSTEM") + "\"DATAPATH\"=dword:00000001\r\n"), "");
}

// A value of the wrong kind takes its default; every other value still applies, the fallbacks
// of the data path still run and the log names the damaged value.
TEST_F(LocateDataPathTest, OneDamagedValueCostsOnlyItself) {
  const QString space = makeSpace("space", {});
  mkdir("apps/Q/System");
  mkdir("apps/Q/toVANTRA");
  const QString program = path("apps/Q/toVANTRA");
  const QString goodPath = "\"DATAPATH\"=\"" + space + "\"\r\n";
  const QString goodUser = "\"LASTUSER\"=\"ann\"\r\n";
  const QString labels = qkey("Labels") + "\"Location1\"=\"Area\"\r\n\"Markup2\"=\"Margin\"\r\n";
  struct Case {
    QString body;
    QString dataPath, user, location1, markup2;
    QString loggedValue;
  };
  const Case cases[] = {
      {qkey("SYSTEM") + "\"DATAPATH\"=dword:00000001\r\n" + goodUser + labels, program + "/..",
       "ann", "Area", "Margin", "SYSTEM\\DATAPATH"},
      {qkey("SYSTEM") + goodPath + "\"LASTUSER\"=hex:61,6e,6e\r\n" + labels, space, "", "Area",
       "Margin", "SYSTEM\\LASTUSER"},
      {qkey("SYSTEM") + goodPath + goodUser + labels + "\"Location1\"=dword:2\r\n", space, "ann",
       "Location", "Margin", "Labels\\Location1"},
      {qkey("SYSTEM") + goodPath + goodUser + labels + "\"Markup2\"=hex(7):41,00,00,00\r\n", space,
       "ann", "Area", "Profit", "Labels\\Markup2"},
  };
  for (const Case& c : cases) {
    TQuantivRec rec;
    ResetQuantivRec(rec);
    ASSERT_NO_THROW(LocateDataPath(rec, registry(c.body), program)) << c.loggedValue.toStdString();
    EXPECT_EQ(QStringList({rec.DataPath, rec.UserName, rec.Labels.Location1, rec.Labels.Markup2}),
              QStringList({c.dataPath, c.user, c.location1, c.markup2}));
    bool logged = false;
    for (const QString& line : logLines()) logged = logged || line.contains(c.loggedValue);
    EXPECT_TRUE(logged) << c.loggedValue.toStdString();
  }
}

// A registry line that cannot be read costs only its value, without a message box at start; the
// log names the line, and the first lines only of a file damaged throughout.
TEST_F(LocateDataPathTest, LinesLeftOutOfTheRegistryFileAreLogged) {
  const QString space = makeSpace("space", {});
  struct Case {
    int damaged;
    QString lastLogged;
  };
  const Case cases[] = {
      {1,
       "Registry line left out: test.reg, line 4: a dword that is not 1 to 8 hexadecimal digits"},
      {25, "Registry: 5 more lines left out"},
  };
  for (const Case& c : cases) {
    QString body = qkey("SYSTEM");  // line 3
    for (int i = 0; i < c.damaged; ++i) body += "\"Installed\"=dword:2024-05-01\r\n";
    body += "\"DATAPATH\"=\"" + space + "\"\r\n";
    TQuantivRec rec;
    core::TheDebugLog().Open(path(QString("DEBUG%1.LOG").arg(c.damaged)));
    LoadQuantivRec(rec, registry(body), path("prog"), reporter_);
    EXPECT_EQ(rec.DataPath, space);
    EXPECT_TRUE(reporter_.messages.isEmpty());
    core::TheDebugLog().Flush();
    QFile log(path(QString("DEBUG%1.LOG").arg(c.damaged)));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(log.readAll()).split("\r\n", Qt::SkipEmptyParts);
    EXPECT_EQ(lines.size(), std::min(c.damaged, platform::Registry::kSkippedLinesKept + 1));
    EXPECT_TRUE(lines.value(0).endsWith(
        "Registry line left out: test.reg, line 4: a dword that is not 1 to 8 hexadecimal digits"));
    EXPECT_TRUE(lines.last().endsWith(c.lastLogged)) << lines.last().toStdString();
  }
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

// The reset's labels are provisional (the registry read follows at once), and four of them are
// not the read's defaults.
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
  const TLabelRec& l = rec.Labels;
  EXPECT_EQ(QStringList({l.Location1, l.Location2, l.Location3, l.Location4, l.Contact1, l.Contact2,
                         l.Contact3, l.Contact4, l.Alteration1, l.Alteration2, l.Alteration3,
                         l.Alteration4, l.Markup1, l.Markup2, l.Material1, l.Material2, l.Labor1,
                         l.Labor2}),
            QStringList({"Location", "Drawing", "Section", "Notes", "Contact1", "Contact2",
                         "Contact3", "Contact4", "Phase", "Revision", "Phase2", "Revision2",
                         "Markup", "Fee", "Direct", "Indirect", "Direct", "Indirect"}));
}

TEST(TIniOut, FileNameTakesTheIniExtensionInUpperCase) {
  const platform::Registry empty;
  TIniOut out(empty);
  const std::pair<const char*, const char*> cases[] = {
      {"/opt/q/toVantra.exe", "/OPT/Q/TOVANTRA.INI"},
      {"C:\\my.dir\\file", "C:\\MY.DIR\\FILE.INI"},
      {"/my.dir/file", "/MY.DIR/FILE.INI"},
      {"D:name", "D:NAME.INI"},
      {"trailing.", "TRAILING.INI"},
  };
  for (const auto& [assigned, stored] : cases) {
    out.setFileName(assigned);
    EXPECT_EQ(out.FileName(), stored) << assigned;
  }
  out.ChangeExt = false;
  out.setFileName("plain.cfg");
  EXPECT_EQ(out.FileName(), "plain.cfg");
  EXPECT_EQ(out.ReadRegString("A", "B", "fallback"), "fallback");
}

}  // namespace
}  // namespace tovantra::environment
