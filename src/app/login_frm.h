// The login dialog: the estimator's user name, proposed from the last one.
#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace tovantra::app {

class TLoginFrm : public QDialog {
  Q_OBJECT
 public:
  explicit TLoginFrm(QWidget* parent = nullptr);

  // The name shown when the dialog opens and, after OK, the accepted name.
  QString LoginName;

  // Shows the dialog modally with `name`; true and the accepted name in `name` after OK.
  bool Execute(QString& name);
  void btnOkOkClick();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QLineEdit* edtUserName_ = nullptr;
};

// The text without leading and trailing blanks and control characters.
QString TrimControls(const QString& text);

}  // namespace tovantra::app
