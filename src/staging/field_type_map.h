// The logical field types of the restructure component against the engine's physical type codes
// and the Paradox field types of this program's engine.
#pragma once

#include "engine/types/field_def.h"
#include "staging/restructure.h"

#include <optional>

namespace tovantra::staging {

// The Paradox field type a logical type stands for; none for pxUnknown and the dBASE types.
std::optional<engine::FieldType> ParadoxFieldType(TdBasePxFieldType type);
TdBasePxFieldType LogicalFieldType(engine::FieldType type);

// Lowest table level at which a table of `tableType` ("PARADOX", "DBASE") may hold the type;
// 0 when it never may.
int MinimumTableLevel(const QString& tableType, TdBasePxFieldType type);

}  // namespace tovantra::staging
