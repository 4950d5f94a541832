// Registry files: their bytes decoded, their text parsed into keys held in memory.
#include <QFile>
#include <QStringDecoder>

#include "platform/reg_file_parser.h"
#include "platform/registry.h"
#include "platform/windows1252.h"

namespace tovantra::platform {

Registry Registry::fromText(const QString& text, const QString& source) {
  QString unified = text;
  unified.replace("\r\n", "\n");
  RegFileContent content = parseRegFile(unified, source);
  Registry registry(std::move(content.keys));
  registry.skipped_ = std::move(content.skipped);
  registry.skippedCount_ = content.skippedCount;
  return registry;
}

Registry Registry::fromBytes(const QByteArray& bytes, const QString& source) {
  QString text;
  if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
    text = QStringDecoder(QStringDecoder::Utf16)(bytes);
  } else {
    QStringDecoder utf8(QStringDecoder::Utf8);
    text = utf8(bytes);
    // Version 4 exports are in the ANSI code page, which is rarely valid UTF-8.
    if (utf8.hasError()) text = decodeWindows1252(bytes);
  }
  if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
  return fromText(text, source);
}

Registry Registry::fromFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) throw RegistryError("Cannot read " + path);
  return fromBytes(file.readAll(), path);
}

}  // namespace tovantra::platform
