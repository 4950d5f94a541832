// The reporter the tests hand to the core in place of a window: it records what the user would
// have seen and answers every question with no (or a retry with what the test queued).
#pragma once

#include <QList>
#include <QMap>
#include <QStringList>

#include "core/reporter.h"

namespace tovantra::testing {

class RecordingReporter : public core::Reporter {
 public:
  QMap<int, QString> panels;
  int processed = 0;
  int maximum = 0;       // of the progress range
  int position = 0;      // of the progress
  QStringList messages;  // questions asked with AskYesNo and warnings too
  QStringList warnings;  // the messages shown as warnings
  QStringList retryQuestions;
  QList<bool> retryAnswers;  // consumed front first; empty means "go on without"

  void ShowPanelText(int panel, const QString& text) override { panels[panel] = text; }
  void SetProgressRange(int, int max) override { maximum = max; }
  void SetProgress(int pos) override { position = pos; }
  void ProcessEvents() override { ++processed; }
  void Message(const QString& text) override { messages << text; }
  void Warning(const QString& text) override {
    messages << text;
    warnings << text;
  }
  bool AskYesNo(const QString& text) override {
    messages << text;
    return false;
  }
  bool AskRetry(const QString& text) override {
    retryQuestions << text;
    return retryAnswers.isEmpty() ? false : retryAnswers.takeFirst();
  }
};

}  // namespace tovantra::testing
