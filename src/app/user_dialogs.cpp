#include "app/user_dialogs.h"

#include "core/reporter.h"

#include <QApplication>
#include <QMessageBox>

namespace tovantra::app {

namespace {

class MessageBoxes : public UserDialogs {
 public:
  void Message(QWidget* owner, const QString& text) override {
    QMessageBox::information(owner, QApplication::applicationName(), core::PlainLineBreaks(text));
  }
  void Warning(QWidget* owner, const QString& text) override {
    QMessageBox::warning(owner, QApplication::applicationName(), core::PlainLineBreaks(text));
  }
  bool AskYesNo(QWidget* owner, const QString& text) override {
    return QMessageBox::question(owner, QApplication::applicationName(),
                                 core::PlainLineBreaks(text),
                                 QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
  }
  bool AskRetry(QWidget* owner, const QString& text) override {
    return QMessageBox::warning(owner, QApplication::applicationName(), core::PlainLineBreaks(text),
                                QMessageBox::Retry | QMessageBox::Close,
                                QMessageBox::Retry) == QMessageBox::Retry;
  }
};

}  // namespace

std::shared_ptr<UserDialogs> MessageBoxDialogs() {
  return std::make_shared<MessageBoxes>();
}

}  // namespace tovantra::app
