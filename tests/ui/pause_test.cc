/*
 * Checks that a timed pause keeps delivering timer events but refuses to run inside itself, and
 * that a guard stays busy for as long as its entry object lives.
 */
#include "ui/pause.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <gtest/gtest.h>

namespace orv::ui {
namespace {

TEST(PauseWithEvents, DeliversTimersAndRefusesToNest) {
  int fired = 0;
  // Starts true, so that a refusal has to be what makes it false.
  bool nested_result = true;
  QTimer t;
  t.setSingleShot(true);
  QObject::connect(&t, &QTimer::timeout, [&] {
    ++fired;
    EXPECT_TRUE(PauseActive());
    nested_result = PauseWithEvents(50);  // must not start a second loop
  });
  t.start(5);
  QElapsedTimer clock;
  clock.start();
  EXPECT_TRUE(PauseWithEvents(60));
  // Slightly under 60, to allow for coarse timers.
  EXPECT_GE(clock.elapsed(), 55);
  EXPECT_EQ(fired, 1);
  EXPECT_FALSE(nested_result);
  EXPECT_FALSE(PauseActive());
}

TEST(ReentryGuard, SecondEntryRefusedUntilScopeEnds) {
  ReentryGuard g;
  {
    auto outer = g.enter();
    ASSERT_TRUE(outer);
    EXPECT_TRUE(g.busy());
    EXPECT_FALSE(g.enter());
  }
  EXPECT_FALSE(g.busy());
  EXPECT_TRUE(g.enter());
}

}  // namespace
}  // namespace orv::ui
