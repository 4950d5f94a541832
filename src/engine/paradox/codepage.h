#pragma once

#include <QByteArray>
#include <QString>

#include <array>
#include <memory>

namespace tovantra::engine {

// Text conversion for one Paradox code page (the DOS or Windows code page stored in the table
// header). Single-byte pages decode through a 256-entry table built once; multi-byte pages (936 and
// the other East Asian ones) go through the system's converter each time.
class CodePage {
 public:
  // Shared converter for `codePage`; 0 takes the page that the sort order implies. A page this
  // program does not know, or whose converter this system lacks, still reads and writes plain
  // ASCII text (every page that tables use agrees with ASCII there), so such tables stay readable
  // while their text is ASCII; other text raises EngineError naming the page, never wrong letters.
  // Thread-compatible: converters are created once and never change.
  static const CodePage& forTable(int codePage, const QString& sortOrder);
  static const CodePage& forNumber(int codePage);

  int number() const { return number_; }
  // Why only ASCII text converts ("code page 12345 is unknown"); empty when the page is usable.
  const QString& unusableReason() const { return unusable_; }
  // Decodes `len` bytes; a NUL ends the text (alpha fields are NUL-padded). On an unusable page,
  // bytes beyond ASCII raise EngineError.
  QString decode(const char* data, int len) const;
  // Length of the text in `len` bytes (up to a NUL) when those bytes are already its UTF-8 form
  // (plain ASCII on a page that agrees with ASCII there), else -1: the caller may then use the
  // bytes as they stand instead of decoding them.
  int utf8IdentityLength(const char* data, int len) const;
  // Encodes `text`; characters the page cannot hold become '?'. `lossless` (optional) tells.
  // On an unusable page, text that is not ASCII raises EngineError.
  QByteArray encode(const QString& text, bool* lossless = nullptr) const;
  // encode() straight into `out`, without a buffer of its own, for writers that encode whole
  // tables: returns the number of bytes the text takes, having written them only when they fit in
  // `capacity`. -1 on a multi-byte page, where the caller uses encode().
  int encodeInto(const QString& text, char* out, int capacity) const;
  // The number of bytes encode() gives for `text`.
  int encodedLength(const QString& text) const;

  // `convertible`: whether the system has a converter for the page (tests say no to see how a
  // page without one behaves).
  CodePage(int number, bool convertible);
  ~CodePage();

 private:
  char encodeChar(char16_t c, const QString& text, bool& exact) const;
  QString decodeMultiByte(const char* data, int len) const;
  QByteArray encodeMultiByte(const QString& text, bool* lossless) const;
  void becomeAsciiOnly(const QString& reason);
  [[noreturn]] void refuse(const QString& what) const;
  [[noreturn]] void refuseBytes(const char* data, int len) const;

  int number_;
  QString unusable_;
  bool singleByte_ = true;
  bool asciiIdentity_ = false;  // bytes below 0x80 are ASCII: plain text decodes in bulk
  std::array<char16_t, 256> toUnicode_{};
  struct Reverse;
  std::unique_ptr<Reverse> fromUnicode_;
};

}  // namespace tovantra::engine
