// The show window's key handler and its help and status messages.
#include "player/sequencer.h"

namespace orv::player {
namespace {

// Codes the handler names (as the key table gives them).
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

// The longest a key's step waits for the picture still being decoded.
constexpr int kHeldKeyStepLimitMs = 1000;

bool Letter(int code, char upper) { return code == upper || code == upper + ('a' - 'A'); }
bool Has(const std::string& letters, char c) { return letters.find(c) != std::string::npos; }

}  // namespace

void Sequencer::Info(const std::string& word) {
  stage_->SetInfoCaption(rcinfo + " " + stage_->Translate(word));
}

void Sequencer::ToggleFullScreen(bool on) {
  // The re-layout must not start a step of its own.
  const bool self_running = rlautorepeat;
  rlautorepeat = false;
  rlfullscreen = on;
  rlstartresize = true;
  if (on) {
    stage_->SetInfoCaption(stage_->InfoCaption() + " " + stage_->Translate("FULL-SCREEN ON"));
  } else {
    Info("FULL-SCREEN OFF");
  }
  stage_->mresizelbl();
  rlautorepeat = self_running;
  // The next step presents this frame again in the new layout, in either
  // direction and however many switches come before it: the position stays.
  represent_pending_ = true;
  KeyStep();
}

bool Sequencer::KeyStepWaitsForPicture() {
  return clock().Interval(clock::Wait::kKeyDeferral, 100) == 0 && stage_->PictureWaiting();
}

void Sequencer::KeyStep() {
  if (key_step_pending_ && (tmr_next_.isActive() || key_step_held_)) return;
  if (KeyStepWaitsForPicture()) {
    // One step waits, however many keys come meanwhile: the show catches up
    // with the keys and stops with the picture of the last one. A picture
    // that never comes holds the keys no longer than a second.
    ArmStepTimer(true, kHeldKeyStepLimitMs);
    key_step_pending_ = true;
    key_step_held_ = true;
    stage_->PrefetchWhileWaiting();
    return;
  }
  StepIn(100);
  key_step_pending_ = true;
}

void Sequencer::ReleaseHeldKeyStep() {
  if (!key_step_held_) return;
  key_step_held_ = false;
  key_step_pending_ = false;
  KeyStep();
}

void Sequencer::KeyPress(int code, int mod) {
  // The step before the key is told as it stands now, so the lines keep their
  // order; a picture that the key's step will wait for is told when it comes.
  if (pending_trace_ && !KeyStepWaitsForPicture())
    FlushPendingTrace(stage_->PictureOnScreen() == PictureState::kShown);
  trace_.Key(code, mod);
  stage_->DiscardTypeAhead();

  if (rnmodeshow == WindowMode::kPanel) {
    if (code == kEsc) stage_->ReleaseWindow();
    return;  // every other key belongs to the panel's controls
  }

  if (code == kEsc) {  // back to the panel
    if (stage_->MediaPlaying()) stage_->StopMedia();
    if (stage_->BgrSoundPlaying()) stage_->StopBgrSound();
    rlautorepeat = false;
    represent_pending_ = false;
    ArmStepTimer(step_timer_enabled(), 0);
    mnewmode(WindowMode::kPanel);
  } else if (code == kSpace) {  // stop the automatic run
    if (stage_->MediaPlaying()) stage_->StopMedia();
    if (rlautorepeat) {
      rlautorepeat = false;
      Info("STOP");
    }
    ArmStepTimer(step_timer_enabled(), 0);
  } else if (Letter(code, 'S')) {  // skip to the next frame of an automatic run
    ArmStepTimer(false, 0);
    if (rlautorepeat) {
      if (stage_->MediaPlaying() && !rlnotstop) stage_->StopMedia();
      stage_->mhidewm();
      stage_->SetImageEffect(1000);
      represent_pending_ = false;  // a skip moves on
      KeyStep();
    }
  } else if (Letter(code, 'U') || code == kSlash || code == kF1) {  // the keys' help
    stage_->ShowMessage(HelpText());
  } else if (Letter(code, 'Q')) {  // the show's status
    stage_->ShowMessage(StatusText());
  } else if (code == kRight || Letter(code, 'N') || code == kLeft || Letter(code, 'P')) {
    // one frame on or back
    if (stage_->MediaPlaying()) stage_->StopMedia();
    stage_->mhidewm();
    rlautorepeat = false;
    rlreverce = code == kLeft || Letter(code, 'P');
    represent_pending_ = false;
    KeyStep();
  } else if (Letter(code, 'A') && !rlautorepeat) {  // the frame's audio
    stage_->PlayAudioByKey();
  } else if (Letter(code, 'V') && !rlautorepeat) {  // the frame's video
    stage_->PlayVideoByKey();
  } else if (Letter(code, 'G') || (code == kShiftRight && mod == kShift)) {  // run on from here
    Info("START AGAIN");
    rlautorepeat = true;
    rlreverce = false;
    rnstartposition = rnshowpointer;
    KeyStep();
  } else if (code == kShiftLeft && mod == kShift) {  // run on backwards
    Info("START AGAIN REVERSE");
    rlautorepeat = true;
    rlreverce = true;
    represent_pending_ = false;
    KeyStep();
  } else if (Letter(code, 'I')) {  // information line on
    stage_->SetInfoVisible(true);
  } else if (code == kTab) {  // information line off
    stage_->SetInfoVisible(false);
  } else if (Letter(code, 'R')) {  // restart from the first frame
    Info("RESTART");
    rnshowpointer = 0;
    represent_pending_ = false;
    rlreverce = false;
    rlautorepeat = true;
    KeyStep();
  } else if (((code == kCtrlF || code == 'F') && mod == kCtrl) && rlfullscreen) {
    // full screen off
    ToggleFullScreen(false);
  } else if (Letter(code, 'F') && !rlfullscreen) {  // full screen on
    ToggleFullScreen(true);
  } else if (Letter(code, 'L')) {  // loop on
    rlloopon = true;
    Info("LOOP ON");
  } else if (code == kCtrlL) {  // loop off
    rlloopon = false;
    Info("LOOP OFF");
  } else if (Letter(code, 'E')) {  // effects on
    rleffecton = true;
    Info("EFFECT ON");
  } else if (code == kCtrlE) {  // effects off
    rleffecton = false;
    Info("EFFECT OFF");
  }
}

std::string Sequencer::HelpText() {
  const std::string& letters = frame_.rcattribute;
  std::vector<std::string> lines;
  lines.push_back("R - Restart");
  lines.push_back(rlautorepeat ? "S - Skip" : "G - Continue");
  lines.push_back("L/Ctrl+L - Loop on/off");
  lines.push_back("I/Ctrl+I - Info on/off");
  lines.push_back("E/Ctrl+E - Effect on/off");
  if (!rlautorepeat && Has(letters, 'V')) lines.push_back("V - play Video");
  if (!rlautorepeat && Has(letters, 'A')) lines.push_back("A - play Audio");
  lines.push_back(rlfullscreen ? "Ctrl+F - Full-screen off" : "F - Full-screen");
  if (rlautorepeat) lines.push_back("Space - Stop");
  lines.push_back("SHIFT Left ARROW - Reverse");
  // The panel's one key without a control of its own.
  lines.push_back("Ctrl+E in the panel - Export video");
  std::string text;
  for (const std::string& line : lines) {
    if (!text.empty()) text += "\r";
    text += stage_->Translate(line);
  }
  return text;
}

std::string Sequencer::StatusText() {
  const char* words[] = {
      rlloopon ? "LOOP ON" : "LOOP OFF",
      rlautorepeat ? "SELF-RUNNING" : "NO REPEAT",
      rleffecton ? "EFFECT ON" : "EFFECT OFF",
      rlreverce ? "REVERSE" : "NO REVERSE",
      stage_->InfoVisible() ? "INFO ON" : "INFO OFF",
  };
  std::string text;
  for (const char* w : words) {
    if (!text.empty()) text += "\r";
    text += stage_->Translate(w);
  }
  return text;
}

}  // namespace orv::player
