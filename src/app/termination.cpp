#include "app/termination.h"

#include <QWidget>

#include "platform/termination_request.h"

namespace tovantra::app {

void CloseOnTermination(QWidget* window) {
  platform::onTerminationRequest(window, [window] { window->close(); });
}

}  // namespace tovantra::app
