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
#include "show/frame_modes.h"
#include "show/media_names.h"

namespace orv::playback {

// The values of one frame that the sequencer reads from the frame property holder.
struct LoadedFrame {
  int rndelayshow = 0;  // display time in ms, 0 when none
  bool rldescriptionon = true;
  std::string rcdescription;
  int rnpainteffect = 1000;       // 1000 when none
  std::string rcattribute = "E";  // media letters: A V T I O E
  std::string rcimgfile;          // image file (bare name or full path)
  std::string rctextfile;         // text exhibit ("TFileName")
  std::string rcaudiofile;        // "AFileName"
  std::string rcaudioframe;       // "AFrame": "begin,end" in seconds; empty: all
  std::string rcvideofile;        // "VFileName"
  std::string rcvideoframe;       // "Vframe"
  bool rlnotstop = false;         // "NotStop"
  bool rldelayassound = true;     // "DelayAsSound"
  int rnsoundvalue = -1500;       // "SoundValue", -2500 ... 0
  std::string ole_object;         // the embedded document's field, when the frame has one
  bool rlsoundon = false;
  // Colours after the "Use for all" rule, and the description's font.
  int rnbackcolor = 0;
  int rnforecolor = 65535;
  std::string rcdescriptionfontname = "Arial";
  int rndescriptionfontsize = 15;
  bool rldescriptionitalic = false;
  bool rldescriptionbold = false;
  // The picture's region ("l,t,w,h" in picture pixels), its use ("" crop,
  // "1" mark, other: whole picture), blinking, effect delay and grain, and
  // the enlargement limit.
  std::string rcframe;
  std::string rctypeframe;
  bool rlblframe = false;
  int rneffectdelay = 0;
  int rneffectgrain = 20;
  show::PictureFit rntypesize = show::PictureFit::kFit;
  int rnmaxincr = 1;
};

// Background music of a show, from its property string.
struct ShowMusic {
  bool exists = false;  // the show is in the shows table
  std::string file;     // "AFileName" (bare name)
  int volume = -2500;   // "AVolume" on the media player's scale (TRangeSound)
};

class FrameSource {
 public:
  virtual ~FrameSource() = default;
  // idshow of the first frame in the frames table's `id` order; 0 when none.
  virtual int FirstFrameShow() = 0;
  // Record numbers of the frames of `idshow` in `id` order. Deleted frames and
  // frames with "ShowOn" = "No" are left out unless `include_hidden`.
  virtual std::vector<uint32_t> FrameRecords(int idshow, bool include_hidden) = 0;
  // Loads one frame into the holder (mgetprop) and reports its values.
  // False when the frame cannot be loaded (its record can no longer be
  // read): the source has reported why, and the frame is skipped, never
  // played with default values.
  virtual bool LoadFrame(uint32_t recno, LoadedFrame* out) = 0;
  // Reads one frame's values for a look ahead, leaving the holder and the
  // tables' current records as they are. False when it cannot (nothing is
  // looked ahead then).
  virtual bool PeekFrame(uint32_t recno, LoadedFrame* out) { return false; }
  // Makes the show current in the shows table and reads its music keys.
  virtual ShowMusic SelectShow(int idshow) = 0;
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
  // The transient message window.
  virtual void ShowMessage(const std::string& text) = 0;
  // The UI string lookup.
  virtual std::string Translate(const std::string& text) = 0;
};

}  // namespace orv::playback
