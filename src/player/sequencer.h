// The playback state of the show window and the step that advances it.
//
// The show window owns one Sequencer. It keeps the window's playback
// properties under their own names (rnshowpointer, rashow, rlstop, ...),
// builds the frame list, runs the playback step mstep2 with its position,
// dispatch and scheduling tables, owns the step timer and handles the show
// keys. Everything it shows goes through the Stage; frames come from the
// FrameSource. Tests drive it offscreen with real timers.
#pragma once

#include <QObject>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/clock/show_clock.h"
#include "player/stage.h"
#include "player/trace.h"

namespace orv::player {

class Sequencer : public QObject {
  Q_OBJECT

 public:
  Sequencer(Stage* stage, FrameSource* frames, bool preview = false, QObject* parent = nullptr);
  ~Sequencer() override;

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

  // --- Properties -------------------------------------------------------------
  WindowMode rnmodeshow = WindowMode::kShow;
  std::vector<uint32_t> rashow;
  int rncountimages = 1;
  int rnshowpointer = 0;
  int rnstartposition = 0;
  int rnidshow() const { return rnidshow_; }
  bool rlautorepeat = true;
  bool rlloopon = false;
  bool rlreverce = false;
  bool rlstop = false;
  bool rlfullscreen = false;
  bool rleffecton = true;
  bool rluseforall = false;
  int rndelayshow = 1000;
  int rndelaydefault = 3000;
  int rnpainteffect = 6006;
  int rngrain = 20;
  bool rldescriptionon = true;
  std::string rcdescription;
  std::string rcinfo;
  std::string rcsourcepath;
  bool rlresizeon = false;
  int rnheightinfo = 26;
  int rnheightdescription = 100;
  int rnwborder = 5;
  int rnhborder = 5;
  std::string rcpreviousframe;
  std::string rcprevioustypeframe;
  bool rlstartresize = false;
  std::string rcbgrsound;
  int rnbgrsoundvolume = -1300;
  bool rlbgrsound = false;
  bool rlallowplayintolaterframes = false;
  bool rlloopaudio = false;
  bool rlnotstop = false;
  bool rlclearevents = false;
  bool rlpreview = false;
  std::string rcpreviousimagefile;

  // The frame last loaded into the holder (what the key commands read).
  const LoadedFrame& current_frame() const { return frame_; }
  LoadedFrame& current_frame() { return frame_; }

  // The step timer tmrNext: enabled flag and interval as the window sets them.
  // An enabled timer with interval 0 never fires.
  // `kind` says what the wait is for: a display time, or the short deferral
  // of a key or a film's end (the clock may time them differently).
  void ArmStepTimer(bool enabled, int interval_ms, clock::Wait kind = clock::Wait::kStepTimer);
  bool step_timer_enabled() const { return timer_enabled_; }
  int step_timer_interval() const { return timer_interval_; }

  // The clock of the show (nullptr: the system clock). The window sets it
  // for all its timers through frmShow::set_clock.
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
  void SkipUnreadableFrame();
  // The end of every step: a step asked for meanwhile runs next.
  void EndStep();

  Stage* stage_;
  FrameSource* frames_;
  int rnidshow_ = 0;
  LoadedFrame frame_;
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
  Trace trace_;
  // A step's trace line waiting for its picture's decoding, with its time.
  std::optional<StepRecord> pending_trace_;
  long long pending_trace_t_ = 0;
};

}  // namespace orv::player
