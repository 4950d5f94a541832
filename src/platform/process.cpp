/*
 * Reports the calling thread's kernel id through the Linux gettid system call.
 */
#include "platform/process.h"

#include <sys/syscall.h>
#include <unistd.h>

namespace tovantra::platform {

qint64 currentThreadId() {
  return static_cast<qint64>(::syscall(SYS_gettid));
}

}  // namespace tovantra::platform
