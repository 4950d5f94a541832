/*
 * Restarts the program once with GLIBC_TUNABLES asking glibc for a heap backed by huge pages, and
 * checks whether that setting is in force.
 */
#include "malloc_tuning.h"

#include <cstdlib>
#include <cstring>
#include <string>

#ifdef __linux__
#include <unistd.h>
#endif

namespace tovantra::platform {

namespace {
constexpr char kTunable[] = "glibc.malloc.hugetlb=1";
}

bool hugePageMallocActive() {
  const char* tunables = std::getenv("GLIBC_TUNABLES");
  return tunables && std::strstr(tunables, kTunable) != nullptr;
}

void preferHugePageMalloc(char** argv) {
#ifdef __linux__
  const char* tunables = std::getenv("GLIBC_TUNABLES");
  // Any hugetlb setting counts as chosen, which also keeps the restarted process from restarting
  // again.
  if (std::getenv("TOVANTRA_PLAIN_MALLOC") ||
      (tunables && std::strstr(tunables, "glibc.malloc.hugetlb")))
    return;
  std::string value = tunables && *tunables ? std::string(tunables) + ":" + kTunable : kTunable;
  if (setenv("GLIBC_TUNABLES", value.c_str(), 1) != 0) return;
  // On success execv does not return: the same binary starts over with the same arguments.
  execv("/proc/self/exe", argv);
  // Still here: the restart failed; run on as we are, without the tunable claimed.
  if (tunables) {
    setenv("GLIBC_TUNABLES", tunables, 1);
  } else {
    unsetenv("GLIBC_TUNABLES");
  }
#else
  (void)argv;
#endif
}

}  // namespace tovantra::platform
