// Where a registry's keys come from: a .reg file read into memory, or on Windows the system's
// own registry. The lookups behind Registry; nothing else uses them.
#pragma once

#include <QString>
#include <optional>

#include "platform/reg_value.h"

namespace tovantra::platform {

enum class TRegRoots;

// The two views of a 64-bit registry. The keys that a 32-bit program such as the estimating
// application writes under HKEY_LOCAL_MACHINE\SOFTWARE live in the 32-bit view, which an export
// or a Wine prefix keeps under SOFTWARE\WOW6432Node; the keys of every other program in the
// 64-bit view. Keys outside SOFTWARE are the same in both.
enum class RegView { Bit32, Bit64 };

class RegistrySource {
 public:
  virtual ~RegistrySource() = default;
  virtual bool keyExists(TRegRoots root, const QString& keyPath, RegView view) const = 0;
  virtual std::optional<RegValue> value(TRegRoots root, const QString& keyPath, const QString& name,
                                        RegView view) const = 0;
};

}  // namespace tovantra::platform
