#include "env_fixture.h"
#include "environment/project_catalogue.h"
#include "environment/project_spaces.h"

#include <QDir>

namespace tovantra::environment {
namespace {

class CatalogueTest : public testing::SpaceTest {
 protected:
  void SetUp() override {
    SpaceTest::SetUp();
    rec_.DataPath = makeSpace("space", {{"Office Block", "OB", 0, "pw"},
                                        {"Office Block 2", "OB2"},
                                        {"Template Library", "LIB", 1},
                                        {"Demolished", "-gone"}});
  }
  engine::Session session_;
  TQuantivRec rec_;
  TOpenRec openRec_;
  ProjectCatalogue catalogue_{session_, rec_, openRec_, reporter_};
};

TEST_F(CatalogueTest, ListsProjectsButNotLibraries) {
  catalogue_.OpenCatalogue();
  QStringList titles;
  for (catalogue_.query().first(); !catalogue_.query().eof(); catalogue_.query().next())
    titles << catalogue_.query().asString("LongName");
  titles.sort();
  EXPECT_EQ(titles, QStringList({"Demolished", "Office Block", "Office Block 2"}));
}

TEST_F(CatalogueTest, GetProjectMatchesTheWholeTitleWithoutRegardToCase) {
  struct Case {
    QString title;
    bool here, found;
    QString shortName;
  };
  const Case cases[] = {
      {"office block", true, true, "OB"}, {"OFFICE BLOCK 2", true, true, "OB2"},
      {"Office", false, false, ""},       {"Template Library", false, false, ""},
      {"Demolished", true, false, ""},  // listed, but its folder is gone
  };
  for (const Case& c : cases) {
    openRec_.Found = true;
    EXPECT_EQ(catalogue_.IsProjectHere(c.title), c.here) << c.title.toStdString();
    catalogue_.GetProject(c.title);
    EXPECT_EQ(openRec_.Found, c.found) << c.title.toStdString();
    EXPECT_EQ(openRec_.ShortName, c.shortName);
    EXPECT_FALSE(catalogue_.query().active());
  }
  catalogue_.GetProject("Office Block");
  EXPECT_EQ(openRec_.LongName, "Office Block");
  EXPECT_EQ(openRec_.Password, "pw");
  EXPECT_EQ(openRec_.ProjectFolder, rec_.DataPath + "/Projects/OB");
  EXPECT_TRUE(reporter_.messages.isEmpty());
}

// A space copied from Windows may spell its folders in any case: they are found as spelled.
TEST_F(CatalogueTest, FoldersOfAnotherCaseAreFoundAsSpelledOnDisk) {
  QDir space(rec_.DataPath);
  // Through another name: a file system blind to case may take a change of case for no change.
  const auto respell = [&](const QString& from, const QString& to) {
    return space.rename(from, to + ".respelled") && space.rename(to + ".respelled", to);
  };
  ASSERT_TRUE(respell("Projects/OB", "Projects/ob"));
  ASSERT_TRUE(respell("Projects", "PROJECTS"));
  ASSERT_TRUE(respell("System", "system"));
  EXPECT_TRUE(IsProjectSpace(rec_.DataPath));
  catalogue_.GetProject("Office Block");
  EXPECT_TRUE(openRec_.Found);
  EXPECT_EQ(openRec_.ProjectFolder, rec_.DataPath + "/PROJECTS/ob");
  EXPECT_EQ(openRec_.ShortName, "OB");
  EXPECT_TRUE(reporter_.messages.isEmpty()) << reporter_.messages.join('\n').toStdString();
}

TEST_F(CatalogueTest, AMissingCatalogueIsReportedAndLeavesTheChoice) {
  catalogue_.GetProject("Office Block");
  rec_.DataPath = path("elsewhere");
  EXPECT_FALSE(catalogue_.IsProjectHere("Office Block"));
  catalogue_.GetProject("Office Block");
  EXPECT_TRUE(openRec_.Found);  // left as it was
  ASSERT_EQ(reporter_.messages.size(), 2);
  const QString folder = path("elsewhere") + "/System";
  EXPECT_TRUE(
      reporter_.messages[0].startsWith("Error - IsProjectHere Office Block\r\n" + folder + "\r\n"));
  EXPECT_TRUE(
      reporter_.messages[1].startsWith("Error - GetProject Office Block\r\n" + folder + "\r\n"));
  EXPECT_TRUE(logLines().join('\n').contains("Error - GetProject Office Block"));
}

TEST_F(CatalogueTest, ProjectSpacesNeedSystemAndProjects) {
  mkdir("half/System");
  EXPECT_TRUE(IsProjectSpace(SpaceCandidate(rec_.DataPath + "/")));
  EXPECT_FALSE(IsProjectSpace(path("half")));
  EXPECT_EQ(SpaceCandidate("D:\\Est\\"), "D:\\Est");
}

TEST(ProjectSpaces, StoredPathsFirstThenTheCurrentOne) {
  const QString key =
      "[HKEY_LOCAL_MACHINE\\Software\\Corvane Software Corp.\\Quantiv\\2.0\\users\\ann\\"
      "MRUList]\r\n";
  struct Case {
    QString dataPath;
    QString values;
    QStringList items;
    int selected;
  };
  const Case cases[] = {
      {"/srv/a", "", {"/srv/a"}, 0},
      {"D:", "\"PATH1\"=\"/srv/b\"\r\n\"PATH2\"=\"D:\\\\\"\r\n", {"/srv/b", "D:\\"}, 1},
      {"/srv/A",
       "\"PATH1\"=\"/srv/a\"\r\n\"PATH3\"=\"\"\r\n\"PATH4\"=\"/srv/c\"\r\n",
       {"/srv/a", "/srv/c", "/srv/A"},
       2},
      {"/srv/a", "\"PATH1\"=\"/srv/a\"\r\n\"PATH2\"=\"/srv/a\"\r\n", {"/srv/a", "/srv/a"}, 1},
      {"/srv/a",
       "\"PATH1\"=\"/srv/b\"\r\n\"PATH2\"=dword:1\r\n\"PATH3\"=\"/srv/c\"\r\n",
       {"/srv/b", "/srv/c", "/srv/a"},
       2},
  };
  for (const Case& c : cases) {
    TQuantivRec rec;
    rec.DataPath = c.dataPath;
    rec.UserName = "ann";
    const auto choice = ProjectSpaces(testing::SpaceTest::registry(key + c.values), rec);
    EXPECT_EQ(choice.items, c.items);
    EXPECT_EQ(choice.selected, c.selected);
  }
}

}  // namespace
}  // namespace tovantra::environment
