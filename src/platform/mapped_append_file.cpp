/*
 * Appends go straight into a shared mapping, which reserve keeps ahead of the written length in
 * steps of kStep; open, trim and close cut the file back to the written length. length_ counts the
 * bytes written, and mapped_ holds the length of the file and of the mapping even while no mapping
 * is held.
 */
#include "platform/mapped_append_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <algorithm>
#include <cstring>

namespace tovantra::platform {

namespace {

// The length of the file without the NUL bytes a killed writer left at its end.
qint64 writtenLength(int fd) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) return -1;
  qint64 end = info.st_size;
  char block[4096];
  while (end > 0) {
    // The file is read backwards from its end in blocks of 4 KiB; the last byte that is not NUL
    // ends the written data, and a file of NUL bytes alone counts as empty.
    const qint64 from = std::max<qint64>(0, end - qint64(sizeof block));
    const ssize_t got = ::pread(fd, block, size_t(end - from), from);
    if (got != end - from) return -1;
    qint64 i = got;
    while (i > 0 && block[i - 1] == '\0') --i;
    if (i > 0) return from + i;
    end = from;
  }
  return 0;
}

}  // namespace

MappedAppendFile::~MappedAppendFile() {
  close();
}

bool MappedAppendFile::open(const QString& path) {
  close();
  fd_ = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd_ < 0) return false;
  length_ = writtenLength(fd_);
  if (length_ < 0 || ::ftruncate(fd_, length_) != 0) {
    close();
    return false;
  }
  // No mapping is held yet, so the first append maps the file.
  mapped_ = length_;
  return true;
}

bool MappedAppendFile::append(QByteArrayView bytes) {
  if (fd_ < 0 || !reserve(length_ + bytes.size())) return false;
  std::memcpy(map_ + length_, bytes.data(), size_t(bytes.size()));
  length_ += bytes.size();
  return true;
}

qsizetype MappedAppendFile::keepLastLines(qsizetype count) {
  if (fd_ < 0 || !reserve(length_)) return -1;
  qint64 start = 0;
  qsizetype lines = length_ > 0 ? 1 : 0;
  // The last line's own line feed is no boundary.
  for (qint64 i = length_ - 2; i >= 0; --i) {
    if (map_[i] != '\n') continue;
    if (lines == count) {
      start = i + 1;
      break;
    }
    ++lines;
  }
  // A start of 0 means the file holds no more than count lines, so nothing moves.
  if (start == 0) return lines;
  const qint64 kept = length_ - start;
  std::memmove(map_, map_ + start, size_t(kept));
  // The freed tail becomes NUL bytes, which open() drops.
  std::memset(map_ + kept, 0, size_t(start));
  length_ = kept;
  return lines;
}

void MappedAppendFile::trim() {
  if (!map_) return;
  unmap();
  // On failure the NUL bytes stay, and the next open() drops them.
  if (::ftruncate(fd_, length_) == 0) mapped_ = length_;
}

void MappedAppendFile::close() {
  if (fd_ < 0) return;
  trim();
  ::close(fd_);
  fd_ = -1;
  mapped_ = length_ = 0;
}

bool MappedAppendFile::reserve(qint64 needed) {
  if (map_ && needed <= mapped_) return true;
  unmap();
  // Rounds up to the next step above: 100 gives 16384, and exactly 16384 gives 32768.
  const qint64 wanted = (needed / kStep + 1) * kStep;
  if (::ftruncate(fd_, wanted) != 0) return false;
  void* map = ::mmap(nullptr, size_t(wanted), PROT_READ | PROT_WRITE, MAP_SHARED, fd_, 0);
  if (map == MAP_FAILED) return false;
  map_ = static_cast<char*>(map);
  mapped_ = wanted;
  return true;
}

void MappedAppendFile::unmap() {
  if (map_) ::munmap(map_, size_t(mapped_));
  map_ = nullptr;
}

}  // namespace tovantra::platform
