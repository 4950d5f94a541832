// Reads the text of a registry file: an export of the Windows registry editor (REGEDIT4 or
// version 5.00) or a Wine prefix's registry ("WINE REGISTRY Version 2").
#pragma once

#include <QString>
#include <QStringList>
#include <memory>

#include "platform/reg_file_keys.h"

namespace tovantra::platform {

struct RegFileContent {
  std::shared_ptr<RegFileKeys> keys;
  QStringList skipped;  // the first lines left out, as "<source>, line <n>: <why>"
  int skippedCount = 0;
};

// A line that cannot be read costs only itself (a key line also the values under it): a file that
// a newer Wine or a hand edit made strange in one place still gives all its other keys. Throws
// RegistryError when the text is no registry file at all (empty, or another first line).
RegFileContent parseRegFile(const QString& text, const QString& source);

}  // namespace tovantra::platform
