/*
 * Asks the C library and the terminal driver directly: isatty for the terminal test, the
 * TIOCGWINSZ ioctl for the width, and the locale's 8-bit encoding for output.
 */
#include "platform/console.h"

#include <sys/ioctl.h>
#include <unistd.h>

namespace tovantra::platform {

bool isTerminal(std::FILE* stream) {
  return ::isatty(::fileno(stream)) == 1;
}

void writeText(std::FILE* stream, const QString& text) {
  std::fputs(text.toLocal8Bit().constData(), stream);
  std::fflush(stream);
}

int terminalColumns(std::FILE* stream) {
  winsize size{};
  if (::ioctl(::fileno(stream), TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
  return 80;
}

}  // namespace tovantra::platform
