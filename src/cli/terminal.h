// What the user of the command sees: a progress line on the terminal (the staging steps with
// the status bar's progress, then the export's item lines), messages on standard error, and the
// write-back's question. Away from a terminal (a scheduled job) only the messages are written.
#pragma once

#include <QElapsedTimer>
#include <QString>
#include <cstdio>

#include "core/reporter.h"
#include "export/export_view.h"

namespace tovantra::cli {

class Terminal : public core::Reporter, public exporting::ExportView {
 public:
  // `assumeYes`: every question is answered Yes without asking (--yes).
  explicit Terminal(bool assumeYes);
  // The same writing its progress line and messages to `errors` instead of standard error, the
  // progress line only when `showProgress`.
  Terminal(bool assumeYes, FILE* errors, bool showProgress);
  // Whatever way the run ends, the shell's prompt starts on a clean line.
  ~Terminal() override;

  // The export's item lines come next: the bar counts them up to `itemLines`.
  void BeginExport(int itemLines);
  // The status texts and the status bar's progress take over again (the write-back).
  void EndExport();
  // Clears the progress line so that what follows starts on a clean line.
  void EndProgress();
  // A line on standard output when it is a terminal.
  void Summary(const QString& text);

  // core::Reporter
  void ShowPanelText(int panel, const QString& text) override;
  void SetProgressRange(int minimum, int maximum) override;
  void SetProgress(int position) override;
  void ProcessEvents() override;
  void Message(const QString& text) override;
  void Warning(const QString& text) override;
  bool AskYesNo(const QString& text) override;
  bool AskRetry(const QString& text) override;

  // exporting::ExportView; the file's lines are not shown, only the item lines counted through
  // the progress the run reports for each of them.
  void SetCaption(const QString&) override {}
  void AppendLine(const QString&) override {}
  void SetProgressMaximum(int) override;
  void SetLocationLabel(const QString&) override {}
  void SetStatusLabel(const QString&) override {}
  void SetPathLabel(const QString&) override {}

 private:
  void Draw(bool force);

  bool assumeYes_;
  FILE* errors_;
  bool progressShown_;  // standard error is a terminal
  bool drawn_ = false;  // a progress line is on screen
  QString step_;
  int minimum_ = 0, maximum_ = 0, position_ = 0;
  bool exporting_ = false;
  int linesBefore_ = 0;  // item lines of the locations exported before the current one
  QElapsedTimer sinceDraw_;
};

}  // namespace tovantra::cli
