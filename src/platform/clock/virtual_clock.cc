/*
 * Simulates time for timers: each engine registers with its clock, and AdvanceTo repeatedly picks
 * the earliest due one, moves the time there, fires its owner and settles. Handlers may start,
 * stop or pause during an advance, because the next engine is looked up afresh each round. Engines
 * hold a plain pointer to the clock, so the clock must outlive the timers on it.
 */
#include "platform/clock/virtual_clock.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <algorithm>

namespace orv::clock {

class VirtualClock::Engine : public TimerEngine {
 public:
  Engine(VirtualClock* clock, ShowTimer* owner) : clock_(clock), owner_(owner) {
    clock_->engines_.push_back(this);
  }
  ~Engine() override {
    auto& all = clock_->engines_;
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
  }
  void Start(int ms, bool single_shot, Qt::TimerType) override {
    active_ = true;
    single_shot_ = single_shot;
    period_ = std::max(0, ms);
    due_ = clock_->now_ + period_;
    // Each arming takes a new number, so a restarted timer goes behind others already armed for
    // the same due time.
    order_ = clock_->arming_++;
  }
  void Stop() override { active_ = false; }
  bool Active() const override { return active_; }

  bool active_ = false;
  bool single_shot_ = false;
  int period_ = 0;
  int64_t due_ = 0;
  int64_t order_ = 0;
  VirtualClock* clock_;
  ShowTimer* owner_;
};

VirtualClock::VirtualClock()
    : settle_([] {
        if (QCoreApplication::instance() != nullptr)
          QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
      }) {}

VirtualClock::~VirtualClock() = default;

std::unique_ptr<TimerEngine> VirtualClock::CreateEngine(ShowTimer* owner) {
  return std::make_unique<Engine>(this, owner);
}

VirtualClock::Engine* VirtualClock::NextEngine(int64_t until) const {
  Engine* next = nullptr;
  for (Engine* e : engines_) {
    if (!e->active_ || e->due_ > until) continue;
    if (next == nullptr || e->due_ < next->due_ ||
        (e->due_ == next->due_ && e->order_ < next->order_))
      next = e;
  }
  return next;
}

int64_t VirtualClock::NextDue() const {
  const Engine* e = NextEngine(INT64_MAX);
  return e != nullptr ? e->due_ : -1;
}

void VirtualClock::Settle() {
  if (settle_) settle_();
}

void VirtualClock::AdvanceTo(int64_t t) {
  while (Engine* e = NextEngine(t)) {
    now_ = std::max(now_, e->due_);
    if (e->single_shot_) {
      // Disarmed before Fire, so a handler that starts this timer again is not undone afterwards.
      e->active_ = false;
    } else {
      // A repeating timer of interval 0 moves on by one millisecond, so
      // that time passes and the advance ends.
      e->due_ = now_ + std::max(1, e->period_);
      e->order_ = arming_++;
    }
    ++fired_;
    e->owner_->Fire();
    Settle();
  }
  // A pause in a handler may have passed t: in AdvanceTo(100), a handler at 40 that pauses 80 ms
  // leaves the time at 120, and it stays there.
  now_ = std::max(now_, t);
  Settle();
}

bool VirtualClock::Pause(Wait kind, int ms) {
  if (pausing_) return false;
  pausing_ = true;
  // Runs a nested advance, usually from inside a handler, so other timers due within the pause
  // fire before this returns.
  AdvanceTo(now_ + Interval(kind, ms));
  pausing_ = false;
  return true;
}

}  // namespace orv::clock
