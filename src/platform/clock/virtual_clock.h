// A clock whose time moves only when its owner moves it.
//
// Timers armed on it wait for their virtual due time; AdvanceTo runs every
// timer that falls due on the way, in order of due time (in order of arming
// for equal times), with the clock standing at that time while the timer's
// handler runs. A Pause advances the clock by its interval the same way, so a
// step that pauses 50 ms sees the timers of those 50 ms fire inside it.
//
// Work that takes no show time (a picture decoding on a worker thread, queued
// signals) is finished by the settle routine, which the clock runs with time
// standing still after every timer it fires; by default it delivers the
// events already posted.
//
//   VirtualClock clock;
//   window.set_clock(&clock);
//   clock.set_settle([&] { WaitForDecodes(); });
//   while (playing) { grab(clock.NowMs()); clock.AdvanceTo(clock.NowMs() + 33); }
#pragma once

#include <functional>
#include <vector>

#include "platform/clock/show_clock.h"

namespace orv::clock {

class VirtualClock : public ShowClock {
 public:
  VirtualClock();
  ~VirtualClock() override;

  int64_t NowMs() const override { return now_; }
  bool Pause(Wait kind, int ms) override;
  bool Pausing() const override { return pausing_; }
  std::unique_ptr<TimerEngine> CreateEngine(ShowTimer* owner) override;

  // Fires every timer due at or before `t`, then stands at `t` (or later,
  // when a pause inside a handler went past it; time never goes back).
  void AdvanceTo(int64_t t);
  // The earliest due time of an armed timer; -1 when none is armed.
  int64_t NextDue() const;
  // Runs after every timer fired and at the end of each advance.
  void set_settle(std::function<void()> settle) { settle_ = std::move(settle); }
  // Number of timers fired so far.
  int64_t fired() const { return fired_; }

 private:
  class Engine;
  friend class Engine;
  Engine* NextEngine(int64_t until) const;
  void Settle();

  int64_t now_ = 0;
  int64_t arming_ = 0;
  int64_t fired_ = 0;
  bool pausing_ = false;
  std::vector<Engine*> engines_;
  std::function<void()> settle_;
};

}  // namespace orv::clock
