// The system's converters between Unicode and the DOS and Windows code pages (and HP Roman-8)
// that database tables store their text in, named by the page's number.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

namespace tovantra::platform {

// HP Roman-8 has no DOS or Windows number; this stands for it.
inline constexpr int kHpRoman8 = -8;

// The page's name for messages ("CP850"); empty for a page this program does not know.
QString codePageName(int codePage);

// Whether this system can convert the page: Linux through iconv, Windows through its own
// national-language support; HP Roman-8, which Windows lacks, by this program's own table.
bool codePageConvertible(int codePage);

// Decodes `length` bytes; a byte or sequence the page does not define becomes U+FFFD.
QString decodeCodePage(int codePage, const char* data, int length);

// Encodes each character on its own, so that one the page lacks becomes '?' without harming the
// rest. `lossless` (optional) tells whether any did.
QByteArray encodeCodePage(int codePage, QStringView text, bool* lossless);

}  // namespace tovantra::platform
