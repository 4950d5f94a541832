#include "core/status.h"

namespace tovantra::core {

StatusChannel::StatusChannel(Reporter& out, DebugLog& log, MonotonicClock clock)
    : out_(out), log_(log), events_(kEventIntervalMs, std::move(clock)) {}

void StatusChannel::ShowStatus(int panel, const QString& text) {
  out_.ShowPanelText(panel, text);
  if (events_.Due()) out_.ProcessEvents();
  log_.Write("Status panel: " + text);
}

}  // namespace tovantra::core
