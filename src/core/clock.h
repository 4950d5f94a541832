// A monotonic millisecond clock that tests can replace.
#pragma once

#include <QtGlobal>
#include <functional>

namespace tovantra::core {

using MonotonicClock = std::function<qint64()>;

MonotonicClock steadyClock();

// True at most once per interval: lets frequent callers do costly work only now and then.
class Throttle {
 public:
  Throttle(qint64 intervalMs, MonotonicClock clock);
  bool Due();
  // The next Due() answers true.
  void Reset() { armed_ = false; }

 private:
  qint64 intervalMs_;
  MonotonicClock clock_;
  qint64 last_ = 0;
  bool armed_ = false;
};

}  // namespace tovantra::core
