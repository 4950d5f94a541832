#include "platform/termination_request.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <windows.h>

namespace tovantra::platform {

namespace {

QPointer<QObject> target;
std::function<void()> requested;

// The console calls this on a thread of its own; the work is handed to the event loop.
BOOL WINAPI onConsoleEvent(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT) return FALSE;
  if (QObject* context = target.data())
    QMetaObject::invokeMethod(
        context, [] { requested(); }, Qt::QueuedConnection);
  return TRUE;
}

}  // namespace

void onTerminationRequest(QObject* context, std::function<void()> handler) {
  if (target) return;
  target = context;
  requested = std::move(handler);
  SetConsoleCtrlHandler(onConsoleEvent, TRUE);
}

}  // namespace tovantra::platform
