// A main window in a throw-away program folder, with message boxes that answer by themselves.
#pragma once

#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <memory>

#include "app/main_frm.h"
#include "platform/ini_file.h"
#include "platform/text_file.h"

namespace tovantra::app::testing {

class FakeDialogs : public UserDialogs {
 public:
  QStringList messages;  // warnings too
  QStringList warnings;
  QStringList questions;
  bool yes = true;
  QList<bool> retryAnswers;  // front first; empty means "close"

  void Message(QWidget*, const QString& text) override { messages << text; }
  void Warning(QWidget*, const QString& text) override {
    messages << text;
    warnings << text;
  }
  bool AskYesNo(QWidget*, const QString& text) override {
    questions << text;
    return yes;
  }
  bool AskRetry(QWidget*, const QString& text) override {
    questions << text;
    return retryAnswers.isEmpty() ? false : retryAnswers.takeFirst();
  }
};

class MainFrmTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QDir().mkpath(prog());
    QDir().mkpath(dir_.filePath("tmp"));
  }

  QString prog() const { return dir_.filePath("prog"); }
  QString progFile(const QString& name) const { return prog() + "/" + name; }

  std::unique_ptr<TtoVTmainFrm> makeWindow(ProjectServices projects = {}) {
    TtoVTmainFrm::Setup setup;
    setup.Place = {progFile("toVANTRA"), [this](const QString& name) {
                     return name == "Temp" ? dir_.filePath("tmp") : QString();
                   }};
    setup.Dialogs = dialogs_;
    setup.Projects = std::move(projects);
    setup.OpenDocument = [this](const QString& path) {
      opened_ << path;
      return true;
    };
    setup.Today = [this] { return today_; };
    setup.Locale = locale_;
    return std::make_unique<TtoVTmainFrm>(std::move(setup));
  }

  template <typename T = QObject>
  static T* part(const QObject* window, const QString& name) {
    T* found = window->findChild<T*>(name);
    EXPECT_NE(found, nullptr) << name.toStdString();
    return found;
  }

  static QString panel(const TtoVTmainFrm& window, int index) {
    return part<QLabel>(&window, QString("StatusPanel%1").arg(index))->text();
  }

  static QString page(const TtoVTmainFrm& window) {
    return part<QStackedWidget>(&window, "NotebookMain")->currentWidget()->objectName();
  }

  static bool buttonsEnabled(const TtoVTmainFrm& window) {
    const bool exportOn = part<QToolButton>(&window, "tbExport")->isEnabled();
    EXPECT_EQ(exportOn, part<QToolButton>(&window, "tbClearLog")->isEnabled());
    return exportOn;
  }

  QStringList debugLog() const {
    core::TheDebugLog().Flush();
    return platform::readLines(progFile("DEBUG.LOG")).value_or(QStringList{});
  }

  // The small sample project space, generated once per test.
  QString sampleSpace() {
    const QString space = dir_.filePath("space");
    if (QDir(space).exists()) return space;
    QProcess maker;
    maker.start(TOVANTRA_SAMPLE_SPACE_TOOL, {space, "--size", "small"});
    EXPECT_TRUE(maker.waitForFinished(120000));
    EXPECT_EQ(maker.exitCode(), 0) << maker.readAllStandardError().toStdString();
    return space;
  }

  // A window with the sample office project (several phases) opened through DoOpen, its exported
  // phases being the Link_Phs listed in `mruPhases`.
  std::unique_ptr<TtoVTmainFrm> openSampleProject(const QString& mruPhases = {},
                                                  ProjectServices projects = {}) {
    const QString space = sampleSpace();
    if (!mruPhases.isEmpty())
      platform::IniFile(progFile("toVANTRA.INI")).WriteString("OFFICEBLK", "MRU_PHASE", mruPhases);
    auto window = makeWindow(std::move(projects));
    window->FormActivate();
    window->OpenProjectResult = {true, space + "/Projects/OFFICEBLK", "OFFICEBLK", "Office Block",
                                 ""};
    window->DoOpen();
    EXPECT_FALSE(window->StagingAborted) << dialogs_->messages.join('\n').toStdString();
    return window;
  }

  bool logHasLineEndingWith(const QString& text) const {
    for (const QString& line : debugLog())
      if (line.endsWith("]  " + text)) return true;
    return false;
  }

  QTemporaryDir dir_;
  std::shared_ptr<FakeDialogs> dialogs_ = std::make_shared<FakeDialogs>();
  QStringList opened_;
  QDate today_{2024, 3, 1};
  QLocale locale_{QLocale::English, QLocale::UnitedStates};
};

}  // namespace tovantra::app::testing
