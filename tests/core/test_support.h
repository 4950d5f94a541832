// Helpers shared by the core tests: a fake program folder, a settable clock, the recording
// reporter.
#pragma once

#include <QDir>
#include <QFile>
#include <QMap>
#include <QStringList>
#include <QTemporaryDir>

#include "platform/folders.h"
#include "support/recording_reporter.h"

namespace tovantra::core::testing {

inline QByteArray readBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The lines of a file whose lines are ended by CR LF.
inline QStringList writtenLines(const QString& path) {
  QStringList lines = QString::fromUtf8(readBytes(path)).split("\r\n");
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

using tovantra::testing::RecordingReporter;

}  // namespace tovantra::core::testing
