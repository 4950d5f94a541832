// Windows drive letters as a Wine prefix maps them: the estimating application, run under Wine,
// stores paths such as "C:\Quantiv\Data" that name files in the prefix's dosdevices links.
#pragma once

#include <QString>

#include "platform/folders.h"

namespace tovantra::platform {

class DriveMap {
 public:
  DriveMap() = default;  // maps nothing: every path stays as it is
  explicit DriveMap(QString dosdevicesFolder) : dosdevices_(std::move(dosdevicesFolder)) {}

  bool isEmpty() const { return dosdevices_.isEmpty(); }
  const QString& dosdevicesFolder() const { return dosdevices_; }

  // The local path of a drive-letter path whose drive the prefix has, its names matched without
  // regard to case as Windows matches them; any other text (a Linux path, a network path, a
  // drive the prefix lacks) unchanged.
  QString toLocal(const QString& path) const;

 private:
  QString dosdevices_;
};

// The Wine prefix in use: WINEPREFIX, else ~/.wine; empty when neither is set.
QString winePrefix(const EnvLookup& env);

// The drives of that prefix; an empty map when it has no dosdevices folder.
DriveMap wineDrives(const EnvLookup& env);

}  // namespace tovantra::platform
