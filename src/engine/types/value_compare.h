#pragma once

#include "engine/types/value.h"

namespace tovantra::engine {

// Orders two values the way index order and filters need: blank before anything, numbers (and
// dates, times, logicals) by magnitude, text by character (optionally without regard to case),
// binary by byte. Returns <0, 0 or >0.
int compareValues(const Value& a, const Value& b, bool caseInsensitive = false);

}  // namespace tovantra::engine
