#include "app/open_project_frm.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "components/my_sort_grid.h"
#include "core/report_failure.h"
#include "environment/db_session.h"
#include "environment/project_spaces.h"

namespace tovantra::app {

namespace {

QWidget* panel(QWidget* parent, const char* name, int height) {
  auto* widget = new QWidget(parent);
  widget->setObjectName(name);
  widget->setFixedHeight(height);
  return widget;
}

// The list's banding follows the rows on screen, not the records: every fourth visible row.
void calcCellColors(int visibleRow, bool highlighted, QColor& background, QColor& font) {
  font = Qt::black;
  if (highlighted) {
    font = Qt::white;
    return;
  }
  background = (visibleRow + 1) % 4 == 0 ? QPalette().color(QPalette::ToolTipBase) : Qt::white;
}

}  // namespace

TOpenProjectFrm::TOpenProjectFrm(environment::Environment& env,
                                 std::shared_ptr<UserDialogs> dialogs, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      env_(env),
      dialogs_(std::move(dialogs)),
      catalogue_(env.Session, env.QuantivRec, env.OpenRec, *this) {
  setObjectName("OpenProjectFrm");
  setWindowTitle("Select Project to Open");
  setSizeGripEnabled(true);

  auto* pnlUnder = new QWidget(this);
  pnlUnder->setObjectName("pnlUnder");
  dbGridProjects_ = new components::TMySortGrid(pnlUnder);
  dbGridProjects_->setObjectName("dbGridProjects");
  dbGridProjects_->DefaultSortAscending = true;
  dbGridProjects_->FillFullWidth = true;
  dbGridProjects_->OnCalcCellColors = calcCellColors;
  dbGridProjects_->OnSortError = [this](const QString& text) { Message(text); };
  dbGridProjects_->setDataset(&catalogue_.query(), {{"LongName", "Project Title", 40},
                                                    {"ShortName", "Folder", 20},
                                                    {"Modified", "Last Modified", 16}});
  connect(dbGridProjects_, &QAbstractItemView::doubleClicked, this, [this] { btnOkClick(); });
  auto* under = new QVBoxLayout(pnlUnder);
  under->setContentsMargins(0, 0, 0, 0);
  under->addWidget(dbGridProjects_);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(BuildCombos());
  layout->addWidget(pnlCombo2_);
  layout->addWidget(pnlUnder, 1);
  layout->addWidget(BuildButtons());
  resize(600, 600);
}

TOpenProjectFrm::~TOpenProjectFrm() = default;

QWidget* TOpenProjectFrm::BuildCombos() {
  pnlCombo1_ = panel(this, "pnlCombo1", 41);
  cbDirPath_ = new QComboBox(pnlCombo1_);
  cbDirPath_->setObjectName("cbDirPath");
  cbDirPath_->setEditable(true);
  cbDirPath_->setInsertPolicy(QComboBox::NoInsert);
  cbDirPath_->setToolTip("Other projects spaces");
  cbDirPath_->setStyleSheet("QComboBox { background: #C0DCC0; }");
  cbDirPath_->setGeometry(8, 10, 400, 22);
  // A chosen item, or a typed path confirmed with Enter: checking every keystroke would warn
  // about each partial path before the user has finished typing it. An editable box that
  // inserts nothing reports no activation for Enter, so the key is caught on its way in.
  connect(cbDirPath_, &QComboBox::textActivated, this, &TOpenProjectFrm::cbDirPathChange);
  cbDirPath_->installEventFilter(this);
  btnAddPath_ = new QPushButton("+", pnlCombo1_);
  btnAddPath_->setObjectName("btnAddPath");
  btnAddPath_->setFixedSize(20, 20);
  btnAddPath_->setEnabled(false);
  btnAddPath_->move(412, 11);

  pnlCombo2_ = panel(this, "pnlCombo2", 41);
  wwDBLookupCombo1_ = new QLineEdit(pnlCombo2_);
  wwDBLookupCombo1_->setObjectName("wwDBLookupCombo1");
  wwDBLookupCombo1_->setToolTip("Incremental title search");
  wwDBLookupCombo1_->setPlaceholderText("...");
  wwDBLookupCombo1_->setGeometry(8, 10, 400, 22);
  connect(wwDBLookupCombo1_, &QLineEdit::textEdited, this, &TOpenProjectFrm::IncrementalSearch);
  return pnlCombo1_;
}

QWidget* TOpenProjectFrm::BuildButtons() {
  pnlButtons_ = panel(this, "pnlButtons", 42);
  btnOk_ = new QPushButton("&Open", pnlButtons_);
  btnOk_->setObjectName("btnOk");
  btnOk_->setDefault(true);
  btnOk_->setAutoDefault(true);
  btnCancel_ = new QPushButton("&Cancel", pnlButtons_);
  btnCancel_->setObjectName("btnCancel");
  btnCancel_->setAutoDefault(false);
  for (QPushButton* button : {btnOk_, btnCancel_}) button->setGeometry(0, 8, 80, 26);
  connect(btnOk_, &QPushButton::clicked, this, &TOpenProjectFrm::btnOkClick);
  connect(btnCancel_, &QPushButton::clicked, this, &QDialog::reject);
  return pnlButtons_;
}

void TOpenProjectFrm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Once per showing: repeating this whenever the dialog regains the focus would bring a
  // failing catalogue's error box straight back each time it is closed.
  if (!event->spontaneous()) FormActivate();
}

void TOpenProjectFrm::FormActivate() {
  FillDirPath();
  try {
    catalogue_.ClearOpenRec();
    catalogue_.OpenCatalogue();
    wwDBLookupCombo1_->setEnabled(true);
    btnOk_->setEnabled(catalogue_.query().recordCount() > 0);
    dbGridProjects_->refresh();
    dbGridProjects_->setFocus();
  } catch (const std::exception& error) {
    btnOk_->setEnabled(false);
    wwDBLookupCombo1_->setEnabled(false);
    dbGridProjects_->refresh();
    core::ReportFailure(*this, "Error - OpenActivate \r\n" + catalogue_.query().databaseName() +
                                   "\r\n" + QString::fromUtf8(error.what()));
  }
}

void TOpenProjectFrm::FillDirPath() {
  const QSignalBlocker quiet(cbDirPath_);
  cbDirPath_->clear();
  const auto choice = environment::ProjectSpaces(env_.Registry, env_.QuantivRec);
  cbDirPath_->addItems(choice.items);
  cbDirPath_->setCurrentIndex(choice.selected);
  if (choice.selected >= 0) cbDirPath_->setEditText(choice.items[choice.selected]);
}

// Enter in the path box confirms the typed space; it must not also reach the dialog, whose
// default button would open whatever project the list has selected.
bool TOpenProjectFrm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == cbDirPath_ && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      cbDirPathChange(cbDirPath_->currentText());
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void TOpenProjectFrm::cbDirPathChange(const QString& text) {
  const QString candidate = environment::SpaceCandidate(text);
  // Choosing the current space again is no switch: it must not close the open project.
  if (candidate == environment::SpaceCandidate(env_.QuantivRec.DataPath)) return;
  if (!environment::IsProjectSpace(candidate)) {
    core::ReportWarning(*this, candidate + "/System;/Projects does not exist.");
    const QSignalBlocker quiet(cbDirPath_);
    cbDirPath_->setEditText(env_.QuantivRec.DataPath);
    return;
  }
  env_.QuantivRec.DataPath = candidate;
  env_.QuantivRec.ProjectOpen = false;
  environment::SetNetFileDir(env_.Session, env_.QuantivRec, *this);
  try {
    catalogue_.OpenCatalogue();
    dbGridProjects_->refresh();
  } catch (const std::exception& error) {
    dbGridProjects_->refresh();
    core::ReportFailure(*this, "Error 01 opening " + catalogue_.query().databaseName() + "\r\n" +
                                   QString::fromUtf8(error.what()));
    reject();
  }
}

void TOpenProjectFrm::IncrementalSearch(const QString& text) {
  engine::Query& query = catalogue_.query();
  if (!query.active() || text.isEmpty()) return;
  const int from = query.recNo();
  for (query.first(); !query.eof(); query.next()) {
    if (query.asString("LongName").startsWith(text, Qt::CaseInsensitive)) {
      dbGridProjects_->showCurrentRecord();
      return;
    }
  }
  query.moveTo(from);
}

void TOpenProjectFrm::btnOkClick() {
  catalogue_.GetProjectData();
  catalogue_.query().close();
  accept();
}

void TOpenProjectFrm::done(int result) {
  catalogue_.query().close();
  dbGridProjects_->refresh();
  QDialog::done(result);
}

void TOpenProjectFrm::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  FormResize();
}

void TOpenProjectFrm::FormResize() {
  btnAddPath_->move(pnlCombo1_->width() - btnAddPath_->width() - 4, btnAddPath_->y());
  cbDirPath_->resize(btnAddPath_->x() - 8 - cbDirPath_->x(), cbDirPath_->height());
  wwDBLookupCombo1_->resize(cbDirPath_->width(), wwDBLookupCombo1_->height());
  btnCancel_->move(pnlButtons_->width() - btnCancel_->width() - 8, btnCancel_->y());
  btnOk_->move(btnCancel_->x() - btnOk_->width() - 4, btnOk_->y());
}

// Over the dialog while it is shown, else over the main window.
QWidget* TOpenProjectFrm::BoxOwner() {
  return isVisible() ? static_cast<QWidget*>(this) : parentWidget();
}

void TOpenProjectFrm::Message(const QString& text) {
  dialogs_->Message(BoxOwner(), text);
}

void TOpenProjectFrm::Warning(const QString& text) {
  dialogs_->Warning(BoxOwner(), text);
}

bool TOpenProjectFrm::AskYesNo(const QString& text) {
  return dialogs_->AskYesNo(this, text);
}

bool TOpenProjectFrm::AskRetry(const QString& text) {
  return dialogs_->AskRetry(this, text);
}

}  // namespace tovantra::app
