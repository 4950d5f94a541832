/*
 * Reads the /proc file system to list the executable of each running process and to find the
 * program's own. Each folder under /proc whose name is a number is one process; its exe link gives
 * the program path, and when that link cannot be read, the first word of its cmdline stands in.
 */
#include "platform/process.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace tovantra::platform {

namespace {

QString commandName(const QString& procDir) {
  QFile file(procDir + "/cmdline");
  if (!file.open(QIODevice::ReadOnly)) return QString();
  const QByteArray args = file.readAll();
  // cmdline holds the arguments separated by NUL bytes, so the text before the first NUL is the
  // command name.
  return QString::fromLocal8Bit(args.left(args.indexOf('\0')));
}

QString executableOf(const QString& procDir) {
  QString target = QFileInfo(procDir + "/exe").symLinkTarget();
  // A program file replaced while it runs still names the process.
  if (target.endsWith(" (deleted)")) target.chop(10);
  return target.isEmpty() ? commandName(procDir) : target;
}

}  // namespace

qint64 currentThreadId() {
  return static_cast<qint64>(::syscall(SYS_gettid));
}

std::optional<QStringList> runningExecutables() {
  const QDir proc("/proc");
  if (!proc.exists()) return std::nullopt;
  QStringList executables;
  for (const QString& entry : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    bool isProcess = false;
    // Only folder names that parse as numbers are processes; other folders, such as self, are
    // skipped.
    entry.toLongLong(&isProcess);
    if (!isProcess) continue;
    const QString exe = executableOf(proc.filePath(entry));
    if (!exe.isEmpty()) executables << exe;
  }
  // An empty result is reported as unreadable rather than as an empty list.
  if (executables.isEmpty()) return std::nullopt;
  return executables;
}

QString ownExecutable() {
  return QFileInfo("/proc/self/exe").symLinkTarget();
}

}  // namespace tovantra::platform
