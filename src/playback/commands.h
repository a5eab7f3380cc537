// The show's single-key commands: the one table from a key code and its
// modifier (as the key table of the widgets gives them, FoxPro codes) to a
// command of the sequencer. The widgets only translate Qt's key events.
#pragma once

#include "playback/stage.h"

namespace orv::playback {

enum class Command {
  kNone,
  kReleaseWindow,   // Esc in the panel: the viewer ends
  kBackToPanel,     // Esc
  kStop,            // Space: the automatic run stops
  kSkip,            // S: on to the next frame of an automatic run
  kHelp,            // U, /, F1
  kStatus,          // Q
  kNext,            // Right, N
  kPrevious,        // Left, P
  kPlayAudio,       // A (by hand)
  kPlayVideo,       // V (by hand)
  kRunOn,           // G, Shift+Right: self-running from here
  kRunOnBackwards,  // Shift+Left
  kInfoOn,          // I
  kInfoOff,         // Tab (Ctrl+I)
  kRestart,         // R
  kFullScreenOff,   // Ctrl+F, in full screen
  kFullScreenOn,    // F, windowed
  kLoopOn,          // L
  kLoopOff,         // Ctrl+L
  kEffectsOn,       // E
  kEffectsOff,      // Ctrl+E (also the Up arrow)
};

// What the command of a key depends on besides the key.
struct KeyContext {
  WindowMode mode = WindowMode::kShow;
  bool fullscreen = false;
  bool self_running = true;
};

// The command of `code` with `modifier` (1 Shift, 2 Ctrl, 4 Alt); kNone
// when the key has none.
Command CommandForKey(int code, int modifier, const KeyContext& context);

}  // namespace orv::playback
