/*
 * Runs show timers and short pauses in real time. A ShowTimer keeps the interval and mode asked
 * for, while an engine made by its current clock does the counting and calls Fire on expiry, which
 * emits timeout. Pauses run a nested event loop under one flag shared by every WallClock, so a
 * pause requested from a handler during another returns false at once.
 */
#include "platform/clock/show_clock.h"

#include "platform/clock/input_hold.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

namespace orv::clock {
namespace {

// Only the UI thread pauses; the flag marks the one pause that may run.
bool g_pausing = false;

class QtTimerEngine : public TimerEngine {
 public:
  explicit QtTimerEngine(ShowTimer* owner) {
    QObject::connect(&timer_, &QTimer::timeout, owner, &ShowTimer::Fire);
  }
  void Start(int ms, bool single_shot, Qt::TimerType type) override {
    timer_.setSingleShot(single_shot);
    timer_.setTimerType(type);
    timer_.start(ms);
  }
  void Stop() override { timer_.stop(); }
  bool Active() const override { return timer_.isActive(); }

 private:
  QTimer timer_;
};

}  // namespace

bool PauseWithEvents(int ms) {
  if (g_pausing || QCoreApplication::instance() == nullptr) return false;
  g_pausing = true;
  QEventLoop loop;
  // The input is held, not left unseen: a key ends the pause, and is
  // handled once the waits have unwound.
  InputHold hold([&loop] { loop.quit(); });
  // Quitting a loop that has not started has no effect, so a key already kept by an outer hold
  // must skip exec, or the pause would run its full time.
  if (!hold.key_waiting()) {
    QTimer done;
    done.setSingleShot(true);
    done.setTimerType(Qt::PreciseTimer);
    QObject::connect(&done, &QTimer::timeout, &loop, &QEventLoop::quit);
    done.start(ms < 0 ? 0 : ms);
    loop.exec();
  }
  g_pausing = false;
  return true;
}

bool PauseActive() { return g_pausing; }

WallClock::WallClock() { started_.start(); }

bool WallClock::Pause(Wait kind, int ms) { return PauseWithEvents(Interval(kind, ms)); }

bool WallClock::Pausing() const { return g_pausing; }

std::unique_ptr<TimerEngine> WallClock::CreateEngine(ShowTimer* owner) {
  return std::make_unique<QtTimerEngine>(owner);
}

ShowClock& SystemClock() {
  static WallClock clock;
  return clock;
}

// The engine comes last because creating it uses clock_ and connects to the finished QObject base.
ShowTimer::ShowTimer(Wait kind, QObject* parent)
    : QObject(parent), kind_(kind), clock_(&SystemClock()), engine_(clock_->CreateEngine(this)) {}

ShowTimer::~ShowTimer() = default;

void ShowTimer::SetClock(ShowClock* clock) {
  if (clock == nullptr) clock = &SystemClock();
  if (clock == clock_) return;
  engine_->Stop();
  engine_ = clock->CreateEngine(this);
  clock_ = clock;
}

void ShowTimer::start() { start(interval_, kind_); }

void ShowTimer::start(int ms) { start(ms, kind_); }

void ShowTimer::start(int ms, Wait kind) {
  // The interval is stored even for a one-off kind: after start(100, Wait::kKeyDeferral), a plain
  // start() asks for 100 ms again, under the timer's own kind.
  setInterval(ms);
  engine_->Start(clock_->Interval(kind, interval_), single_shot_, type_);
}

void ShowTimer::stop() { engine_->Stop(); }

bool ShowTimer::isActive() const { return engine_->Active(); }

void ShowTimer::Fire() { emit timeout(); }

}  // namespace orv::clock
