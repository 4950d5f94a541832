#include "platform/code_page_roman8.h"

#include <algorithm>
#include <array>

namespace tovantra::platform {

namespace {

// HP Roman-8 is ASCII, then the C1 controls, then these characters from 0xA0 up; 0xFF is not
// defined. (The same table as the GNU C library's converter, so that both systems read and write
// the same text.)
constexpr std::array<char16_t, 96> kUpperHalf = {
    0x00A0, 0x00C0, 0x00C2, 0x00C8, 0x00CA, 0x00CB, 0x00CE, 0x00CF,  // 0xA0
    0x00B4, 0x02CB, 0x02C6, 0x00A8, 0x02DC, 0x00D9, 0x00DB, 0x20A4,  // 0xA8
    0x00AF, 0x00DD, 0x00FD, 0x00B0, 0x00C7, 0x00E7, 0x00D1, 0x00F1,  // 0xB0
    0x00A1, 0x00BF, 0x00A4, 0x00A3, 0x00A5, 0x00A7, 0x0192, 0x00A2,  // 0xB8
    0x00E2, 0x00EA, 0x00F4, 0x00FB, 0x00E1, 0x00E9, 0x00F3, 0x00FA,  // 0xC0
    0x00E0, 0x00E8, 0x00F2, 0x00F9, 0x00E4, 0x00EB, 0x00F6, 0x00FC,  // 0xC8
    0x00C5, 0x00EE, 0x00D8, 0x00C6, 0x00E5, 0x00ED, 0x00F8, 0x00E6,  // 0xD0
    0x00C4, 0x00EC, 0x00D6, 0x00DC, 0x00C9, 0x00EF, 0x00DF, 0x00D4,  // 0xD8
    0x00C1, 0x00C3, 0x00E3, 0x00D0, 0x00F0, 0x00CD, 0x00CC, 0x00D3,  // 0xE0
    0x00D2, 0x00D5, 0x00F5, 0x0160, 0x0161, 0x00DA, 0x0178, 0x00FF,  // 0xE8
    0x00DE, 0x00FE, 0x00B7, 0x00B5, 0x00B6, 0x00BE, 0x2014, 0x00BC,  // 0xF0
    0x00BD, 0x00AA, 0x00BA, 0x00AB, 0x25A0, 0x00BB, 0x00B1, 0xFFFD,  // 0xF8
};

constexpr char16_t kUndefined = 0xFFFD;

}  // namespace

QString decodeRoman8(const char* data, int length) {
  QString out;
  out.reserve(qMax(length, 0));
  for (int i = 0; i < length; ++i) {
    const auto byte = static_cast<unsigned char>(data[i]);
    out += QChar(byte < 0xA0 ? char16_t(byte) : kUpperHalf[byte - 0xA0]);
  }
  return out;
}

QByteArray encodeRoman8(QStringView text, bool* lossless) {
  bool exact = true;
  QByteArray out;
  out.reserve(text.size());
  const auto fail = [&] {
    out += '?';
    exact = false;
  };
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text.at(i);
    if (c.isSurrogate()) {  // nothing beyond the Basic Multilingual Plane is in the page
      if (c.isHighSurrogate() && i + 1 < text.size()) ++i;
      fail();
      continue;
    }
    const char16_t unit = c.unicode();
    const auto* found = std::find(kUpperHalf.begin(), kUpperHalf.end(), unit);
    if (unit < 0xA0)
      out += char(unit);
    else if (unit != kUndefined && found != kUpperHalf.end())
      out += char(0xA0 + (found - kUpperHalf.begin()));
    else
      fail();
  }
  if (lossless) *lossless = exact;
  return out;
}

}  // namespace tovantra::platform
