// A failure the user is told about and the debug log keeps.
#pragma once

#include <QString>

#include "core/reporter.h"

namespace tovantra::core {

// Shows the text in a message box and writes it to the debug log.
void ReportFailure(Reporter& reporter, const QString& text);
// The same, for the failures whose log line is worded differently from the box.
void ReportFailure(Reporter& reporter, const QString& shown, const QString& logged);
// Shows the text in a warning box and writes it to the debug log.
void ReportWarning(Reporter& reporter, const QString& text);

}  // namespace tovantra::core
