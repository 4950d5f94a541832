#include "platform/process.h"

#include <QDir>

#include <windows.h>
// After windows.h, which it needs.
#include <tlhelp32.h>

namespace tovantra::platform {

qint64 currentThreadId() {
  return qint64(GetCurrentThreadId());
}

// The tool-help snapshot names each process by its executable's file name alone, which is all
// that callers compare.
std::optional<QStringList> runningExecutables() {
  const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return std::nullopt;
  QStringList executables;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  for (bool more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry))
    executables << QString::fromWCharArray(entry.szExeFile);
  CloseHandle(snapshot);
  if (executables.isEmpty()) return std::nullopt;
  return executables;
}

QString ownExecutable() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
    if (n == 0) return {};
    if (n < path.size())
      return QDir::fromNativeSeparators(QString::fromWCharArray(path.data(), int(n)));
    path.resize(path.size() * 2);
  }
}

}  // namespace tovantra::platform
