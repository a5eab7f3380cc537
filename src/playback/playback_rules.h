// The three decision tables of a playback step, as pure functions.
//
// A step moves the position (with or without wrapping), chooses how the
// loaded frame is presented by its media letters, and decides how the step
// timer is armed. Keeping the tables apart from the window makes each row
// testable on its own.
#pragma once

#include <string_view>

namespace orv::playback {

struct PositionMove {
  int position = 0;
  bool present_image = true;  // false: the image on screen stays unchanged
};

// Position after a step. `pending_start` (not 0) wins over the table; `count`
// is the number of frames, `position` the one before the step.
PositionMove MovePosition(int position, int count, bool reverse, bool loop, int pending_start);

// How the loaded frame is presented; the first matching row of the dispatch table.
enum class Dispatch {
  kText,          // contains T
  kPreviewVideo,  // contains V, preview mode
  kVideo,         // contains V, self-running
  kOle,           // contains O
  kImage,         // anything else
};
Dispatch ChooseDispatch(std::string_view attribute, bool preview, bool self_running);

struct TimerArm {
  bool enabled = false;
  int interval = 0;
  bool set_stop = false;      // the next step ends the show
  bool discard_keys = false;  // keys typed ahead are dropped (manual mode)
};
// How the step timer is armed once the frame is on screen.
TimerArm ScheduleAfterStep(bool self_running, bool loop, bool reverse, int position, int count,
                           int delay_ms);

}  // namespace orv::playback
