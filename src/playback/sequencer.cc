#include "playback/sequencer.h"

#include <QTimer>

#include <cstdio>

#include "playback/playback_rules.h"

namespace orv::playback {
namespace {

// Volume of the background music when its show is missing: TRangeSound("0").
constexpr int kSilentVolume = -2500;
// The step after a frame that cannot be read comes at once (on the show's
// clock, so that an export times it as the viewer does).
constexpr int kSkipMs = 1;

// Seconds with two decimals, as the info line prints a display time.
std::string Seconds(int ms) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", ms / 1000.0);
  return buf;
}

bool Has(const std::string& letters, char c) { return letters.find(c) != std::string::npos; }

}  // namespace

Sequencer::Sequencer(Stage* stage, FrameSource* frames, bool preview, QObject* parent)
    : QObject(parent), stage_(stage), frames_(frames) {
  state_.rlpreview = preview;
  tmr_next_.setSingleShot(true);
  tmr_next_.setTimerType(Qt::PreciseTimer);
  connect(&tmr_next_, &clock::ShowTimer::timeout, this, &Sequencer::OnStepTimer);
}

Sequencer::~Sequencer() {
  // A picture still decoding when the window goes never reached the screen.
  FlushPendingTrace(false);
}

void Sequencer::set_clock(clock::ShowClock* c) {
  const bool armed = tmr_next_.isActive();
  tmr_next_.SetClock(c);
  if (armed) tmr_next_.start(timer_interval_);
}

void Sequencer::ArmStepTimer(bool enabled, int interval_ms, clock::Wait kind) {
  awaiting_picture_ = false;
  key_step_pending_ = false;
  key_step_held_ = false;
  timer_enabled_ = enabled;
  timer_interval_ = interval_ms < 0 ? 0 : interval_ms;
  if (timer_enabled_ && timer_interval_ > 0) {
    tmr_next_.start(timer_interval_, kind);
  } else {
    tmr_next_.stop();
  }
}

void Sequencer::OnStepTimer() {
  timer_interval_ = 0;
  mstep2();
}

void Sequencer::StepIn100ms() { StepIn(100); }

void Sequencer::PicturePainted() {
  // The surface paints again without waiting: a held key's step goes on.
  ReleaseHeldKeyStep();
  if (!awaiting_picture_) return;
  awaiting_picture_ = false;
  if (timer_enabled_ && timer_interval_ > 0) tmr_next_.start(timer_interval_);
}

void Sequencer::MediaError() {
  if (state_.rnmodeshow != WindowMode::kPanel) mstep2();
}

// --- Mode switch ---------------------------------------------------------------

void Sequencer::mnewmode(WindowMode mode) {
  state_.rnmodeshow = mode;
  mnewmode();
}

void Sequencer::mnewmode() {
  if (stage_->MediaPlaying()) stage_->StopMedia();
  stage_->FreezeDrawing(true);
  if (state_.rnmodeshow == WindowMode::kPanel) {
    // No step may run behind the panel.
    ArmStepTimer(false, 0);
    state_.rlstop = false;
    stage_->LayoutMode(WindowMode::kPanel);
    stage_->PanelSetName(stage_->ShowSetUsable() ? "on" : "off");
  } else {
    stage_->LayoutMode(WindowMode::kShow);
    stage_->FocusMediaPlayer();
  }
  stage_->FreezeDrawing(false);
}

// --- Show selection ------------------------------------------------------------

void Sequencer::rnidshow_assign(int idshow) {
  if (idshow != state_.rnidshow) {
    state_.rnidshow = idshow;
    state_.rcbgrsound.clear();
    const show::ShowMusic music = frames_->SelectShow(idshow);
    if (music.exists) {
      // A show without "AFileName" has no music; the folder alone is not a file.
      if (!music.file.empty()) {
        state_.rcbgrsound = frames_->ResolveMedia(state_.rcsourcepath, music.file).path;
      }
      state_.rnbgrsoundvolume = music.volume;
    } else {
      state_.rnbgrsoundvolume = kSilentVolume;
    }
  }
  stage_->PanelSetName("on");
  state_.rlbgrsound = true;
  state_.rnidshow = idshow;
}

// --- Start ---------------------------------------------------------------------

void Sequencer::mcreatearray() {
  if (state_.rnidshow == 0) rnidshow_assign(frames_->FirstFrameShow());
  std::vector<uint32_t> records;
  const Status listed = frames_->FrameRecords(state_.rnidshow, state_.rlpreview, &records);
  // A frame list that cannot be read is no show: nothing of it plays.
  if (!listed.ok()) {
    records.clear();
    failure_ = listed;
  }
  state_.rashow = std::move(records);
  state_.rncountimages = static_cast<int>(state_.rashow.size());
}

void Sequencer::mstart() { mstart(-1); }

void Sequencer::mstart(int start) {
  failure_ = Status::Ok();
  frames_loaded_ = 0;
  tell_failure_ = false;
  mcreatearray();
  if (state_.rashow.empty()) {
    // Nothing to play: the window must not stay hidden behind a show that never comes.
    mnewmode(WindowMode::kPanel);
    return;
  }
  stage_->MoveBgrSoundOutOfSight();
  state_.rlresizeon = false;
  stage_->mresizelbl();
  // The surface comes back with the first frame, from the backdrop.
  stage_->ClearPicture();
  state_.rnshowpointer = 0;
  represent_pending_ = false;
  stage_->DiscardTypeAhead();
  stage_->FocusMediaPlayer();
  // Every show starts forward, whatever the keys of the last one left.
  state_.rlreverce = false;
  unreadable_in_a_row_ = 0;
  if (start >= 0 && start < state_.rncountimages) state_.rnshowpointer = start;
  state_.rlresizeon = true;
  mstep2();
}

// --- The step ------------------------------------------------------------------

void Sequencer::mstep2() {
  if (in_step_) {
    // The media player's error event may arrive while the step pauses; it
    // runs once this step is over.
    step_requested_ = true;
    return;
  }
  in_step_ = true;
  ++steps_run_;
  // The picture of the step before never reached the screen.
  FlushPendingTrace(false);

  // Nothing from before this step goes on.
  stage_->DiscardTypeAhead();
  ArmStepTimer(false, 0);
  stage_->StopBlink();
  stage_->ParkFocusButton();
  // A start position asked for (by Start or a key) applies to this step only.
  int pending_start = state_.rnstartposition;
  state_.rnstartposition = 0;
  // After a full-screen switch (one or several) the frame on screen comes again.
  if (pending_start == 0 && represent_pending_ && state_.rnshowpointer >= 1 &&
      state_.rnshowpointer <= state_.rncountimages)
    pending_start = state_.rnshowpointer;
  represent_pending_ = false;
  // Audio ends here unless it may play into later frames.
  if (!state_.rlallowplayintolaterframes) state_.rlloopaudio = false;
  if (stage_->MediaPlaying() && !state_.rlallowplayintolaterframes) stage_->StopMedia();
  stage_->mhidewm();
  stage_->FocusMediaPlayer();
  // The end of the show.
  if (state_.rlstop) {
    ArmStepTimer(false, 0);
    stage_->FreezeDrawing(false);
    mnewmode(WindowMode::kPanel);
    TraceStep(0, false);
    if (tell_failure_) {
      tell_failure_ = false;
      stage_->TellShowCannotPlay(failure_);
    }
  } else {
    // The next position, by direction and looping.
    const PositionMove move = MovePosition(state_.rnshowpointer, state_.rncountimages,
                                           state_.rlreverce, options_.rlloopon, pending_start);
    state_.rnshowpointer = move.position;
    bool image_asked = false;
    uint32_t recno = 0;
    if (state_.rnshowpointer < 1 || state_.rnshowpointer > state_.rncountimages) {
      // Only an empty frame list gets here; there is no frame to load.
      options_.rlautorepeat = false;
      ArmStepTimer(false, 0);
    } else {
      // The frame's record, its display time, description and transition.
      recno = state_.rashow[state_.rnshowpointer - 1];
      frame_ = show::Frame();
      const Status loaded = frames_->LoadFrame(recno, &frame_);
      if (!loaded.ok()) {
        // Never played with default options.
        SkipUnreadableFrame(loaded);
        state_.rlresizeon = true;
        stage_->FocusFocusButton();
        TraceStep(recno, false);
        EndStep();
        return;
      }
      unreadable_in_a_row_ = 0;
      ++frames_loaded_;
      // A negative time is no time: a timer armed with it would never fire.
      state_.rndelayshow = frame_.rndelayshow > 0 ? frame_.rndelayshow : options_.rndelaydefault;
      state_.rldescriptionon = frame_.rldescriptionon;
      state_.rcdescription = frame_.rcdescription;
      state_.rnpainteffect = frame_.rnpainteffect;
      // The position and display time in the information line.
      state_.rcinfo = std::to_string(state_.rnshowpointer) + " / " +
                      std::to_string(state_.rncountimages) + "  ";
      stage_->msetsize();
      stage_->SetInfoCaption(state_.rcinfo + Seconds(state_.rndelayshow) + " " +
                             stage_->Translate("sec."));
      // A short pause that lets the window repaint.
      stage_->Pause(50);
      // Effects off, or none stored: the picture comes without transition.
      if (!options_.rleffecton || state_.rnpainteffect <= 0) state_.rnpainteffect = 1000;
      // Drawing stops while the frame is put together.
      stage_->FreezeDrawing(true);
      stage_->EnsureVisible();
      // The frame's sound, in an automatic run and unless the frame is a video.
      const std::string& letters = frame_.rcattribute;
      if (frame_.rlsoundon && options_.rlautorepeat && !Has(letters, 'V')) stage_->mplayaudio2();
      // What the frame shows: text, video, an OLE document or a picture.
      switch (ChooseDispatch(letters, state_.rlpreview, options_.rlautorepeat)) {
        case Dispatch::kText:
          stage_->mviewtext();
          break;
        case Dispatch::kPreviewVideo:
          stage_->MoveImageOutOfSight();
          stage_->mplayvideo2();
          state_.rlpreview = false;
          break;
        case Dispatch::kVideo:
          // The picture is moved away at once: the film takes its place.
          stage_->rcimagefile_assign(frame_.rcimgfile);
          state_.rnpainteffect = 1000;
          stage_->MoveImageOutOfSight();
          stage_->mplayvideo2();
          break;
        case Dispatch::kOle:
          stage_->mviewole();
          break;
        case Dispatch::kImage:
          if (move.present_image) {
            stage_->mhidewm();
            stage_->HideTextAndOle();
            stage_->rcimagefile_assign(frame_.rcimgfile);
            image_asked = true;
          }
          break;
      }
      // Drawing resumes.
      stage_->FreezeDrawing(false);
      // The timer that moves on to the next frame.
      const TimerArm arm =
          ScheduleAfterStep(options_.rlautorepeat, options_.rlloopon, state_.rlreverce,
                            state_.rnshowpointer, state_.rncountimages, state_.rndelayshow);
      if (arm.set_stop) state_.rlstop = true;
      if (arm.discard_keys) stage_->DiscardTypeAhead();
      ArmStepTimer(arm.enabled, arm.interval);
      if (image_asked && timer_enabled_ && timer_interval_ > 0 && stage_->PictureWaiting()) {
        // The frame's display time counts from when its picture is on screen,
        // not from when its decode began.
        tmr_next_.stop();
        awaiting_picture_ = true;
      }
      stage_->PrefetchNeighbours();
    }
    // The window may be resized again; the focus rests on its button.
    state_.rlresizeon = true;
    stage_->FocusFocusButton();
    TraceStep(recno, image_asked);
  }
  EndStep();
}

void Sequencer::EndStep() {
  in_step_ = false;
  if (step_requested_) {
    step_requested_ = false;
    QTimer::singleShot(0, this, [this] { mstep2(); });
  }
}

void Sequencer::SkipUnreadableFrame(const Status& why) {
  frame_ = show::Frame();
  frame_.rcattribute.clear();
  ++unreadable_in_a_row_;
  if (frames_loaded_ == 0 && unreadable_in_a_row_ >= state_.rncountimages) {
    // Not one frame of the show could be read: the user is told why once
    // the window is back in the panel.
    failure_ = why;
    tell_failure_ = true;
  }
  const bool at_end =
      state_.rlreverce ? state_.rnshowpointer <= 1 : state_.rnshowpointer >= state_.rncountimages;
  if (unreadable_in_a_row_ >= state_.rncountimages ||
      (at_end && !options_.rlloopon && options_.rlautorepeat)) {
    // No frame left that can be read: the show ends with the next step.
    state_.rlstop = true;
  } else if (at_end && !options_.rlloopon) {
    // A show stepped by hand stays at its end.
    ArmStepTimer(false, 0);
    return;
  }
  ArmStepTimer(true, kSkipMs, clock::Wait::kKeyDeferral);
}

void Sequencer::TraceStep(uint32_t recno, bool image_asked) {
  if (!trace_.on()) return;
  StepRecord r;
  r.mode = static_cast<int>(state_.rnmodeshow);
  r.position = state_.rnshowpointer;
  r.recno = recno;
  r.rcattribute = recno != 0 ? frame_.rcattribute : "";
  r.rndelayshow = state_.rndelayshow;
  r.timer_enabled = timer_enabled_;
  r.timer_interval = timer_interval_;
  r.rlstop = state_.rlstop;
  const PictureState picture = image_asked ? stage_->PictureOnScreen() : PictureState::kNotShown;
  if (picture == PictureState::kPending) {
    pending_trace_ = r;
    pending_trace_t_ = trace_.Elapsed();
    return;
  }
  r.image_presented = picture == PictureState::kShown;
  trace_.Step(r);
}

void Sequencer::FlushPendingTrace(bool image_presented) {
  if (!pending_trace_) return;
  StepRecord r = *pending_trace_;
  pending_trace_.reset();
  r.image_presented = image_presented;
  trace_.Step(r, pending_trace_t_);
}

void Sequencer::PictureSettled(bool shown) {
  FlushPendingTrace(shown);
  ReleaseHeldKeyStep();
}

void Sequencer::FrameSoundStarted(bool plays_into_later_frames, bool loops) {
  state_.rlallowplayintolaterframes = plays_into_later_frames;
  state_.rlloopaudio = loops;
}

void Sequencer::SelfRunningFilmEnded() {
  const bool at_end =
      state_.rlreverce ? state_.rnshowpointer == 1 : state_.rnshowpointer == state_.rncountimages;
  if (!options_.rlloopon && at_end) state_.rlstop = true;
  StepIn100ms();
}

}  // namespace orv::playback
