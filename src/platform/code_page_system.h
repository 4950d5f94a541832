// The system's own converters behind code_page_text.h, for the pages it numbers (HP Roman-8 is
// done by table before them). Same contracts as the functions there.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

namespace tovantra::platform {

bool systemCodePageConvertible(int codePage);
QString systemDecodeCodePage(int codePage, const char* data, int length);
QByteArray systemEncodeCodePage(int codePage, QStringView text, bool* lossless);

}  // namespace tovantra::platform
