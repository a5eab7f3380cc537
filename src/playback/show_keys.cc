// The show window's key handler and its help and status messages.
#include "playback/sequencer.h"

namespace orv::playback {
namespace {

// The longest a key's step waits for the picture still being decoded.
constexpr int kHeldKeyStepLimitMs = 1000;

bool Has(const std::string& letters, char c) { return letters.find(c) != std::string::npos; }

}  // namespace

void Sequencer::Info(const std::string& word) {
  stage_->SetInfoCaption(state_.rcinfo + " " + stage_->Translate(word));
}

void Sequencer::ToggleFullScreen(bool on) {
  // The re-layout must not start a step of its own.
  const bool self_running = options_.rlautorepeat;
  options_.rlautorepeat = false;
  options_.rlfullscreen = on;
  // The picture on screen is laid out afresh, even where it could be kept.
  stage_->LayOutPictureAfresh();
  if (on) {
    stage_->SetInfoCaption(stage_->InfoCaption() + " " + stage_->Translate("FULL-SCREEN ON"));
  } else {
    Info("FULL-SCREEN OFF");
  }
  stage_->mresizelbl();
  options_.rlautorepeat = self_running;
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

  Do(CommandForKey(code, mod, {state_.rnmodeshow, options_.rlfullscreen, options_.rlautorepeat}));
}

void Sequencer::Do(Command command) {
  PlaybackOptions& o = options_;
  PlaybackState& s = state_;
  switch (command) {
    case Command::kNone:
      break;
    case Command::kReleaseWindow:
      stage_->ReleaseWindow();
      break;
    case Command::kBackToPanel:
      if (stage_->MediaPlaying()) stage_->StopMedia();
      if (stage_->BgrSoundPlaying()) stage_->StopBgrSound();
      o.rlautorepeat = false;
      represent_pending_ = false;
      ArmStepTimer(step_timer_enabled(), 0);
      mnewmode(WindowMode::kPanel);
      break;
    case Command::kStop:
      if (stage_->MediaPlaying()) stage_->StopMedia();
      if (o.rlautorepeat) {
        o.rlautorepeat = false;
        Info("STOP");
      }
      ArmStepTimer(step_timer_enabled(), 0);
      break;
    case Command::kSkip:
      ArmStepTimer(false, 0);
      if (o.rlautorepeat) {
        if (stage_->MediaPlaying() && !s.rlnotstop) stage_->StopMedia();
        stage_->mhidewm();
        stage_->SetImageEffect(1000);
        represent_pending_ = false;  // a skip moves on
        KeyStep();
      }
      break;
    case Command::kHelp:
      stage_->ShowMessage(HelpText());
      break;
    case Command::kStatus:
      stage_->ShowMessage(StatusText());
      break;
    case Command::kNext:
    case Command::kPrevious:
      if (stage_->MediaPlaying()) stage_->StopMedia();
      stage_->mhidewm();
      o.rlautorepeat = false;
      s.rlreverce = command == Command::kPrevious;
      represent_pending_ = false;
      KeyStep();
      break;
    case Command::kPlayAudio:
      if (!o.rlautorepeat) stage_->PlayAudioByKey();
      break;
    case Command::kPlayVideo:
      if (!o.rlautorepeat) stage_->PlayVideoByKey();
      break;
    case Command::kRunOn:
      Info("START AGAIN");
      o.rlautorepeat = true;
      s.rlreverce = false;
      s.rnstartposition = s.rnshowpointer;
      KeyStep();
      break;
    case Command::kRunOnBackwards:
      Info("START AGAIN REVERSE");
      o.rlautorepeat = true;
      s.rlreverce = true;
      represent_pending_ = false;
      KeyStep();
      break;
    case Command::kInfoOn:
      stage_->SetInfoVisible(true);
      break;
    case Command::kInfoOff:
      stage_->SetInfoVisible(false);
      break;
    case Command::kRestart:
      Info("RESTART");
      s.rnshowpointer = 0;
      represent_pending_ = false;
      s.rlreverce = false;
      o.rlautorepeat = true;
      KeyStep();
      break;
    case Command::kFullScreenOff:
      ToggleFullScreen(false);
      break;
    case Command::kFullScreenOn:
      ToggleFullScreen(true);
      break;
    case Command::kLoopOn:
      o.rlloopon = true;
      Info("LOOP ON");
      break;
    case Command::kLoopOff:
      o.rlloopon = false;
      Info("LOOP OFF");
      break;
    case Command::kEffectsOn:
      o.rleffecton = true;
      Info("EFFECT ON");
      break;
    case Command::kEffectsOff:
      o.rleffecton = false;
      Info("EFFECT OFF");
      break;
  }
}

std::string Sequencer::HelpText() {
  const std::string& letters = frame_.rcattribute;
  std::vector<std::string> lines;
  lines.push_back("R - Restart");
  lines.push_back(options_.rlautorepeat ? "S - Skip" : "G - Continue");
  lines.push_back("L/Ctrl+L - Loop on/off");
  lines.push_back("I/Ctrl+I - Info on/off");
  lines.push_back("E/Ctrl+E - Effect on/off");
  if (!options_.rlautorepeat && Has(letters, 'V')) lines.push_back("V - play Video");
  if (!options_.rlautorepeat && Has(letters, 'A')) lines.push_back("A - play Audio");
  lines.push_back(options_.rlfullscreen ? "Ctrl+F - Full-screen off" : "F - Full-screen");
  if (options_.rlautorepeat) lines.push_back("Space - Stop");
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
      options_.rlloopon ? "LOOP ON" : "LOOP OFF",
      options_.rlautorepeat ? "SELF-RUNNING" : "NO REPEAT",
      options_.rleffecton ? "EFFECT ON" : "EFFECT OFF",
      state_.rlreverce ? "REVERSE" : "NO REVERSE",
      stage_->InfoVisible() ? "INFO ON" : "INFO OFF",
  };
  std::string text;
  for (const char* w : words) {
    if (!text.empty()) text += "\r";
    text += stage_->Translate(w);
  }
  return text;
}

}  // namespace orv::playback
