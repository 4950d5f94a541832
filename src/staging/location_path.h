// The full path of a location, walked up its parent links in "Location.db".
#pragma once

#include <QString>

#include <stdexcept>

#include "engine/table.h"

namespace tovantra::staging {

// Parent links that lead back to a location already on the path: the tree is broken there.
class LocationCycle : public std::runtime_error {
 public:
  explicit LocationCycle(qint64 link) : std::runtime_error("location cycle"), Link(link) {}
  qint64 Link;  // the location met a second time
};

inline const QString kLinkLocationIndex = QStringLiteral("Link_location");

// The names of the location's ancestors from the top down to its own, joined by "\", looked up
// through the source's index "Link_location" (made current here). Throws LocationCycle when the
// walk meets a location a second time.
QString LocationPath(engine::Table& source, qint64 link);

}  // namespace tovantra::staging
