#include "engine/types/late_errors.h"

#include <QMutex>
#include <QtGlobal>

namespace tovantra::engine {

namespace {

QMutex handlerMutex;
LateErrorHandler& handler() {
  static LateErrorHandler h;
  return h;
}

}  // namespace

void setLateErrorHandler(LateErrorHandler h) {
  const QMutexLocker lock(&handlerMutex);
  handler() = std::move(h);
}

void reportLateError(const QString& message) {
  LateErrorHandler h;
  {
    const QMutexLocker lock(&handlerMutex);
    h = handler();
  }
  if (h)
    h(message);
  else
    qWarning("%s", qUtf8Printable(message));
}

}  // namespace tovantra::engine
