// One of several programs appending to one debug log at once, for the debug log's tests:
//   debug_log_writer LOG NAME COUNT FLUSH_EVERY
// writes the lines "NAME 1" to "NAME COUNT", settling the file with Flush() after every
// FLUSH_EVERY lines (0: only at the end). It starts on a line from standard input, so that the
// writers a test starts one after the other write at the same time. FLUSH_EVERY -1: never settles
// the file, prints "written" and waits to be killed.
#include <QString>
#include <cstdio>

#include "core/debug_log.h"

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: debug_log_writer LOG NAME COUNT FLUSH_EVERY\n");
    return 2;
  }
  const QString path = QString::fromLocal8Bit(argv[1]);
  const QString name = QString::fromLocal8Bit(argv[2]);
  const int count = QString::fromLatin1(argv[3]).toInt();
  const int flushEvery = QString::fromLatin1(argv[4]).toInt();
  char go[8];
  if (!std::fgets(go, sizeof go, stdin)) return 3;

  tovantra::core::DebugLog log;
  log.Open(path);
  for (int i = 1; i <= count; ++i) {
    log.Write(name + ' ' + QString::number(i));
    if (flushEvery > 0 && i % flushEvery == 0) log.Flush();
  }
  if (flushEvery < 0) {
    std::puts("written");
    std::fflush(stdout);
    std::fgets(go, sizeof go, stdin);  // the test kills it before any answer
    return 5;
  }
  log.Flush();
  return log.DebugLogOff() ? 4 : 0;
}
