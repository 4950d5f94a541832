#pragma once

#include "engine/types/field_def.h"
#include "engine/types/value.h"

#include <optional>

struct sqlite3_stmt;

namespace tovantra::engine {

// Binds `value` to parameter `index` of `stmt` in the form the mirrors store it: dates, times and
// timestamps as their mirror texts, numbers as numbers, bytes as blobs, everything else as UTF-8
// text. `column` is the type of the mirror column the value goes into, when known; without it
// the value's own kind decides, so that a date parameter compares with a date column.
void bindSqliteValue(sqlite3_stmt* stmt, int index, const Value& value,
                     std::optional<FieldType> column = std::nullopt);

}  // namespace tovantra::engine
