// Whole-file text reads and replacing writes, in the line format the Windows program used.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <stdexcept>

namespace tovantra::platform {

// A write the system refused; the message names the file as the user should see it.
class WriteError : public std::runtime_error {
 public:
  explicit WriteError(const QString& path);
  QString message() const { return message_; }
  QString path() const { return path_; }

 private:
  QString path_;
  QString message_;
};

// Files made on Windows are often in its ANSI code page rather than UTF-8: bytes that are not
// valid UTF-8 are read as Latin-1 so that such a file still reads instead of turning into "?".
QString decodeText(const QByteArray& bytes);

// Lines of a text file, CR LF or LF separated; nullopt when the file cannot be read.
std::optional<QStringList> readLines(const QString& path);

enum class Durability {
  Synced,  // on disk before the call returns: settings and logs the user keeps
  Cached,  // left to the system's cache: diagnostics rewritten many times a second
};

// Replaces the file with the lines, each ended by CR LF. The old file stays whole until the new
// one is complete, so a failed write never leaves half a file behind. Returns false on failure.
bool writeLines(const QString& path, const QStringList& lines,
                Durability durability = Durability::Synced);

// As writeLines, but a failure raises WriteError ("Unable to write to <path>").
void writeLinesOrThrow(const QString& path, const QStringList& lines);

}  // namespace tovantra::platform
