// Quick response (QuickResponse=Yes in section "SlideShow"): the wall clock
// without the idle time of the show window's fixed waits.
//
// A key, a film's end or a re-layout defers its step ("in 100 ms") so that
// the step follows the current event; a step, Start and the re-layout of a
// maximised window pause (50 or 200 ms) so that the pending window events run
// first. This clock keeps every one of those orders and drops the waiting: a
// deferral is a zero-length single shot, which runs as soon as the current
// event has been handled, and a pause handles the events that are pending and
// returns. Display times, transition steps, the blink and the look ahead keep
// their times. The default timing is the plain wall clock.
#pragma once

#include <string>

#include "platform/clock/show_clock.h"

namespace orv::playback {

class QuickResponseClock : public clock::WallClock {
 public:
  int Interval(clock::Wait kind, int ms) const override;
};

// The one quick-response clock of the program.
QuickResponseClock& QuickResponse();

// True when the settings file asks for quick response. A missing key is
// written as "No", like the other options of the section.
// Also true for the whole run once ForceQuickResponse was called (the
// viewer's --quick); the settings file is left as it is.
bool QuickResponseSetting();
void ForceQuickResponse();

}  // namespace orv::playback
