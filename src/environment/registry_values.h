// One registry value read on its own: a value of the wrong kind costs only itself.
#pragma once

#include <QString>

#include "platform/registry.h"

namespace tovantra::environment {

// The string value `name` of the accessor's open key, `fallback` when it is missing. A value
// that holds no string is written to the debug log and read as `fallback`, so that one damaged
// value neither hides the others nor stops the start of the program.
QString ReadStringOr(const platform::RegAccessor& accessor, const QString& name,
                     const QString& fallback = QString());

}  // namespace tovantra::environment
