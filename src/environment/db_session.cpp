#include "environment/db_session.h"

#include <QFileInfo>

#include "core/debug_log.h"
#include "core/report_failure.h"
#include "platform/folders.h"
#include "platform/process.h"

namespace tovantra::environment {

namespace {

QString fileNamePart(const QString& path) {
  return path.mid(qMax(path.lastIndexOf('/'), path.lastIndexOf('\\')) + 1);
}

}  // namespace

QString AsciiUpper(const QString& text) {
  QString upper = text;
  for (QChar& c : upper)
    if (c >= 'a' && c <= 'z') c = QChar(c.unicode() - ('a' - 'A'));
  return upper;
}

void SetNetFileDir(engine::Session& session, const TQuantivRec& rec, core::Reporter& reporter) {
  if (AsciiUpper(session.netFileDir()) == AsciiUpper(rec.DataPath)) return;
  if (!platform::folderExists(rec.DataPath)) platform::forceFolders(rec.DataPath);
  try {
    session.close();
    session.dropConnections();
    session.setNetFileDir(rec.DataPath);
    core::WriteDebugLog("SetNetFileDir - Session.NetFileDir = " + session.netFileDir());
  } catch (const std::exception& error) {
    const QString message = QString::fromUtf8(error.what());
    core::ReportFailure(reporter, "NetFileDir - failed\r\n" + message,
                        "Session.NetFileDir - failed\r\n" + message);
  }
}

void SetPrivateDir(engine::Session& session, const QString& dir, const InstanceCounter& count,
                   core::Reporter& reporter) {
  if (AsciiUpper(session.privateDir()) == AsciiUpper(dir)) return;
  if (!dir.isEmpty()) platform::forceFolders(dir);
  const int instances = count();
  if (instances != 1) {
    core::WriteDebugLog("SetStartupValues - session.privatedir not set. Instances = " +
                        QString::number(instances));
    core::WriteDebugLog("Default Session.PrivateDir = " + session.privateDir());
    return;
  }
  try {
    session.setPrivateDir(dir);
    session.close();
    core::WriteDebugLog("SetPrivateDir - Session.PrivateDir = " + session.privateDir());
  } catch (const std::exception& error) {
    const QString message = QString::fromUtf8(error.what());
    core::ReportFailure(reporter, "PrivateDir - failed\r\n" + message,
                        "Session.PrivateDir - failed\r\n" + message);
  }
}

int CountInstances(const QString& ownExecutable, const std::optional<QStringList>& executables) {
  if (!executables) return 0;
  const QString target = AsciiUpper(fileNamePart(ownExecutable));
  int count = 0;
  for (const QString& exe : *executables)
    if (AsciiUpper(fileNamePart(exe).left(260)) == target) ++count;
  return count;
}

int CountInstances() {
  return CountInstances(platform::ownExecutable(), platform::runningExecutables());
}

void PrepareSession(engine::Session& session, const TQuantivRec& rec, const QString& privDir,
                    core::Reporter& reporter) {
  SetNetFileDir(session, rec, reporter);
  SetPrivateDir(
      session, privDir, [] { return CountInstances(); }, reporter);
}

}  // namespace tovantra::environment
