#pragma once

#include <QString>

namespace tovantra::engine {

// Canonical form of a path for comparisons: absolute, cleaned, compared without regard to case
// (the estimating application's folders come from Windows, where case never distinguishes files).
QString canonicalPathKey(const QString& path);

}  // namespace tovantra::engine
