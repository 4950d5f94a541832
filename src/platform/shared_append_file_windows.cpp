#include <windows.h>

#include <QDir>
#include <algorithm>

#include "platform/shared_append_file.h"

namespace tovantra::platform {

namespace {

// Windows' locks keep everyone else from reading and writing the bytes locked, so the lock is
// taken on one byte far beyond anything the file will hold: readers such as an editor are never
// refused, and the writers still take turns.
constexpr DWORD kLockOffsetHigh = 0x40000000;

HANDLE handleOf(qintptr handle) {
  return reinterpret_cast<HANDLE>(handle);
}

OVERLAPPED at(qint64 offset) {
  OVERLAPPED where{};
  where.Offset = DWORD(quint64(offset) & 0xFFFFFFFFu);
  where.OffsetHigh = DWORD(quint64(offset) >> 32);
  return where;
}

// Writes all the bytes at `offset` or, with offset -1, at the end; answers the bytes written.
qint64 writeAll(HANDLE file, QByteArrayView bytes, qint64 offset) {
  qint64 done = 0;
  while (done < bytes.size()) {
    // Both halves of the offset all ones: at the end of the file, as an appending handle writes.
    OVERLAPPED where = offset < 0 ? at(-1) : at(offset + done);
    const DWORD chunk = DWORD(std::min<qint64>(bytes.size() - done, 1 << 30));
    DWORD n = 0;
    if (!::WriteFile(file, bytes.data() + done, chunk, &n, &where) || n == 0) break;
    done += n;
  }
  return done;
}

bool cutAt(HANDLE file, qint64 length) {
  LARGE_INTEGER position{};
  position.QuadPart = length;
  return ::SetFilePointerEx(file, position, nullptr, FILE_BEGIN) && ::SetEndOfFile(file);
}

}  // namespace

SharedAppendFile::~SharedAppendFile() {
  close();
}

bool SharedAppendFile::open(const QString& path) {
  close();
  const QString native = QDir::toNativeSeparators(path);
  // Shared for reading, writing and deleting, as the others who open the file expect.
  const HANDLE file =
      ::CreateFileW(reinterpret_cast<const wchar_t*>(native.utf16()), GENERIC_READ | GENERIC_WRITE,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                    FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  handle_ = reinterpret_cast<qintptr>(file);
  return true;
}

void SharedAppendFile::close() {
  if (handle_ == -1) return;
  ::CloseHandle(handleOf(handle_));
  handle_ = -1;
}

bool SharedAppendFile::lock() {
  if (handle_ == -1) return false;
  OVERLAPPED where{};
  where.OffsetHigh = kLockOffsetHigh;
  return ::LockFileEx(handleOf(handle_), LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &where);
}

void SharedAppendFile::unlock() {
  if (handle_ == -1) return;
  OVERLAPPED where{};
  where.OffsetHigh = kLockOffsetHigh;
  ::UnlockFileEx(handleOf(handle_), 0, 1, 0, &where);
}

qint64 SharedAppendFile::size() const {
  LARGE_INTEGER length{};
  if (handle_ == -1 || !::GetFileSizeEx(handleOf(handle_), &length)) return -1;
  return length.QuadPart;
}

std::optional<QByteArray> SharedAppendFile::readAll() const {
  const qint64 length = size();
  if (length < 0) return std::nullopt;
  QByteArray bytes(length, Qt::Uninitialized);
  qint64 done = 0;
  while (done < length) {
    OVERLAPPED where = at(done);
    const DWORD chunk = DWORD(std::min<qint64>(length - done, 1 << 30));
    DWORD n = 0;
    if (!::ReadFile(handleOf(handle_), bytes.data() + done, chunk, &n, &where) || n == 0)
      return std::nullopt;
    done += n;
  }
  return bytes;
}

bool SharedAppendFile::append(QByteArrayView bytes) {
  const qint64 start = size();
  if (start < 0) return false;
  if (writeAll(handleOf(handle_), bytes, -1) == bytes.size()) return true;
  cutAt(handleOf(handle_), start);
  return false;
}

bool SharedAppendFile::replace(QByteArrayView bytes) {
  if (handle_ == -1) return false;
  return writeAll(handleOf(handle_), bytes, 0) == bytes.size() &&
         cutAt(handleOf(handle_), bytes.size());
}

}  // namespace tovantra::platform
