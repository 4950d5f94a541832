#include "platform/version_constants.h"
#include "platform/version.h"

namespace tovantra::platform {

// Linux executables carry no version resource: the texts are compiled in.
VersionInfo programVersion() {
  using namespace version;
  return VersionInfo{kProductName,    kFileDescription, kComments,      kFileVersion,
                     kProductVersion, kCompanyName,     kLegalCopyright};
}

}  // namespace tovantra::platform
