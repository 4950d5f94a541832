#include "core/clock.h"

#include <QElapsedTimer>

namespace tovantra::core {

MonotonicClock steadyClock() {
  return [] {
    static const QElapsedTimer started = [] {
      QElapsedTimer timer;
      timer.start();
      return timer;
    }();
    return started.elapsed();
  };
}

Throttle::Throttle(qint64 intervalMs, MonotonicClock clock)
    : intervalMs_(intervalMs), clock_(std::move(clock)) {}

bool Throttle::Due() {
  const qint64 now = clock_();
  if (armed_ && now - last_ < intervalMs_) return false;
  armed_ = true;
  last_ = now;
  return true;
}

}  // namespace tovantra::core
