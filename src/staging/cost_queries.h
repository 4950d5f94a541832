// The two Local SQL texts that join the project's cost lines with what they cost: materials
// and labour products.
#pragma once

#include <QStringList>

namespace tovantra::staging {

// Material lines (group type "C") with their material, its category, library, unit, supplier
// and the item line's phase and revision.
QStringList MaterialQuery();
// Labour lines with their product: every labour line when `bothLevels`, else only those of
// level 0 (cost code "L0").
QStringList LaborQuery(bool bothLevels);

}  // namespace tovantra::staging
