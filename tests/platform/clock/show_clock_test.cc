#include "platform/clock/show_clock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/clock/input_hold.h"
#include "platform/clock/virtual_clock.h"

namespace orv::clock {
namespace {

// Records when (on its clock) and in which order timers fire.
struct Log {
  std::vector<std::string> events;
  void Watch(ShowTimer& t, const std::string& name) {
    QObject::connect(&t, &ShowTimer::timeout, [this, &t, name] {
      events.push_back(name + "@" + std::to_string(t.clock()->NowMs()));
    });
  }
};

TEST(WallClockTimer, FiresOnceAfterItsIntervalAndStopCancels) {
  ShowTimer once(Wait::kLauncher);
  once.setSingleShot(true);
  ShowTimer cancelled(Wait::kBlink);
  int fired = 0;
  int fired_cancelled = 0;
  QObject::connect(&once, &ShowTimer::timeout, [&] { ++fired; });
  QObject::connect(&cancelled, &ShowTimer::timeout, [&] { ++fired_cancelled; });
  EXPECT_EQ(once.clock(), &SystemClock());
  once.start(30);
  cancelled.start(10);
  cancelled.stop();
  EXPECT_TRUE(once.isActive());
  EXPECT_EQ(once.interval(), 30);
  QElapsedTimer waited;
  waited.start();
  while (fired == 0 && waited.elapsed() < 5000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  EXPECT_GE(waited.elapsed(), 25);
  EXPECT_EQ(fired, 1);
  EXPECT_FALSE(once.isActive());
  // Nothing more comes: it was single shot, the other one stopped.
  EXPECT_TRUE(PauseWithEvents(60));
  EXPECT_EQ(fired, 1);
  EXPECT_EQ(fired_cancelled, 0);
}

TEST(WallClockPause, RunsTimersAndRefusesToNest) {
  WallClock wall;
  ShowTimer t(Wait::kEffectStep);
  t.setSingleShot(true);
  bool nested = true;
  QObject::connect(&t, &ShowTimer::timeout, [&] {
    EXPECT_TRUE(wall.Pausing());
    nested = SystemClock().Pause(Wait::kStepPause, 50);  // the same one pause
  });
  t.start(5);
  QElapsedTimer waited;
  waited.start();
  EXPECT_TRUE(wall.Pause(Wait::kStepPause, 60));
  EXPECT_GE(waited.elapsed(), 55);
  EXPECT_FALSE(nested);
  EXPECT_FALSE(wall.Pausing());
}

// Records the input events it receives, with whether a pause was running.
class InputRecorder : public QObject {
 public:
  bool event(QEvent* e) override {
    if (e->type() != QEvent::KeyPress && e->type() != QEvent::MouseMove) return QObject::event(e);
    got.push_back(std::string(e->type() == QEvent::KeyPress ? "key" : "move") +
                  (PauseActive() || InputHold::Active() ? " inside" : " after"));
    return true;
  }
  std::vector<std::string> got;
};

// The user's input waits while a pause runs, and a key press ends the pause
// early instead of waiting unseen until it is over; all that was held comes
// afterwards, in its order, once. (Input that reaches the application: a
// window system's key comes there the same way once a loop takes input.)
TEST(WallClockPause, HoldsInputUntilItEndsAndAKeyEndsItEarly) {
  InputRecorder to;
  QElapsedTimer waited;
  {
    SCOPED_TRACE("a mouse move is held and does not end the pause");
    QTimer::singleShot(20,
                       [&] { QCoreApplication::postEvent(&to, new QEvent(QEvent::MouseMove)); });
    waited.start();
    EXPECT_TRUE(PauseWithEvents(200));
    EXPECT_GE(waited.elapsed(), 190);
    EXPECT_TRUE(to.got.empty());
    QCoreApplication::processEvents();
    EXPECT_EQ(to.got, (std::vector<std::string>{"move after"}));
  }
  to.got.clear();
  {
    SCOPED_TRACE("a key ends a long pause; what came before it stays before it");
    QTimer::singleShot(20,
                       [&] { QCoreApplication::postEvent(&to, new QEvent(QEvent::MouseMove)); });
    QTimer::singleShot(40, [&] { QCoreApplication::postEvent(&to, new QEvent(QEvent::KeyPress)); });
    waited.start();
    EXPECT_TRUE(PauseWithEvents(10000));
    EXPECT_LT(waited.elapsed(), 5000);  // a hang guard; it ends within milliseconds of the key
    std::printf("pause of 10 s, key at 40 ms: ended after %lld ms\n",
                static_cast<long long>(waited.elapsed()));
    EXPECT_TRUE(to.got.empty());
    EXPECT_FALSE(InputHold::Active());
    QCoreApplication::processEvents();
    EXPECT_EQ(to.got, (std::vector<std::string>{"move after", "key after"}));
  }
  to.got.clear();
  {
    SCOPED_TRACE("a wait inside a hold that already has a key does not start");
    InputHold outer;
    QCoreApplication::postEvent(&to, new QEvent(QEvent::KeyPress));
    QCoreApplication::processEvents();
    EXPECT_TRUE(outer.key_waiting());
    waited.start();
    EXPECT_TRUE(PauseWithEvents(10000));
    EXPECT_LT(waited.elapsed(), 100);
    EXPECT_TRUE(to.got.empty());  // still held: the outer hold is in place
  }
  QCoreApplication::processEvents();
  EXPECT_EQ(to.got, (std::vector<std::string>{"key after"}));
}

TEST(VirtualClock, FiresTimersInDueOrderWithTheClockAtTheirTime) {
  VirtualClock c;
  ShowTimer step(Wait::kStepTimer), blink(Wait::kBlink), key(Wait::kKeyDeferral),
      late(Wait::kLauncher);
  for (ShowTimer* t : {&step, &blink, &key, &late}) t->SetClock(&c);
  step.setSingleShot(true);
  key.setSingleShot(true);
  late.setSingleShot(true);
  Log log;
  log.Watch(step, "step");
  log.Watch(blink, "blink");
  log.Watch(key, "key");
  log.Watch(late, "late");
  step.start(250);
  blink.start(100);  // repeating
  key.start(100);    // same due time as the blink, armed after it
  late.start(1000);
  EXPECT_EQ(c.NextDue(), 100);
  c.AdvanceTo(300);
  EXPECT_EQ(c.NowMs(), 300);
  EXPECT_EQ(log.events, (std::vector<std::string>{"blink@100", "key@100", "blink@200", "step@250",
                                                  "blink@300"}));
  EXPECT_FALSE(step.isActive());
  EXPECT_TRUE(blink.isActive());
  EXPECT_TRUE(late.isActive());
  blink.stop();
  EXPECT_EQ(c.NextDue(), 1000);
  c.AdvanceTo(999);
  EXPECT_EQ(log.events.size(), 5u);
  c.AdvanceTo(1000);
  EXPECT_EQ(log.events.back(), "late@1000");
  EXPECT_EQ(c.NextDue(), -1);
}

TEST(VirtualClock, PauseInsideAHandlerAdvancesTimeAndDoesNotNest) {
  VirtualClock c;
  ShowTimer step(Wait::kStepTimer), effect(Wait::kEffectStep);
  step.SetClock(&c);
  effect.SetClock(&c);
  step.setSingleShot(true);
  Log log;
  log.Watch(effect, "effect");
  bool nested = true;
  int effect_steps = 0;
  QObject::connect(&effect, &ShowTimer::timeout, [&] {
    if (++effect_steps == 2) effect.stop();
    nested = c.Pause(Wait::kStepPause, 1000);
  });
  QObject::connect(&step, &ShowTimer::timeout, [&] {
    log.events.push_back("step@" + std::to_string(c.NowMs()));
    effect.start(20);
    // The step's own pause: the effect steps due inside it run inside it.
    EXPECT_TRUE(c.Pause(Wait::kStepPause, 50));
    log.events.push_back("after pause@" + std::to_string(c.NowMs()));
  });
  step.start(100);
  c.AdvanceTo(120);
  // The pause went past the advance's end; time does not go back.
  EXPECT_EQ(c.NowMs(), 150);
  EXPECT_FALSE(nested);
  EXPECT_FALSE(c.Pausing());
  EXPECT_EQ(log.events,
            (std::vector<std::string>{"step@100", "effect@120", "effect@140", "after pause@150"}));
}

TEST(VirtualClock, SettleRunsWithTimeStandingAfterEveryFiring) {
  VirtualClock c;
  ShowTimer t(Wait::kEffectStep);
  t.SetClock(&c);
  std::vector<int64_t> settled;
  c.set_settle([&] { settled.push_back(c.NowMs()); });
  t.start(40);
  c.AdvanceTo(100);
  EXPECT_EQ(settled, (std::vector<int64_t>{40, 80, 100}));
  EXPECT_EQ(c.fired(), 2);
}

TEST(ShowTimer, MovingToAnotherClockStopsIt) {
  VirtualClock a, b;
  ShowTimer t(Wait::kLookahead);
  t.SetClock(&a);
  int fired = 0;
  QObject::connect(&t, &ShowTimer::timeout, [&] { ++fired; });
  t.start(10);
  t.SetClock(&b);
  EXPECT_FALSE(t.isActive());
  a.AdvanceTo(50);
  b.AdvanceTo(50);
  EXPECT_EQ(fired, 0);
  t.start(10);
  b.AdvanceTo(60);
  EXPECT_EQ(fired, 1);
  t.SetClock(nullptr);
  EXPECT_EQ(t.clock(), &SystemClock());
}

// A timing policy: deferrals run at once, pauses cost nothing. The callers
// stay as they are; only the clock knows.
class QuickVirtualClock : public VirtualClock {
 public:
  int Interval(Wait kind, int ms) const override {
    return kind == Wait::kKeyDeferral || kind == Wait::kStepPause
               ? 0
               : VirtualClock::Interval(kind, ms);
  }
};

TEST(ShowClockPolicy, DecidesWhatEachKindOfWaitCosts) {
  QuickVirtualClock c;
  ShowTimer step(Wait::kStepTimer);
  step.SetClock(&c);
  step.setSingleShot(true);
  Log log;
  log.Watch(step, "step");
  // The step timer carrying a key's deferral runs at once ...
  step.start(100, Wait::kKeyDeferral);
  EXPECT_EQ(step.interval(), 100);  // as asked
  c.AdvanceTo(0);
  // ... while a display time keeps its length, and a step's pause is free.
  step.start(100);
  EXPECT_TRUE(c.Pause(Wait::kStepPause, 50));
  EXPECT_EQ(c.NowMs(), 0);
  c.AdvanceTo(100);
  EXPECT_EQ(log.events, (std::vector<std::string>{"step@0", "step@100"}));
}

}  // namespace
}  // namespace orv::clock
