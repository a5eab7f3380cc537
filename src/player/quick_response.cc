/*
 * Zeroes the deferral, launcher and pause waits while other kinds keep WallClock's interval;
 * callers share one instance, created on first use, and the setting is a show property that
 * defaults to off.
 */
#include "player/quick_response.h"

#include "app/settings.h"
#include "player/show_settings.h"

namespace orv::player {

int QuickResponseClock::Interval(clock::Wait kind, int ms) const {
  switch (kind) {
    case clock::Wait::kKeyDeferral:
    case clock::Wait::kLauncher:
    case clock::Wait::kStepPause:
    case clock::Wait::kStartPause:
    case clock::Wait::kRelayoutPause:
      return 0;
    default:
      return WallClock::Interval(kind, ms);
  }
}

QuickResponseClock& QuickResponse() {
  static QuickResponseClock clock;
  return clock;
}

bool QuickResponseSetting() { return app::GetShowLProperty(kKeyQuickResponse, false); }

}  // namespace orv::player
