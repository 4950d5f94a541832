// The project header and its client contacts.
#include "staging_fixture.h"

#include <QDir>

namespace tovantra::staging::testing {
namespace {

using HeaderTest = StagingTest;

TEST_F(HeaderTest, LoadsEveryFieldAndTheContacts) {
  bind(TinyProject::Complete());
  dm.LoadProjectHeader();
  EXPECT_TRUE(ui.messages.isEmpty()) << ui.messages.join('\n').toStdString();
  EXPECT_EQ(proj.Estimator, "Eve Estimator");
  EXPECT_EQ(proj.TableVersion, "2.0.1.5");
  EXPECT_EQ(proj.ClosingDate, QDateTime(QDate(2024, 3, 15), QTime(0, 0)));
  EXPECT_EQ(proj.ClosingTime.time(), QTime(10, 30));
  EXPECT_EQ(proj.ProjectedDuration, 45);
  EXPECT_DOUBLE_EQ(proj.BidAmount, 125000.5);
  EXPECT_DOUBLE_EQ(proj.CostGC, 500);
  EXPECT_DOUBLE_EQ(proj.QtyLabor2, 1.5);
  EXPECT_EQ(proj.MuMaterial2, 11);
  EXPECT_EQ(proj.MuProfit, 8);
  EXPECT_DOUBLE_EQ(proj.Tax2, 8);

  const TContactRec& client = proj.Contacts[1];
  EXPECT_EQ(client.Link, 1);
  EXPECT_EQ(client.Name, "Acme Builders");
  EXPECT_EQ(client.CityLine, "Springfield, ON K1A 0B1");
  EXPECT_EQ(client.Fax, "555-0101");
  // A link that matches no client keeps its number; empty links read as -1.
  EXPECT_EQ(proj.Contacts[2].Link, 99);
  EXPECT_EQ(proj.Contacts[2].Name, "");
  EXPECT_EQ(proj.Contacts[2].CityLine, "");
  EXPECT_EQ(proj.Contacts[3].Link, -1);
  EXPECT_EQ(proj.Contacts[4].Link, -1);
}

TEST_F(HeaderTest, EmptyColumnsTakeTheirDefaults) {
  TinyProject blank;
  blank.row("Project", {{"PROJ_NAME", T("x")}});
  bind(blank);
  dm.LoadProjectHeader();
  EXPECT_EQ(proj.Estimator, "ANNE");
  EXPECT_EQ(proj.TableVersion, "0.0.0.0");
  EXPECT_EQ(proj.ClosingDate, QDateTime(QDate::currentDate(), QTime(0, 0)));
  EXPECT_EQ(proj.ClosingTime, QDateTime(QDate(1899, 12, 30), QTime(15, 0)));
  EXPECT_EQ(proj.PlanDate.date(), QDate::currentDate());
  EXPECT_EQ(proj.ProjectedStartDate.date(), QDate::currentDate());
  EXPECT_EQ(proj.BidAmount, 0);
  EXPECT_EQ(proj.Contacts[1].Link, -1);
  EXPECT_TRUE(ui.messages.isEmpty()) << ui.messages.join('\n').toStdString();
}

// A header table without rows reads as one blank row: every default, no message.
TEST_F(HeaderTest, AHeaderTableWithoutRowsGivesTheDefaults) {
  TinyProject empty = TinyProject::Complete();
  empty.clearRows("Project");
  bind(empty);
  proj.Estimator = "previous";
  dm.LoadProjectHeader();
  EXPECT_TRUE(ui.messages.isEmpty()) << ui.messages.join('\n').toStdString();
  EXPECT_EQ(proj.Estimator, "ANNE");
  EXPECT_EQ(proj.TableVersion, "0.0.0.0");
  EXPECT_EQ(proj.ClosingTime, QDateTime(QDate(1899, 12, 30), QTime(15, 0)));
  EXPECT_EQ(proj.BidAmount, 0);
  for (int n = 1; n <= 4; ++n) EXPECT_EQ(proj.Contacts[n].Link, -1) << n;
}

TEST_F(HeaderTest, CityLineKeepsBothSeparators) {
  EXPECT_EQ(CityLine("", "", ""), ",  ");
  EXPECT_EQ(CityLine("Oslo", "", "0150"), "Oslo,  0150");
}

TEST_F(HeaderTest, FailuresShowTheirMessageAndLeaveTheFlag) {
  // No Client.db: the contacts fail, the header goes on with the estimator.
  TinyProject noClients = TinyProject::Complete();
  noClients.drop("Client");
  bind(noClients);
  dm.LoadProjectHeader();
  ASSERT_EQ(ui.messages.size(), 1);
  EXPECT_TRUE(ui.messages[0].startsWith("Error opening item query.\r\n"))
      << ui.messages[0].toStdString();
  EXPECT_EQ(proj.Estimator, "Eve Estimator");
  EXPECT_FALSE(aborted);

  // No Project.db: nothing more is loaded, the previous values stay.
  TinyProject noHeader = TinyProject::Complete();
  noHeader.drop("Project");
  QDir(projectFolder()).removeRecursively();
  bind(noHeader);
  proj.Estimator = "previous";
  ui.messages.clear();
  dm.LoadProjectHeader();
  ASSERT_EQ(ui.messages.size(), 1);
  EXPECT_TRUE(ui.messages[0].startsWith("Error opening project.db\r\n"))
      << ui.messages[0].toStdString();
  EXPECT_EQ(proj.Estimator, "previous");
  EXPECT_FALSE(aborted);
}

}  // namespace
}  // namespace tovantra::staging::testing
