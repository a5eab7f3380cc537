#include "playback/quick_response.h"

#include "app/settings.h"
#include "playback/show_settings.h"

namespace orv::playback {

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

namespace {
bool forced_quick_response = false;
}  // namespace

void ForceQuickResponse() { forced_quick_response = true; }

bool QuickResponseSetting() {
  // Read either way; an added setting, it is never written into a file
  // that lacks it.
  const bool in_settings = app::GetShowLProperty(playback::kKeyQuickResponse, false);
  return forced_quick_response || in_settings;
}

}  // namespace orv::playback
