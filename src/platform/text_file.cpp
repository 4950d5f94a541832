#include "platform/text_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <cstdio>

#include "platform/windows1252.h"

namespace tovantra::platform {

WriteError::WriteError(const QString& path)
    : std::runtime_error(
          QString("Unable to write to %1").arg(QDir::toNativeSeparators(path)).toStdString()),
      path_(path),
      message_(QString::fromStdString(what())) {}

QString decodeText(const QByteArray& bytes, TextEncoding* encoding) {
  TextEncoding found = TextEncoding::Utf8;
  QByteArrayView view(bytes);
  if (view.startsWith("\xEF\xBB\xBF")) {
    view = view.sliced(3);
    found = TextEncoding::Utf8WithBom;
  }
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString text = utf8.decode(view);
  if (utf8.hasError()) {
    text = decodeWindows1252(view);
    found = TextEncoding::Windows1252;
  }
  if (encoding) *encoding = found;
  return text;
}

std::optional<TextContent> readText(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  const QByteArray bytes = file.readAll();
  if (file.error() != QFileDevice::NoError) return std::nullopt;
  TextContent content;
  const QString text = decodeText(bytes, &content.format.encoding);
  if (!bytes.contains("\r\n") && bytes.contains('\n')) content.format.lineEnd = "\n";
  content.lines = text.split('\n');
  if (!content.lines.isEmpty() && content.lines.last().isEmpty()) content.lines.removeLast();
  for (QString& line : content.lines) {
    if (line.endsWith('\r')) line.chop(1);
  }
  return content;
}

std::optional<QStringList> readLines(const QString& path) {
  auto content = readText(path);
  if (!content) return std::nullopt;
  return std::move(content->lines);
}

namespace {

QByteArray joinedUtf8(const QStringList& lines, const QByteArray& lineEnd) {
  QByteArray bytes;
  for (const QString& line : lines) {
    bytes += line.toUtf8();
    bytes += lineEnd;
  }
  return bytes;
}

std::optional<QByteArray> joined1252(const QStringList& lines, const QByteArray& lineEnd) {
  QByteArray bytes;
  for (const QString& line : lines) {
    const auto encoded = encodeWindows1252(line);
    if (!encoded) return std::nullopt;
    bytes += *encoded;
    bytes += lineEnd;
  }
  return bytes;
}

QByteArray encoded(const TextContent& content) {
  const TextFormat& format = content.format;
  if (format.encoding == TextEncoding::Windows1252) {
    if (auto bytes = joined1252(content.lines, format.lineEnd)) return *bytes;
  }
  const QByteArray bom = format.encoding == TextEncoding::Utf8WithBom ? "\xEF\xBB\xBF" : "";
  return bom + joinedUtf8(content.lines, format.lineEnd);
}

// Writes beside the target and renames over it, without waiting for the disk.
bool replaceCached(const QString& path, const QByteArray& bytes) {
  const QString temporary = path + ".new~";
  QFile file(temporary);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  const bool written = file.write(bytes) == bytes.size() && file.flush();
  file.close();
  if (written && std::rename(QFile::encodeName(temporary).constData(),
                             QFile::encodeName(path).constData()) == 0)
    return true;
  QFile::remove(temporary);
  return false;
}

}  // namespace

bool writeLines(const QString& path, const QStringList& lines, Durability durability) {
  return writeText(path, {lines, TextFormat{}}, durability);
}

bool writeText(const QString& path, const TextContent& content, Durability durability) {
  const QFileInfo existing(path);
  // Windows refuses to overwrite a read-only file; replacing it by rename would not.
  if (existing.exists() && (!existing.isFile() || !existing.isWritable())) return false;
  const QByteArray bytes = encoded(content);
  if (durability == Durability::Cached) return replaceCached(path, bytes);
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  if (file.write(bytes) != bytes.size()) {
    file.cancelWriting();
    return false;
  }
  return file.commit();
}

void writeTextOrThrow(const QString& path, const TextContent& content) {
  if (!writeText(path, content)) throw WriteError(path);
}

void writeLinesOrThrow(const QString& path, const QStringList& lines) {
  writeTextOrThrow(path, {lines, TextFormat{}});
}

}  // namespace tovantra::platform
