// Message boxes of the program; tests put their own answers in place.
#pragma once

#include <QString>
#include <memory>

class QWidget;

namespace tovantra::app {

class UserDialogs {
 public:
  virtual ~UserDialogs() = default;
  // "\r\n" or a lone "\r" in a text is a line break (core::PlainLineBreaks).
  virtual void Message(QWidget* owner, const QString& text) = 0;
  virtual void Warning(QWidget* owner, const QString& text) = 0;
  virtual bool AskYesNo(QWidget* owner, const QString& text) = 0;
  // Retry or close: true means retry.
  virtual bool AskRetry(QWidget* owner, const QString& text) = 0;
};

std::shared_ptr<UserDialogs> MessageBoxDialogs();

}  // namespace tovantra::app
