// waitw2: a short message centred in the main window.
#pragma once

#include <string>

namespace orv::ui {

// Without seconds (or with 0 or less) the message stays until it is cleared or
// replaced, or the user presses a key or clicks, and the call returns at once;
// with a positive number of seconds the call waits that long or until a key
// or a click. Leading and trailing blanks of the message are dropped.
void waitw2(const std::string& message, double seconds = 0);

}  // namespace orv::ui
