#include "render/window_render.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QTimer>

#include <algorithm>

#include "app/settings.h"
#include "platform/imaging/image_surface.h"
#include "platform/media/media_player.h"
#include "platform/os/os.h"
#include "platform/table/table.h"
#include "player/frmshow.h"
#include "playback/showset_tables.h"
#include "playback/session.h"
#include "playback/show_settings.h"
#include "show/media_names.h"
#include "show/show_set.h"

namespace orv::render {
namespace {

// Longest wait for a picture's decode; a real one takes milliseconds.
constexpr int kDecodeTimeoutMs = 20000;
// Spins after the picture is final, for layout and paint events to pass.
constexpr int kSettleSpins = 3;

// Lets queued events and timers run for `ms`.
void RunEvents(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

}  // namespace

ShowRenderer::ShowRenderer() : session_(std::make_unique<table::Session>()) {}

ShowRenderer::~ShowRenderer() {
  // The window stops its media and goes before the tables it reads.
  window_.reset();
  tables_.reset();
}

int ShowRenderer::Open(const std::string& folder_in, int idshow, bool fullscreen,
                       std::string* error) {
  const std::string folder = os::WithSeparator(folder_in);
  tables_ = std::make_unique<playback::ShowSetTables>(*session_, os::SystemOs());
  std::vector<uint32_t> records;
  const Status opened = tables_->OpenForShow(folder_in, idshow, &records);
  if (!opened.ok()) {
    *error = opened.text();
    return kRenderUsage;
  }
  frame_count_ = static_cast<int>(records.size());

  // The window as the viewer sets it up at start-up, in panel mode.
  show_session_ = std::make_unique<playback::Session>(tables_.get());
  window_ = std::make_unique<player::frmShow>(*show_session_);
  player::frmShow& w = *window_;
  // The check above found the media folder, in whatever letter case.
  const std::string media = tables_->MediaFolderOf(folder);
  // The renderer moves the show on itself: the end of a film or a medium
  // the backend cannot play must not add steps behind its back.
  QObject::disconnect(w.oleWM, nullptr, &w, nullptr);
  show_session_->Begin(media, app::ApplyDefaultGrain());
  show_session_->Choose(idshow);
  fullscreen_ = fullscreen;
  return kRenderOk;
}

int ShowRenderer::PlayTo(int n, std::string* error) {
  if (!window_) {
    *error = "no show set open";
    return kRenderUsage;
  }
  if (n < 1 || n > frame_count_) {
    *error = "show " + std::to_string(window_->seq().state().rnidshow) + " plays " +
             std::to_string(frame_count_) + " frames, no frame " + std::to_string(n);
    return kRenderUsage;
  }
  playback::Sequencer& seq = window_->seq();
  while (steps_played_ < n) {
    if (steps_played_ == 0) {
      // Self-running, with effects, without loop unless asked; the colours
      // as the panel reads them from the settings.
      playback::StartChoices choices = playback::StoredStartChoices(seq.options());
      choices.options.rlautorepeat = true;
      choices.options.rlloopon = loop_;
      choices.options.rleffecton = true;
      choices.options.rlfullscreen = fullscreen_;
      const Status started = show_session_->Start(choices);
      if (!started.ok()) {
        *error = started.text();
        return kRenderUsage;
      }
    } else {
      seq.mstep2();
    }
    ++steps_played_;
    // The wait before the next step collapses to nothing: its timer never fires.
    seq.ArmStepTimer(false, 0);
    Settle();
  }
  return kRenderOk;
}

void ShowRenderer::ResizeWindow(const QSize& size) {
  window_->resize(size.expandedTo(QSize(kMinWindowWidth, kMinWindowHeight)));
  RunEvents(5);
  Settle();
}

void ShowRenderer::Settle() {
  player::frmShow& w = *window_;
  QElapsedTimer waited;
  waited.start();
  RunEvents(0);
  while (w.LEAD->WaitingForPicture() && waited.elapsed() < kDecodeTimeoutMs) RunEvents(2);
  if (w.LEAD->TransitionRunning()) w.LEAD->FinishTransition();
  // A blinking mark is rendered as it first appears: shown.
  if (w.tmrBlFrame.isActive() && !keep_blinking_) {
    w.tmrBlFrame.stop();
    w.LEAD->SetRubberBandVisible(true);
  }
  for (int i = 0; i < kSettleSpins; ++i) RunEvents(1);
}

QImage ShowRenderer::Grab() {
  Settle();
  return window_->grab().toImage();
}

bool UseOffscreenScreen(const QSize& screen, QTemporaryFile* config, ScreenChoice choice) {
  const QByteArray named = qgetenv("QT_QPA_PLATFORM");
  // "offscreen" alone gives an 800 x 600 screen, onto which a larger window
  // is squeezed; with options it names another screen than the one asked.
  const bool named_other =
      !named.isEmpty() && named != "offscreen" && !named.startsWith("offscreen:");
  if (choice == ScreenChoice::kOwnUnlessNamed && named_other) return true;
  if (!config->open()) return false;
  config->write(QStringLiteral(R"({"screens": [{"name": "render", "x": 0, "y": 0, )"
                               R"("width": %1, "height": %2, "logicalDpi": 96, )"
                               R"("logicalBaseDpi": 96, "dpr": 1}]})")
                    .arg(screen.width())
                    .arg(screen.height())
                    .toUtf8());
  if (!config->flush()) return false;
  qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + config->fileName().toLocal8Bit());
  // Each of these would lay the window out on a screen of another size.
  for (const char* scaling : {"QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS",
                              "QT_ENABLE_HIGHDPI_SCALING", "QT_FONT_DPI", "QT_USE_PHYSICAL_DPI"})
    qunsetenv(scaling);
  return true;
}

std::string CheckRenderedSize(const QImage& image, const QSize& asked) {
  const QSize size = image.deviceIndependentSize().toSize();
  if (!asked.isValid() || size == asked) return {};
  const QScreen* screen = QGuiApplication::primaryScreen();
  const QSize on = screen != nullptr ? screen->size() : QSize();
  return "the picture came out " + std::to_string(size.width()) + "x" +
         std::to_string(size.height()) + " instead of " + std::to_string(asked.width()) + "x" +
         std::to_string(asked.height()) + " on the " +
         QGuiApplication::platformName().toStdString() + " screen of " +
         std::to_string(on.width()) + "x" + std::to_string(on.height());
}

int RenderShowFrame(const RenderRequest& request, QImage* image, std::string* error) {
  ShowRenderer r;
  int status = r.Open(request.folder, request.idshow, request.fullscreen, error);
  if (status != kRenderOk) return status;
  status = r.PlayTo(request.frame, error);
  if (status != kRenderOk) return status;
  if (!request.fullscreen && request.size.isValid() && !request.size.isEmpty())
    r.ResizeWindow(request.size);
  *image = r.Grab();
  if (image->isNull()) {
    *error = "the window could not be grabbed";
    return kRenderFailed;
  }
  return kRenderOk;
}

}  // namespace orv::render
