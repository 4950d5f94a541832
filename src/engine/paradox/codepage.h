#pragma once

#include <QByteArray>
#include <QString>

#include <array>
#include <memory>

namespace tovantra::engine {

// Text conversion for one Paradox code page (the DOS or Windows code page stored in the table
// header). Single-byte pages decode through a 256-entry table built once; multi-byte pages (936 and
// the other East Asian ones) go through iconv.
class CodePage {
 public:
  // Shared converter for `codePage`; 0 or an unknown page falls back to `fallbackName`'s page.
  // Thread-compatible: converters are created once and never change.
  static const CodePage& forTable(int codePage, const QString& sortOrder);
  static const CodePage& forNumber(int codePage);

  int number() const { return number_; }
  // Decodes `len` bytes; a NUL ends the text (alpha fields are NUL-padded).
  QString decode(const char* data, int len) const;
  // Length of the text in `len` bytes (up to a NUL) when those bytes are already its UTF-8 form
  // (plain ASCII on a page that agrees with ASCII there), else -1: the caller may then use the
  // bytes as they stand instead of decoding them.
  int utf8IdentityLength(const char* data, int len) const;
  // Encodes `text`; characters the page cannot hold become '?'. `lossless` (optional) tells.
  QByteArray encode(const QString& text, bool* lossless = nullptr) const;

  CodePage(int number, const char* iconvName);
  ~CodePage();

 private:
  QString decodeMultiByte(const char* data, int len) const;
  QByteArray encodeMultiByte(const QString& text, bool* lossless) const;

  int number_;
  QByteArray iconvName_;
  bool singleByte_ = true;
  bool asciiIdentity_ = false;  // bytes below 0x80 are ASCII: plain text decodes in bulk
  std::array<char16_t, 256> toUnicode_{};
  struct Reverse;
  std::unique_ptr<Reverse> fromUnicode_;
};

}  // namespace tovantra::engine
