// Helpers shared by the core tests: a fake program folder, a settable clock, a reporter that
// records what the user would have seen.
#pragma once

#include <QDir>
#include <QFile>
#include <QMap>
#include <QStringList>
#include <QTemporaryDir>

#include "core/reporter.h"
#include "platform/folders.h"

namespace tovantra::core::testing {

inline QByteArray readBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The lines of a file that may still be appended to: without the NUL bytes reserved ahead of
// the writes.
inline QStringList writtenLines(const QString& path) {
  QByteArray bytes = readBytes(path);
  while (bytes.endsWith('\0')) bytes.chop(1);
  QStringList lines = QString::fromUtf8(bytes).split("\r\n");
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  return lines;
}

inline void writeBytes(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  if (file.open(QIODevice::WriteOnly)) file.write(bytes);
}

inline platform::EnvLookup envOf(QMap<QString, QString> vars) {
  return [vars](const QString& name) { return vars.value(name); };
}

struct FakeClock {
  qint64 now = 1000;
  auto fn() {
    return [this] { return now; };
  }
};

class RecordingReporter : public Reporter {
 public:
  QMap<int, QString> panels;
  int processed = 0;
  QStringList messages;
  QStringList retryQuestions;
  QList<bool> retryAnswers;  // consumed front first; empty means "go on without"

  void ShowPanelText(int panel, const QString& text) override { panels[panel] = text; }
  void SetProgressRange(int, int) override {}
  void SetProgress(int) override {}
  void ProcessEvents() override { ++processed; }
  void Message(const QString& text) override { messages << text; }
  bool AskYesNo(const QString& text) override {
    messages << text;
    return false;
  }
  bool AskRetry(const QString& text) override {
    retryQuestions << text;
    return retryAnswers.isEmpty() ? false : retryAnswers.takeFirst();
  }
};

}  // namespace tovantra::core::testing
