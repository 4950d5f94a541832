// HP Roman-8, which neither Windows nor every iconv converts, done by table on every system.
// Same contracts as decodeCodePage() and encodeCodePage().
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

namespace tovantra::platform {

QString decodeRoman8(const char* data, int length);
QByteArray encodeRoman8(QStringView text, bool* lossless);

}  // namespace tovantra::platform
