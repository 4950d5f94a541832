#include "platform/reg_value.h"

#include "platform/windows1252.h"

namespace tovantra::platform {

namespace {

// A string value's bytes, up to the first NUL: a stored string ends with one, and a program
// reading it as text stops there.
QString decodeRegText(QByteArray bytes, RegTextBytes encoding) {
  QString text;
  if (encoding == RegTextBytes::Utf16) {
    if (bytes.size() % 2) bytes.chop(1);
    text =
        QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2);
  } else {
    text = decodeWindows1252(bytes);
  }
  const qsizetype nul = text.indexOf(QChar(0));
  return nul < 0 ? text : text.left(nul);
}

quint32 littleEndianDword(const QByteArray& b) {
  return quint32(quint8(b[0])) | quint32(quint8(b[1])) << 8 | quint32(quint8(b[2])) << 16 |
         quint32(quint8(b[3])) << 24;
}

}  // namespace

RegValue typedRegValue(quint32 type, const QByteArray& bytes, RegTextBytes encoding) {
  RegValue v;
  v.bytes = bytes;
  v.kind = RegValue::Kind::Binary;
  switch (type) {
    case 1:
    case 2:
      v.kind = type == 1 ? RegValue::Kind::String : RegValue::Kind::ExpandString;
      v.text = decodeRegText(bytes, encoding);
      break;
    case 4:
      if (bytes.size() == 4) {
        v.kind = RegValue::Kind::Dword;
        v.dword = littleEndianDword(bytes);
      }
      break;
    case 7:
      v.kind = RegValue::Kind::MultiString;
      break;
  }
  return v;
}

}  // namespace tovantra::platform
