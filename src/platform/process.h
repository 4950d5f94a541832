// Identity of the running process as the logs show it, and the other running processes.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace tovantra::platform {

// The kernel's id of the calling thread; on the main thread it equals the process id.
qint64 currentThreadId();

// The executable path of every running process, this one included; nothing when the process
// list cannot be read. A process whose executable cannot be read (another user's) is given by
// the first word of its command line.
std::optional<QStringList> runningExecutables();

// The program's own executable path.
QString ownExecutable();

}  // namespace tovantra::platform
