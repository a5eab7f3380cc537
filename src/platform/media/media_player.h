// The media player control: one sound or video file, a video surface and an
// optional control bar, on Qt Multimedia.
//
// It offers what the show window asks of a classic media player control:
// a file name, a volume in hundredths of a decibel, a selection (start and
// end in seconds; playback stops at the selection end and reports the end of
// stream there), the current position, the duration, the play state, play,
// stop, a play count, the control bar parts shown or hidden, and the events
// end of stream, error, key down and lost focus.
//
// Loading is the one place that waits: setFileName() returns once the backend
// has opened the file (so duration() is known, as callers of the classic
// control expect) or has failed, or after a watchdog bound, or at once when
// the user presses a key. While it waits it runs a nested event loop that
// delivers timers and paints and holds the user's input back until it is over.
#pragma once

#include <vector>

#include <QMediaDevices>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <memory>

#include "platform/clock/show_clock.h"

class QAudioOutput;
class QEventLoop;
class QKeyEvent;
class QLabel;
class QMediaPlayer;
class QSlider;
class QToolButton;

namespace orv::media {

class VideoSurface;
class MediaPlayer;

// What a player that records instead of playing reports (video export): it
// loads its files as usual, but plays nothing itself; its position, the end
// of its selection and its end of stream follow a show clock.
class PlaybackRecorder {
 public:
  virtual ~PlaybackRecorder() = default;
  // `player` starts playing its file at `media_seconds`, at its volume(),
  // at the clock's present time. Repetitions of the play count come as new
  // starts.
  virtual void Started(MediaPlayer* player, double media_seconds) = 0;
  // `player` stopped playing at the clock's present time.
  virtual void Stopped(MediaPlayer* player) = 0;
};

// Volume of the control: hundredths of a decibel, 0 is full volume.
inline constexpr int kMinVolume = -10000;
inline constexpr int kMaxVolume = 0;

// Linear gain (0..1) of a control volume: 10^(v/2000), clamped to the range.
double LinearVolume(int centibels);

// What the control's PlayState reports.
enum class PlayState { Stopped = 0, Paused = 1, Playing = 2 };

// Parts of the control bar.
struct ControlBar {
  bool status_bar = false;         // "ShowStatusBar": state text and times
  bool audio_controls = false;     // "ShowAudioControls": volume slider
  bool tracker = false;            // "ShowTracker": the position slider
  bool controls = false;           // "ShowControls": play/pause and stop buttons
  bool position_controls = false;  // "ShowPositionControls": the seek buttons
};

class MediaPlayer : public QWidget {
  Q_OBJECT

 public:
  // Bound of setFileName()'s wait for the backend; past it the load counts as
  // failed and error() is raised.
  static constexpr int kDefaultLoadTimeoutMs = 4000;

  explicit MediaPlayer(QWidget* parent = nullptr);
  ~MediaPlayer() override;

  // --- File ---------------------------------------------------------------
  // Loads `path` (a local file) and waits, bounded, until it is open. An empty
  // path unloads. Returns false when the backend cannot play the file; error()
  // has then been emitted (once) before the call returns. Returns false
  // without an error when a key press cut the wait short (loadAbandoned()).
  // Loading resets the selection to the whole file and the position to 0.
  bool setFileName(const QString& path);
  QString fileName() const { return file_name_; }
  void setLoadTimeoutMs(int ms) { load_timeout_ms_ = ms; }
  // True when the loaded file opened; false before any load and after a failure.
  bool isLoaded() const { return loaded_; }
  bool hasVideo() const;
  bool hasAudio() const;
  // True when a key press ended the load's wait before the backend had
  // settled: setFileName() returned false without an error, nothing is loaded.
  bool loadAbandoned() const { return abandoned_; }
  // Text of the last error; empty when the current file loaded cleanly.
  QString errorText() const { return error_text_; }

  // --- Volume -------------------------------------------------------------
  // Hundredths of a dB, clamped to kMinVolume..kMaxVolume.
  void setVolume(int centibels);
  int volume() const { return volume_; }

  // --- Positions, in seconds ----------------------------------------------
  void setSelectionStart(double seconds);
  double selectionStart() const { return selection_start_; }
  // A selection end at or below 0, or beyond the duration, means the end of the file.
  void setSelectionEnd(double seconds);
  double selectionEnd() const { return selection_end_; }
  void setCurrentPosition(double seconds);
  double currentPosition() const;
  // 0 until a file is loaded.
  double duration() const;

  // --- Playback -----------------------------------------------------------
  PlayState playState() const { return state_; }
  // Plays from the current position; from the selection start when the
  // position lies outside the selection (e.g. after the end of stream).
  void play();
  void pause();
  // Stops and keeps the position.
  void stop();
  // Repaints the surface with the current frame.
  void refresh();
  // Times the selection plays before the end of stream is reported (>= 1).
  void setPlayCount(int count);
  int playCount() const { return play_count_; }

  // --- Control bar and input ----------------------------------------------
  void setControlBar(const ControlBar& bar);
  ControlBar controlBar() const { return bar_; }
  void setShowStatusBar(bool on);
  void setShowAudioControls(bool on);
  void setShowTracker(bool on);
  void setShowControls(bool on);
  void setShowPositionControls(bool on);
  void setEnableContextMenu(bool on) { context_menu_ = on; }
  bool enableContextMenu() const { return context_menu_; }
  // Click on the picture toggles play/pause.
  void setClickToPlay(bool on) { click_to_play_ = on; }
  bool clickToPlay() const { return click_to_play_; }
  // Enabled state is QWidget's: a disabled player takes no mouse or key input.

  // Records instead of playing, on `clock` (both must outlive the player);
  // nullptr plays again. Switch before a file is loaded.
  void setRecorder(PlaybackRecorder* recorder, clock::ShowClock* clock);
  bool recording() const { return recorder_ != nullptr; }

  // The video surface inside the control (fills the area above the bar).
  VideoSurface* videoSurface() const { return video_; }

 signals:
  // Playback reached the selection end (or the file's end) for the last time
  // of the play count. `result` is 0 (the classic control's value).
  void endOfStream(int result);
  // The backend cannot open or play the file, or the load timed out. Emitted
  // once per loaded file.
  void error(const QString& text);
  // A key pressed on the control or any of its parts; each press is reported
  // exactly once and consumed.
  void keyDown(QKeyEvent* event);
  // The focus left the control and all its parts.
  void lostFocus();
  // The play state changed.
  void playStateChanged(orv::media::PlayState state);
  // The playing position moved (seconds); the first one after play() marks
  // the first output buffer.
  void positionChanged(double seconds);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  // One part of the control bar shown or hidden, the others as they are.
  void setBarPart(bool ControlBar::*part, bool on);

  void onMediaStatus(int status);
  void onBackendError(int error, const QString& text);
  void onPlaybackState(int state);
  void onPosition(qint64 ms);
  void onLoadTimeout();
  void onSelectionTimer();
  void reachedSelectionEnd();
  void raiseError(const QString& text);
  void setState(PlayState state);
  void armSelectionTimer();
  double effectiveEnd() const;
  void updateBar();
  void watchChild(QObject* child);
  void onFocusChanged(QWidget* old_focus, QWidget* new_focus);
  void settleLoad();
  void createBackend();
  void pauseBackend();
  void quiesceBackend();
  void seekTo(double seconds);
  bool owns(const QWidget* widget) const;
  void recordStart();
  void recordStop();

  QMediaPlayer* player_ = nullptr;  // owned through QObject parent
  QAudioOutput* audio_ = nullptr;   // owned through QObject parent
  VideoSurface* video_ = nullptr;   // child widget
  QWidget* bar_widget_ = nullptr;   // child widget: the control bar
  QToolButton* play_button_ = nullptr;
  QToolButton* stop_button_ = nullptr;
  QToolButton* back_button_ = nullptr;
  QToolButton* forward_button_ = nullptr;
  QSlider* tracker_ = nullptr;
  QSlider* volume_slider_ = nullptr;
  QLabel* times_ = nullptr;  // "position / duration" beside the tracker
  QLabel* status_ = nullptr;

  // Tells when the default sound output changes; made with the backend.
  std::unique_ptr<QMediaDevices> devices_;
  QTimer load_watchdog_;    // bounds a load that never resolves
  QTimer selection_timer_;  // fires at the selection end
  QString file_name_;
  QString error_text_;
  ControlBar bar_;
  PlayState state_ = PlayState::Stopped;
  int volume_ = 0;
  int play_count_ = 1;
  int plays_left_ = 1;
  int load_timeout_ms_ = kDefaultLoadTimeoutMs;
  double selection_start_ = 0;
  double selection_end_ = 0;
  double pending_position_ = -1;  // seek asked for before the backend could seek
  bool loaded_ = false;
  bool loading_ = false;
  bool error_raised_ = false;
  bool context_menu_ = false;
  bool click_to_play_ = false;
  bool tracker_dragging_ = false;
  bool reached_end_ = false;  // the last play ran to its end

  // Loading
  std::vector<QEventLoop*> load_waits_;  // nested waits of setFileName(), innermost last
  quint64 load_generation_ = 0;          // counts setFileName() calls
  QUrl loading_url_;                     // the file setFileName() waits for
  bool saw_loading_ = false;             // the backend began loading loading_url_
  bool timed_out_ = false;               // the watchdog ended the wait
  bool abandoned_ = false;               // a key press ended the wait before the backend settled
  bool backend_spoiled_ = false;         // the backend failed: replace it before the next load
  qint64 frames_at_pause_ = 0;           // frames the surface had received when the backend paused

  // Recording
  PlaybackRecorder* recorder_ = nullptr;
  clock::ShowClock* record_clock_ = nullptr;
  clock::ShowTimer record_end_{clock::Wait::kMediaEnd};  // the selection's end on the show clock
  double record_position_ = 0;  // media position at record_since_ (or while stopped)
  int64_t record_since_ = 0;    // clock time of the last start
};

}  // namespace orv::media
