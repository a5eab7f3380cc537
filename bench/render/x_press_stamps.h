// When key presses that came through the X server were made, on this
// process's steady clock: the server stamps each press with its own
// monotonic milliseconds, brought onto ours by the smallest delivery delay
// seen. The benchmarks that send keys through X read their presses here.
#pragma once

#include <QKeyEvent>

#include <chrono>
#include <cmath>
#include <vector>

namespace orv::bench {

inline double SteadyNowMs() {
  return std::chrono::duration<double, std::milli>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

class XPressStamps {
 public:
  // Takes a key press as an application event filter sees it; false for any
  // other event and for a press already taken (one press reaches several
  // objects: the window, then its widgets).
  bool Take(const QEvent* e) {
    if (e->type() != QEvent::KeyPress) return false;
    const auto* k = static_cast<const QKeyEvent*>(e);
    if (k->timestamp() == last_ts_) return false;
    last_ts_ = k->timestamp();
    const double ts = static_cast<double>(k->timestamp());
    const double delay = std::fmod(SteadyNowMs(), 4294967296.0) - ts;
    if (stamps_.empty() || delay < offset_) offset_ = delay;
    stamps_.push_back(ts);
    return true;
  }
  size_t count() const { return stamps_.size(); }
  // When press `i` was made, on SteadyNowMs()'s clock.
  double At(size_t i) const { return stamps_[i] + offset_; }

 private:
  std::vector<double> stamps_;
  double offset_ = 0;
  unsigned long long last_ts_ = 0;
};

}  // namespace orv::bench
