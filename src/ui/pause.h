// Short waits that let the event loop run.
//
// A playback step or a re-layout waits a few milliseconds so that timers and
// paint events are delivered. The wait is a nested event loop that holds back
// keyboard and mouse input until it ends, so a key command never runs in the
// middle of the step that is waiting; a pause asked for while another one runs
// returns at once instead of nesting.
#pragma once

namespace orv::ui {

// Waits `ms` milliseconds delivering timers and paint events. Returns false, at
// once, when called while another pause is running (or without an application).
bool PauseWithEvents(int ms);

// True while a PauseWithEvents() is waiting.
bool PauseActive();

// Marks a piece of work (a step, a key command) as running, so that a second
// entry while it runs can be refused:
//   if (!guard.enter()) return;   // runs `leave` on scope exit
class ReentryGuard {
 public:
  class Scope {
   public:
    explicit Scope(ReentryGuard* g) : guard_(g) {}
    Scope(Scope&& o) noexcept : guard_(o.guard_) { o.guard_ = nullptr; }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
    ~Scope() {
      if (guard_) guard_->busy_ = false;
    }
    explicit operator bool() const { return guard_ != nullptr; }

   private:
    ReentryGuard* guard_;
  };

  // An engaged scope when the work was not running; an empty one otherwise.
  Scope enter() {
    if (busy_) return Scope(nullptr);
    busy_ = true;
    return Scope(this);
  }
  bool busy() const { return busy_; }

 private:
  bool busy_ = false;
};

}  // namespace orv::ui
