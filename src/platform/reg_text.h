// The small pieces that the lines of a registry file are made of: quoted texts with their
// escapes, Wine's escaped key paths, hexadecimal numbers and byte lists.
#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace tovantra::platform {

// Why one line of a registry file cannot be read.
struct RegLineError {
  QString what;
};

// How a file escapes characters. The registry editor escapes only '\' and '"'. Wine also
// writes control characters as C escapes (\n, \0 and other octal numbers) and every character
// beyond ASCII as \x with up to 4 hexadecimal digits: "B\xe2timent" is "Bâtiment".
enum class RegEscapes { Editor, Wine };

// The quoted text whose opening '"' is at `pos`; `pos` ends after the closing quote. Throws
// RegLineError when the quote is not closed.
QString readQuoted(const QString& line, qsizetype& pos, RegEscapes escapes);

// The key path of a Wine key line ("[Software\\Wine] 1700000000"): the text after the '[' up to
// the first unescaped ']', unescaped, so that its "\\" separate key names. Throws RegLineError
// when there is no closing ']'.
QString readWineKeyPath(const QString& line);

// 1 to `maxDigits` hexadecimal digits and nothing else; nullopt otherwise.
std::optional<quint32> hexNumber(const QString& digits, int maxDigits);

// "01,02,ff" as bytes; throws RegLineError naming an item that is not two hexadecimal digits.
QByteArray readHexBytes(const QString& list);

}  // namespace tovantra::platform
