// What a long loop pays for its status line: 20,000 ShowStatus calls (panel text, event
// processing and the debug log) against 20,000 appends of the same lines to a plain file,
// measured in the same run. Also shows what a log that rereads and rewrites its file on every
// line would cost, measured on fewer calls and scaled up. Each figure is the best of five runs,
// which keeps other work on the machine out of it.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>

#include "core/debug_log.h"
#include "core/status.h"
#include "platform/text_file.h"

namespace {

using namespace tovantra;

constexpr int kCalls = 20000;
constexpr int kRewriteCalls = 1000;

class HeadlessWindow : public core::Reporter {
 public:
  QString panels[4];
  void ShowPanelText(int panel, const QString& text) override {
    if (panel >= 0 && panel < 4) panels[panel] = text;
  }
  void SetProgressRange(int, int) override {}
  void SetProgress(int) override {}
  void ProcessEvents() override { QCoreApplication::processEvents(); }
  void Message(const QString&) override {}
  void Warning(const QString&) override {}
  bool AskYesNo(const QString&) override { return false; }
  bool AskRetry(const QString&) override { return false; }
};

QString statusText(int i) {
  return QString("Staging item %1 of %2").arg(i).arg(kCalls);
}

double plainAppends(const QString& path) {
  QElapsedTimer timer;
  timer.start();
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) return -1;
  for (int i = 0; i < kCalls; ++i) file.write(("Status panel: " + statusText(i) + "\r\n").toUtf8());
  file.close();
  return timer.nsecsElapsed() / 1e6;
}

double showStatusCalls(const QString& path) {
  core::DebugLog log;
  log.Open(path);
  HeadlessWindow window;
  core::StatusChannel status(window, log);
  QElapsedTimer timer;
  timer.start();
  for (int i = 0; i < kCalls; ++i) status.ShowStatus(0, statusText(i));
  log.Flush();
  return timer.nsecsElapsed() / 1e6;
}

// The log as a plain reading of "read the file, append, keep 500, write back" would do it.
double rewritePerLine(const QString& path) {
  QElapsedTimer timer;
  timer.start();
  for (int i = 0; i < kRewriteCalls; ++i) {
    QStringList lines = platform::readLines(path).value_or(QStringList{});
    lines << "Status panel: " + statusText(i);
    while (lines.size() > core::DebugLog::kMaxLines) lines.removeFirst();
    platform::writeLines(path, lines, platform::Durability::Cached);
  }
  return timer.nsecsElapsed() / 1e6 * (double(kCalls) / kRewriteCalls);
}

double bestOfFive(const std::function<double()>& run) {
  double best = run();
  for (int i = 1; i < 5; ++i) best = std::min(best, run());
  return best;
}

}  // namespace

int main(int argc, char* argv[]) {
  QCoreApplication app(argc, argv);
  QTemporaryDir dir;
  const QString plain = dir.filePath("plain.log");
  const double baseline = bestOfFive([&] {
    QFile::remove(plain);
    return plainAppends(plain);
  });
  const double status = bestOfFive([&] { return showStatusCalls(dir.filePath("DEBUG.LOG")); });
  const double rewrite = bestOfFive([&] { return rewritePerLine(dir.filePath("REWRITE.LOG")); });
  std::printf("%d status lines                          time (ms)   x baseline\n", kCalls);
  std::printf("plain file appends (baseline)           %9.1f   %10.2f\n", baseline, 1.0);
  std::printf("ShowStatus (panel, events, debug log)   %9.1f   %10.2f\n", status,
              status / baseline);
  std::printf("log rewritten on every line (scaled)    %9.1f   %10.2f\n", rewrite,
              rewrite / baseline);
  return 0;
}
