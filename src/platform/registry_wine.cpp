// Linux: the estimating application runs under Wine, whose prefix keeps its registry as a file.
#include <QFileInfo>

#include "platform/registry_system.h"

namespace tovantra::platform {

QString systemRegistryFile(const EnvLookup& env) {
  const QString prefix = winePrefix(env);
  const QString file = prefix + "/system.reg";
  return !prefix.isEmpty() && QFileInfo(file).isFile() ? file : QString();
}

Registry systemRegistry() {
  return Registry();
}

DriveMap registryDrives(const EnvLookup& env) {
  return wineDrives(env);
}

}  // namespace tovantra::platform
