/*
 * Answers through the console API on the Win32 handle behind a C stream: a handle that
 * GetConsoleMode accepts is a console, gets UTF-16 through WriteConsoleW, and reports the width of
 * its visible window.
 */
#include "platform/console.h"

#include <io.h>
#include <windows.h>

namespace tovantra::platform {

namespace {

HANDLE consoleOf(std::FILE* stream) {
  return reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
}

}  // namespace

// _isatty() also says yes for the NUL device; only a real console answers GetConsoleMode.
bool isTerminal(std::FILE* stream) {
  DWORD mode = 0;
  return GetConsoleMode(consoleOf(stream), &mode) != 0;
}

void writeText(std::FILE* stream, const QString& text) {
  DWORD mode = 0;
  const HANDLE console = consoleOf(stream);
  if (!GetConsoleMode(console, &mode)) {
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
    return;
  }
  // Bytes still buffered in the C stream go out first, so they appear before the text that is
  // written past the stream.
  std::fflush(stream);
  const std::wstring wide = text.toStdWString();
  DWORD written = 0;
  WriteConsoleW(console, wide.data(), DWORD(wide.size()), &written, nullptr);
}

int terminalColumns(std::FILE* stream) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (GetConsoleScreenBufferInfo(consoleOf(stream), &info)) {
    // The window's bounds are inclusive: Left 0 and Right 119 give 120 columns.
    const int columns = info.srWindow.Right - info.srWindow.Left + 1;
    if (columns > 0) return columns;
  }
  return 80;
}

}  // namespace tovantra::platform
