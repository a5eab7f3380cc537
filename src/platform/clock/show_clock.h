// The clock that times a show: the step timer, the deferrals after keys and
// re-layouts, the steps of a transition, the blink of a marked region and the
// short pauses that let events run.
//
// Every timer of the show window is a ShowTimer member, and every pause goes
// through ShowClock::Pause, each named by what it waits for (Wait). The clock
// decides what that means:
//
//   - WallClock (the viewer): Qt timers and a nested event loop, the
//     intervals as asked;
//   - VirtualClock (video export, tests): time stands still until the owner
//     advances it, and timers fire in order of their virtual due time;
//   - a policy derived from either may change what a kind of wait costs
//     (Interval) or how a pause runs (Pause) without touching the callers.
//
//   ShowTimer blink(Wait::kBlink);          // a member; the wall clock by default
//   blink.setInterval(100);
//   connect(&blink, &ShowTimer::timeout, this, &Window::OnBlink);
//   blink.SetClock(&virtual_clock);         // the owner switches all its timers
//
// All of it runs on the thread of the objects it times (the UI thread).
#pragma once

#include <QElapsedTimer>
#include <QObject>

#include <cstdint>
#include <memory>

namespace orv::clock {

// What a timer or a pause waits for.
enum class Wait {
  kStepTimer,      // a frame's display time (the step timer)
  kKeyDeferral,    // the step a key, a film's end or a re-layout schedules
  kLauncher,       // the deferred re-layout task
  kLookahead,      // the look ahead once a frame is on screen
  kEffectStep,     // one step of a transition (EffectDelay)
  kBlink,          // the blink of a marked region
  kMediaEnd,       // the end of a sound's or a film's selection
  kStepPause,      // the pause of a playback step before it presents
  kStartPause,     // the pause of the panel's Start
  kRelayoutPause,  // the pause of re-laying out a maximised window
};

class ShowTimer;

// The working part of one ShowTimer on one clock.
class TimerEngine {
 public:
  virtual ~TimerEngine() = default;
  // Arms the timer to fire after `ms` (already the clock's interval).
  virtual void Start(int ms, bool single_shot, Qt::TimerType type) = 0;
  virtual void Stop() = 0;
  virtual bool Active() const = 0;
};

class ShowClock {
 public:
  virtual ~ShowClock() = default;
  // Milliseconds on this clock since it began.
  virtual int64_t NowMs() const = 0;
  // What a wait of `kind` asked for `ms` lasts on this clock. The wall and
  // virtual clocks keep it as asked.
  virtual int Interval(Wait kind, int ms) const { return ms < 0 ? 0 : ms; }
  // A short wait that delivers timers and paint events but holds back
  // keyboard and mouse input; a key press ends it early (the key is handled
  // once the waits have unwound, see InputHold). Returns false, at once,
  // when another pause of this clock is running (pauses never nest).
  virtual bool Pause(Wait kind, int ms) = 0;
  // True while a Pause of this clock runs.
  virtual bool Pausing() const = 0;
  // The engine behind `owner`; it calls ShowTimer::Fire when it expires.
  virtual std::unique_ptr<TimerEngine> CreateEngine(ShowTimer* owner) = 0;
};

// The real clock: Qt timers and a nested event loop.
class WallClock : public ShowClock {
 public:
  WallClock();
  int64_t NowMs() const override { return started_.elapsed(); }
  bool Pause(Wait kind, int ms) override;
  bool Pausing() const override;
  std::unique_ptr<TimerEngine> CreateEngine(ShowTimer* owner) override;

 private:
  QElapsedTimer started_;
};

// The wall clock every timer and pause uses unless its owner names another.
ShowClock& SystemClock();

// The pause of the wall clock: waits `ms` delivering timers and paint events,
// in a nested event loop that holds back user input (InputHold) and ends at
// a key press. False, at once, when a pause is already running or there is
// no application.
bool PauseWithEvents(int ms);
bool PauseActive();

// A timer with QTimer's interface, run by a ShowClock.
class ShowTimer : public QObject {
  Q_OBJECT

 public:
  explicit ShowTimer(Wait kind, QObject* parent = nullptr);
  ~ShowTimer() override;

  // Moves the timer to `clock` (nullptr: the system clock). A running timer
  // is stopped: the owner re-arms what it needs on the new clock.
  void SetClock(ShowClock* clock);
  ShowClock* clock() const { return clock_; }
  Wait kind() const { return kind_; }

  void setSingleShot(bool single) { single_shot_ = single; }
  bool isSingleShot() const { return single_shot_; }
  void setTimerType(Qt::TimerType type) { type_ = type; }
  // The interval as the caller asked it (the clock may run it shorter).
  void setInterval(int ms) { interval_ = ms < 0 ? 0 : ms; }
  int interval() const { return interval_; }

  void start();
  void start(int ms);
  // Arms once for another kind of wait than the timer's own (the step timer
  // also carries the 100 ms deferral of a key).
  void start(int ms, Wait kind);
  void stop();
  bool isActive() const;

  // Called by the engine when the timer expires.
  void Fire();

 signals:
  void timeout();

 private:
  Wait kind_;
  ShowClock* clock_;
  std::unique_ptr<TimerEngine> engine_;
  bool single_shot_ = false;
  Qt::TimerType type_ = Qt::CoarseTimer;
  int interval_ = 0;
};

}  // namespace orv::clock
