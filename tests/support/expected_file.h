// Comparison of a produced file with the expected copy kept under tests/data, shared by the
// end-to-end tests. Setting the named environment variable writes the produced bytes as the new
// expected file instead (to be reviewed before it is committed).
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <algorithm>

#include <gtest/gtest.h>

namespace tovantra::testing {

// Fails naming the first line that differs, or the missing file.
inline void CompareWithExpectedFile(const QString& expectedPath, const QByteArray& actual,
                                    const char* updateVariable) {
  if (qEnvironmentVariableIsSet(updateVariable)) {
    QDir().mkpath(QFileInfo(expectedPath).path());
    QFile out(expectedPath);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly)) << expectedPath.toStdString();
    out.write(actual);
    return;
  }
  QFile in(expectedPath);
  ASSERT_TRUE(in.open(QIODevice::ReadOnly)) << "missing " << expectedPath.toStdString();
  const QByteArray expected = in.readAll();
  if (expected == actual) return;
  const QList<QByteArray> e = expected.split('\n'), a = actual.split('\n');
  for (qsizetype i = 0; i < std::max(e.size(), a.size()); ++i) {
    const QByteArray el = i < e.size() ? e[i] : "<none>", al = i < a.size() ? a[i] : "<none>";
    if (el != al) {
      ADD_FAILURE() << expectedPath.toStdString() << " line " << i + 1
                    << "\n expected: " << el.toStdString() << "\n actual:   " << al.toStdString();
      return;
    }
  }
}

}  // namespace tovantra::testing
