// Windows-1252, the ANSI code page of the Windows machines whose files this program reads: like
// Latin-1 except for 0x80-0x9F, where it keeps € ‚ ƒ „ … † ‡ ˆ ‰ Š ‹ Œ Ž ‘ ’ “ ” • – — ˜ ™ š › œ ž
// Ÿ.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>

namespace tovantra::platform {

// The five bytes the code page leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) read as the
// control characters of the same number, as Windows reads them, so they survive a round trip.
QString decodeWindows1252(QByteArrayView bytes);

// The text in Windows-1252; nullopt when it holds a character the code page lacks.
std::optional<QByteArray> encodeWindows1252(const QString& text);

// The text in Windows-1252 with each character the code page lacks written as `replacement`, as
// Windows writes it: one byte per character, a surrogate pair counting as one character.
QByteArray encodeWindows1252Lossy(const QString& text, char replacement = '?');

}  // namespace tovantra::platform
