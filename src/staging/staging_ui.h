// What the staging build needs of the window that runs it: the status line, the progress bar and
// message boxes. The main window provides it; tests record what it was told.
#pragma once

#include <QString>

#include <functional>

#include "core/reporter.h"

namespace tovantra::staging {

struct StagingUi {
  // Message boxes, the progress bar (pbStatus) and keeping the window alive.
  core::Reporter& Out;
  // The window's ShowStatus: the panel's text, pending events, the debug log.
  std::function<void(int panel, const QString& text)> ShowStatus;
};

}  // namespace tovantra::staging
