// A request from the system to stop the program: a kill, Ctrl+C, a closed terminal or console,
// a log-out.
#pragma once

#include <functional>

class QObject;

namespace tovantra::platform {

// Runs `handler` in the event loop of `context`'s thread when such a request arrives, instead of
// ending the process at once. Installed once; later calls are ignored.
void onTerminationRequest(QObject* context, std::function<void()> handler);

}  // namespace tovantra::platform
