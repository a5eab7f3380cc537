#include "player/frmshow.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMoveEvent>
#include <QResizeEvent>
#include <QScreen>
#include <QWindow>

#include <cmath>
#include <memory>

#include "app/forgery_app.h"
#include "app/globals.h"
#include "app/log.h"
#include "app/presenter.h"
#include "app/settings.h"
#include "platform/imaging/image_surface.h"
#include "platform/media/media_player.h"
#include "platform/ole/ole_view.h"
#include "platform/richtext/rich_text_surface.h"
#include "platform/file/file.h"
#include "player/consetshow.h"
#include "player/globals.h"
#include "player/image_layout.h"
#include "playback/quick_response.h"
#include "playback/show_settings.h"
#include "locale/lookup.h"
#include "show/markup.h"
#include "ui/keycodes.h"
#include "ui/pause.h"

namespace orv::player {
namespace {

// A film's place in the allowed rectangle after a change of size: a 4:3
// picture as high as the rectangle, centred in the window, when the room is
// that wide; else as wide as the rectangle, centred in its height.
QRect FilmGeometry(const QRect& allowed, int window_width) {
  if (allowed.width() * 3 >= allowed.height() * 4) {
    const int w = static_cast<int>(std::lround(allowed.height() * 4.0 / 3.0));
    return QRect((window_width - w) / 2, 5, w, allowed.height());
  }
  const int h = static_cast<int>(std::lround(allowed.width() * 3.0 / 4.0));
  return QRect(5, 5 + (allowed.height() - h) / 2, allowed.width(), h);
}

}  // namespace

frmShow::frmShow(playback::ShowSetAccess* showset, bool tlpreview, QWidget* parent)
    : frmShow(std::make_unique<playback::Session>(showset, tlpreview), nullptr, parent) {}

frmShow::frmShow(playback::Session& session, QWidget* parent)
    : frmShow(std::unique_ptr<playback::Session>(), &session, parent) {}

frmShow::frmShow(std::unique_ptr<playback::Session> own_session, playback::Session* session,
                 QWidget* parent)
    : ui::myform(parent),
      own_session_(std::move(own_session)),
      session_(own_session_ ? *own_session_ : *session),
      showset_(&session_.set()),
      seq_(session_.sequencer()),
      translate_([](const std::string& s) { return locale::I(s); }),
      screensaver_(os::CreateScreenSaverInhibitor()) {
  session_.Attach(this);
  // Owned by its creator; a release only closes it.
  setAttribute(Qt::WA_DeleteOnClose, false);
  setObjectName("frmShow");
  setWindowTitle("Slideshow");
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
  setMinimumSize(kPanelWidth, kPanelHeight);
  setAutoFillBackground(true);

  // The panel comes first: it reads the options with its own defaults.
  ConSetShow = new consetshow(this, showset_, this);
  ConSetShow->setEnabled(false);
  ConSetShow->chkBgrSound->setText(QString::fromStdString(locale::I("Music support")));

  LEAD = new imaging::ImageSurface(this);
  LEAD2 = new imaging::ImageSurface(this);
  LEAD2->SetBackColor(Qt::black);
  LblInfo = new QLabel(this);
  lblDescription = new QLabel(this);
  lblDescription->setWordWrap(true);
  lblDescription->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  LblInfo->setAlignment(Qt::AlignCenter);
  OleRich = new richtext::RichTextSurface(this);
  OleRich->setEnabled(false);
  // Clicks and keys on the text give the focus back to the focus button.
  for (auto signal :
       {&richtext::RichTextSurface::Clicked, &richtext::RichTextSurface::DoubleClicked,
        &richtext::RichTextSurface::KeyPressed})
    connect(OleRich, signal, this, [this] { cmdForgery->setFocus(); });
  OLE = new ole::OleView(this);
  OLE->setEnabled(false);
  oleWM = new media::MediaPlayer(this);
  oleBgrSound = new media::MediaPlayer(this);
  cmdForgery = new QPushButton("cmdForgery", this);
  Image1 = new QLabel(this);
  for (QWidget* w : {static_cast<QWidget*>(LEAD), static_cast<QWidget*>(LEAD2),
                     static_cast<QWidget*>(OleRich), static_cast<QWidget*>(OLE),
                     static_cast<QWidget*>(oleWM), static_cast<QWidget*>(oleBgrSound),
                     static_cast<QWidget*>(cmdForgery), static_cast<QWidget*>(Image1)}) {
    w->setFocusPolicy(w == cmdForgery ? Qt::StrongFocus : Qt::ClickFocus);
    MoveOutOfSight(w);
  }
  MoveOutOfSight(LEAD2, -3000);
  LblInfo->move(kOutOfSight, 0);
  lblDescription->move(kOutOfSight, 0);

  tmrBlFrame.setInterval(100);
  connect(&tmrBlFrame, &clock::ShowTimer::timeout, this, &frmShow::OnBlink);
  tmrLauncher.setSingleShot(true);
  connect(&tmrLauncher, &clock::ShowTimer::timeout, this, &frmShow::OnLauncher);
  tmrFrameWatch.setInterval(kFrameCheckMs);
  connect(&tmrFrameWatch, &QTimer::timeout, this, &frmShow::OnFrameWatch);
  tmrLookahead.setSingleShot(true);
  connect(&tmrLookahead, &clock::ShowTimer::timeout, this, &frmShow::LookAhead);
  // A look ahead that waits for the new picture runs once it is shown (or failed).
  connect(LEAD, &imaging::ImageSurface::PresentationFinished, this, &frmShow::LookAheadIfWaiting);
  connect(LEAD, &imaging::ImageSurface::LoadFailed, this, &frmShow::LookAheadIfWaiting);
  // The trace tells whether the picture reached the screen; a picture that
  // cannot be decoded is logged.
  connect(LEAD, &imaging::ImageSurface::PicturePresented, this,
          [this] { OnPictureSettled(PictureOnScreen() == playback::PictureState::kShown); });
  // A frame's display time starts when its picture is painted or has failed;
  // a window that is not exposed paints nothing, so the end of the
  // presentation counts there.
  connect(LEAD, &imaging::ImageSurface::LoadFailed, this,
          [this](const QString& file, const QString& error, bool) {
            media_failures_.Report("picture", file.toStdString(), "cannot be decoded",
                                   error.toStdString());
            if (file == picture_asked_) OnPictureSettled(false);
            OnPicturePainted();
          });
  connect(LEAD, &imaging::ImageSurface::Painted, this, &frmShow::OnPicturePainted);
  connect(LEAD, &imaging::ImageSurface::PresentationFinished, this, [this] {
    if (windowHandle() == nullptr || !windowHandle()->isExposed()) OnPicturePainted();
  });
  // The first picture is decoded again when the size the show will have changes.
  connect(ConSetShow->chkFullScreen, &QCheckBox::toggled, this, &frmShow::PrepareFirstPicture);
  connect(ConSetShow->chkAutorepeat, &QCheckBox::toggled, this, &frmShow::PrepareFirstPicture);
  for (QScreen* s : QGuiApplication::screens())
    connect(s, &QScreen::geometryChanged, this, &frmShow::PrepareFirstPicture);
  // A broken medium is skipped; the end of a self-running video moves on.
  connect(oleWM, &media::MediaPlayer::error, this, [this](const QString& text) {
    media_error_ = true;
    media_failures_.Report("video or sound", oleWM->fileName().toStdString(), "cannot be played",
                           text.toStdString());
    seq_.MediaError();
  });
  connect(oleWM, &media::MediaPlayer::endOfStream, this, [this] { OnEndOfStream(); });

  // Init: hidden, nothing shown yet, the panel out of sight.
  hide();
  ConSetShow->move(-20000, 0);
  mgetini();
  // The timing of keys, Start and steps: the wall clock, or quick response.
  if (playback::QuickResponseSetting()) set_clock(&playback::QuickResponse());
  // The base form's creation; its layout resizer is not used by this window,
  // which lays out its surfaces itself.
  rl7 = true;
  myform::Init();
  HideGrip();

  // The window sees every key before its controls.
  qApp->installEventFilter(this);
}

void frmShow::set_clock(clock::ShowClock* c) { session_.SetClock(c); }

void frmShow::UseClock(clock::ShowClock* c) {
  LEAD->SetClock(c);
  LEAD2->SetClock(c);
  for (clock::ShowTimer* t : {&tmrBlFrame, &tmrLauncher, &tmrLookahead}) t->SetClock(c);
}

void frmShow::HideGrip() {
  imgResize->setEnabled(false);
  imgResize->hide();
}

frmShow::~frmShow() {
  qApp->removeEventFilter(this);
  // Destroy: no sound outlives the window.
  if (MediaPlaying()) StopMedia();
  if (BgrSoundPlaying()) StopBgrSound();
  if (screensaver_) screensaver_->Release();
}

// --- Options ---------------------------------------------------------------------

void frmShow::mgetini() {
  if (seq_.state().rnmodeshow == playback::WindowMode::kPanel) return;
  playback::PlaybackOptions o = seq_.options();
  o.rlautorepeat = app::GetShowLProperty(playback::kKeyAutorepeat, true);
  o.rlloopon = app::GetShowLProperty(playback::kKeyLoop, true);
  o.rlfullscreen = app::GetShowLProperty(playback::kKeyFullScreen, false);
  o.rleffecton = app::GetShowLProperty(playback::kKeyEffect, false);
  o.rluseforall = app::GetShowLProperty(playback::kKeyUseForAll, false);
  seq_.SetOptions(o);
  const std::string back = playback::ReadShowSetting(playback::kKeyBackColor);
  const int back_color = app::ColorFromSetting(back, playback::kBlack);
  const std::string fore = playback::ReadShowSetting(playback::kKeyForeColor);
  const int fore_color = app::ColorFromSetting(fore, playback::kYellow);
  showset_->SetFrameDefaults(back_color, fore_color, o.rluseforall);
  default_back_color_ = back_color;
  SetBackColor(back_color);
}

int frmShow::HolderBackColor() const {
  return seq_.steps_run() > 0 ? seq_.current_frame().rnbackcolor : default_back_color_;
}

void frmShow::SetBackColor(int color) {
  back_color_ = color;
  QPalette p = palette();
  p.setColor(QPalette::Window, QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF));
  setPalette(p);
}

// --- Mode switch -----------------------------------------------------------------

void frmShow::MoveOutOfSight(QWidget* w, int left) {
  w->move(left, w->y());
  if (w != cmdForgery) w->hide();
}

QRect frmShow::ScreenGeometry() const {
  // The screen that holds the window (several monitors), else the primary one.
  QScreen* s = screen();
  if (s == nullptr) s = QGuiApplication::primaryScreen();
  return s != nullptr ? s->geometry() : QRect(0, 0, 1024, 768);
}

void frmShow::CentreOnScreen() {
  if (windowState() & (Qt::WindowFullScreen | Qt::WindowMaximized)) return;
  // The frame is centred, caption and borders included. The client
  // rectangle is set (never a frame position, which Qt reads differently
  // before and after the window manager has framed the window).
  centred_margins_ = metrics_->FrameMargins(*this);
  setGeometry(CentredByFrame(ScreenGeometry(), size(), centred_margins_));
  // A window manager frames a window some time after it is shown (and again
  // when a change of its buttons makes a new native window): for a short
  // while a frame that comes or changes is centred in its turn.
  frame_checks_left_ = kFrameChecks;
  tmrFrameWatch.start();
}

void frmShow::RecentreIfFramed() {
  if (!tmrFrameWatch.isActive() || !isVisible()) return;
  if (metrics_->FrameMargins(*this) != centred_margins_) CentreOnScreen();
}

void frmShow::OnFrameWatch() {
  RecentreIfFramed();
  if (--frame_checks_left_ <= 0) tmrFrameWatch.stop();
}

void frmShow::moveEvent(QMoveEvent* event) {
  QDialog::moveEvent(event);
  RecentreIfFramed();
}

void frmShow::LayoutMode(playback::WindowMode mode) {
  if (mode == playback::WindowMode::kPanel) {
    setWindowState(Qt::WindowNoState);
    ConSetShow->setEnabled(true);
    // The panel's own resizing must not re-present the last frame.
    seq_.SuspendResize();
    for (QWidget* w :
         {static_cast<QWidget*>(OleRich), static_cast<QWidget*>(OLE), static_cast<QWidget*>(LEAD),
          static_cast<QWidget*>(LblInfo), static_cast<QWidget*>(lblDescription),
          static_cast<QWidget*>(cmdForgery), static_cast<QWidget*>(Image1)})
      MoveOutOfSight(w);
    mhidewm();
    for (QWidget* w : {static_cast<QWidget*>(OleRich), static_cast<QWidget*>(OLE),
                       static_cast<QWidget*>(LEAD), static_cast<QWidget*>(cmdForgery)})
      w->setEnabled(false);
    ConSetShow->setGeometry(0, 0, kPanelWidth, kPanelHeight);
    // Changing a flag hides a window; change it only when it differs.
    if (windowFlags() & Qt::WindowMaximizeButtonHint)
      setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    setMinimumSize(kPanelWidth, kPanelHeight);
    setMaximumSize(kPanelWidth, kPanelHeight);
    resize(kPanelWidth, kPanelHeight);
    ConSetShow->show();
    // The show's background music ends with the show, however it ended.
    if (BgrSoundPlaying()) StopBgrSound();
    if (screensaver_) screensaver_->Release();
    show();
  } else {
    ConSetShow->move(-20000, ConSetShow->y());
    ConSetShow->hide();
    for (QWidget* w :
         {static_cast<QWidget*>(OleRich), static_cast<QWidget*>(OLE), static_cast<QWidget*>(LEAD),
          static_cast<QWidget*>(LblInfo), static_cast<QWidget*>(lblDescription)})
      MoveOutOfSight(w);
    cmdForgery->move(kOutOfSight, cmdForgery->y());
    for (QWidget* w : {static_cast<QWidget*>(OleRich), static_cast<QWidget*>(OLE),
                       static_cast<QWidget*>(LEAD), static_cast<QWidget*>(cmdForgery)})
      w->setEnabled(true);
    cmdForgery->show();
    if (!(windowFlags() & Qt::WindowMaximizeButtonHint)) {
      const bool visible = isVisible();
      setWindowFlag(Qt::WindowMaximizeButtonHint, true);
      if (visible) show();
    }
    setMinimumSize(kPanelWidth, kPanelHeight);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    resize(kShowWidth, kShowHeight);
    ConSetShow->setEnabled(false);
    oleBgrSound->setEnabled(false);
    oleWM->setEnabled(false);
    if (screensaver_) {
      screensaver_->Inhibit(windowTitle().toStdString(), "A slide show is playing");
    }
  }
  CentreOnScreen();
  ConSetShow->update();
}

void frmShow::PanelSetName(const std::string& on_off) {
  ConSetShow->msetname(on_off);
  // "on" follows every choice of a show and every return to the panel.
  if (on_off == "on") PrepareFirstPicture();
}

bool frmShow::ShowSetUsable() { return showset_->Usable(); }

// --- Layout of the show ----------------------------------------------------------

void frmShow::mresizelbl() {
  MoveOutOfSight(LEAD, -2 * LEAD->width());
  const QColor surface_before = LEAD->BackColor();
  // The picture's surface and the window take the background of the frame
  // the holder has loaded, in both layouts.
  const int back = HolderBackColor();
  const QColor back_colour(back & 0xFF, (back >> 8) & 0xFF, (back >> 16) & 0xFF);
  if (LEAD->BackColor() != back_colour) LEAD->SetBackColor(back_colour);
  if (back_color_ != back) SetBackColor(back);
  if (seq_.options().rlfullscreen) {
    rnheightinfo_ = kInfoHeightFullScreen;
    rnheightdescription_ = kDescriptionHeightFullScreen;
    const QRect s = ScreenGeometry();
    if (windowHandle() != nullptr && screen() != nullptr) windowHandle()->setScreen(screen());
    setGeometry(s);
    setWindowState(Qt::WindowFullScreen);
    // The layout's own geometry, from the metrics of the window in full
    // screen; the allowed rectangle follows it.
    const FullScreenGeometry g =
        ComputeFullScreenGeometry(metrics_->Read(*this), rnheightdescription_);
    layout_geometry_ = g.window.translated(s.topLeft());
    shpAllow_ = QRect(rnwborder_, rnhborder_, g.allowed.width(), g.allowed.height());
  } else {
    rnheightinfo_ = kInfoHeightWindowed;
    rnheightdescription_ = kDescriptionHeightWindowed;
    if (windowState() & Qt::WindowFullScreen) setWindowState(Qt::WindowNoState);
    resize(kShowWidth, kShowHeight);
    CentreOnScreen();
    layout_geometry_ = geometry();
    shpAllow_ = QRect(rnwborder_, rnhborder_, kShowWidth - 10, kShowHeight - rnheightinfo_ - 4);
  }
  if (LEAD->BackColor() != surface_before) LEAD->update();
}

void frmShow::mshowcontrol(const std::string& tccontrol) {
  if (tccontrol == "I") {
    MoveOutOfSight(OleRich);
    MoveOutOfSight(OLE);
    mhidewm();
  } else if (tccontrol == "T") {
    MoveImageOutOfSight();
    mhidewm();
    MoveOutOfSight(OLE);
    // A surface out of sight comes back into the allowed rectangle.
    if (OleRich->x() < 0)
      OleRich->setGeometry((width() - shpAllow_.width()) / 2, 5, shpAllow_.width(),
                           shpAllow_.height());
    OleRich->show();
  } else if (tccontrol == "V") {
    MoveImageOutOfSight();
    MoveOutOfSight(OleRich);
    MoveOutOfSight(OLE);
  } else if (tccontrol == "N") {
    MoveImageOutOfSight();
    MoveOutOfSight(OleRich, -2 * OleRich->width());
    MoveOutOfSight(OLE, -2 * OLE->width());
    MoveOutOfSight(oleWM, -2 * oleWM->width());
  }
  cmdForgery->setFocus();
}

void frmShow::msetsize() {
  const show::Frame& f = seq_.current_frame();
  if (f.rnbackcolor != back_color_) SetBackColor(f.rnbackcolor);
  const QColor fore(f.rnforecolor & 0xFF, (f.rnforecolor >> 8) & 0xFF,
                    (f.rnforecolor >> 16) & 0xFF);
  for (QLabel* l : {LblInfo, lblDescription}) {
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, fore);
    l->setPalette(p);
  }
  QFont font(QString::fromStdString(f.rcdescriptionfontname), f.rndescriptionfontsize);
  font.setItalic(f.rldescriptionitalic);
  font.setBold(f.rldescriptionbold);
  lblDescription->setFont(font);

  const int w = width();
  const int h = height();
  const int band = static_cast<int>(std::lround(w * 0.75));
  const int left = static_cast<int>(std::lround((w - band) / 2.0));
  shpAllow_.setWidth(w - 10);
  QFont info_font = LblInfo->font();
  info_font.setPointSize(app::goapp ? app::goapp->rnsystemfontsize : 8);
  LblInfo->setFont(info_font);
  if (seq_.state().rldescriptionon) {
    // A frame's description is laid out only as far as the band can show.
    lblDescription->setText(
        QString::fromStdString(show::BoundForLayout(show::ClearText(seq_.state().rcdescription))));
    const int allowed =
        AllowedSize(QSize(w, h), seq_.state().rldescriptionon, rnheightinfo_, rnheightdescription_)
            .height();
    shpAllow_.setHeight(allowed);
    const int info_top = allowed + 10;
    LblInfo->setGeometry(left, info_top, band, rnheightinfo_);
    lblDescription->setGeometry(left, info_top + rnheightinfo_ + 4, band, rnheightdescription_ - 2);
    lblDescription->show();
  } else {
    lblDescription->hide();
    const int allowed =
        AllowedSize(QSize(w, h), seq_.state().rldescriptionon, rnheightinfo_, rnheightdescription_)
            .height();
    shpAllow_.setHeight(allowed);
    LblInfo->setGeometry(left, allowed + 10, band, rnheightinfo_);
  }
  if (InfoVisible()) LblInfo->show();
}

// --- Text exhibits ----------------------------------------------------------------

void frmShow::mviewtext() {
  const std::string& name = seq_.current_frame().rctextfile;
  if (name.empty()) return;
  // A missing file shows nothing new; an empty one is not loaded.
  const show::ResolvedMedia media = FindMedia("text", name);
  if (!media.exists) return;
  const std::string& file = media.path;
  // Through the engine's file routine: a name that is not UTF-8 (kept by
  // PathToUtf16) is still the file.
  const QString path = QString::fromStdU16String(file::PathToUtf16(file));
  std::unique_ptr<file::File> text;
  uint64_t bytes = 0;
  if (!file::File::Open(file, file::OpenMode::kRead, &text).ok() || !text->Size(&bytes).ok() ||
      bytes == 0)
    return;
  text.reset();
  const int w = shpAllow_.width() - 10;
  OleRich->setGeometry((width() - w) / 2, 5, w, shpAllow_.height() - 5);
  MoveImageOutOfSight();
  mhidewm();
  MoveOutOfSight(OLE);
  OleRich->SetFontSize(app::goapp ? app::goapp->rnsystemfontsize : 8);
  const richtext::TextLoadResult loaded = OleRich->SetFileName(path);
  if (loaded.cut)
    app::SLog(app::gclogfile, app::kLogInfo,
              file + ": text cut to " + std::to_string(richtext::kMaxTextExhibitCharacters) +
                  " characters for the show");
  OleRich->show();
  cmdForgery->setFocus();
  rcpreviousimagefile_.clear();
}

// --- Media -----------------------------------------------------------------------

bool frmShow::MediaPlaying() { return oleWM->playState() == media::PlayState::Playing; }
void frmShow::StopMedia() { oleWM->stop(); }
bool frmShow::BgrSoundPlaying() { return oleBgrSound->playState() == media::PlayState::Playing; }
void frmShow::StopBgrSound() { oleBgrSound->stop(); }
void frmShow::MoveBgrSoundOutOfSight() { MoveOutOfSight(oleBgrSound, -20000); }
void frmShow::FocusMediaPlayer() { oleWM->setFocus(); }

void frmShow::mbgrsound() {
  // Times the background music repeats: for a show, without end.
  constexpr int kBgrSoundPlayCount = 10000;
  const std::string& file = seq_.state().rcbgrsound;
  if (!seq_.state().rlbgrsound || file.empty()) return;
  const QString path = QString::fromStdString(file);
  // The music already loaded is left as it is, playing or not.
  if (path.compare(oleBgrSound->fileName(), Qt::CaseInsensitive) == 0) return;
  if (!FindMedia("music", file).exists) return;
  // A file the backend cannot open is ignored: the show goes on in silence.
  if (!oleBgrSound->setFileName(path)) {
    media_failures_.Report("music", file, "cannot be played",
                           oleBgrSound->errorText().toStdString());
    return;
  }
  oleBgrSound->setVolume(seq_.state().rnbgrsoundvolume);
  oleBgrSound->setPlayCount(kBgrSoundPlayCount);
  if (oleBgrSound->playState() != media::PlayState::Playing) oleBgrSound->play();
  cmdForgery->setFocus();
}

bool frmShow::BackgroundMusicOn() const {
  return background_music_ ? *background_music_ : playback::BackgroundMusicSetting();
}

void frmShow::StartBackgroundMusic() {
  if (seq_.state().rnmodeshow != playback::WindowMode::kShow || !BackgroundMusicOn()) return;
  // The music an earlier show left loaded was stopped with that show:
  // unloaded, mbgrsound starts it again from its beginning.
  if (!BgrSoundPlaying() && !oleBgrSound->fileName().isEmpty()) oleBgrSound->setFileName(QString());
  mbgrsound();
}

// --- Surfaces --------------------------------------------------------------------

void frmShow::MoveImageOutOfSight() { MoveOutOfSight(LEAD, -2 * LEAD->width()); }

void frmShow::ClearPicture() {
  StopBlink();
  LEAD->Clear();
  picture_asked_.clear();
  // The first frame keeps no picture of the show before.
  rcpreviousimagefile_.clear();
}

void frmShow::HideForStart() {
  hide();
  ConSetShow->move(-2500, ConSetShow->y());
  ConSetShow->hide();
}

void frmShow::HideTextAndOle() {
  MoveOutOfSight(OleRich);
  MoveOutOfSight(OLE);
}

void frmShow::SetImageEffect(int effect) { LEAD->SetPaintEffect(effect); }

void frmShow::StopBlink() {
  tmrBlFrame.stop();
  LEAD->SetRubberBandVisible(false);
}

void frmShow::SetInfoCaption(const std::string& text) {
  LblInfo->setText(QString::fromStdString(text));
}
std::string frmShow::InfoCaption() { return LblInfo->text().toStdString(); }

// The info line's own visibility flag, apart from whether the window is shown.
void frmShow::SetInfoVisible(bool visible) {
  LblInfo->setProperty("orvInfoOn", visible);
  LblInfo->setVisible(visible && LblInfo->x() != kOutOfSight);
}
bool frmShow::InfoVisible() {
  const QVariant on = LblInfo->property("orvInfoOn");
  return on.isValid() ? on.toBool() : true;
}

void frmShow::ParkFocusButton() {
  cmdForgery->setFocus();
  cmdForgery->move(kOutOfSight, cmdForgery->y());
}

void frmShow::FocusFocusButton() {
  cmdForgery->setEnabled(true);
  cmdForgery->show();
  cmdForgery->setFocus();
}

void frmShow::FreezeDrawing(bool frozen) { setUpdatesEnabled(!frozen); }

void frmShow::EnsureVisible() {
  if (isVisible()) return;
  show();
  raise();
  activateWindow();
}

void frmShow::DiscardTypeAhead() {
  // Keys already waiting when a step or a key command begins are dropped;
  // the flag falls once the queued events have passed.
  if (discarding_keys_) return;
  discarding_keys_ = true;
  QTimer::singleShot(0, this, [this] { discarding_keys_ = false; });
}

void frmShow::Pause(int ms) { show_clock().Pause(clock::Wait::kStepPause, ms); }

void frmShow::ShowMessage(const std::string& text) { app::presenter().ShowTransient(text, 0); }

void frmShow::TellShowCannotPlay(const Status& why) { TellNoFrameToShow(why); }

std::string frmShow::Translate(const std::string& text) { return translate_(text); }

// --- Events ----------------------------------------------------------------------

bool frmShow::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type != QEvent::KeyPress && type != QEvent::MouseButtonPress && type != QEvent::ContextMenu)
    return false;
  auto* w = qobject_cast<QWidget*>(watched);
  if (w == nullptr || w->window() != this || released_) return false;
  // No surface of a show opens a menu (a text exhibit's Copy / Select All
  // would take the next key).
  if (type == QEvent::ContextMenu) return seq_.state().rnmodeshow != playback::WindowMode::kPanel;
  if (type == QEvent::MouseButtonPress) {
    if (seq_.state().rnmodeshow == playback::WindowMode::kPanel) return false;
    // The mouse has no commands in a show: a click closes the message
    // window and gives the focus back to the focus button.
    app::presenter().ClearTransient();
    cmdForgery->setFocus();
    return w != oleWM && !oleWM->isAncestorOf(w);  // the player's own controls still work
  }
  const ui::KeyStroke stroke = ui::KeyStrokeFrom(*static_cast<QKeyEvent*>(event));
  if (seq_.state().rnmodeshow == playback::WindowMode::kPanel) {
    // In the panel only Esc is the window's; every other key is the controls'.
    if (stroke.code != 27) return false;
    return KeyPress(stroke.code, stroke.modifier);
  }
  // During a show every key is taken here, at its first receiver, so it runs
  // the handler exactly once whichever surface has the focus. A key also
  // closes the message window a previous key opened.
  app::presenter().ClearTransient();
  if (stroke.valid() && !discarding_keys_) KeyPress(stroke.code, stroke.modifier);
  return true;
}

bool frmShow::KeyPress(int nKeyCode, int nShiftAltCtrl) {
  seq_.KeyPress(nKeyCode, nShiftAltCtrl);
  return true;
}

void frmShow::closeEvent(QCloseEvent* event) {
  // The window's close box ends the viewer, as Quit does.
  release();
  event->accept();
}

void frmShow::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  Resize();
}

void frmShow::changeEvent(QEvent* event) {
  myform::changeEvent(event);
  // The base form shows its grip again on a change of state; not here.
  if (event->type() == QEvent::WindowStateChange) HideGrip();
}

void frmShow::Resize() {
  if (windowState() & Qt::WindowMaximized) show_clock().Pause(clock::Wait::kRelayoutPause, 200);
  if (seq_.state().rnmodeshow == playback::WindowMode::kPanel) return;
  if (!seq_.options().rlfullscreen && seq_.state().rlresizeon) {
    shpAllow_ = QRect(5, 5, width() - 10, height() - rnheightinfo_ - 4);
    msetsize();
    const bool film_on_screen =
        seq_.current_frame().rcattribute.find('V') != std::string::npos && !oleWM->isHidden();
    if (film_on_screen) {
      // The film takes the new room as a 4:3 picture; the frame's picture
      // behind it is laid out again for when the film ends, but stays hidden.
      oleWM->setGeometry(FilmGeometry(shpAllow_, width()));
      rlr_ = true;
      rcimagefile_assign(rcimagefile_);
      rlr_ = false;
      LEAD->hide();
    } else if (OleRich->isVisible() || OLE->isVisible()) {
      QWidget* surface = OleRich->isVisible() ? static_cast<QWidget*>(OleRich) : OLE;
      surface->setGeometry((width() - shpAllow_.width()) / 2, 5, shpAllow_.width(),
                           shpAllow_.height());
    } else {
      rlr_ = true;
      rcimagefile_assign(rcimagefile_);
      rlr_ = false;
    }
    // The pictures decoded ahead were for the old size.
    PrefetchNeighbours();
  }
  // A maximised window is laid out once more when the window system has settled.
  rctask_ = "RSZM";
  tmrLauncher.start(100);
}

void frmShow::OnLauncher() {
  if (rctask_ == "RSZM" && (windowState() & Qt::WindowMaximized)) Resize();
  rctask_.clear();
}

void frmShow::release() {
  if (released_) return;
  released_ = true;
  // The base form's Release: this window's Release handler, Destroy, Unload, close.
  myform::Release();
  if (screensaver_) screensaver_->Release();
  hide();
  emit windowReleased();
}

void frmShow::ReleaseEvent() {
  seq_.ArmStepTimer(false, 0);
  if (rlclearevents_) QCoreApplication::exit(0);
}

void frmShow::Destroy() {
  if (MediaPlaying()) StopMedia();
  if (BgrSoundPlaying()) StopBgrSound();
  myform::Destroy();
  if (rlclearevents_) QCoreApplication::exit(0);
  if (goslideshow == this) goslideshow = nullptr;
}

}  // namespace orv::player
