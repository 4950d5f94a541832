#include "core/report_failure.h"

#include "core/debug_log.h"

namespace tovantra::core {

void ReportFailure(Reporter& reporter, const QString& text) {
  ReportFailure(reporter, text, text);
}

// The log line goes first: a program killed while the box waits for the user still has it.
void ReportFailure(Reporter& reporter, const QString& shown, const QString& logged) {
  WriteDebugLog(logged);
  reporter.Message(shown);
}

void ReportWarning(Reporter& reporter, const QString& text) {
  WriteDebugLog(text);
  reporter.Warning(text);
}

}  // namespace tovantra::core
