// A file that bytes are appended to through a shared memory mapping.
#pragma once

#include <QByteArrayView>
#include <QString>

namespace tovantra::platform {

// What is appended is in the system's page cache as soon as append() returns, so it outlives
// the process however that ends, and appending costs no system call. The file is lengthened
// ahead of the writes, kStep bytes at a time, and trim() or close() cut it back to what was
// written. A process that is killed leaves the rest of the last step as NUL bytes; open() drops
// them, so the next run goes on right after the last byte written.
class MappedAppendFile {
 public:
  static constexpr qint64 kStep = 16 * 1024;

  MappedAppendFile() = default;
  ~MappedAppendFile();
  MappedAppendFile(const MappedAppendFile&) = delete;
  MappedAppendFile& operator=(const MappedAppendFile&) = delete;

  // Creates the file when missing; false when it cannot be opened for writing.
  bool open(const QString& path);
  bool append(QByteArrayView bytes);
  // Drops all but the last count lines (each ended by a line feed) by moving them to the front
  // of the file: no line the file held is ever missing from it, even when the process is killed
  // during the move. Answers the number of lines now held; -1 when the file could not be mapped.
  qsizetype keepLastLines(qsizetype count);
  // Cuts the file back to what was written, for readers while it stays open; the next append
  // lengthens it again.
  void trim();
  void close();

 private:
  bool reserve(qint64 needed);
  void unmap();

  int fd_ = -1;
  char* map_ = nullptr;
  qint64 mapped_ = 0;  // length of the file and of the mapping
  qint64 length_ = 0;  // bytes written
};

}  // namespace tovantra::platform
