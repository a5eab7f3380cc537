/*
 * Works out a playback step from its arguments alone: where it lands, how the frame is presented
 * and how the timer is armed.
 */
#include "playback/playback_rules.h"

namespace orv::playback {

PositionMove MovePosition(int p, int n, bool reverse, bool loop, int pending_start) {
  if (pending_start != 0) return {pending_start, true};
  if (!reverse) {
    // With n = 5, p = 0 gives 1; p = 5 gives 1 when looping, else stays at 5 without presenting
    // again.
    if (p < n) return {p + 1, true};
    return loop ? PositionMove{1, true} : PositionMove{n, false};
  }
  if (p > 1) return {p - 1, true};
  return loop ? PositionMove{n, true} : PositionMove{1, false};
}

Dispatch ChooseDispatch(std::string_view attribute, bool preview, bool self_running) {
  auto has = [attribute](char c) { return attribute.find(c) != std::string_view::npos; };
  if (has('T')) return Dispatch::kText;
  if (has('V') && preview) return Dispatch::kPreviewVideo;
  if (has('V') && self_running) return Dispatch::kVideo;
  if (has('O')) return Dispatch::kOle;
  return Dispatch::kImage;
}

TimerArm ScheduleAfterStep(bool self_running, bool loop, bool reverse, int position, int count,
                           int delay_ms) {
  if (!self_running) return {false, 0, false, true};
  const bool at_end = reverse ? position == 1 : position == count;
  if (loop || !at_end) return {true, delay_ms, false, false};
  // The last frame still gets its full delay; the stop takes effect at the step after it.
  return {true, delay_ms, true, false};
}

}  // namespace orv::playback
