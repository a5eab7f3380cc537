#include "ui/pause.h"

#include "platform/clock/show_clock.h"

namespace orv::ui {

// The one pause of the wall clock: a pause of the show clock and this one
// never nest.
bool PauseWithEvents(int ms) { return clock::PauseWithEvents(ms); }

bool PauseActive() { return clock::PauseActive(); }

}  // namespace orv::ui
