// The status line that long loops report through, once per record.
#pragma once

#include <QString>

#include "core/clock.h"
#include "core/debug_log.h"
#include "core/reporter.h"

namespace tovantra::core {

class StatusChannel {
 public:
  static constexpr qint64 kEventIntervalMs = 30;

  StatusChannel(Reporter& out, DebugLog& log, MonotonicClock clock = steadyClock());

  // The panel gets every text at once; the window gets to repaint and take input at most every
  // kEventIntervalMs, which is often enough to look alive and rare enough to cost little.
  // Every text reaches the debug log as "Status panel: " + text.
  void ShowStatus(int panel, const QString& text);

 private:
  Reporter& out_;
  DebugLog& log_;
  Throttle events_;
};

}  // namespace tovantra::core
