// The part of the registry lookup that differs between the systems: where the estimating
// application's registry is when no file is named for it.
#pragma once

#include <QString>

#include "platform/drive_map.h"
#include "platform/folders.h"
#include "platform/registry.h"

namespace tovantra::platform {

// Linux: the Wine prefix's system.reg when there is one. Windows: none, since the system's own
// registry is read.
QString systemRegistryFile(const EnvLookup& env);

// Windows: the system's own registry. Linux: an empty registry.
Registry systemRegistry();

// What the drive letters of stored paths stand for: the Wine prefix's drives on Linux; on
// Windows they are the system's own drives and need no mapping.
DriveMap registryDrives(const EnvLookup& env);

}  // namespace tovantra::platform
