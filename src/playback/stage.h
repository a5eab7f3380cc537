// What the playback sequencer sees of the show window and its show data.
//
// The sequencer decides what happens; a Stage carries it out on screen (the
// image surface, labels, rich-text surface, media players, panel) and a
// FrameSource reads the show set. The show window implements both over its
// real surfaces and the frame property holder; tests implement them with
// recorders. Stage has no defaults: a window that implements it carries out
// every call, and a test that needs only some of them starts from a stage that
// does nothing (tests/player/player_fakes.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/clock/show_clock.h"
#include "base/status.h"
#include "show/frame.h"
#include "show/frame_modes.h"
#include "show/media_names.h"

namespace orv::playback {

// The frames the sequencer plays are the show layer's values: a frame as
// its record and property string give it (show::Frame), a show's
// background music (show::ShowMusic).

class FrameSource {
 public:
  virtual ~FrameSource() = default;
  // idshow of the first frame in the frames table's `id` order; 0 when none.
  virtual int FirstFrameShow() = 0;
  // Record numbers of the frames of `idshow` in `id` order. Deleted frames and
  // frames with "ShowOn" = "No" are left out unless `include_hidden`. A
  // frames table that cannot be read fails with the engine's reason (the
  // source has logged it); it is never an empty show.
  virtual Status FrameRecords(int idshow, bool include_hidden, std::vector<uint32_t>* out) = 0;
  // Reads one frame to play it. A record that can no longer be read fails
  // with the reason, naming the file and the record (the source has logged
  // it): the frame is skipped, never played with default values.
  virtual Status LoadFrame(uint32_t recno, show::Frame* out) = 0;
  // Reads one frame for a look ahead: nothing is logged and nothing of the
  // frame being played changes. Fails when it cannot (nothing is looked
  // ahead then).
  virtual Status PeekFrame(uint32_t recno, show::Frame* out) {
    (void)recno;
    (void)out;
    return Status::Unsupported("no look ahead");
  }
  // Makes the show the current one and reads its music keys.
  virtual show::ShowMusic SelectShow(int idshow) = 0;
  // A stored media name as a file of `media_folder`, through the show
  // layer's resolver: any letter case, never outside that folder. The
  // player builds no media path of its own.
  virtual show::ResolvedMedia ResolveMedia(const std::string& media_folder,
                                           const std::string& stored) = 0;
};

// The show window's two modes: the selection panel, or a show playing. The
// values are the ones the trace's "mode" field shows.
enum class WindowMode : int {
  kShow = 0,
  kPanel = 1,
};

// Where the picture of the last rcimagefile_assign is.
enum class PictureState {
  kNotShown,  // missing, unreadable or moved away: the screen does not show it
  kPending,   // being decoded; the stage reports the outcome to the sequencer
  kShown,     // decoded and on screen
};

class Stage {
 public:
  virtual ~Stage() = default;

  // Mode switch: lays out the window for the panel or for the show.
  virtual void LayoutMode(WindowMode mode) = 0;
  // The clock of the stage's own timers and pauses (nullptr: the system
  // clock), the session's with the sequencer's.
  virtual void UseClock(clock::ShowClock* clock) = 0;
  // Start: the window and its panel go out of sight until the first frame
  // shows it again.
  virtual void HideForStart() = 0;
  // The show plays: its background music starts, when it is on.
  virtual void StartBackgroundMusic() = 0;
  // Ends the viewer's window (Release).
  virtual void ReleaseWindow() = 0;
  // The panel's controls for the current show ("on") or none ("off").
  virtual void PanelSetName(const std::string& on_off) = 0;
  virtual bool ShowSetUsable() = 0;

  // Presentation operations of the step: pictures, captions, text, media.
  virtual void msetsize() = 0;
  virtual void mresizelbl() = 0;
  virtual void rcimagefile_assign(const std::string& file) = 0;
  virtual PictureState PictureOnScreen() = 0;
  virtual void mviewtext() = 0;
  virtual void mplayaudio2() = 0;
  virtual void mplayvideo2() = 0;
  virtual void mviewole() = 0;
  virtual void mhidewm() = 0;
  // The frame is presented: prepare what the next step may show (the next
  // and the previous frame's pictures).
  virtual void PrefetchNeighbours() = 0;
  // A key's step waits for the picture being decoded: the picture that step
  // will show is decoded meanwhile, beside it.
  virtual void PrefetchWhileWaiting() {}
  // True while the picture the step presented is still being decoded: the
  // frame's display time starts once the window reports it on screen
  // (Sequencer::PicturePainted).
  virtual bool PictureWaiting() = 0;
  // Audio and video started by hand (keys A and V in a manual show).
  virtual void PlayAudioByKey() = 0;
  virtual void PlayVideoByKey() = 0;

  virtual bool MediaPlaying() = 0;
  virtual void StopMedia() = 0;
  virtual bool BgrSoundPlaying() = 0;
  virtual void StopBgrSound() = 0;
  virtual void MoveBgrSoundOutOfSight() = 0;
  virtual void FocusMediaPlayer() = 0;

  virtual void MoveImageOutOfSight() = 0;
  // A show starts on the backdrop: the picture the surface kept from the show
  // before is dropped, so nothing of it shows or starts a transition.
  // The surface also forgets the picture it would keep for the next frame.
  virtual void ClearPicture() = 0;
  // The next picture is laid out afresh, even the same file a frame could
  // keep (a full-screen switch).
  virtual void LayOutPictureAfresh() = 0;
  virtual void HideTextAndOle() = 0;
  virtual void SetImageEffect(int effect) = 0;
  virtual void StopBlink() = 0;

  virtual void SetInfoCaption(const std::string& text) = 0;
  virtual std::string InfoCaption() = 0;
  virtual void SetInfoVisible(bool visible) = 0;
  virtual bool InfoVisible() = 0;

  // The focus button: focused and moved out of sight at the start of a step;
  // enabled, shown and focused at its end.
  virtual void ParkFocusButton() = 0;
  virtual void FocusFocusButton() = 0;

  virtual void FreezeDrawing(bool frozen) = 0;
  // Makes the window visible and brings it to the top if it is not yet shown.
  virtual void EnsureVisible() = 0;
  virtual void DiscardTypeAhead() = 0;
  // Waits letting pending events run (the pause of a step).
  virtual void Pause(int ms) = 0;
  // The show ended without a frame it could read, or its frame list could
  // not be read: the user is told why (the reasons are in the log).
  virtual void TellShowCannotPlay(const Status& why) = 0;
  // The transient message window.
  virtual void ShowMessage(const std::string& text) = 0;
  // The UI string lookup.
  virtual std::string Translate(const std::string& text) = 0;
};

}  // namespace orv::playback
