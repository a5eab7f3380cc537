/*
 * Strips blanks from both ends of the message and hands the presenter whole milliseconds: 1.5
 * seconds become 1500, while zero, negative or non-finite values become 0.
 */
#include "ui/waitw2.h"

#include <cmath>

#include "app/presenter.h"

namespace orv::ui {

void waitw2(const std::string& message, double seconds) {
  const size_t b = message.find_first_not_of(' ');
  const std::string text = b == std::string::npos
                               ? std::string()
                               : message.substr(b, message.find_last_not_of(' ') - b + 1);
  const int ms =
      seconds > 0 && std::isfinite(seconds) ? static_cast<int>(std::lround(seconds * 1000)) : 0;
  app::presenter().ShowTransient(text, ms);
}

}  // namespace orv::ui
