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

enum class TextEncoding { Utf8, Utf8WithBom, Windows1252 };

// How a text file is written: kept from the file read, so that a rewrite leaves the bytes of the
// lines it did not change as they were.
struct TextFormat {
  TextEncoding encoding = TextEncoding::Utf8;
  QByteArray lineEnd = "\r\n";
};

struct TextContent {
  QStringList lines;
  TextFormat format;
};

// Files made on Windows are often in its ANSI code page rather than UTF-8: bytes that are not
// valid UTF-8 are read as Windows-1252 so that such a file still reads instead of turning into
// "?". `encoding` (optional) tells which it was.
QString decodeText(const QByteArray& bytes, TextEncoding* encoding = nullptr);

// Lines of a text file, CR LF or LF separated, with the file's encoding and line end; nullopt
// when the file cannot be read.
std::optional<TextContent> readText(const QString& path);
std::optional<QStringList> readLines(const QString& path);

enum class Durability {
  Synced,  // on disk before the call returns: settings and logs the user keeps
  Cached,  // left to the system's cache: diagnostics rewritten many times a second
};

// Replaces the file with the lines, each ended by the format's line end, in its encoding; text
// that Windows-1252 cannot hold turns the whole file to UTF-8 rather than to "?". The old file
// stays whole until the new one is complete, so a failed write never leaves half a file behind.
// Returns false on failure.
bool writeText(const QString& path, const TextContent& content,
               Durability durability = Durability::Synced);
// UTF-8 lines ended by CR LF.
bool writeLines(const QString& path, const QStringList& lines,
                Durability durability = Durability::Synced);

// As writeText and writeLines, but a failure raises WriteError ("Unable to write to <path>").
void writeTextOrThrow(const QString& path, const TextContent& content);
void writeLinesOrThrow(const QString& path, const QStringList& lines);

}  // namespace tovantra::platform
