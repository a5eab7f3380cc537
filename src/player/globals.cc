#include "player/globals.h"

#include "app/globals.h"

namespace orv::player {

frmShow* goslideshow = nullptr;

namespace {

// Defined beside the pointer, so the reset is registered whenever it is linked.
struct ResetAtResetGlobals {
  ResetAtResetGlobals() {
    app::OnResetGlobals([] { goslideshow = nullptr; });
  }
} reset_at_reset_globals;

}  // namespace
}  // namespace orv::player
