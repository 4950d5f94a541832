// The login and Open Project dialogs, driven offscreen on a generated sample project space.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <algorithm>
#include <functional>

#include "app/login_frm.h"
#include "app/open_project_frm.h"
#include "app/quantiv_services.h"
#include "components/my_sort_grid.h"
#include "main_frm_fixture.h"
#include "platform/folders.h"

namespace tovantra::app {
namespace {

using testing::FakeDialogs;

TEST(LoginFrm, AcceptsATrimmedNameRefusesABlankOneAndCancelKeepsTheName) {
  TLoginFrm login;
  auto* edit = login.findChild<QLineEdit*>("edtUserName");
  auto* ok = login.findChild<QPushButton*>("btnOkOk");
  auto* cancel = login.findChild<QPushButton*>("btnCancel");
  ASSERT_TRUE(edit && ok && cancel);
  EXPECT_EQ(edit->maxLength(), 20);

  login.LoginName = "ann";
  login.show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&login));
  EXPECT_EQ(edit->text(), "ann");
  edit->setText("  \t ");
  QTest::mouseClick(ok, Qt::LeftButton);  // the click takes the focus to the button
  EXPECT_TRUE(login.isVisible());         // neither accepted nor cancelled
  EXPECT_EQ(QApplication::focusWidget(), edit) << "the name box gets the focus back";
  edit->setText("  carl \t");
  ok->click();
  EXPECT_FALSE(login.isVisible());
  EXPECT_EQ(login.result(), QDialog::Accepted);
  EXPECT_EQ(login.LoginName, "carl");

  login.show();
  EXPECT_EQ(edit->text(), "carl");
  edit->setText("dora");
  cancel->click();
  EXPECT_EQ(login.result(), QDialog::Rejected);
  EXPECT_EQ(login.LoginName, "carl");
}

TEST(LoginFrm, ExecuteHandsTheAcceptedNameBack) {
  TLoginFrm login;
  QString name = "ann";
  QTimer::singleShot(0, &login, [&] {
    login.findChild<QLineEdit*>("edtUserName")->setText(" bob ");
    login.findChild<QPushButton*>("btnOkOk")->click();
  });
  EXPECT_TRUE(login.Execute(name));
  EXPECT_EQ(name, "bob");
  QTimer::singleShot(0, &login, [&] { login.reject(); });
  EXPECT_FALSE(login.Execute(name));
  EXPECT_EQ(name, "bob");
}

class OpenProjectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QProcess maker;
    maker.start(TOVANTRA_SAMPLE_SPACE_TOOL, {space(), "--size", "small"});
    ASSERT_TRUE(maker.waitForFinished(120000)) << "sample space";
    ASSERT_EQ(maker.exitCode(), 0) << maker.readAllStandardError().toStdString();
    env_.Registry = platform::Registry::fromFile(space() + "/registry.reg");
    env_.QuantivRec.DataPath = space();
    env_.QuantivRec.UserName = "mlabelle";
    core::TheDebugLog().Open(dir_.filePath("DEBUG.LOG"));
  }

  QString space() const { return dir_.filePath("space"); }
  template <typename T>
  T* part(const char* name) {
    T* found = frm_.findChild<T*>(name);
    EXPECT_NE(found, nullptr) << name;
    return found;
  }
  bool logHasLine(const QString& text) {
    core::TheDebugLog().Flush();
    const QStringList lines =
        platform::readLines(dir_.filePath("DEBUG.LOG")).value_or(QStringList{});
    return std::any_of(lines.begin(), lines.end(),
                       [&](const QString& line) { return line.endsWith("]  " + text); });
  }
  components::TMySortGrid* grid() { return part<components::TMySortGrid>("dbGridProjects"); }
  QStringList titles() {
    QStringList list;
    for (int r = 0; r < grid()->model().rowCount(); ++r)
      list << grid()->model().index(r, 0).data().toString();
    return list;
  }
  void selectTitle(const QString& title) {
    const int row = int(titles().indexOf(title));
    ASSERT_GE(row, 0) << title.toStdString();
    grid()->setCurrentIndex(grid()->model().index(row, 0));
  }

  QTemporaryDir dir_;
  std::shared_ptr<FakeDialogs> dialogs_ = std::make_shared<FakeDialogs>();
  environment::Environment env_;
  TOpenProjectFrm frm_{env_, dialogs_};
};

TEST_F(OpenProjectTest, ListsTheCatalogueAndTheStoredProjectSpaces) {
  frm_.show();
  EXPECT_EQ(frm_.windowTitle(), "Select Project to Open");
  QStringList list = titles();
  list.sort();
  EXPECT_EQ(list, QStringList({"Harbour View Condos", "Maple Street Clinic", "Office Block",
                               "Office Block 2"}));
  EXPECT_TRUE(part<QPushButton>("btnOk")->isEnabled());
  EXPECT_FALSE(part<QPushButton>("btnAddPath")->isEnabled());
  auto* paths = part<QComboBox>("cbDirPath");
  ASSERT_EQ(paths->count(), 2);
  EXPECT_EQ(QDir::fromNativeSeparators(paths->itemText(0)), space() + "/Archive");
  EXPECT_EQ(QDir::fromNativeSeparators(paths->currentText()), space());
  EXPECT_TRUE(dialogs_->messages.isEmpty());
}

TEST_F(OpenProjectTest, ATitleClickSortsTheListAndTheSearchFindsATitle) {
  frm_.show();
  QHeaderView* header = grid()->horizontalHeader();
  const auto click = [&](int section) {
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(section) + 5, header->height() / 2));
  };
  click(0);
  EXPECT_EQ(titles(), QStringList({"Harbour View Condos", "Maple Street Clinic", "Office Block",
                                   "Office Block 2"}));
  click(0);
  EXPECT_EQ(titles().first(), "Office Block 2");
  EXPECT_EQ(grid()->SortedColumn(), 0);
  EXPECT_TRUE(grid()->ArrowDescending());

  QTest::keyClicks(part<QLineEdit>("wwDBLookupCombo1"), "mAp");
  EXPECT_EQ(grid()->model().index(grid()->currentIndex().row(), 0).data().toString(),
            "Maple Street Clinic");
  EXPECT_EQ(frm_.Catalogue().query().asString("ShortName"), "MAPLECLINIC");
}

TEST_F(OpenProjectTest, OpenReportsTheChosenProjectOrNoneWhenItsFolderIsGone) {
  ASSERT_TRUE(QDir(space() + "/Projects/OFFICEBLK2").removeRecursively());
  frm_.show();
  selectTitle("Office Block 2");
  part<QPushButton>("btnOk")->click();
  EXPECT_EQ(frm_.result(), QDialog::Accepted);
  EXPECT_FALSE(frm_.OpenRec().Found);

  frm_.show();
  selectTitle("Maple Street Clinic");
  const QPoint at = grid()->visualRect(grid()->currentIndex()).center();
  QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, at);  // a double click's first press
  QTest::mouseDClick(grid()->viewport(), Qt::LeftButton, {}, at);
  EXPECT_EQ(frm_.result(), QDialog::Accepted);
  EXPECT_TRUE(frm_.OpenRec().Found);
  EXPECT_EQ(frm_.OpenRec().ProjectFolder, space() + "/Projects/MAPLECLINIC");
  EXPECT_FALSE(frm_.Catalogue().query().active());
}

TEST_F(OpenProjectTest, TheWheelChoosesTheNextOrThePreviousProject) {
  frm_.show();
  const QStringList list = titles();
  ASSERT_GE(list.size(), 3);
  selectTitle(list[0]);
  const QPoint centre = grid()->viewport()->rect().center();
  for (const auto& [delta, row] : {std::pair{-120, 1}, std::pair{-120, 2}, std::pair{120, 1}}) {
    QWheelEvent wheel(centre, grid()->viewport()->mapToGlobal(centre), {}, {0, delta}, Qt::NoButton,
                      {}, Qt::NoScrollPhase, false);
    QApplication::sendEvent(grid()->viewport(), &wheel);
    EXPECT_EQ(grid()->currentIndex().row(), row);
    EXPECT_EQ(frm_.Catalogue().query().asString("LongName").toStdString(), list[row].toStdString());
  }
}

// Typed into the path box and confirmed with Enter, as the user does.
TEST_F(OpenProjectTest, SwitchingProjectSpaces) {
  const QString other = dir_.filePath("other");
  QDir().mkpath(other + "/Projects");
  QDir().mkpath(other + "/System");
  QFile::copy(space() + "/System/Projname.DB", other + "/System/Projname.DB");
  frm_.show();
  env_.QuantivRec.ProjectOpen = true;
  auto* paths = part<QComboBox>("cbDirPath");
  const auto typeAndEnter = [&](const QString& text) {
    QTest::keyClick(paths, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(paths, text);
    QTest::keyClick(paths, Qt::Key_Return);
  };

  typeAndEnter(space() + "/Archive");
  ASSERT_EQ(dialogs_->messages.size(), 1);
  EXPECT_EQ(dialogs_->messages[0], space() + "/Archive/System;/Projects does not exist.");
  EXPECT_EQ(dialogs_->warnings, dialogs_->messages);
  EXPECT_TRUE(logHasLine(space() + "/Archive/System;/Projects does not exist."));
  EXPECT_EQ(paths->currentText(), space());
  EXPECT_EQ(env_.QuantivRec.DataPath, space());
  EXPECT_TRUE(env_.QuantivRec.ProjectOpen);

  typeAndEnter(other + "/");
  EXPECT_EQ(dialogs_->messages.size(), 1);
  EXPECT_EQ(env_.QuantivRec.DataPath, other);
  EXPECT_FALSE(env_.QuantivRec.ProjectOpen);
  EXPECT_EQ(env_.Session.netFileDir(), other);
  EXPECT_EQ(titles().size(), 4);
  EXPECT_TRUE(frm_.isVisible()) << "Enter in the path box does not open a project";
}

TEST_F(OpenProjectTest, ChoosingTheCurrentSpaceAgainKeepsTheOpenProject) {
  frm_.show();
  auto* paths = part<QComboBox>("cbDirPath");
  const std::function<void()> again[] = {
      [&] {  // from the list
        paths->showPopup();
        paths->view()->setCurrentIndex(paths->model()->index(paths->findText(space()), 0));
        QTest::keyClick(paths->view(), Qt::Key_Return);
      },
      [&] {  // typed, with or without a trailing separator
        QTest::keyClick(paths, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(paths, space() + "/");
        QTest::keyClick(paths, Qt::Key_Delete);  // refuses the completion to ".../Archive"
        QTest::keyClick(paths, Qt::Key_Return);
      },
      [&] { QTest::keyClick(paths, Qt::Key_Return); },
  };
  for (const auto& choose : again) {
    env_.QuantivRec.ProjectOpen = true;
    choose();
    EXPECT_TRUE(env_.QuantivRec.ProjectOpen);
    EXPECT_EQ(env_.QuantivRec.DataPath, space());
    EXPECT_TRUE(frm_.isVisible());
    EXPECT_EQ(titles().size(), 4);
  }
  EXPECT_TRUE(dialogs_->messages.isEmpty());
}

TEST_F(OpenProjectTest, AMissingCatalogueIsReportedOncePerShowing) {
  env_.QuantivRec.DataPath = dir_.filePath("empty");
  QDir().mkpath(env_.QuantivRec.DataPath);
  frm_.show();
  frm_.activateWindow();
  QApplication::processEvents();
  ASSERT_EQ(dialogs_->messages.size(), 1);
  EXPECT_TRUE(dialogs_->messages[0].startsWith("Error - OpenActivate \r\n" +
                                               env_.QuantivRec.DataPath + "/System\r\n"));
  EXPECT_FALSE(part<QPushButton>("btnOk")->isEnabled());
  EXPECT_FALSE(part<QLineEdit>("wwDBLookupCombo1")->isEnabled());
  frm_.reject();
  frm_.show();
  EXPECT_EQ(dialogs_->messages.size(), 2);
}

TEST_F(OpenProjectTest, ResizingKeepsTheEdges) {
  frm_.show();
  for (int width : {600, 900}) {
    frm_.resize(width, 500);
    QApplication::processEvents();
    auto* add = part<QPushButton>("btnAddPath");
    auto* cancel = part<QPushButton>("btnCancel");
    auto* ok = part<QPushButton>("btnOk");
    EXPECT_EQ(add->geometry().right() + 1, frm_.width() - 4);
    EXPECT_EQ(part<QComboBox>("cbDirPath")->geometry().right() + 1, add->x() - 8);
    EXPECT_EQ(cancel->geometry().right() + 1, frm_.width() - 8);
    EXPECT_EQ(ok->geometry().right() + 1, cancel->x() - 4);
  }
}

class StartTest : public OpenProjectTest {
 protected:
  std::unique_ptr<TtoVTmainFrm> start(const QStringList& arguments) {
    QDir().mkpath(dir_.filePath("prog"));
    TtoVTmainFrm::Setup setup;
    setup.Place = {dir_.filePath("prog/toVANTRA"), [this](const QString& name) {
                     return name == "Temp" ? dir_.filePath("tmp") : QString();
                   }};
    setup.Dialogs = dialogs_;
    setup.Env = env_shared_;
    env_shared_->Registry = env_.Registry;
    auto window = std::make_unique<TtoVTmainFrm>(std::move(setup));
    services_ = std::make_unique<QuantivServices>(*window, *env_shared_, dialogs_, arguments);
    window->UseProjectServices(services_->Services());
    return window;
  }

  std::shared_ptr<environment::Environment> env_shared_ =
      std::make_shared<environment::Environment>();
  std::unique_ptr<QuantivServices> services_;
};

TEST_F(StartTest, ATitleOnTheCommandLineOpensThatProjectWithoutADialog) {
  auto window = start({"office block"});
  // The data path as the registry gives it: with Windows's separators there.
  EXPECT_EQ(QDir::fromNativeSeparators(window->QuantivRec.DataPath), space());
  EXPECT_EQ(window->QuantivRec.Labels.Material2, "Supply1");
  window->FormActivate();
  EXPECT_EQ(window->windowTitle(),
            "toVANTRA(tm) - [" + platform::drivePart(space()) + "] Office Block");
  EXPECT_EQ(window->QuantivRec.UserName, "mlabelle");
  EXPECT_FALSE(window->QuantivRec.FullName.isEmpty());
  EXPECT_EQ(window->QuantivRec.MRU[1], "Office Block");
  EXPECT_EQ(QDir::fromNativeSeparators(env_shared_->Session.netFileDir()), space());
  EXPECT_FALSE(services_->LoginFrm().isVisible());
  EXPECT_TRUE(dialogs_->messages.isEmpty()) << dialogs_->messages.join('|').toStdString();

  // Recent projects without a catalogue row or folder stay listed but cannot be chosen.
  window->findChild<QMenu*>("mnuFile")->aboutToShow();
  EXPECT_TRUE(window->findChild<QAction*>("mnuFileMRU2")->isEnabled());
  EXPECT_FALSE(window->findChild<QAction*>("mnuFileMRU5")->isEnabled());
}

TEST_F(StartTest, AnUnknownTitleShowsTheProjectList) {
  auto window = start({"No Such Project"});
  bool listShown = false;
  QTimer::singleShot(0, [&] {
    listShown = QApplication::activeModalWidget() == &services_->OpenProjectFrm();
    services_->OpenProjectFrm().reject();
  });
  window->FormActivate();
  EXPECT_TRUE(listShown);
  EXPECT_EQ(window->windowTitle(), "toVANTRA(tm) - <no project active>");
}

}  // namespace
}  // namespace tovantra::app
