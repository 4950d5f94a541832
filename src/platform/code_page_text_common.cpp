#include "platform/code_page_text.h"

#include "platform/code_page_roman8.h"
#include "platform/code_page_system.h"

namespace tovantra::platform {

QString codePageName(int codePage) {
  switch (codePage) {
    case kHpRoman8:
      return QStringLiteral("HP-ROMAN8");
    case 936:
      return QStringLiteral("GBK");
    case 950:
      return QStringLiteral("BIG5");
    case 437:
    case 737:
    case 850:
    case 852:
    case 855:
    case 857:
    case 860:
    case 861:
    case 862:
    case 863:
    case 864:
    case 865:
    case 866:
    case 869:
    case 874:
    case 932:
    case 949:
    case 1250:
    case 1251:
    case 1252:
    case 1253:
    case 1254:
    case 1255:
    case 1256:
    case 1257:
    case 1258:
      return QStringLiteral("CP%1").arg(codePage);
    default:
      return {};
  }
}

bool codePageConvertible(int codePage) {
  return codePage == kHpRoman8 || systemCodePageConvertible(codePage);
}

QString decodeCodePage(int codePage, const char* data, int length) {
  if (codePage == kHpRoman8) return decodeRoman8(data, length);
  return systemDecodeCodePage(codePage, data, length);
}

QByteArray encodeCodePage(int codePage, QStringView text, bool* lossless) {
  if (codePage == kHpRoman8) return encodeRoman8(text, lossless);
  return systemEncodeCodePage(codePage, text, lossless);
}

}  // namespace tovantra::platform
