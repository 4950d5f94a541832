#include "platform/text_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <cstdio>

namespace tovantra::platform {

WriteError::WriteError(const QString& path)
    : std::runtime_error(
          QString("Unable to write to %1").arg(QDir::toNativeSeparators(path)).toStdString()),
      path_(path),
      message_(QString::fromStdString(what())) {}

QString decodeText(const QByteArray& bytes) {
  QByteArrayView view(bytes);
  if (view.startsWith("\xEF\xBB\xBF")) view = view.sliced(3);
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString text = utf8.decode(view);
  if (!utf8.hasError()) return text;
  return QString::fromLatin1(view.data(), view.size());
}

std::optional<QStringList> readLines(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  const QString text = decodeText(file.readAll());
  if (file.error() != QFileDevice::NoError) return std::nullopt;
  QStringList lines = text.split('\n');
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  for (QString& line : lines) {
    if (line.endsWith('\r')) line.chop(1);
  }
  return lines;
}

namespace {

QByteArray joinedLines(const QStringList& lines) {
  QByteArray bytes;
  for (const QString& line : lines) {
    bytes += line.toUtf8();
    bytes += "\r\n";
  }
  return bytes;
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
  const QFileInfo existing(path);
  // Windows refuses to overwrite a read-only file; replacing it by rename would not.
  if (existing.exists() && (!existing.isFile() || !existing.isWritable())) return false;
  const QByteArray bytes = joinedLines(lines);
  if (durability == Durability::Cached) return replaceCached(path, bytes);
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  if (file.write(bytes) != bytes.size()) {
    file.cancelWriting();
    return false;
  }
  return file.commit();
}

void writeLinesOrThrow(const QString& path, const QStringList& lines) {
  if (!writeLines(path, lines)) throw WriteError(path);
}

}  // namespace tovantra::platform
