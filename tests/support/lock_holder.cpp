// lock-holder FILE: takes a byte-range write lock on FILE at the offset where the database
// engine, run under Wine or on Windows, locks its lock files and tables, prints "locked" (or
// "failed") and holds the lock until its standard input closes. Tests use it as "another
// program" working on a project.
#include <cstdio>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

constexpr long long kOffset = 0x40000000;

bool lockRange(const char* path) {
#ifdef _WIN32
  const HANDLE h = CreateFileA(path, GENERIC_READ | GENERIC_WRITE,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  OVERLAPPED at{};
  at.Offset = DWORD(kOffset);
  return LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at) != 0;
#else
  const int fd = ::open(path, O_RDWR);
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = kOffset;
  lock.l_len = 1;
  return fd >= 0 && ::fcntl(fd, F_SETLK, &lock) == 0;
#endif
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  std::puts(lockRange(argv[1]) ? "locked" : "failed");
  std::fflush(stdout);
  while (std::getchar() != EOF) {
  }
  return 0;
}
