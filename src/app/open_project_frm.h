// The Open Project dialog: the catalogue of the current project space in a sortable list, a
// title search, and the project spaces the user can switch to.
#pragma once

#include <QDialog>
#include <memory>

#include "app/user_dialogs.h"
#include "core/reporter.h"
#include "environment/environment.h"
#include "environment/project_catalogue.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QWidget;

namespace tovantra::components {
class TMySortGrid;
}

namespace tovantra::app {

class TOpenProjectFrm : public QDialog, private core::Reporter {
  Q_OBJECT
 public:
  TOpenProjectFrm(environment::Environment& env, std::shared_ptr<UserDialogs> dialogs,
                  QWidget* parent = nullptr);
  ~TOpenProjectFrm() override;

  environment::ProjectCatalogue& Catalogue() { return catalogue_; }
  environment::TOpenRec& OpenRec() { return catalogue_.OpenRec(); }
  void ClearOpenRec() { catalogue_.ClearOpenRec(); }
  void GetProject(const QString& title) { catalogue_.GetProject(title); }
  bool IsProjectHere(const QString& title) { return catalogue_.IsProjectHere(title); }

  void FormActivate();
  void cbDirPathChange(const QString& text);
  void btnOkClick();
  void IncrementalSearch(const QString& text);

  void done(int result) override;

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  QWidget* BuildCombos();
  QWidget* BuildButtons();
  void FillDirPath();
  void FormResize();

  QWidget* BoxOwner();
  // Reporter: the catalogue's and the session's messages appear over this dialog.
  void ShowPanelText(int, const QString&) override {}
  void SetProgressRange(int, int) override {}
  void SetProgress(int) override {}
  void ProcessEvents() override {}
  void Message(const QString& text) override;
  void Warning(const QString& text) override;
  bool AskYesNo(const QString& text) override;
  bool AskRetry(const QString& text) override;

  environment::Environment& env_;
  std::shared_ptr<UserDialogs> dialogs_;
  environment::ProjectCatalogue catalogue_;
  QWidget* pnlCombo1_ = nullptr;
  QWidget* pnlCombo2_ = nullptr;
  QWidget* pnlButtons_ = nullptr;
  QComboBox* cbDirPath_ = nullptr;
  QPushButton* btnAddPath_ = nullptr;
  QLineEdit* wwDBLookupCombo1_ = nullptr;
  components::TMySortGrid* dbGridProjects_ = nullptr;
  QPushButton* btnOk_ = nullptr;
  QPushButton* btnCancel_ = nullptr;
};

}  // namespace tovantra::app
