// The framework's global values, each once: the list of hint windows.
// app::ResetGlobals() puts them back to their start-up values too.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace orv::ui {

class myhint;

// One row per hint window created: the window, its identity and whether it
// is shown. The list exists from the first hint created to the release of
// the last (null otherwise); rows of hints released out of order stay empty.
struct ReminderRow {
  myhint* hint = nullptr;
  std::string rcuc;
  bool shown = false;
};
extern std::unique_ptr<std::vector<ReminderRow>> gaReminders;

}  // namespace orv::ui
