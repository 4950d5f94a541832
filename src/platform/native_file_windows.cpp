// Windows 10's rename flags; on older systems the call that uses them fails and the classic
// rename serves.
#undef _WIN32_WINNT
#define _WIN32_WINNT 0x0A000006
#include "platform/native_file.h"

#include <QDir>
#include <QFileInfo>

#include <windows.h>

#include <algorithm>
#include <mutex>
#include <utility>
#include <vector>

namespace tovantra::platform {

namespace {

// Our whole-file locks sit far past any real file's end, where they guard no byte that is read
// or written; the database engine's locks lie below, where rangeLockedByAnother() looks.
constexpr quint64 kOwnLockOffset = 0xFFFFFFFF00000000ull;

HANDLE asHandle(void* h) {
  return static_cast<HANDLE>(h);
}

// Long paths and the UNC form both pass through the wide API unchanged.
std::wstring widePath(const QString& path) {
  return QDir::toNativeSeparators(path).toStdWString();
}

OVERLAPPED at(quint64 offset) {
  OVERLAPPED o{};
  o.Offset = DWORD(offset & 0xFFFFFFFFu);
  o.OffsetHigh = DWORD(offset >> 32);
  return o;
}

HANDLE openShared(const QString& path, DWORD access, DWORD disposition) {
  return CreateFileW(widePath(path).c_str(), access,
                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, disposition,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

// The handles of this process that hold a whole-file lock. Windows refuses to rename over a file
// with open handles unless it has POSIX renames (Windows 10 on NTFS, not Wine nor every network
// share), so replaceFile() has these let go of their file for the rename and take the new one.
class OwnLockHandles {
 public:
  static void add(NativeFile* file) {
    const std::lock_guard guard(mutex());
    if (std::find(list().begin(), list().end(), file) == list().end()) list().push_back(file);
  }
  static void remove(NativeFile* file) {
    const std::lock_guard guard(mutex());
    std::erase(list(), file);
  }

  // Renames with the target's lock handles closed, then has them open the new file and lock it
  // again. Should another program take the file meanwhile, a handle is left without its lock.
  static bool renameOverOwnLocks(const QString& from, const QString& to, SystemError& error) {
    const std::lock_guard guard(mutex());
    std::vector<NativeFile*> held;
    for (NativeFile* file : list())
      if (samePath(file->path_, to)) held.push_back(file);
    if (held.empty()) return false;
    for (NativeFile* file : held) CloseHandle(asHandle(std::exchange(file->handle_, nullptr)));
    const bool moved = MoveFileExW(widePath(from).c_str(), widePath(to).c_str(),
                                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    if (!moved) error = SystemError(GetLastError());
    for (NativeFile* file : held)
      if (!retake(*file)) std::erase(list(), file);
    return moved;
  }

 private:
  // Never destroyed: files of other static objects (the debug log) let go of their locks while
  // the program exits, after statics made later than theirs are gone.
  static std::mutex& mutex() {
    static auto* m = new std::mutex;
    return *m;
  }
  static std::vector<NativeFile*>& list() {
    static auto* files = new std::vector<NativeFile*>;
    return *files;
  }
  static bool samePath(const QString& a, const QString& b) {
    return QFileInfo(a).absoluteFilePath().compare(QFileInfo(b).absoluteFilePath(),
                                                   Qt::CaseInsensitive) == 0;
  }
  static bool retake(NativeFile& file) {
    const QString path = file.path_;
    if (!file.open(path, file.mode_)) return false;
    OVERLAPPED o = at(kOwnLockOffset);
    const DWORD flags =
        LOCKFILE_FAIL_IMMEDIATELY | (file.exclusiveLock_ ? LOCKFILE_EXCLUSIVE_LOCK : 0);
    for (int attempt = 0; attempt < 50; ++attempt) {
      if (LockFileEx(asHandle(file.handle_), flags, 0, 1, 0, &o)) return true;
      Sleep(20);
    }
    return false;
  }
};

QString errorText(SystemError error) {
  wchar_t* text = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, DWORD(error), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  QString out = length ? QString::fromWCharArray(text, int(length)).trimmed()
                       : QStringLiteral("system error %1").arg(error);
  if (text) LocalFree(text);
  if (out.endsWith(QLatin1Char('.'))) out.chop(1);
  return out;
}

SystemError ioFailureError() {
  return ERROR_IO_DEVICE;
}

SystemError diskFullError() {
  return ERROR_DISK_FULL;
}

bool isHeldOpenError(SystemError error) {
  return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION;
}

NativeFile::~NativeFile() {
  if (!handle_) return;
  OwnLockHandles::remove(this);
  CloseHandle(asHandle(handle_));
}

bool NativeFile::failed() {
  error_ = SystemError(GetLastError());
  return false;
}

bool NativeFile::open(const QString& path, Mode mode) {
  const DWORD access = mode == Mode::ReadOnly ? GENERIC_READ : GENERIC_READ | GENERIC_WRITE;
  const DWORD disposition = mode == Mode::Create         ? CREATE_ALWAYS
                            : mode == Mode::OpenOrCreate ? OPEN_ALWAYS
                                                         : OPEN_EXISTING;
  const HANDLE h = openShared(path, access, disposition);
  if (h == INVALID_HANDLE_VALUE) return failed();
  handle_ = h;
  path_ = path;
  mode_ = mode == Mode::Create ? Mode::Update : mode;  // a reopen must not empty it
  return true;
}

bool NativeFile::isOpen() const {
  return handle_ != nullptr;
}

qint64 NativeFile::size() {
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(asHandle(handle_), &size)) {
    failed();
    return -1;
  }
  return size.QuadPart;
}

qint64 NativeFile::readAt(qint64 offset, char* data, qint64 length) {
  qint64 done = 0;
  while (done < length) {
    OVERLAPPED o = at(quint64(offset + done));
    const DWORD chunk = DWORD(qMin<qint64>(length - done, 1 << 30));
    DWORD n = 0;
    if (!ReadFile(asHandle(handle_), data + done, chunk, &n, &o)) {
      if (GetLastError() == ERROR_HANDLE_EOF) break;
      failed();
      return -1;
    }
    if (n == 0) break;
    done += n;
  }
  return done;
}

bool NativeFile::writeAt(qint64 offset, const char* data, qint64 length) {
  qint64 done = 0;
  while (done < length) {
    OVERLAPPED o = at(quint64(offset + done));
    const DWORD chunk = DWORD(qMin<qint64>(length - done, 1 << 30));
    DWORD n = 0;
    if (!WriteFile(asHandle(handle_), data + done, chunk, &n, &o)) return failed();
    if (n == 0) {
      error_ = ERROR_DISK_FULL;
      return false;
    }
    done += n;
  }
  return true;
}

bool NativeFile::truncate(qint64 size) {
  FILE_END_OF_FILE_INFO end{};
  end.EndOfFile.QuadPart = size;
  return SetFileInformationByHandle(asHandle(handle_), FileEndOfFileInfo, &end, sizeof end) ||
         failed();
}

bool NativeFile::sync() {
  return FlushFileBuffers(asHandle(handle_)) || failed();
}

bool NativeFile::close() {
  if (!handle_) return true;
  OwnLockHandles::remove(this);
  const HANDLE h = asHandle(handle_);
  handle_ = nullptr;
  return CloseHandle(h) || failed();
}

bool NativeFile::tryLockWhole(bool exclusive) {
  OVERLAPPED o = at(kOwnLockOffset);
  const DWORD flags = LOCKFILE_FAIL_IMMEDIATELY | (exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0);
  if (!LockFileEx(asHandle(handle_), flags, 0, 1, 0, &o)) return failed();
  exclusiveLock_ = exclusive;
  OwnLockHandles::add(this);
  return true;
}

bool NativeFile::lockWhole() {
  OVERLAPPED o = at(kOwnLockOffset);
  if (!LockFileEx(asHandle(handle_), LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &o)) return failed();
  exclusiveLock_ = true;
  OwnLockHandles::add(this);
  return true;
}

void NativeFile::unlockWhole() {
  OwnLockHandles::remove(this);
  OVERLAPPED o = at(kOwnLockOffset);
  UnlockFileEx(asHandle(handle_), 0, 1, 0, &o);
}

// Renames with POSIX semantics: a target that others hold open (as our own table locks do) is
// replaced all the same, as on Linux. Windows before 10 and file systems without the semantics
// refuse the call; the classic rename, which then fails on an open target, is the fallback.
bool renameReplacingOpenTarget(const QString& from, const QString& to) {
  const HANDLE h = CreateFileW(widePath(from).c_str(), DELETE | SYNCHRONIZE,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  const std::wstring target = widePath(to);
  std::vector<char> buffer(sizeof(FILE_RENAME_INFO) + target.size() * sizeof(wchar_t));
  auto* info = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
  info->Flags = FILE_RENAME_FLAG_REPLACE_IF_EXISTS | FILE_RENAME_FLAG_POSIX_SEMANTICS;
  info->RootDirectory = nullptr;
  info->FileNameLength = DWORD(target.size() * sizeof(wchar_t));
  std::copy(target.begin(), target.end(), info->FileName);
  const bool renamed =
      SetFileInformationByHandle(h, FileRenameInfoEx, info, DWORD(buffer.size())) != 0;
  if (renamed) FlushFileBuffers(h);
  CloseHandle(h);
  return renamed;
}

bool replaceFile(const QString& from, const QString& to, SystemError& error) {
  if (renameReplacingOpenTarget(from, to)) return true;
  if (MoveFileExW(widePath(from).c_str(), widePath(to).c_str(),
                  MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return true;
  error = SystemError(GetLastError());
  if (error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION) return false;
  return OwnLockHandles::renameOverOwnLocks(from, to, error);
}

bool removeFile(const QString& path, SystemError& error) {
  if (DeleteFileW(widePath(path).c_str())) return true;
  error = SystemError(GetLastError());
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

// NTFS journals its folder entries; MoveFileEx with write-through has already made the rename
// durable, and a folder cannot be flushed through a handle on most file systems.
bool syncFolder(const QString&, SystemError&) {
  return true;
}

bool rangeLockedByAnother(const QString& path) {
  const HANDLE h = openShared(path, GENERIC_READ, OPEN_EXISTING);
  if (h == INVALID_HANDLE_VALUE) return false;
  OVERLAPPED o = at(0);
  const DWORD low = DWORD(kOwnLockOffset & 0xFFFFFFFFu);
  const DWORD high = DWORD(kOwnLockOffset >> 32);
  const bool free =
      LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, low, high, &o);
  if (free) UnlockFileEx(h, 0, low, high, &o);
  CloseHandle(h);
  return !free;
}

FileStamp fileStamp(const QString& path) {
  const HANDLE h = openShared(path, FILE_READ_ATTRIBUTES, OPEN_EXISTING);
  if (h == INVALID_HANDLE_VALUE) return {};
  BY_HANDLE_FILE_INFORMATION info{};
  const bool ok = GetFileInformationByHandle(h, &info);
  CloseHandle(h);
  if (!ok) return {};
  const auto join = [](DWORD high, DWORD low) { return (quint64(high) << 32) | low; };
  return {
      qint64(join(info.nFileSizeHigh, info.nFileSizeLow)),
      qint64(join(info.ftLastWriteTime.dwHighDateTime, info.ftLastWriteTime.dwLowDateTime)) * 100,
      join(info.nFileIndexHigh, info.nFileIndexLow)};
}

void killCurrentProcess() {
  TerminateProcess(GetCurrentProcess(), 137);
  ExitProcess(137);
}

}  // namespace tovantra::platform
