#include "cli/terminal.h"

#include <QTextStream>
#include <cstdio>

#include "platform/console.h"

namespace tovantra::cli {

namespace {

constexpr qint64 kDrawIntervalMs = 100;
constexpr int kBarWidth = 30;

QString bar(int position, int minimum, int maximum) {
  const int span = maximum - minimum;
  const int filled =
      span > 0 ? int(qint64(qBound(0, position - minimum, span)) * kBarWidth / span) : 0;
  return QLatin1Char('[') + QString(filled, QLatin1Char('#')) +
         QString(kBarWidth - filled, QLatin1Char('.')) + QLatin1Char(']');
}

}  // namespace

Terminal::Terminal(bool assumeYes) : Terminal(assumeYes, stderr, platform::isTerminal(stderr)) {}

Terminal::Terminal(bool assumeYes, FILE* errors, bool showProgress)
    : assumeYes_(assumeYes), errors_(errors), progressShown_(showProgress) {
  sinceDraw_.start();
}

Terminal::~Terminal() {
  EndProgress();
}

void Terminal::BeginExport(int itemLines) {
  exporting_ = true;
  step_ = QStringLiteral("Exporting item lines");
  minimum_ = position_ = 0;
  maximum_ = itemLines;
  linesBefore_ = 0;
  Draw(true);
}

void Terminal::EndExport() {
  Draw(true);  // the bar full, as the run ended
  exporting_ = false;
}

void Terminal::EndProgress() {
  if (!drawn_) return;
  platform::writeText(errors_,
                      QLatin1Char('\r') +
                          QString(platform::terminalColumns(errors_) - 1, QLatin1Char(' ')) +
                          QLatin1Char('\r'));
  drawn_ = false;
}

void Terminal::Summary(const QString& text) {
  EndProgress();
  if (platform::isTerminal(stdout)) platform::writeText(stdout, text + QLatin1Char('\n'));
}

void Terminal::ShowPanelText(int panel, const QString& text) {
  if (panel != 0 || exporting_) return;
  step_ = text;
  Draw(false);
}

void Terminal::SetProgressRange(int minimum, int maximum) {
  if (exporting_) return;
  minimum_ = minimum;
  maximum_ = maximum;
}

void Terminal::SetProgress(int position) {
  // The run numbers the item lines of each location from 1, and processes events also while
  // the engine works between them: only its numbers count lines.
  position_ = exporting_ ? linesBefore_ + position : position;
}

void Terminal::SetProgressMaximum(int) {
  linesBefore_ = position_;  // a new location's item lines follow
}

void Terminal::ProcessEvents() {
  Draw(false);
}

void Terminal::Draw(bool force) {
  if (!progressShown_) return;
  if (!force && drawn_ && sinceDraw_.elapsed() < kDrawIntervalMs) return;
  sinceDraw_.restart();
  QString counts;
  if (maximum_ > minimum_) counts = QStringLiteral(" %1/%2").arg(position_).arg(maximum_);
  const QString tail = QLatin1Char(' ') + bar(position_, minimum_, maximum_) + counts;
  const int room = qMax(0, platform::terminalColumns(errors_) - 1 - int(tail.size()));
  QString step = step_.left(room);
  step += QString(room - step.size(), QLatin1Char(' '));
  platform::writeText(errors_, QLatin1Char('\r') + step + tail);
  drawn_ = true;
}

void Terminal::Message(const QString& text) {
  EndProgress();
  platform::writeText(errors_, core::PlainLineBreaks(text) + QLatin1Char('\n'));
}

void Terminal::Warning(const QString& text) {
  Message(text);
}

bool Terminal::AskYesNo(const QString& text) {
  EndProgress();
  if (assumeYes_) return true;
  if (!platform::isTerminal(stdin) || !platform::isTerminal(stderr)) {
    platform::writeText(errors_,
                        core::PlainLineBreaks(text) +
                            QStringLiteral("\nNo terminal to answer on: not confirmed (--yes "
                                           "confirms).\n"));
    return false;
  }
  platform::writeText(errors_, core::PlainLineBreaks(text) + QStringLiteral(" [y/N] "));
  QTextStream in(stdin);
  const QString answer = in.readLine().trimmed();
  return answer.startsWith(QLatin1Char('y'), Qt::CaseInsensitive);
}

bool Terminal::AskRetry(const QString& text) {
  Message(text);
  return false;
}

}  // namespace tovantra::cli
