#include "platform/media/media_player.h"

#include "platform/file/file.h"

#include <QApplication>
#include <QAudioDevice>
#include <QAudioOutput>
#include <QContextMenuEvent>
#include <QEventLoop>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QMenu>
#include <QSlider>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVideoSink>
#include <algorithm>
#include <cmath>

#include "platform/clock/input_hold.h"
#include "platform/media/local_media_guard.h"
#include "platform/media/video_surface.h"

namespace orv::media {

namespace {

// Positions closer than this to a selection bound count as on it.
constexpr double kPositionSlack = 0.015;
// Longest wait for a paused video's last frame before its pipeline is replaced.
constexpr int kQuiesceBoundMs = 60;
// A selection end this close to the file's end is left to the backend's end of media.
constexpr double kEndOfFileSlack = 0.05;
// Step of the seek buttons.
constexpr double kSeekStep = 5.0;

QString ClockText(double seconds) {
  const int total = std::max(0, static_cast<int>(seconds + 0.5));
  return QStringLiteral("%1:%2")
      .arg(total / 60, 2, 10, QLatin1Char('0'))
      .arg(total % 60, 2, 10, QLatin1Char('0'));
}

}  // namespace

double LinearVolume(int centibels) {
  const int v = std::clamp(centibels, kMinVolume, kMaxVolume);
  return std::pow(10.0, v / 2000.0);
}

MediaPlayer::MediaPlayer(QWidget* parent)
    : QWidget(parent),
      video_(new VideoSurface(this)),
      bar_widget_(new QWidget(this)),
      play_button_(new QToolButton(bar_widget_)),
      stop_button_(new QToolButton(bar_widget_)),
      back_button_(new QToolButton(bar_widget_)),
      forward_button_(new QToolButton(bar_widget_)),
      tracker_(new QSlider(Qt::Horizontal, bar_widget_)),
      volume_slider_(new QSlider(Qt::Horizontal, bar_widget_)),
      times_(new QLabel(bar_widget_)),
      status_(new QLabel(this)) {
  setFocusPolicy(Qt::StrongFocus);
  QPalette dark = palette();
  dark.setColor(QPalette::Window, Qt::black);
  setPalette(dark);
  setAutoFillBackground(true);

  play_button_->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
  stop_button_->setIcon(style()->standardIcon(QStyle::SP_MediaStop));
  back_button_->setIcon(style()->standardIcon(QStyle::SP_MediaSeekBackward));
  forward_button_->setIcon(style()->standardIcon(QStyle::SP_MediaSeekForward));
  tracker_->setRange(0, 0);
  volume_slider_->setRange(-2500, kMaxVolume);
  volume_slider_->setMaximumWidth(90);
  // The bar is dark with light text, like the picture it sits under.
  QPalette bar_palette = palette();
  bar_palette.setColor(QPalette::Window, QColor(32, 32, 32));
  bar_palette.setColor(QPalette::WindowText, QColor(224, 224, 224));
  for (QWidget* part : {bar_widget_, static_cast<QWidget*>(status_)}) {
    part->setPalette(bar_palette);
    part->setAutoFillBackground(true);
  }
  status_->setContentsMargins(4, 1, 4, 1);
  times_->setText(QStringLiteral("00:00 / 00:00"));

  auto* row = new QHBoxLayout(bar_widget_);
  row->setContentsMargins(2, 2, 2, 2);
  row->addWidget(play_button_);
  row->addWidget(stop_button_);
  row->addWidget(back_button_);
  row->addWidget(forward_button_);
  row->addWidget(tracker_, 1);
  row->addWidget(times_);
  row->addWidget(volume_slider_);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(video_, 1);
  column->addWidget(bar_widget_);
  column->addWidget(status_);

  for (QObject* child :
       {static_cast<QObject*>(video_), static_cast<QObject*>(bar_widget_),
        static_cast<QObject*>(play_button_), static_cast<QObject*>(stop_button_),
        static_cast<QObject*>(back_button_), static_cast<QObject*>(forward_button_),
        static_cast<QObject*>(tracker_), static_cast<QObject*>(volume_slider_),
        static_cast<QObject*>(times_), static_cast<QObject*>(status_)}) {
    watchChild(child);
  }

  connect(play_button_, &QToolButton::clicked, this, [this] {
    if (state_ == PlayState::Playing)
      pause();
    else
      play();
  });
  connect(stop_button_, &QToolButton::clicked, this, [this] {
    stop();
    setCurrentPosition(selection_start_);
  });
  connect(back_button_, &QToolButton::clicked, this, [this] {
    setCurrentPosition(std::max(selection_start_, currentPosition() - kSeekStep));
  });
  connect(forward_button_, &QToolButton::clicked, this,
          [this] { setCurrentPosition(currentPosition() + kSeekStep); });
  connect(tracker_, &QSlider::sliderPressed, this, [this] { tracker_dragging_ = true; });
  connect(tracker_, &QSlider::sliderReleased, this, [this] {
    tracker_dragging_ = false;
    setCurrentPosition(tracker_->value() / 1000.0);
  });
  connect(volume_slider_, &QSlider::valueChanged, this, [this](int value) {
    if (value != std::max(volume_, volume_slider_->minimum())) setVolume(value);
  });

  // The backend is made by the first load: a control that never plays
  // anything (a panel's music player) does not start the media libraries.
  backend_spoiled_ = true;
  setVolume(0);

  load_watchdog_.setSingleShot(true);
  connect(&load_watchdog_, &QTimer::timeout, this, &MediaPlayer::onLoadTimeout);
  selection_timer_.setSingleShot(true);
  selection_timer_.setTimerType(Qt::PreciseTimer);
  connect(&selection_timer_, &QTimer::timeout, this, &MediaPlayer::onSelectionTimer);
  record_end_.setSingleShot(true);
  connect(&record_end_, &clock::ShowTimer::timeout, this, &MediaPlayer::reachedSelectionEnd);
  connect(qApp, &QApplication::focusChanged, this, &MediaPlayer::onFocusChanged);

  setControlBar(bar_);
}

MediaPlayer::~MediaPlayer() {
  for (QEventLoop* wait : load_waits_) wait->quit();
  disconnect(qApp, nullptr, this, nullptr);
  if (player_ == nullptr) return;
  // The backend's last signals must not reach a half-destroyed control.
  player_->disconnect(this);
  // Stop the backend before the children it renders into go away. No events
  // are run here (the owner is being destroyed too), so a playing video may
  // hold this up to the sink's 300 ms hand-over.
  player_->stop();
  player_->setVideoOutput(nullptr);
}

// --- File -------------------------------------------------------------------

void MediaPlayer::createBackend() {
  InstallLocalMediaGuard();  // before Qt builds its first pipeline
  if (player_ != nullptr) {
    player_->disconnect(this);
    player_->stop();
    player_->setVideoOutput(nullptr);
    delete player_;
    delete audio_;
  }
  player_ = new QMediaPlayer(this);
  audio_ = new QAudioOutput(this);
  audio_->setVolume(static_cast<float>(LinearVolume(volume_)));
  player_->setAudioOutput(audio_);
  player_->setVideoOutput(video_->videoSink());
  backend_spoiled_ = false;
  if (devices_ == nullptr) {
    // Sound follows the system's default output when it changes (headphones plugged in).
    devices_ = std::make_unique<QMediaDevices>();
    connect(devices_.get(), &QMediaDevices::audioOutputsChanged, this, [this] {
      if (audio_ != nullptr) audio_->setDevice(QMediaDevices::defaultAudioOutput());
    });
  }
  connect(player_, &QMediaPlayer::mediaStatusChanged, this,
          [this](QMediaPlayer::MediaStatus status) { onMediaStatus(status); });
  connect(player_, &QMediaPlayer::errorOccurred, this,
          [this](QMediaPlayer::Error error, const QString& text) { onBackendError(error, text); });
  connect(player_, &QMediaPlayer::playbackStateChanged, this,
          [this](QMediaPlayer::PlaybackState state) { onPlaybackState(state); });
  connect(player_, &QMediaPlayer::positionChanged, this, &MediaPlayer::onPosition);
  connect(player_, &QMediaPlayer::durationChanged, this, [this](qint64 ms) {
    tracker_->setRange(0, static_cast<int>(std::min<qint64>(ms, INT32_MAX)));
    updateBar();
  });
}

void MediaPlayer::setRecorder(PlaybackRecorder* recorder, clock::ShowClock* clock) {
  if (recorder_ != nullptr && state_ == PlayState::Playing) recordStop();
  recorder_ = recorder;
  record_clock_ = clock;
  record_end_.SetClock(clock);
}

void MediaPlayer::recordStart() {
  record_since_ = record_clock_->NowMs();
  recorder_->Started(this, record_position_);
}

void MediaPlayer::recordStop() {
  record_position_ = currentPosition();
  record_end_.stop();
  recorder_->Stopped(this);
}

bool MediaPlayer::setFileName(const QString& path) {
  const quint64 generation = ++load_generation_;
  if (recorder_ != nullptr && state_ == PlayState::Playing) recordStop();
  record_position_ = 0;
  selection_timer_.stop();
  load_watchdog_.stop();
  quiesceBackend();
  setState(PlayState::Stopped);
  file_name_ = path;
  error_text_.clear();
  error_raised_ = false;
  loaded_ = false;
  loading_ = false;
  timed_out_ = false;
  abandoned_ = false;
  reached_end_ = false;
  selection_start_ = 0;
  selection_end_ = 0;
  pending_position_ = -1;
  plays_left_ = play_count_;
  video_->clear();
  tracker_->setRange(0, 0);
  // A pipeline that failed or hung may still deliver stale messages: start
  // afresh. No file needs no backend.
  if (backend_spoiled_ && (player_ != nullptr || !path.isEmpty())) createBackend();

  if (path.isEmpty()) {
    if (player_ != nullptr) player_->setSource(QUrl());
    updateBar();
    return true;
  }
  const QFileInfo info(path);
  // Only regular files, checked by the file layer's open routine (which never
  // blocks): opening a pipe or a device would block in the backend.
  if (!file::IsRegularFile(path.toStdString())) {
    player_->setSource(QUrl());
    error_raised_ = true;
    error_text_ = info.exists() ? tr("%1 is not a media file.").arg(path)
                                : tr("The file %1 cannot be found.").arg(path);
    updateBar();
    emit error(error_text_);
    return false;
  }

  loading_ = true;
  loading_url_ = QUrl::fromLocalFile(info.absoluteFilePath());
  saw_loading_ = false;
  // The backend ignores a source equal to its present one; loading the same
  // file again must still start it afresh.
  if (player_->source() == loading_url_) player_->setSource(QUrl());
  player_->setSource(loading_url_);
  if (loading_ && generation == load_generation_) {
    // The user's input is held meanwhile; a key press ends the wait (the
    // key is handled once the waits have unwound), whatever the backend does.
    QEventLoop wait;
    clock::InputHold hold([&wait] { wait.quit(); });
    if (!hold.key_waiting()) {
      load_watchdog_.start(load_timeout_ms_);
      load_waits_.push_back(&wait);
      wait.exec();
      load_waits_.erase(std::find(load_waits_.begin(), load_waits_.end(), &wait));
    }
    if (generation == load_generation_ && loading_ && hold.key_waiting()) {
      // Cut short by a key: abandoned, neither played nor failed.
      loading_ = false;
      abandoned_ = true;
      load_watchdog_.stop();
      player_->setSource(QUrl());
      backend_spoiled_ = true;  // its late messages must not reach the next file
      updateBar();
      return false;
    }
  }
  if (generation != load_generation_) return false;  // another load began while this one waited
  load_watchdog_.stop();
  if (timed_out_) player_->setSource(QUrl());  // abandon the pipeline that never answered
  updateBar();
  // Errors found while loading are reported here, outside the backend's callbacks,
  // so that a handler may load the next file at once.
  if (error_raised_) {
    loaded_ = false;
    emit error(error_text_);
    return false;
  }
  return loaded_;
}

bool MediaPlayer::hasVideo() const { return loaded_ && player_->hasVideo(); }
bool MediaPlayer::hasAudio() const { return loaded_ && player_->hasAudio(); }

void MediaPlayer::settleLoad() {
  loading_ = false;
  load_watchdog_.stop();
  for (QEventLoop* wait : load_waits_) wait->quit();
}

void MediaPlayer::onLoadTimeout() {
  if (!loading_) return;
  // A backend that never said it was loading but holds the file opened counts as loaded.
  const QMediaPlayer::MediaStatus status = player_->mediaStatus();
  if (player_->source() == loading_url_ &&
      (status == QMediaPlayer::LoadedMedia || status == QMediaPlayer::BufferedMedia)) {
    saw_loading_ = true;
    onMediaStatus(status);
    return;
  }
  timed_out_ = true;
  raiseError(tr("The file %1 did not open in time.").arg(file_name_));
}

void MediaPlayer::onMediaStatus(int status) {
  switch (static_cast<QMediaPlayer::MediaStatus>(status)) {
    case QMediaPlayer::NoMedia:
    case QMediaPlayer::LoadingMedia:
      // Replacing a file first reports the old one as loaded; only what follows
      // the new file's loading counts.
      if (loading_ && player_->source() == loading_url_) saw_loading_ = true;
      break;
    case QMediaPlayer::LoadedMedia:
    case QMediaPlayer::BufferingMedia:
    case QMediaPlayer::BufferedMedia:
      if (loading_ && saw_loading_ && !error_raised_) {
        loaded_ = true;
        settleLoad();
        if (pending_position_ >= 0) seekTo(pending_position_);
      }
      break;
    case QMediaPlayer::InvalidMedia:
      raiseError(player_->errorString().isEmpty()
                     ? tr("The file %1 cannot be played.").arg(file_name_)
                     : player_->errorString());
      break;
    case QMediaPlayer::EndOfMedia:
      reachedSelectionEnd();
      break;
    default:
      break;
  }
}

void MediaPlayer::onBackendError(int error, const QString& text) {
  if (error == QMediaPlayer::NoError) return;
  raiseError(text.isEmpty() ? tr("The file %1 cannot be played.").arg(file_name_) : text);
}

void MediaPlayer::raiseError(const QString& text) {
  if (error_raised_) return;
  error_raised_ = true;
  backend_spoiled_ = true;
  error_text_ = text;
  selection_timer_.stop();
  const bool during_load = loading_;
  loaded_ = false;
  setState(PlayState::Stopped);
  if (during_load) {
    settleLoad();  // setFileName() emits the error once it has returned from the wait
    return;
  }
  // Outside a load the backend may be inside its own callback: report from the event loop.
  const quint64 generation = load_generation_;
  QMetaObject::invokeMethod(
      this,
      [this, generation] {
        if (generation == load_generation_) emit error(error_text_);
      },
      Qt::QueuedConnection);
}

// --- Volume -----------------------------------------------------------------

void MediaPlayer::setVolume(int centibels) {
  volume_ = std::clamp(centibels, kMinVolume, kMaxVolume);
  if (audio_ != nullptr) audio_->setVolume(static_cast<float>(LinearVolume(volume_)));
  const QSignalBlocker quiet(volume_slider_);
  volume_slider_->setValue(std::max(volume_, volume_slider_->minimum()));
}

// --- Positions --------------------------------------------------------------

void MediaPlayer::setSelectionStart(double seconds) {
  selection_start_ = std::max(0.0, seconds);
  armSelectionTimer();
}

void MediaPlayer::setSelectionEnd(double seconds) {
  selection_end_ = std::max(0.0, seconds);
  armSelectionTimer();
}

double MediaPlayer::effectiveEnd() const {
  const double length = duration();
  if (selection_end_ > 0 && (length <= 0 || selection_end_ < length)) return selection_end_;
  return length;
}

void MediaPlayer::setCurrentPosition(double seconds) {
  seekTo(std::max(0.0, seconds));
  reached_end_ = false;
  armSelectionTimer();
}

void MediaPlayer::seekTo(double seconds) {
  if (recorder_ != nullptr) {
    const bool playing = state_ == PlayState::Playing && loaded_;
    if (playing) recordStop();
    record_position_ = seconds;
    if (playing) recordStart();
    return;
  }
  if (!loaded_) {
    pending_position_ = seconds;
    return;
  }
  pending_position_ = -1;
  player_->setPosition(static_cast<qint64>(std::llround(seconds * 1000.0)));
}

double MediaPlayer::currentPosition() const {
  if (recorder_ != nullptr) {
    if (state_ != PlayState::Playing) return record_position_;
    return record_position_ + (record_clock_->NowMs() - record_since_) / 1000.0;
  }
  if (!loaded_) return pending_position_ >= 0 ? pending_position_ : 0.0;
  return player_->position() / 1000.0;
}

double MediaPlayer::duration() const { return loaded_ ? player_->duration() / 1000.0 : 0.0; }

// --- Playback ---------------------------------------------------------------

void MediaPlayer::play() {
  if (!loaded_) return;
  if (state_ == PlayState::Playing) return;
  if (state_ == PlayState::Stopped) plays_left_ = play_count_;
  const double position = currentPosition();
  const double end = effectiveEnd();
  if (reached_end_ || position < selection_start_ - kPositionSlack ||
      (end > 0 && position >= end - kPositionSlack)) {
    seekTo(selection_start_);
  }
  reached_end_ = false;
  setState(PlayState::Playing);
  if (recorder_ != nullptr) {
    recordStart();
  } else {
    player_->play();
  }
  armSelectionTimer();
}

void MediaPlayer::pause() {
  if (state_ != PlayState::Playing) return;
  selection_timer_.stop();
  if (recorder_ != nullptr) recordStop();
  pauseBackend();
  setState(PlayState::Paused);
}

void MediaPlayer::stop() {
  selection_timer_.stop();
  if (recorder_ != nullptr && state_ == PlayState::Playing) recordStop();
  if (loaded_) pauseBackend();
  setState(PlayState::Stopped);
}

void MediaPlayer::pauseBackend() {
  if (player_ == nullptr || player_->playbackState() != QMediaPlayer::PlayingState) return;
  player_->pause();
  frames_at_pause_ = video_->framesReceived();
}

// Qt's GStreamer video sink hands each frame to the UI thread and waits for it,
// up to 300 ms. Tearing down a pipeline whose sink is in that hand-over (a
// playing video, or one just paused whose prerolled frame is not through yet)
// blocks the UI thread for that long. So the backend is paused first and the
// prerolled frame let through, which takes a few milliseconds.
void MediaPlayer::quiesceBackend() {
  if (player_ == nullptr || player_->playbackState() == QMediaPlayer::StoppedState ||
      !player_->hasVideo())
    return;
  if (player_->playbackState() == QMediaPlayer::PlayingState)
    pauseBackend();
  else if (video_->framesReceived() > frames_at_pause_)
    return;                     // the prerolled frame came through
  const clock::InputHold hold;  // the user's input waits until this is over
  QElapsedTimer clock;
  clock.start();
  while (video_->framesReceived() <= frames_at_pause_ && clock.elapsed() < kQuiesceBoundMs)
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 1);
  QCoreApplication::processEvents();
}

void MediaPlayer::refresh() {
  video_->update();
  updateBar();
}

void MediaPlayer::setPlayCount(int count) {
  play_count_ = std::max(1, count);
  plays_left_ = play_count_;
}

void MediaPlayer::armSelectionTimer() {
  selection_timer_.stop();
  if (recorder_ != nullptr) {
    // Recording: the selection ends on the show clock, the file's end too.
    record_end_.stop();
    if (state_ != PlayState::Playing || !loaded_) return;
    // A file whose length the backend does not know ends at once: a
    // recording must not wait for an end that never comes.
    const double end = effectiveEnd();
    record_end_.start(
        end <= 0 ? 0
                 : std::max(0, static_cast<int>(std::llround((end - currentPosition()) * 1000.0))));
    return;
  }
  if (state_ != PlayState::Playing || !loaded_) return;
  const double length = duration();
  // An end at the file's end is the backend's end of media, which is exact.
  if (selection_end_ <= 0 || (length > 0 && selection_end_ >= length - kEndOfFileSlack)) return;
  const double remaining = selection_end_ - currentPosition();
  selection_timer_.start(std::max(0, static_cast<int>(remaining * 1000.0)));
}

void MediaPlayer::onSelectionTimer() {
  if (state_ != PlayState::Playing) return;
  const double remaining = selection_end_ - currentPosition();
  if (remaining > kPositionSlack) {
    selection_timer_.start(static_cast<int>(remaining * 1000.0));  // the backend lagged; look again
    return;
  }
  reachedSelectionEnd();
}

void MediaPlayer::reachedSelectionEnd() {
  if (state_ != PlayState::Playing) return;
  if (plays_left_ > 1) {
    --plays_left_;
    if (recorder_ != nullptr) {
      recordStop();
      record_position_ = selection_start_;
      recordStart();
    } else {
      seekTo(selection_start_);
      player_->play();
    }
    armSelectionTimer();
    return;
  }
  selection_timer_.stop();
  if (recorder_ != nullptr) recordStop();
  pauseBackend();
  reached_end_ = true;
  setState(PlayState::Stopped);
  // Reported from the event loop: the backend may be inside its own callback,
  // and a handler may well load the next file.
  const quint64 generation = load_generation_;
  QMetaObject::invokeMethod(
      this,
      [this, generation] {
        if (generation == load_generation_ && reached_end_) emit endOfStream(0);
      },
      Qt::QueuedConnection);
}

void MediaPlayer::onPlaybackState(int state) {
  // The backend stops by itself at the end of media (handled there) and on errors.
  if (state == QMediaPlayer::StoppedState && state_ == PlayState::Playing && error_raised_) {
    setState(PlayState::Stopped);
  }
}

void MediaPlayer::onPosition(qint64 ms) {
  if (!tracker_dragging_) {
    const QSignalBlocker quiet(tracker_);
    tracker_->setValue(static_cast<int>(std::min<qint64>(ms, INT32_MAX)));
  }
  if (bar_.status_bar || bar_.tracker) updateBar();
  if (state_ == PlayState::Playing) emit positionChanged(ms / 1000.0);
}

void MediaPlayer::setState(PlayState state) {
  if (state_ == state) return;
  state_ = state;
  play_button_->setIcon(style()->standardIcon(state == PlayState::Playing ? QStyle::SP_MediaPause
                                                                          : QStyle::SP_MediaPlay));
  updateBar();
  emit playStateChanged(state);
}

// --- Control bar ------------------------------------------------------------

void MediaPlayer::setControlBar(const ControlBar& bar) {
  bar_ = bar;
  play_button_->setVisible(bar.controls);
  stop_button_->setVisible(bar.controls);
  back_button_->setVisible(bar.position_controls);
  forward_button_->setVisible(bar.position_controls);
  tracker_->setVisible(bar.tracker);
  times_->setVisible(bar.tracker);
  volume_slider_->setVisible(bar.audio_controls);
  bar_widget_->setVisible(bar.controls || bar.position_controls || bar.tracker ||
                          bar.audio_controls);
  status_->setVisible(bar.status_bar);
  updateBar();
}

void MediaPlayer::setBarPart(bool ControlBar::*part, bool on) {
  ControlBar b = bar_;
  b.*part = on;
  setControlBar(b);
}
void MediaPlayer::setShowStatusBar(bool on) { setBarPart(&ControlBar::status_bar, on); }
void MediaPlayer::setShowAudioControls(bool on) { setBarPart(&ControlBar::audio_controls, on); }
void MediaPlayer::setShowTracker(bool on) { setBarPart(&ControlBar::tracker, on); }
void MediaPlayer::setShowControls(bool on) { setBarPart(&ControlBar::controls, on); }
void MediaPlayer::setShowPositionControls(bool on) {
  setBarPart(&ControlBar::position_controls, on);
}

void MediaPlayer::updateBar() {
  const QString times =
      QStringLiteral("%1 / %2").arg(ClockText(currentPosition()), ClockText(duration()));
  if (bar_.tracker) times_->setText(times);
  if (!bar_.status_bar) return;
  QString state;
  if (!error_text_.isEmpty())
    state = error_text_;
  else if (state_ == PlayState::Playing)
    state = tr("Playing");
  else if (state_ == PlayState::Paused)
    state = tr("Paused");
  else
    state = tr("Stopped");
  status_->setText(bar_.tracker ? state : QStringLiteral("%1   %2").arg(state, times));
}

// --- Input ------------------------------------------------------------------

void MediaPlayer::watchChild(QObject* child) { child->installEventFilter(this); }

bool MediaPlayer::owns(const QWidget* widget) const {
  return widget != nullptr && (widget == this || isAncestorOf(widget));
}

bool MediaPlayer::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::KeyPress:
      // Every key goes to the window's handler, once; the parts do not act on keys.
      emit keyDown(static_cast<QKeyEvent*>(event));
      event->accept();
      return true;
    case QEvent::MouseButtonPress:
      if (watched == video_ && click_to_play_ && isEnabled()) {
        if (state_ == PlayState::Playing)
          pause();
        else
          play();
        return true;
      }
      break;
    case QEvent::ContextMenu:
      if (!context_menu_) return true;
      break;
    default:
      break;
  }
  return QWidget::eventFilter(watched, event);
}

void MediaPlayer::keyPressEvent(QKeyEvent* event) {
  emit keyDown(event);
  event->accept();
}

void MediaPlayer::contextMenuEvent(QContextMenuEvent* event) {
  if (!context_menu_) {
    event->accept();
    return;
  }
  QMenu menu(this);
  menu.addAction(tr("Play"), this, &MediaPlayer::play);
  menu.addAction(tr("Pause"), this, &MediaPlayer::pause);
  menu.addAction(tr("Stop"), this, &MediaPlayer::stop);
  menu.exec(event->globalPos());
}

void MediaPlayer::onFocusChanged(QWidget* old_focus, QWidget* new_focus) {
  if (owns(old_focus) && !owns(new_focus)) emit lostFocus();
}

}  // namespace orv::media
