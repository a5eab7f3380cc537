// The show window `frmShow`: the viewer's one main window.
//
// In panel mode it is a 400 x 300 box holding the show selection panel; in
// show mode it presents the frames of the chosen show. Its playback state
// and step live in the Sequencer it owns (seq()); the window carries out
// what the sequencer decides on its surfaces, sees every key first and hands
// it to the key handler, keeps the screensaver away while a show plays, and
// ends the program when it is released with rlclearevents set.
//
// It is a base form (myform) and keeps the base form's members and life
// (Init, Release, Destroy, Unload, the open-window count), but lays out its
// surfaces itself: it replaces the base form's key commands, resize, right
// click, activation and release handlers, never calls the layout resizer,
// and keeps the size grip disabled and hidden. Its settings section is
// empty, so it stores no geometry.
//
// Ownership: the window belongs to whoever created it (the viewer's stack,
// a test's pointer). Releasing it, by the program or by its close box, only
// closes it; the base form's delete-on-close is switched off.
#pragma once

#include <QLabel>
#include <QPushButton>
#include <QRect>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/clock/show_clock.h"
#include "platform/os/screensaver.h"
#include "player/media_failures.h"
#include "playback/sequencer.h"
#include "playback/session.h"
#include "playback/showset_access.h"
#include "playback/stage.h"
#include "player/window_metrics.h"
#include "ui/myform.h"

namespace orv::imaging {
class ImageSurface;
}
namespace orv::media {
class MediaPlayer;
}
namespace orv::richtext {
class RichTextSurface;
}
namespace orv::ole {
class OleView;
}

namespace orv::player {

class consetshow;

// Where surfaces go when they are moved out of sight.
inline constexpr int kOutOfSight = -25000;
inline constexpr int kPanelWidth = 400;
inline constexpr int kPanelHeight = 300;
inline constexpr int kShowWidth = 633;
inline constexpr int kShowHeight = 475;
// Heights of the info line and the description band, full screen and windowed.
inline constexpr int kInfoHeightFullScreen = 30;
inline constexpr int kDescriptionHeightFullScreen = 100;
inline constexpr int kInfoHeightWindowed = 25;
inline constexpr int kDescriptionHeightWindowed = 80;

class frmShow : public ui::myform, public playback::Stage {
  Q_OBJECT

 public:
  // Init(tlpreview) in a session of its own over `showset`, which must
  // outlive the window.
  explicit frmShow(playback::ShowSetAccess* showset, bool tlpreview = false,
                   QWidget* parent = nullptr);
  // The window of `session`: it attaches itself as the session's stage. The
  // session must outlive the window.
  explicit frmShow(playback::Session& session, QWidget* parent = nullptr);
  ~frmShow() override;

  playback::Session& session() { return session_; }
  playback::Sequencer& seq() { return seq_; }
  const playback::Sequencer& seq() const { return seq_; }
  playback::ShowSetAccess* showset() { return showset_; }

  // The layout of the show: the heights of the information line and of the
  // description band, and the borders around the picture.
  int rnheightinfo() const { return rnheightinfo_; }
  int rnheightdescription() const { return rnheightdescription_; }
  int rnwborder() const { return rnwborder_; }
  int rnhborder() const { return rnhborder_; }
  // The picture the last frame presented, its region and the region's use:
  // a next frame with the same ones keeps it on screen.
  const std::string& rcpreviousimagefile() const { return rcpreviousimagefile_; }
  const std::string& rcpreviousframe() const { return rcpreviousframe_; }
  const std::string& rcprevioustypeframe() const { return rcprevioustypeframe_; }
  // Releasing the window ends the event loop (the viewer's window).
  void set_rlclearevents(bool on) { rlclearevents_ = on; }
  bool rlclearevents() const { return rlclearevents_; }

  // The documented operations of the show window.
  void mgetini();
  void mnewmode() { seq_.mnewmode(); }
  void mnewmode(playback::WindowMode mode) { seq_.mnewmode(mode); }
  void mstart() { seq_.mstart(); }
  // Releases the window (the base form's Release): the Release handler stops
  // the step timer and, with rlclearevents set, ends the event loop; Destroy
  // stops the sound and film.
  void release();
  bool released() const { return released_; }

  // --- Base form handlers this window replaces or extends ----------------------
  // The show's keys (the base form's own key commands do not apply here).
  bool KeyPress(int nKeyCode, int nShiftAltCtrl) override;
  // Re-lays out the frame after a change of size; never the resizer.
  void Resize() override;
  void Paint() override {}
  void RightClick() override {}
  void Activate() override {}
  void Deactivate() override {}
  void ReleaseEvent() override;
  void Destroy() override;

  // The text lookup every user-visible text of the window passes through.
  void set_translator(std::function<std::string(const std::string&)> t) {
    translate_ = std::move(t);
  }
  // Replaces the desktop's screensaver inhibitor (tests install a recorder).
  void set_screensaver(std::unique_ptr<os::ScreenSaverInhibitor> s) { screensaver_ = std::move(s); }
  os::ScreenSaverInhibitor* screensaver() { return screensaver_.get(); }
  // The media told to the log as missing or failing, each once for the run
  // (the panel's count of a show's missing media tells them first; the
  // export watches it for its warnings).
  MediaFailureLog& media_failures() { return media_failures_; }

  // The presentation rectangle (the invisible shape shpAllow).
  const QRect& shpAllow() const { return shpAllow_; }
  // The window's geometry as the show layout computed it (mresizelbl); in
  // full screen Qt's full-screen state owns the final placement.
  const QRect& layout_geometry() const { return layout_geometry_; }
  // Replaces the source of the system metrics of full screen (tests).
  void set_window_metrics(std::unique_ptr<WindowMetricsProvider> m) { metrics_ = std::move(m); }
  // The deferred task of the launcher ("RSZM": re-lay out a maximised
  // window), empty when none waits.
  const std::string& rctask() const { return rctask_; }
  bool launcher_pending() const { return tmrLauncher.isActive(); }

  // The surfaces the sequencer's decisions are drawn on, as the renderer, the
  // exporter and the tests reach them.
  imaging::ImageSurface* LEAD = nullptr;
  consetshow* ConSetShow = nullptr;
  QLabel* LblInfo = nullptr;
  QLabel* lblDescription = nullptr;
  richtext::RichTextSurface* OleRich = nullptr;
  ole::OleView* OLE = nullptr;
  media::MediaPlayer* oleWM = nullptr;
  media::MediaPlayer* oleBgrSound = nullptr;
  QPushButton* cmdForgery = nullptr;
  // The blink of a marked region (the renderer stops it for a still picture).
  // The step timer tmrNext is the sequencer's.
  clock::ShowTimer tmrBlFrame{clock::Wait::kBlink};

  // The clock of every timer and pause of the show (the step timer, the
  // transitions of both image surfaces, the blink, the launcher, the look
  // ahead, the pauses of a step, of Start and of re-layout), through the
  // session. nullptr: the system clock. Set it before a show starts.
  void set_clock(clock::ShowClock* c);
  clock::ShowClock& show_clock() const { return seq_.clock(); }
  // --- Stage ---------------------------------------------------------------
  void LayoutMode(playback::WindowMode mode) override;
  void UseClock(clock::ShowClock* c) override;
  void HideForStart() override;
  void ReleaseWindow() override { release(); }
  void PanelSetName(const std::string& on_off) override;
  bool ShowSetUsable() override;
  void mresizelbl() override;
  void rcimagefile_assign(const std::string& file) override;
  playback::PictureState PictureOnScreen() override;
  void mviewtext() override;
  // Shows one kind of surface: "I" the picture (text, document and film
  // hidden), "T" the text, "V" the film's room (picture out of sight, text
  // and document hidden), "N" none; the focus goes to the focus button. No
  // screen of the viewer calls it.
  void mshowcontrol(const std::string& tccontrol);
  void mplayaudio2() override { PlayAudio(); }
  void mplayvideo2() override { PlayVideo(); }
  void mviewole() override;
  void PlayAudioByKey() override { PlayAudio(); }
  void PlayVideoByKey() override { PlayVideo(); }
  // The audio and video operations with their results: true when started
  // (or, for video, when there is nothing to wait for).
  bool PlayAudio();
  bool PlayVideo();
  // Plays the chosen show's background music (rcbgrsound at rnbgrsoundvolume,
  // repeated) on oleBgrSound when rlbgrsound is set and the file exists and
  // is not already the player's file.
  void mbgrsound();
  // Whether a Start plays the show's background music: the setting
  // "BackgroundMusic", unless chosen for this window (an export's --music).
  void set_background_music(std::optional<bool> on) { background_music_ = on; }
  bool BackgroundMusicOn() const;
  // Run by Start once the show plays: with background music on, the show's
  // music from its beginning through mbgrsound.
  void StartBackgroundMusic() override;
  const std::string& rcimagefile() const { return rcimagefile_; }
  void msetsize() override;
  bool MediaPlaying() override;
  void StopMedia() override;
  bool BgrSoundPlaying() override;
  void StopBgrSound() override;
  void MoveBgrSoundOutOfSight() override;
  void FocusMediaPlayer() override;
  void mhidewm() override;
  void PrefetchNeighbours() override;
  void PrefetchWhileWaiting() override { LookAhead(); }
  bool PictureWaiting() override;
  // Decodes the picture of the chosen show's first frame at the size the show
  // window will have, while the panel waits for Start: run when a show is
  // chosen, when the panel comes back and when the options or the screen
  // change that size. Only in panel mode.
  void PrepareFirstPicture();
  void MoveImageOutOfSight() override;
  void ClearPicture() override;
  void LayOutPictureAfresh() override { rlstartresize_ = true; }
  void HideTextAndOle() override;
  void StopBlink() override;
  void SetImageEffect(int effect) override;
  void SetInfoCaption(const std::string& text) override;
  std::string InfoCaption() override;
  void SetInfoVisible(bool visible) override;
  bool InfoVisible() override;
  void ParkFocusButton() override;
  void FocusFocusButton() override;
  void FreezeDrawing(bool frozen) override;
  void EnsureVisible() override;
  void DiscardTypeAhead() override;
  void Pause(int ms) override;
  void ShowMessage(const std::string& text) override;
  void TellShowCannotPlay(const Status& why) override;
  std::string Translate(const std::string& text) override;

  // The window's own background colour (a colour number).
  int back_color() const { return back_color_; }
  void SetBackColor(int color);

 signals:
  // The window was released (Quit, or Esc in panel mode).
  void windowReleased();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void changeEvent(QEvent* event) override;
  // Keys reach the controls as in any window: no dialog default button.
  void keyPressEvent(QKeyEvent* event) override { QWidget::keyPressEvent(event); }

 private:
  frmShow(std::unique_ptr<playback::Session> own_session, playback::Session* session,
          QWidget* parent);
  void MoveOutOfSight(QWidget* w, int left = kOutOfSight);
  void CentreOnScreen();
  void OnFrameWatch();
  void RecentreIfFramed();
  QRect ScreenGeometry() const;
  void OnLauncher();
  void OnBlink();
  // Decodes the next and the previous frame's pictures in the background.
  void LookAhead();
  void LookAheadIfWaiting();
  // The picture of the step is painted (or failed): its display time starts.
  void OnPicturePainted();
  void OnEndOfStream();
  // A stored media name resolved in the show set's media folder; a medium
  // that is not there is logged once.
  show::ResolvedMedia FindMedia(std::string_view kind, const std::string& stored);
  // The picture on screen has changed, or failed to: the trace hears of it.
  void OnPictureSettled(bool presented);
  std::string PositionPart() const;
  void HideGrip();
  void SetFrameBackColor(int color);
  // The frame holder's present background colour: the last frame's, or the
  // default colour before a frame was loaded.
  int HolderBackColor() const;

  QRect shpAllow_;
  QRect layout_geometry_;
  std::string rctask_;
  // A second image surface and a picture label of the window; no frame draws on them.
  imaging::ImageSurface* LEAD2 = nullptr;
  QLabel* Image1 = nullptr;
  clock::ShowTimer tmrLauncher{clock::Wait::kLauncher};
  // Looks ahead 100 ms after a frame without a picture of its own (a text, a
  // film, an embedded document) is shown.
  clock::ShowTimer tmrLookahead{clock::Wait::kLookahead};
  // After a centring, looks for the frame a window manager draws later (a
  // window-system wait, not show timing: always the wall clock).
  QTimer tmrFrameWatch;

  std::string rcimagefile_;
  QString picture_asked_;  // the file the last rcimagefile_assign put on the surface
  MediaFailureLog media_failures_;
  bool media_error_ = false;       // the player reported an error during one media call
  bool rlr_ = false;               // set around a re-presentation by Resize: forces a reload
  bool prefetch_waiting_ = false;  // the look ahead waits for the picture on screen
  std::unique_ptr<playback::Session> own_session_;  // set when the window made its session
  playback::Session& session_;
  playback::ShowSetAccess* showset_;
  playback::Sequencer& seq_;
  int rnheightinfo_ = 26;
  int rnheightdescription_ = 100;
  int rnwborder_ = 5;
  int rnhborder_ = 5;
  std::string rcpreviousimagefile_;
  std::string rcpreviousframe_;
  std::string rcprevioustypeframe_;
  bool rlstartresize_ = false;
  bool rlclearevents_ = false;
  std::function<std::string(const std::string&)> translate_;
  std::unique_ptr<os::ScreenSaverInhibitor> screensaver_;
  std::unique_ptr<WindowMetricsProvider> metrics_ = CreateQtWindowMetrics();
  int back_color_ = 0;
  int default_back_color_ = 0;  // from the settings, for the holder before a frame
  bool released_ = false;
  bool discarding_keys_ = false;
  std::optional<bool> background_music_;  // unset: as the settings file says
  // The frame margins of the last centring, watched for a second after it.
  static constexpr int kFrameCheckMs = 50;
  static constexpr int kFrameChecks = 20;
  int frame_checks_left_ = 0;
  QMargins centred_margins_;
};

}  // namespace orv::player
