// Copying a query row into a staging row field by field, by the staging field's name.
#pragma once

#include <QString>

#include "engine/table.h"

namespace tovantra::staging {

// The value that a staging field of `def`'s type takes from `column` of `source`: a missing
// number becomes 0, a missing text empty, a text longer than an alpha field is cut to its width.
engine::Value StagedValue(const engine::FieldDef& def, const engine::Dataset& source,
                          const QString& column);

// Sets every field of the staging row from the source column of the same name, except the
// fields named in `computed`.
void CopyRowByName(const engine::Dataset& source, engine::Table& staged,
                   const QStringList& computed = {});

// Text without leading and trailing blanks and control characters.
QString TrimControls(const QString& text);

}  // namespace tovantra::staging
