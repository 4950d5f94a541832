#include "env_fixture.h"
#include "environment/choose_user.h"
#include "environment/db_session.h"
#include "environment/user_details.h"
#include "platform/folders.h"

namespace tovantra::environment {
namespace {

using testing::qkey;

TEST(CountInstances, CountsTheFileNamePartWithoutRegardToCase) {
  const QStringList running = {"/usr/bin/bash",      "/opt/a/toVANTRA",     "/home/u/TOVANTRA",
                               "C:\\Apps\\tovantra", "/opt/a/toVANTRA.bak", "toVANTRAx"};
  EXPECT_EQ(CountInstances("/opt/a/toVANTRA", running), 3);
  EXPECT_EQ(CountInstances("/opt/a/toVANTRA", QStringList{"/opt/a/toVANTRA"}), 1);
  EXPECT_EQ(CountInstances("/opt/a/toVANTRA", std::nullopt), 0);
  // The live listing finds this very program (CTest may run other copies of it beside).
  EXPECT_GE(CountInstances(), 1);
}

class SessionDirsTest : public testing::SpaceTest {
 protected:
  engine::Session session_;
};

TEST_F(SessionDirsTest, PrivateDirIsSetOnlyForALoneInstance) {
  const QString priv = path("Priv/toVANTRA");
  SetPrivateDir(
      session_, priv, [] { return 2; }, reporter_);
  EXPECT_TRUE(session_.privateDir().isEmpty());
  EXPECT_TRUE(platform::folderExists(priv));
  SetPrivateDir(
      session_, priv, [] { return 0; }, reporter_);
  SetPrivateDir(
      session_, priv, [] { return 1; }, reporter_);
  EXPECT_EQ(session_.privateDir(), priv);
  const QStringList log = logLines();
  EXPECT_TRUE(log.contains("SetStartupValues - session.privatedir not set. Instances = 2"));
  EXPECT_TRUE(log.contains("SetStartupValues - session.privatedir not set. Instances = 0"));
  EXPECT_TRUE(log.contains("Default Session.PrivateDir = "));
  EXPECT_TRUE(log.contains("SetPrivateDir - Session.PrivateDir = " + priv));
  EXPECT_TRUE(reporter_.messages.isEmpty());

  // The same folder in other letter case is left alone, and nothing is logged or counted.
  bool counted = false;
  SetPrivateDir(
      session_, priv.toUpper(), [&] { return counted = true, 1; }, reporter_);
  EXPECT_FALSE(counted);
  EXPECT_EQ(session_.privateDir(), priv);
}

TEST_F(SessionDirsTest, NetFileDirCreatesTheFolderAndClosesTheSession) {
  TQuantivRec rec;
  rec.DataPath = path("space/new");
  SetNetFileDir(session_, rec, reporter_);
  EXPECT_EQ(session_.netFileDir(), rec.DataPath);
  EXPECT_TRUE(platform::folderExists(rec.DataPath));
  EXPECT_TRUE(logLines().contains("SetNetFileDir - Session.NetFileDir = " + rec.DataPath));

  const int before = logLines().size();
  rec.DataPath = rec.DataPath.toUpper();
  SetNetFileDir(session_, rec, reporter_);
  EXPECT_EQ(logLines().size(), before);
  EXPECT_EQ(session_.netFileDir(), path("space/new"));
}

class UserTest : public testing::SpaceTest {
 protected:
  void SetUp() override {
    SpaceTest::SetUp();
    rec_.DataPath = makeSpace("space", {});
  }
  engine::Session session_;
  TQuantivRec rec_;
};

TEST_F(UserTest, FillmyUserReadsTheUsersDetails) {
  using testing::alpha;
  writeUsers(rec_.DataPath,
             {alpha("UserName", 20), alpha("Fullname", 40), alpha("Title", 30), alpha("Mobile", 20),
              alpha("Email", 60)},
             {{"ann", "Ann Lee", "Estimator", "555-1", "ann@x"}, {"bob", "", "Boss", "", ""}});
  struct Case {
    QString user;
    QStringList expected;  // FullName, Title, Mobile, Email
  };
  const Case cases[] = {
      {"ann", {"Ann Lee", "Estimator", "555-1", "ann@x"}},
      {"bob", {"bob", "Boss", "", ""}},
      {"nobody", {"", "", "", ""}},
  };
  for (const Case& c : cases) {
    TQuantivRec rec = rec_;
    rec.UserName = c.user;
    FillmyUser(session_, rec, reporter_);
    EXPECT_EQ(QStringList({rec.FullName, rec.Title, rec.Mobile, rec.Email}), c.expected);
  }
  EXPECT_TRUE(reporter_.messages.isEmpty());
  EXPECT_TRUE(logLines().contains("FillmyUser DataBaseName = " + rec_.DataPath + "/System"));
}

TEST_F(UserTest, FillmyUserWithABareNameListOrNoTable) {
  writeUsers(rec_.DataPath, {testing::alpha("UserName", 20)}, {{"ann"}});
  rec_.UserName = "zed";
  rec_.Title = "old";
  FillmyUser(session_, rec_, reporter_);
  EXPECT_EQ(rec_.FullName, "zed");
  EXPECT_EQ(rec_.Title, "");

  QFile::remove(rec_.DataPath + "/System/Users.DB");
  rec_.FullName = "kept";
  FillmyUser(session_, rec_, reporter_);
  EXPECT_EQ(rec_.FullName, "kept");
  ASSERT_EQ(reporter_.messages.size(), 1);
  EXPECT_TRUE(logLines().contains("FillmyUser " + reporter_.messages[0]));
}

TEST_F(UserTest, FillMRUReadsTheUsersRecentProjects) {
  const auto reg = registry(qkey("USERS\\ann\\MRULIST") +
                            "\"MRU1\"=\"Office Block\"\r\n\"MRU3\"=\"School\"\r\n" +
                            qkey("USERS\\MRULIST") + "\"MRU1\"=\"wrong\"\r\n");
  struct Case {
    QString user;
    QString mru1, mru2, mru3;
  };
  const Case cases[] = {
      {"ANN", "Office Block", "", "School"}, {"bob", "", "", ""}, {"", "", "", ""}};
  for (const Case& c : cases) {
    rec_.UserName = c.user;
    rec_.MRU[1] = "stale";
    FillMRU(reg, rec_);
    EXPECT_EQ(QStringList({rec_.MRU[1], rec_.MRU[2], rec_.MRU[3]}),
              QStringList({c.mru1, c.mru2, c.mru3}));
  }
}

TEST_F(UserTest, ADamagedRecentProjectLeavesTheOthersAndTheProjectListInPlace) {
  const auto reg =
      registry(qkey("USERS\\ann\\MRULIST") +
               "\"MRU1\"=\"Office Block\"\r\n\"MRU2\"=dword:7\r\n\"MRU3\"=\"School\"\r\n");
  TOpenRec openRec;
  ProjectCatalogue catalogue(session_, rec_, openRec, reporter_);
  rec_.UserName = "ann";
  bool listShown = false;
  UserAndProjectSteps steps;
  steps.Login = [](QString&) { return false; };
  steps.ShowOpenProject = [&] { listShown = true; };
  ASSERT_NO_THROW(ChooseUserAndProject({}, rec_, catalogue, reg, session_, reporter_, steps));
  EXPECT_TRUE(listShown);
  EXPECT_EQ(QStringList({rec_.MRU[1], rec_.MRU[2], rec_.MRU[3]}),
            QStringList({"Office Block", "", "School"}));
}

TEST_F(UserTest, ChooseUserAndProjectFollowsTheCommandLineOrTheLogin) {
  makeSpace("space", {{"Office Block", "OB"}, {"School", "-gone"}});
  const auto reg = registry(qkey("SYSTEM") + "\"LASTUSER\"=\"ann\"\r\n");
  TOpenRec openRec;
  ProjectCatalogue catalogue(session_, rec_, openRec, reporter_);
  struct Case {
    QStringList arguments;
    bool loginAccepts;
    QString expectedUser;
    bool loginShown, listShown, found;
  };
  const Case cases[] = {
      {{}, true, "carl", true, true, false},
      {{}, false, "ann", true, true, false},
      {{"office block"}, true, "ann", false, false, true},
      {{"School"}, true, "ann", false, true, false},
      {{"Nowhere"}, true, "ann", false, true, false},
  };
  for (const Case& c : cases) {
    rec_.UserName = "ann";
    openRec.Found = true;
    bool loginShown = false, listShown = false;
    UserAndProjectSteps steps;
    steps.Login = [&](QString& name) {
      loginShown = true;
      EXPECT_EQ(name, "ann");
      name = "carl";
      return c.loginAccepts;
    };
    steps.ShowOpenProject = [&] { listShown = true; };
    ChooseUserAndProject(c.arguments, rec_, catalogue, reg, session_, reporter_, steps);
    EXPECT_EQ(rec_.UserName, c.expectedUser);
    EXPECT_EQ(loginShown, c.loginShown);
    EXPECT_EQ(listShown, c.listShown);
    EXPECT_EQ(openRec.Found, c.found);
  }
  const QStringList log = logLines();
  EXPECT_TRUE(log.contains("Command param 1 = office block"));
  EXPECT_TRUE(log.contains("User = carl"));
  EXPECT_TRUE(log.contains("FillMRU"));
}

}  // namespace
}  // namespace tovantra::environment
