#include "environment/ini_out.h"

#include <QFileInfo>

#include "environment/registry_values.h"

namespace tovantra::environment {

void TIniOut::setFileName(const QString& name) {
  if (!ChangeExt) {
    fileName_ = name;
    return;
  }
  const QFileInfo info(name);
  const QString suffix = info.suffix();
  const QString base =
      suffix.isEmpty() && !name.endsWith('.') ? name : name.left(name.size() - suffix.size() - 1);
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
