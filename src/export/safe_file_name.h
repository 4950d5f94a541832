// The export file's name: made from the project's long name and the phase's name, so it must
// be a plain name that Windows, where the ERP reads the import folder, accepts as it stands.
#pragma once

#include <QString>

namespace tovantra::exporting {

// Punctuation, blanks, the characters Windows refuses in a file name (\ " ? | * : < >) and
// control characters become "_"; a run of "_" becomes one; a leading digit gets a "_" before
// it. The result is the same on every platform.
QString SafeFileName(const QString& text);

}  // namespace tovantra::exporting
