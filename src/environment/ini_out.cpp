#include "environment/ini_out.h"

#include <algorithm>

#include "environment/registry_values.h"

namespace tovantra::environment {

void TIniOut::setFileName(const QString& name) {
  if (!ChangeExt) {
    fileName_ = name;
    return;
  }
  // The extension is what follows the last dot of the last part of the path, whichever
  // separator ("\\", "/" or a drive's ":") ends the folder part.
  const qsizetype folderEnd =
      std::max({name.lastIndexOf('\\'), name.lastIndexOf('/'), name.lastIndexOf(':')});
  const qsizetype dot = name.lastIndexOf('.');
  const QString base = dot > folderEnd ? name.left(dot) : name;
  fileName_ = (base + ".INI").toUpper();
}

QString TIniOut::ReadRegString(const QString& keyPath, const QString& valueName,
                               const QString& defaultValue) const {
  platform::RegAccessor accessor(registry_);
  if (!OpenRegKey(accessor, keyPath)) return defaultValue;
  return ReadStringOr(accessor, valueName, defaultValue);
}

bool TIniOut::OpenRegKey(platform::RegAccessor& accessor, const QString& keyPath) const {
  accessor.setRootKey(RegistryRoot);
  accessor.closeKey();
  return accessor.openKey(keyPath, true);
}

}  // namespace tovantra::environment
