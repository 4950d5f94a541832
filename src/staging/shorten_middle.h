// Fitting a long text into a width by keeping its head and tail around "..".
#pragma once

#include <QString>

namespace tovantra::staging {

// The text unchanged when it fits; otherwise its first and last (maxLength - 2) / 2 characters
// around "..", or just its first maxLength characters when that half would be empty.
QString ShortenMiddle(const QString& text, int maxLength);

}  // namespace tovantra::staging
