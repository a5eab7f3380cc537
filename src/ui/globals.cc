#include "ui/globals.h"

#include "app/globals.h"

namespace orv::ui {

std::unique_ptr<std::vector<ReminderRow>> gaReminders;

namespace {

// Defined beside the list, so the reset is registered whenever the list is linked.
struct ResetAtResetGlobals {
  ResetAtResetGlobals() {
    app::OnResetGlobals([] { gaReminders.reset(); });
  }
} reset_at_reset_globals;

}  // namespace
}  // namespace orv::ui
