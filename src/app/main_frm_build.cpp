// Construction of the main window's parts; every part the rest of the program refers to carries
// its name as objectName.
#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/export_proj_frm.h"
#include "app/gradient_tool_bar.h"
#include "app/main_frm.h"
#include "app/phase_combo_box.h"
#include "app/splash_panel.h"
#include "app/staging_grid.h"
#include "app/txt_file_list.h"
#include "components/my_sort_grid.h"

namespace tovantra::app {

namespace {

QAction* addNamedAction(QMenu* menu, const QString& name, const QString& caption) {
  QAction* action = menu->addAction(caption);
  action->setObjectName(name);
  return action;
}

void addSeparator(QMenu* menu, const QString& name) {
  menu->addSeparator()->setObjectName(name);
}

QToolButton* makeToolButton(QWidget* parent, const QString& name, const QString& caption) {
  auto* button = new QToolButton(parent);
  button->setObjectName(name);
  button->setText(caption);
  button->setToolButtonStyle(Qt::ToolButtonTextOnly);
  button->setAutoRaise(true);
  // 49 x 21 at the design font; a wider font widens the button rather than cutting its caption.
  button->setMinimumSize(49, 21);
  button->setMaximumHeight(21);
  return button;
}

QWidget* gridTab(const QString& tabName, const QString& gridName, components::TMySortGrid*& grid) {
  auto* tab = new QWidget;
  tab->setObjectName(tabName);
  auto* layout = new QVBoxLayout(tab);
  layout->setContentsMargins(0, 0, 0, 0);
  grid = new components::TMySortGrid(tab);
  grid->setObjectName(gridName);
  layout->addWidget(grid);
  return tab;
}

QLabel* statusPanel(int index, const QString& caption) {
  auto* panel = new QLabel(caption);
  panel->setObjectName(QString("StatusPanel%1").arg(index));
  panel->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
  panel->setContentsMargins(3, 0, 3, 0);
  return panel;
}

}  // namespace

void TtoVTmainFrm::BuildMenus() {
  QMenuBar* bar = menuBar();
  bar->setObjectName("MenuMain");
  const QStyle* look = style();

  mnuFile_ = bar->addMenu("&File");
  mnuFile_->setObjectName("mnuFile");
  QAction* open = addNamedAction(mnuFile_, "mnuFileOpen", "&Open Project");
  open->setIcon(look->standardIcon(QStyle::SP_DialogOpenButton));
  connect(open, &QAction::triggered, this, [this] { mnuFileOpenClick(); });
  addSeparator(mnuFile_, "N1");
  for (int k = 1; k <= 5; ++k) {
    QAction* item = addNamedAction(mnuFile_, QString("mnuFileMRU%1").arg(k), QString::number(k));
    item->setVisible(false);
    connect(item, &QAction::triggered, this, [this, item] { mnuFileMRUClick(item); });
    mnuFileMRU_ << item;
  }
  addSeparator(mnuFile_, "N2");
  QAction* exit = addNamedAction(mnuFile_, "mnuFileExit", "E&xit");
  exit->setIcon(look->standardIcon(QStyle::SP_DialogCloseButton));
  connect(exit, &QAction::triggered, this, [this] { mnuFileExitClick(); });
  connect(mnuFile_, &QMenu::aboutToShow, this, [this] { mnuFileClick(); });

  QMenu* edit = bar->addMenu("&Edit");
  edit->setObjectName("mnuEdit");
  connect(addNamedAction(edit, "mnuEditPref", "&Preferences"), &QAction::triggered, this,
          [this] { mnuEditPrefClick(); });

  mnuHelp_ = bar->addMenu("Help");
  mnuHelp_->setObjectName("mnuHelp");
  mnuHelp1_ = addNamedAction(mnuHelp_, "mnuHelp1", "UserGuide");
  mnuHelp2_ = addNamedAction(mnuHelp_, "mnuHelp2", "txt Reference");
  for (auto [item, hint] : {std::pair{mnuHelp1_, "vt_UserGuide"}, {mnuHelp2_, "vt_txtRef"}}) {
    item->setProperty("hint", QString(hint));
    item->setToolTip(hint);
    item->setIcon(look->standardIcon(QStyle::SP_DialogHelpButton));
    connect(item, &QAction::triggered, this, [this, item = item] { mnuHelp1Click(item); });
  }
  addSeparator(mnuHelp_, "N3");
  connect(addNamedAction(mnuHelp_, "mnuHelpAbout", "About"), &QAction::triggered, this,
          [this] { mnuHelpAboutClick(); });
  connect(mnuHelp_, &QMenu::aboutToShow, this, [this] { mnuHelpClick(); });
}

void TtoVTmainFrm::BuildToolBar() {
  toolBar_ = new GradientToolBar(this);
  addToolBar(Qt::TopToolBarArea, toolBar_);
  tbExport_ = makeToolButton(toolBar_, "tbExport", "Export");
  connect(tbExport_, &QToolButton::clicked, this, [this] { tbExportClick(); });
  toolBar_->addWidget(tbExport_);
  auto* spacer = new QWidget(toolBar_);
  spacer->setObjectName("tbSpacer1");
  spacer->setFixedWidth(8);
  toolBar_->addWidget(spacer);
  tbClearLog_ = makeToolButton(toolBar_, "tbClearLog", "ClearLog");
  connect(tbClearLog_, &QToolButton::clicked, this, [this] { tbClearLogClick(); });
  toolBar_->addWidget(tbClearLog_);
}

void TtoVTmainFrm::BuildPages() {
  notebookMain_ = new QStackedWidget(this);
  notebookMain_->setObjectName("NotebookMain");
  setCentralWidget(notebookMain_);

  pageSplash_ = new QWidget;
  pageSplash_->setObjectName("Splash");
  auto* splashLayout = new QVBoxLayout(pageSplash_);
  splashLayout->setContentsMargins(0, 0, 0, 0);
  splashPanel1_ = new TSplashPanel(pageSplash_);
  splashLayout->addWidget(splashPanel1_);
  imgSplash_ = new QLabel(splashPanel1_);
  imgSplash_->setObjectName("imgSplash");
  imgSplash_->setPixmap(QPixmap::fromImage(MakeSplashLogo()));
  imgSplash_->setFixedSize(420, 190);
  imgSplash_->hide();
  notebookMain_->addWidget(pageSplash_);

  pageMain_ = BuildMainPage();
  notebookMain_->addWidget(pageMain_);
}

QWidget* TtoVTmainFrm::BuildMainPage() {
  auto* page = new QWidget;
  page->setObjectName("Main");
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  auto* header = pnlHeader_ = new QLabel("Records=", page);
  header->setObjectName("pnlHeader");
  header->setFixedHeight(36);
  header->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  header->setAutoFillBackground(true);
  header->setStyleSheet(
      "QLabel#pnlHeader { background: grey; color: white; font-size: 12pt;"
      " padding-right: 8px; }");
  auto* headerLayout = new QHBoxLayout(header);
  headerLayout->setContentsMargins(4, 4, 4, 4);
  comboBoxPhases_ = new PhaseComboBox(header);
  comboBoxPhases_->setObjectName("ComboBoxPhases");
  comboBoxPhases_->setFixedWidth(600);
  QFont headerFont = comboBoxPhases_->font();
  headerFont.setPointSize(12);
  comboBoxPhases_->setFont(headerFont);
  QPalette grey = comboBoxPhases_->palette();
  grey.setColor(QPalette::Button, Qt::gray);
  grey.setColor(QPalette::Base, Qt::gray);
  grey.setColor(QPalette::Window, Qt::gray);
  grey.setColor(QPalette::ButtonText, Qt::white);
  grey.setColor(QPalette::Text, Qt::white);
  comboBoxPhases_->setPalette(grey);
  // Never drawn, like every entry that belongs to no phase.
  comboBoxPhases_->addItems({"Quantiv: Items", ""});
  comboBoxPhases_->SetDrawItem(
      [this](QPainter& painter, int index, const QRect& rect, bool selected) {
        ComboBoxPhasesDrawItem(painter, index, rect, selected);
      });
  connect(comboBoxPhases_, &QComboBox::activated, this, [this] {
    if (!buildRunning_) RunCommand([this] { ComboBoxPhasesChange(); });
  });
  headerLayout->addWidget(comboBoxPhases_);
  headerLayout->addStretch(1);
  layout->addWidget(header);

  pageControl1_ = new QTabWidget(page);
  pageControl1_->setObjectName("PageControl1");
  pageControl1_->addTab(gridTab("tabSheetItems", "wwGridQuantiv", wwGridQuantiv_), "Items");
  pageControl1_->addTab(gridTab("tabSheetMaterials", "wwGridMaterials", wwGridMaterials_),
                        "Materials");
  pageControl1_->addTab(gridTab("tabSheetLabor", "wwDBGrid1", wwDBGrid1_), "Labor");

  auto* logTab = new QWidget;
  logTab->setObjectName("tabSheetLog");
  auto* logLayout = new QVBoxLayout(logTab);
  logLayout->setContentsMargins(0, 0, 0, 0);
  memoLog_ = new QPlainTextEdit(logTab);
  memoLog_->setObjectName("MemoLog");
  memoLog_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  QPalette tip = memoLog_->palette();
  tip.setColor(QPalette::Base, QApplication::palette().color(QPalette::ToolTipBase));
  tip.setColor(QPalette::Text, QApplication::palette().color(QPalette::ToolTipText));
  memoLog_->setPalette(tip);
  logLayout->addWidget(memoLog_);
  pageControl1_->addTab(logTab, "Log");
  pageControl1_->addTab(BuildTxtFilesTab(), "Txt files");
  pageControl1_->setCurrentIndex(0);
  layout->addWidget(pageControl1_);
  return page;
}

QWidget* TtoVTmainFrm::BuildTxtFilesTab() {
  auto* tab = new QWidget;
  tab->setObjectName("tabSheetTxt");
  auto* layout = new QVBoxLayout(tab);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  pnlFileHeader_ = new QLabel(tab);
  pnlFileHeader_->setObjectName("pnlFileHeader");
  pnlFileHeader_->setFixedHeight(24);
  pnlFileHeader_->setAlignment(Qt::AlignCenter);
  pnlFileHeader_->setFrameStyle(QFrame::StyledPanel | QFrame::Raised);
  layout->addWidget(pnlFileHeader_);
  shellListView_ = new TxtFileList(tab);
  shellListView_->SetOpener([this](const QString& path) {
    if (!setup_.OpenDocument(path))
      Message("File: " + QFileInfo(path).fileName() + "\r\n" + "No program to open it");
  });
  shellListView_->SetConfirm([this](const QString& question) { return AskYesNo(question); });
  layout->addWidget(shellListView_);
  return tab;
}

void TtoVTmainFrm::SetUpGrids() {
  using components::GridColumn;
  SetUpStagingGrid(*wwGridQuantiv_, DataModule1->qryQuantiv,
                   {{{"SpecGroup", "SpecGroup", 28},
                     {"Phase", "Phase", 19},
                     {"LineID", "LineID", 9},
                     {"Location", "Location", 19},
                     {"Qty", "Qty", 10},
                     {"Item", "Item", 19},
                     {"Width", "Width", 10},
                     {"Height", "Height", 10},
                     {"Depth", "Depth", 10}},
                    "SpecGroup",
                    false},
                   setup_.Locale);
  SetUpStagingGrid(*wwGridMaterials_, DataModule1->qryMaterials,
                   {{{"SpecGroup", "SpecGroup", 36},
                     {"Library", "Library", 24},
                     {"Category", "Category", 26},
                     {"Qty", "Qty", 12},
                     {"Uom", "Uom", 14},
                     {"Material", "Material", 24}},
                    "SpecGroup",
                    true},
                   setup_.Locale);
  SetUpStagingGrid(*wwDBGrid1_, DataModule1->qryLabor,
                   {{{"CostCode", "CostCode", 17},
                     {"Library", "Library", 22},
                     {"Category", "Category", 23},
                     {"Qty", "Qty", 11},
                     {"Uom", "Uom", 17},
                     {"Labor", "Labor", 46}},
                    "CostCode",
                    true},
                   setup_.Locale);
  exportProjFrm_ = new TExportProjFrm(
      Env->Session, [this](const QString& text) { Message(text); }, this);
}

void TtoVTmainFrm::BuildStatusBar() {
  QStatusBar* bar = statusBar();
  bar->setObjectName("StatusBar");
  bar->setSizeGripEnabled(false);
  panels_ = {statusPanel(0, ""), statusPanel(1, ""), statusPanel(2, "LOG"), statusPanel(3, "date")};
  auto* progressLayout = new QHBoxLayout(panels_[1]);
  progressLayout->setContentsMargins(2, 1, 2, 1);
  pbStatus_ = new QProgressBar(panels_[1]);
  pbStatus_->setObjectName("pbStatus");
  pbStatus_->setFixedSize(48, 16);
  pbStatus_->setTextVisible(false);
  pbStatus_->setValue(0);
  progressLayout->addWidget(pbStatus_);
  progressLayout->addStretch(1);
  // A label does not grow for what its layout holds: make room for the whole progress bar.
  for (QLabel* panel : panels_) panel->setMinimumHeight(pbStatus_->height() + 4);
  bar->addPermanentWidget(panels_[0], 10);
  bar->addPermanentWidget(panels_[1]);
  bar->addPermanentWidget(panels_[2]);
  bar->addPermanentWidget(panels_[3], 5);
}

}  // namespace tovantra::app
