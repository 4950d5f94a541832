// The keys and values of a registry file, held in memory for lookups.
#pragma once

#include <QHash>
#include <QMap>
#include <QString>

#include "platform/registry.h"

namespace tovantra::platform {

class RegFileKeys final : public RegistrySource {
 public:
  using Values = QMap<QString, RegValue>;  // by lower-case value name

  // The key, and its parents with it, as importing a key brings its parents into being.
  Values& makeKey(TRegRoots root, const QString& keyPath);
  // The key and everything below it.
  void deleteKey(TRegRoots root, const QString& keyPath);

  bool keyExists(TRegRoots root, const QString& keyPath, RegView view) const override;
  std::optional<RegValue> value(TRegRoots root, const QString& keyPath, const QString& name,
                                RegView view) const override;

 private:
  QHash<QString, Values> keys_;  // by root number and lower-case path
};

}  // namespace tovantra::platform
