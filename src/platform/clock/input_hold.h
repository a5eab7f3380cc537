// Holding back the user's input while a nested wait runs.
//
// A wait that excludes user input (QEventLoop::ExcludeUserInputEvents)
// leaves the input in the window system's queue, unseen: it cannot tell
// that a key is waiting, and a chain of such waits can keep a key from the
// window for as long as it runs. A hold takes the input instead: every input
// event that arrives while a hold is in place is kept, and the first key
// press tells the waits (their `on_key`), so that they end early. When the
// outermost hold ends, what was kept is delivered again, in its order, from
// the event loop: input is never lost and never handled inside a wait.
//
//   InputHold hold([&loop] { loop.quit(); });
//   if (!hold.key_waiting()) loop.exec();
//
// Holds nest; all run on the UI thread.
#pragma once

#include <functional>

namespace orv::clock {

class InputHold {
 public:
  explicit InputHold(std::function<void()> on_key = {});
  ~InputHold();
  InputHold(const InputHold&) = delete;
  InputHold& operator=(const InputHold&) = delete;

  // A key press is waiting: it came during this hold or an outer one.
  bool key_waiting() const;

  // True while a hold is in place.
  static bool Active();

 private:
  std::function<void()> on_key_;
};

}  // namespace orv::clock
