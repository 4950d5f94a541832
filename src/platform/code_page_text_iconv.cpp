#include "platform/code_page_system.h"
#include "platform/code_page_text.h"

#include <iconv.h>

#include <cerrno>
#include <string>

namespace tovantra::platform {

namespace {

// One converter, closed with the object.
class Converter {
 public:
  Converter(const QByteArray& to, const QByteArray& from)
      : cd_(iconv_open(to.constData(), from.constData())) {}
  ~Converter() {
    if (ok()) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  bool ok() const { return cd_ != iconv_t(-1); }
  std::size_t operator()(char** in, std::size_t* inLeft, char** out, std::size_t* outLeft) {
    return iconv(cd_, in, inLeft, out, outLeft);
  }
  void reset() { iconv(cd_, nullptr, nullptr, nullptr, nullptr); }

 private:
  iconv_t cd_;
};

QByteArray iconvName(int codePage) {
  return codePageName(codePage).toLatin1();
}

}  // namespace

bool systemCodePageConvertible(int codePage) {
  const QByteArray name = iconvName(codePage);
  return !name.isEmpty() && Converter("UTF-16LE", name).ok();
}

QString systemDecodeCodePage(int codePage, const char* data, int length) {
  Converter cd("UTF-16LE", iconvName(codePage));
  if (!cd.ok()) return QString::fromLatin1(data, length);
  QString out;
  std::string buffer(std::size_t(length) * 4 + 16, '\0');
  char* in = const_cast<char*>(data);
  std::size_t inLeft = std::size_t(length);
  while (inLeft > 0) {
    char* outPtr = buffer.data();
    std::size_t outLeft = buffer.size();
    const std::size_t rc = cd(&in, &inLeft, &outPtr, &outLeft);
    out += QString::fromUtf16(reinterpret_cast<const char16_t*>(buffer.data()),
                              qsizetype((buffer.size() - outLeft) / 2));
    if (rc == std::size_t(-1) && inLeft > 0) {
      if (errno == E2BIG) continue;
      out += QChar(0xFFFD);  // undecodable byte: skip it and go on
      ++in;
      --inLeft;
    }
  }
  return out;
}

QByteArray systemEncodeCodePage(int codePage, QStringView text, bool* lossless) {
  Converter cd(iconvName(codePage), "UTF-16LE");
  if (!cd.ok()) {
    if (lossless) *lossless = false;
    return text.toLatin1();
  }
  bool exact = true;
  QByteArray out;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const qsizetype units = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
    char* in = reinterpret_cast<char*>(const_cast<QChar*>(text.data() + i));
    std::size_t inLeft = std::size_t(units) * 2;
    char buf[16];
    char* outPtr = buf;
    std::size_t outLeft = sizeof buf;
    if (cd(&in, &inLeft, &outPtr, &outLeft) == std::size_t(-1)) {
      out += '?';
      exact = false;
      cd.reset();
    } else {
      out.append(buf, qsizetype(sizeof buf - outLeft));
    }
    i += units - 1;
  }
  if (lossless) *lossless = exact;
  return out;
}

}  // namespace tovantra::platform
