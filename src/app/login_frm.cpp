#include "app/login_frm.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tovantra::app {

QString TrimControls(const QString& text) {
  qsizetype first = 0;
  qsizetype last = text.size();
  while (first < last && text[first].unicode() <= ' ') ++first;
  while (last > first && text[last - 1].unicode() <= ' ') --last;
  return text.mid(first, last - first);
}

TLoginFrm::TLoginFrm(QWidget* parent) : QDialog(parent) {
  setObjectName("LoginFrm");
  setWindowTitle("Login to Quantiv");
  auto* header = new QLabel("Please Enter your User Name", this);
  header->setObjectName("pnlHeader");
  header->setAlignment(Qt::AlignCenter);
  header->setMinimumHeight(32);
  header->setAutoFillBackground(true);
  QPalette colours = header->palette();
  colours.setColor(QPalette::Window, palette().color(QPalette::Shadow));
  colours.setColor(QPalette::WindowText, Qt::white);
  header->setPalette(colours);

  auto* name = new QLabel(" Name", this);
  name->setObjectName("lblName");
  edtUserName_ = new QLineEdit(this);
  edtUserName_->setObjectName("edtUserName");
  edtUserName_->setMaxLength(20);
  name->setBuddy(edtUserName_);

  auto* ok = new QPushButton("&OK", this);
  ok->setObjectName("btnOkOk");
  ok->setDefault(true);
  auto* cancel = new QPushButton("&Cancel", this);
  cancel->setObjectName("btnCancel");
  connect(ok, &QPushButton::clicked, this, &TLoginFrm::btnOkOkClick);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

  auto* nameRow = new QHBoxLayout;
  nameRow->addWidget(name);
  nameRow->addWidget(edtUserName_, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 8);
  layout->addWidget(header);
  for (QLayout* row : {static_cast<QLayout*>(nameRow), static_cast<QLayout*>(buttons)}) {
    row->setContentsMargins(12, 8, 12, 0);
    layout->addLayout(row);
  }
  resize(300, 140);
}

bool TLoginFrm::Execute(QString& name) {
  LoginName = name;
  if (exec() != QDialog::Accepted) return false;
  name = LoginName;
  return true;
}

void TLoginFrm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  edtUserName_->setText(LoginName);
  edtUserName_->selectAll();
  edtUserName_->setFocus();
}

void TLoginFrm::btnOkOkClick() {
  LoginName = TrimControls(edtUserName_->text());
  if (!LoginName.isEmpty()) {
    accept();
    return;
  }
  edtUserName_->setFocus();
}

}  // namespace tovantra::app
