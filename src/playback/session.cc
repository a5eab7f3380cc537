/*
 * Wires the stage and clock into the sequencer and runs a start in a fixed order: options, frame
 * colours, window mode, then the show itself. Because mstart returns nothing, the outcome is read
 * back from the sequencer's state. Start uses the stage unconditionally, so Attach has to come
 * first.
 */
#include "playback/session.h"

namespace orv::playback {

Session::Session(ShowSetAccess* set, bool preview) : set_(set), sequencer_(nullptr, set, preview) {}

void Session::Attach(Stage* stage) {
  stage_ = stage;
  sequencer_.AttachStage(stage);
}

void Session::SetClock(clock::ShowClock* clock) {
  sequencer_.set_clock(clock);
  // Attach does not hand the clock on, so a stage attached after this call is not given it here.
  if (stage_ != nullptr) stage_->UseClock(clock);
}

void Session::Begin(const std::string& media_folder, int grain) {
  sequencer_.SetMediaFolder(media_folder);
  sequencer_.SetOption(&PlaybackOptions::rngrain, grain);
  sequencer_.mnewmode(WindowMode::kPanel);
}

void Session::Choose(int idshow) { sequencer_.rnidshow_assign(idshow); }

bool Session::ChooseFirstShow() {
  ShowEntry first;
  if (!set_->FirstShow(&first)) return false;
  sequencer_.rnidshow_assign(first.idshow);
  return true;
}

Status Session::Start(const StartChoices& choices) {
  // This replaces every option, including the grain set in Begin, so the choices must carry the
  // grain too.
  sequencer_.SetOptions(choices.options);
  if (choices.colors)
    set_->SetFrameDefaults(choices.colors->back, choices.colors->fore, choices.options.rluseforall);
  set_->HideDeleted();
  stage_->HideForStart();
  sequencer_.clock().Pause(clock::Wait::kStartPause, 200);
  stage_->FreezeDrawing(true);
  sequencer_.mnewmode(WindowMode::kShow);
  stage_->FocusMediaPlayer();
  stage_->FreezeDrawing(false);
  sequencer_.mstart();
  const PlaybackState& s = sequencer_.state();
  // Zero images together with panel mode marks a start that played nothing.
  if (s.rncountimages == 0 && s.rnmodeshow == WindowMode::kPanel) {
    // The frame list could not be read, or the show has no frame to play.
    if (!sequencer_.failure().ok()) return sequencer_.failure();
    ShowEntry show;
    const std::string name = set_->CurrentShow(&show) ? show.name : std::string();
    return Status::NotFound("show " + std::to_string(s.rnidshow) + " \"" + name +
                            "\" has no frame to show");
  }
  stage_->StartBackgroundMusic();
  return Status::Ok();
}

}  // namespace orv::playback
