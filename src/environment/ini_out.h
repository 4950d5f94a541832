// Reads one registry string with a default; the labels are read through it.
#pragma once

#include <QString>
#include <QStringList>

#include "platform/registry.h"

namespace tovantra::environment {

class TIniOut {
 public:
  explicit TIniOut(const platform::Registry& registry) : registry_(registry) {}

  // Held for users of the component; the registry read does not use them.
  void setFileName(const QString& name);
  const QString& FileName() const { return fileName_; }
  bool ChangeExt = true;
  QStringList Items;
  platform::TRegRoots RegistryRoot = platform::TRegRoots::CURRENT_USER;

  // The string value, or `defaultValue` when the key or the value is missing or holds no
  // string (that one is logged).
  QString ReadRegString(const QString& keyPath, const QString& valueName,
                        const QString& defaultValue) const;
  bool OpenRegKey(platform::RegAccessor& accessor, const QString& keyPath) const;

 private:
  const platform::Registry& registry_;
  QString fileName_;
};

}  // namespace tovantra::environment
