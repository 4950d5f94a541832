#include "app/about_frm.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>

#include "app/settings_summary.h"

namespace tovantra::app {

TAboutFrm::TAboutFrm(Sources sources, QWidget* parent)
    : QDialog(parent), sources_(std::move(sources)) {
  setObjectName("AboutFrm");
  setWindowTitle("About");
  setFixedSize(592, 426);
  auto* pnlUnder = new QFrame(this);
  pnlUnder->setObjectName("pnlUnder");
  pnlUnder->setFrameStyle(QFrame::Panel | QFrame::Raised);
  pnlUnder->setLineWidth(2);
  pnlUnder->setGeometry(8, 8, 577, 377);

  imgProgIcon_ = new QLabel(pnlUnder);
  imgProgIcon_->setObjectName("imgProgIcon");
  imgProgIcon_->setGeometry(8, 8, 33, 33);
  imgProgIcon_->setScaledContents(true);
  lblProductName_ = placedLabel(pnlUnder, "lblProductName", "Product Name", 66, 16);
  lblVersion_ = placedLabel(pnlUnder, "lblVersion", "Version", 66, 32);
  lblCompiled_ = placedLabel(pnlUnder, "lblCompiled", "Compiled", 66, 48);
  lblCopyright_ = placedLabel(pnlUnder, "lblCopyright", "Copyright", 66, 72);
  lblComments_ = placedLabel(pnlUnder, "lblComments", "Comments", 66, 88);
  lblComments_->setWordWrap(true);
  lblComments_->setFixedWidth(487);

  Memo1_ = new QPlainTextEdit("Memo1", pnlUnder);
  Memo1_->setObjectName("Memo1");
  Memo1_->setGeometry(8, 120, 553, 249);
  Memo1_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Memo1_->setLineWrapMode(QPlainTextEdit::NoWrap);
  Memo1_->setReadOnly(true);
  QPalette tip = Memo1_->palette();
  tip.setColor(QPalette::Base, QApplication::palette().color(QPalette::ToolTipBase));
  tip.setColor(QPalette::Text, QApplication::palette().color(QPalette::ToolTipText));
  Memo1_->setPalette(tip);

  auto* ok = new QPushButton("OK", this);
  ok->setObjectName("btnOk");
  ok->setDefault(true);
  ok->setGeometry(510, 393, 75, 25);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

QLabel* TAboutFrm::placedLabel(QWidget* parent, const QString& name, const QString& text, int x,
                               int y) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(name);
  label->move(x, y);
  label->setMinimumWidth(487);
  return label;
}

void TAboutFrm::showEvent(QShowEvent* event) {
  FormActivate();
  QDialog::showEvent(event);
}

void TAboutFrm::FormActivate() {
  const AboutTexts texts =
      AboutLabelTexts(sources_.Version, platform::compiledText(sources_.ExecutableFile));
  lblProductName_->setText(texts.ProductName);
  lblVersion_->setText(texts.Version);
  lblCompiled_->setText(texts.Compiled);
  lblCopyright_->setText(texts.Copyright);
  lblComments_->setText(texts.Comments);
  for (QLabel* label : {lblProductName_, lblVersion_, lblCompiled_, lblCopyright_, lblComments_})
    label->adjustSize();
  QIcon icon = QApplication::windowIcon();
  if (icon.isNull()) icon = style()->standardIcon(QStyle::SP_ComputerIcon);
  imgProgIcon_->setPixmap(icon.pixmap(33, 33));
  Memo1_->setPlainText(SettingsSummary(sources_.App, sources_.Quantiv, sources_.Proj).join('\n'));
}

int TAboutFrm::ShowModal() {
  return exec() == QDialog::Accepted ? 1 : 2;
}

QString TAboutFrm::GetProductInfo() const {
  return platform::productInfo(sources_.Version, sources_.ExecutableFile);
}

QString TAboutFrm::YesNo(bool value) {
  return app::YesNo(value);
}

}  // namespace tovantra::app
