// Creating an empty table with another table's structure.
#pragma once

#include <QString>

#include "core/reporter.h"
#include "engine/table.h"

namespace tovantra::staging {

// Creates `destination` with the fields (names, order, types, sizes, required flags; an
// autoincrement becoming a long integer) and the index definitions of `source`, and gives it
// the source's current index. Opening the source is not guarded; a failure to create the
// destination shows "Failed creating " + its name + "\r\n" + the engine's message and returns.
void CopyTableStructure(engine::Table& source, engine::Table& destination, core::Reporter& out);

}  // namespace tovantra::staging
