// Identity of the running process as the logs show it.
#pragma once

#include <QString>

namespace tovantra::platform {

// The kernel's id of the calling thread; on the main thread it equals the process id.
qint64 currentThreadId();

}  // namespace tovantra::platform
