// How the core speaks to the user without knowing about windows: the main window implements
// this with its status bar and message boxes, tests and the batch tool without any window.
#pragma once

#include <QString>

namespace tovantra::core {

class Reporter {
 public:
  virtual ~Reporter() = default;

  // Text of one status panel (0-based); a panel that does not exist is ignored.
  virtual void ShowPanelText(int panel, const QString& text) = 0;
  virtual void SetProgressRange(int minimum, int maximum) = 0;
  virtual void SetProgress(int position) = 0;
  // Keeps the user interface alive during a long loop.
  virtual void ProcessEvents() = 0;
  // A plain message box; "\r\n" or a lone "\r" in the text is a line break.
  virtual void Message(const QString& text) = 0;
  // A warning box: a fault that stops what the user asked for.
  virtual void Warning(const QString& text) = 0;
  virtual bool AskYesNo(const QString& text) = 0;
  // Offers to retry a failed step or to go on without it; true means retry.
  virtual bool AskRetry(const QString& text) = 0;
};

// A reporter's text as a box or a terminal shows it: "\r\n" and a lone "\r" become "\n".
inline QString PlainLineBreaks(QString text) {
  return text.replace(QLatin1String("\r\n"), QLatin1String("\n"))
      .replace(QLatin1Char('\r'), QLatin1Char('\n'));
}

}  // namespace tovantra::core
