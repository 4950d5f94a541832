#include "environment/registry_values.h"

#include "core/debug_log.h"

namespace tovantra::environment {

QString ReadStringOr(const platform::RegAccessor& accessor, const QString& name,
                     const QString& fallback) {
  if (!accessor.valueExists(name)) return fallback;
  try {
    return accessor.readString(name);
  } catch (const platform::RegistryError& error) {
    core::WriteDebugLog("Registry " + accessor.currentPath() + "\\" + name + ": " +
                        error.message() + "; read as \"" + fallback + "\"");
    return fallback;
  }
}

}  // namespace tovantra::environment
