#include "playback/commands.h"

namespace orv::playback {
namespace {

// Codes the table names (as the key table gives them).
constexpr int kCtrlE = 5;  // also the Up arrow
constexpr int kCtrlF = 6;  // with modifier 2
constexpr int kRight = 4;  // also Ctrl+D
constexpr int kTab = 9;    // also Ctrl+I
constexpr int kCtrlL = 12;
constexpr int kLeft = 19;  // also Ctrl+S
constexpr int kF1 = 28;
constexpr int kEsc = 27;
constexpr int kSpace = 32;
constexpr int kSlash = 47;
constexpr int kShiftLeft = 52;   // with modifier 1
constexpr int kShiftRight = 54;  // with modifier 1
constexpr int kShift = 1;
constexpr int kCtrl = 2;

bool Letter(int code, char upper) { return code == upper || code == upper + ('a' - 'A'); }

}  // namespace

Command CommandForKey(int code, int mod, const KeyContext& context) {
  if (context.mode == WindowMode::kPanel) {
    // Every other key belongs to the panel's controls.
    return code == kEsc ? Command::kReleaseWindow : Command::kNone;
  }
  // The first row that matches decides.
  if (code == kEsc) return Command::kBackToPanel;
  if (code == kSpace) return Command::kStop;
  if (Letter(code, 'S')) return Command::kSkip;
  if (Letter(code, 'U') || code == kSlash || code == kF1) return Command::kHelp;
  if (Letter(code, 'Q')) return Command::kStatus;
  if (code == kRight || Letter(code, 'N')) return Command::kNext;
  if (code == kLeft || Letter(code, 'P')) return Command::kPrevious;
  if (Letter(code, 'A')) return context.self_running ? Command::kNone : Command::kPlayAudio;
  if (Letter(code, 'V')) return context.self_running ? Command::kNone : Command::kPlayVideo;
  if (Letter(code, 'G') || (code == kShiftRight && mod == kShift)) return Command::kRunOn;
  if (code == kShiftLeft && mod == kShift) return Command::kRunOnBackwards;
  if (Letter(code, 'I')) return Command::kInfoOn;
  if (code == kTab) return Command::kInfoOff;
  if (Letter(code, 'R')) return Command::kRestart;
  if ((code == kCtrlF || code == 'F') && mod == kCtrl && context.fullscreen)
    return Command::kFullScreenOff;
  if (Letter(code, 'F') && !context.fullscreen) return Command::kFullScreenOn;
  if (Letter(code, 'L')) return Command::kLoopOn;
  if (code == kCtrlL) return Command::kLoopOff;
  if (Letter(code, 'E')) return Command::kEffectsOn;
  if (code == kCtrlE) return Command::kEffectsOff;
  return Command::kNone;
}

}  // namespace orv::playback
