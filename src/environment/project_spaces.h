// The project spaces a user can switch between: the current one and those the estimating
// application remembers for the user.
#pragma once

#include <QString>
#include <QStringList>

#include "environment/quantiv_rec.h"
#include "platform/registry.h"

namespace tovantra::environment {

struct ProjectSpaceChoice {
  QStringList items;
  int selected = -1;  // the last item equal to the current data path
};

// The stored spaces (PATH1 to PATH4 of the user's MRUList key, in that order, empty ones left
// out, drive-letter paths mapped through the registry's drives), then the current data path unless
// it is among them. A damaged entry is logged and left out; the others still count.
ProjectSpaceChoice ProjectSpaces(const platform::Registry& registry, const TQuantivRec& rec);

// The folder a typed or chosen entry stands for: the text without a trailing separator.
QString SpaceCandidate(const QString& text);
// A project space holds both a System and a Projects folder.
bool IsProjectSpace(const QString& folder);

}  // namespace tovantra::environment
