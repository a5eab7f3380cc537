// The one key table: a key code and modifier, in the context of the show, to
// a command. Codes as the widgets' key table gives them (FoxPro's).
#include "playback/commands.h"

#include <gtest/gtest.h>

namespace orv::playback {
namespace {

// Checks the mapping from a key code, a modifier and a context to a command, with one table row
// per key press. Every row is handed to CommandForKey by itself, so no window, sequencer or
// earlier row influences the result. Four contexts vary the window mode, full screen and
// self-running, and the rows reuse them to show which keys depend on the context.
TEST(CommandForKey, EachKeyHasItsCommandInItsContext) {
  const KeyContext windowed{WindowMode::kShow, /*fullscreen=*/false, /*self_running=*/true};
  const KeyContext full{WindowMode::kShow, true, true};
  // Differs from `windowed` in the self-running flag alone, so the A and V rows isolate it: 'a'
  // gives kPlayAudio here and kNone there.
  const KeyContext by_hand{WindowMode::kShow, false, false};
  const KeyContext panel{WindowMode::kPanel, false, true};
  struct Case {
    const char* name;
    int code, modifier;
    KeyContext context;
    Command command;
  };
  // Code and modifier count together: 52 with modifier 1 runs backwards, 52 with 0 gives kNone.
  // Code 6 with modifier 2 leaves full screen in `full` but gives kNone in `windowed`.
  const Case cases[] = {
      {"Esc in the show", 27, 0, windowed, Command::kBackToPanel},
      {"Esc in the panel", 27, 0, panel, Command::kReleaseWindow},
      {"any other key in the panel", 4, 0, panel, Command::kNone},
      {"Space", 32, 0, windowed, Command::kStop},
      {"S and s", 's', 0, windowed, Command::kSkip},
      {"U", 'U', 0, windowed, Command::kHelp},
      {"/", 47, 0, windowed, Command::kHelp},
      {"F1", 28, 0, windowed, Command::kHelp},
      {"Q", 'q', 0, windowed, Command::kStatus},
      {"Right", 4, 0, windowed, Command::kNext},
      {"N", 'N', 0, windowed, Command::kNext},
      {"Left", 19, 0, windowed, Command::kPrevious},
      {"P", 'p', 0, windowed, Command::kPrevious},
      {"A by hand", 'a', 0, by_hand, Command::kPlayAudio},
      {"A self-running", 'a', 0, windowed, Command::kNone},
      {"V by hand", 'V', 0, by_hand, Command::kPlayVideo},
      {"V self-running", 'V', 0, windowed, Command::kNone},
      {"G", 'g', 0, windowed, Command::kRunOn},
      {"Shift+Right", 54, 1, windowed, Command::kRunOn},
      {"Shift+Left", 52, 1, windowed, Command::kRunOnBackwards},
      {"code 52 without Shift", 52, 0, windowed, Command::kNone},
      {"I", 'i', 0, windowed, Command::kInfoOn},
      {"Tab", 9, 0, windowed, Command::kInfoOff},
      {"R", 'R', 0, windowed, Command::kRestart},
      {"F windowed", 'f', 0, windowed, Command::kFullScreenOn},
      {"F in full screen", 'f', 0, full, Command::kNone},
      {"Ctrl+F in full screen", 6, 2, full, Command::kFullScreenOff},
      {"Ctrl+F as F with Ctrl in full screen", 'F', 2, full, Command::kFullScreenOff},
      {"F with Ctrl windowed switches it on", 'F', 2, windowed, Command::kFullScreenOn},
      {"Ctrl+F windowed", 6, 2, windowed, Command::kNone},
      {"L", 'L', 0, windowed, Command::kLoopOn},
      {"Ctrl+L", 12, 0, windowed, Command::kLoopOff},
      {"E", 'e', 0, windowed, Command::kEffectsOn},
      {"Ctrl+E and Up", 5, 0, windowed, Command::kEffectsOff},
      {"a key without a command", 'z', 0, windowed, Command::kNone},
  };
  // EXPECT, not ASSERT: a failing row prints its name and the rows after it still run.
  for (const Case& c : cases)
    EXPECT_EQ(CommandForKey(c.code, c.modifier, c.context), c.command) << c.name;
}

}  // namespace
}  // namespace orv::playback
