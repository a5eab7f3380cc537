// The playback of a show and the step that advances it.
//
// A session (session.h) owns one Sequencer. The sequencer owns the options
// a show plays with and the state it is in (playback_state.h), under the
// show window's documented names (rnshowpointer, rashow, rlstop, ...), and
// no one else changes them: the window, the panel, the trace and the tests
// read options() and state() and ask for a change through the operations
// below. It builds the frame list, runs the playback step mstep2 with its
// position, dispatch and scheduling tables, owns the step timer and carries
// out the key commands. Everything it shows goes through the Stage; frames
// come from the FrameSource as values. Tests drive it offscreen with real
// timers.
#pragma once

#include <QObject>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/clock/show_clock.h"
#include "playback/commands.h"
#include "playback/playback_state.h"
#include "playback/stage.h"
#include "playback/trace.h"

namespace orv::playback {

class Sequencer : public QObject {
  Q_OBJECT

 public:
  Sequencer(Stage* stage, FrameSource* frames, bool preview = false, QObject* parent = nullptr);
  ~Sequencer() override;
  // The stage, when it comes after the sequencer (the session's window).
  void AttachStage(Stage* stage) { stage_ = stage; }

  // --- Operations of the window ---------------------------------------------
  // Switches to the panel or to the show; without an argument applies the
  // current rnmodeshow.
  void mnewmode();
  void mnewmode(WindowMode mode);
  // Starts the chosen show. `start` is used only when 0 <= start < frame count.
  void mstart();
  void mstart(int start);
  // Builds rashow and rncountimages.
  void mcreatearray();
  // One playback step.
  void mstep2();
  // Show-selection hook: runs on every assignment of rnidshow.
  void rnidshow_assign(int idshow);
  // The key handler: code and modifier as the key table gives them.
  void KeyPress(int keycode, int shiftaltctrl);
  // Carries out one command (what a key asks for, through CommandForKey).
  void Do(Command command);
  // The media player reported an error: in show mode the show moves on at once.
  void MediaError();
  // A self-running video ended: the next step follows in 100 ms.
  void StepIn100ms();
  // The picture of the step is on screen (painted, or it failed): a display
  // time held back for it starts now.
  void PicturePainted();

  // The help and status texts of the keys U and Q.
  std::string HelpText();
  std::string StatusText();

  // --- What the window, the panel and the tests read --------------------------
  const PlaybackOptions& options() const { return options_; }
  const PlaybackState& state() const { return state_; }
  // The frame the step loaded (what the key commands and the stage read).
  const show::Frame& current_frame() const { return frame_; }
  // Why the last Start plays nothing: its frame list could not be read, or
  // not one of its frames could; Ok otherwise.
  const Status& failure() const { return failure_; }

  // --- Changes asked of the sequencer ----------------------------------------
  // The choices of a Start (the panel, the start dialog, the settings file).
  void SetOptions(const PlaybackOptions& options) { options_ = options; }
  template <typename T>
  void SetOption(T PlaybackOptions::*option, T value) {
    options_.*option = value;
  }
  // The media folder of the open show set (ending in a separator; empty: none).
  void SetMediaFolder(const std::string& folder) { state_.rcsourcepath = folder; }
  // The show's background music as the panel found it, and whether it plays.
  void SetBackgroundMusic(const std::string& file) { state_.rcbgrsound = file; }
  void SetBackgroundMusicWanted(bool on) { state_.rlbgrsound = on; }
  // The position part of the information line, as the stage last wrote it.
  void SetInfoText(const std::string& text) { state_.rcinfo = text; }
  // The end a step marked is undone: the show plays on (a tool that runs a
  // show again on a loop).
  void KeepPlaying() { state_.rlstop = false; }
  // The direction of the next step (the keys Left and Shift+Left set it).
  void SetReverse(bool reverse) { state_.rlreverce = reverse; }
  // The position the next step moves on from (0: before the first frame).
  void SetPosition(int position) { state_.rnshowpointer = position; }
  // The panel lays itself out: no re-presentation of the last frame.
  void SuspendResize() { state_.rlresizeon = false; }

  // The stage reports on the frame's sound and film.
  // A sound started: whether it may play on into later frames and loops.
  void FrameSoundStarted(bool plays_into_later_frames, bool loops);
  // "NotStop" of the frame whose sound plays now.
  void SetSoundNotStop(bool not_stop) { state_.rlnotstop = not_stop; }
  // A sound that played on into later frames reached its end.
  void SoundPlayedOut() { state_.rlallowplayintolaterframes = false; }
  // A film is loaded: a sound started by hand on its frame may play on.
  void LetFrameSoundPlayOn() { frame_.rldelayassound = true; }
  // A film plays: its end, not a display time, moves the show on.
  void FilmTimesTheFrame() { state_.rndelayshow = 0; }
  // A self-running film ended: the next step follows in 100 ms, or the show
  // ends with it when it was the last frame and the show does not loop.
  void SelfRunningFilmEnded();
  // The picture comes back after a film without a transition.
  void DropTransition() { state_.rnpainteffect = 1000; }

  // The step timer tmrNext: enabled flag and interval as the window sets them.
  // An enabled timer with interval 0 never fires.
  // `kind` says what the wait is for: a display time, or the short deferral
  // of a key or a film's end (the clock may time them differently).
  void ArmStepTimer(bool enabled, int interval_ms, clock::Wait kind = clock::Wait::kStepTimer);
  bool step_timer_enabled() const { return timer_enabled_; }
  int step_timer_interval() const { return timer_interval_; }

  // The clock of the show (nullptr: the system clock). The session sets it
  // for the stage's timers too (Session::SetClock).
  void set_clock(clock::ShowClock* c);
  clock::ShowClock& clock() const { return *tmr_next_.clock(); }

  // Appends the trace to `path` instead of the file ORVSHOW_TRACE names.
  void set_trace_file(const std::string& path) { trace_.Reopen(path); }

  // Number of steps run so far (for diagnostics and tests).
  int steps_run() const { return steps_run_; }
  // True while the step timer counts down (an armed display time or a deferral).
  bool step_timer_running() const { return tmr_next_.isActive(); }

  // The stage reports a picture it was decoding: now on screen or not. The
  // step's trace line, held back until then, is written with the outcome.
  void PictureSettled(bool shown);

 private:
  void OnStepTimer();
  void StepIn(int ms) { ArmStepTimer(true, ms, clock::Wait::kKeyDeferral); }
  // The step of a key command, 100 ms on. A key's step already pending is
  // left to run: held keys (auto-repeat) and keys faster than the deferral
  // move the show at the pace of its steps instead of postponing the step
  // until they stop, and nothing is queued behind the last key.
  // Where the deferral costs nothing (quick response) a key's step also
  // waits for the picture still being decoded: it would replace that picture
  // before it came, and keys faster than a decode would show nothing at all.
  void KeyStep();
  // True when a key's step must wait for the picture on its way.
  bool KeyStepWaitsForPicture();
  // The picture a held key's step waited for has come (or failed).
  void ReleaseHeldKeyStep();
  void Info(const std::string& word);
  // Full-screen switch of the keys F and Ctrl+F.
  void ToggleFullScreen(bool on);
  void TraceStep(uint32_t recno, bool image_asked);
  void FlushPendingTrace(bool image_presented);
  // A frame whose record cannot be read is not played: the show moves on at
  // once in its direction. A self-running show without loop ends at its
  // end, and any show ends once none of its frames can be read.
  void SkipUnreadableFrame(const Status& why);
  // The end of every step: a step asked for meanwhile runs next.
  void EndStep();

  Stage* stage_;
  FrameSource* frames_;
  PlaybackOptions options_;
  PlaybackState state_;
  show::Frame frame_;
  clock::ShowTimer tmr_next_{clock::Wait::kStepTimer};
  bool timer_enabled_ = false;
  int timer_interval_ = 0;
  bool in_step_ = false;
  bool step_requested_ = false;    // a step asked for while one was running
  bool awaiting_picture_ = false;  // the armed display time waits for the picture
  bool key_step_pending_ = false;  // the step timer carries a key's deferred step
  bool key_step_held_ = false;     // a key's step waits for the picture (KeyStep)
  // A full-screen switch waits for the next step to present the frame on
  // screen again in the new layout; a key that moves the show clears it.
  bool represent_pending_ = false;
  int steps_run_ = 0;
  int unreadable_in_a_row_ = 0;  // frames skipped since the last one loaded
  int frames_loaded_ = 0;        // frames loaded since the show started
  Status failure_;               // why the show plays nothing (failure())
  bool tell_failure_ = false;    // the end of the show tells failure_
  Trace trace_;
  // A step's trace line waiting for its picture's decoding, with its time.
  std::optional<StepRecord> pending_trace_;
  long long pending_trace_t_ = 0;
};

}  // namespace orv::playback
