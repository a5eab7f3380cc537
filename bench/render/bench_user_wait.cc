// What a user of the viewer waits for, timed on the real show window with
// real timers and real key events, on a show of 6000 x 4000 JPEG photos
// (20 unless --photos says otherwise, more than the decoder's cache holds)
// without a description line, in a full-screen window (1920 x 1080 unless
// --size says otherwise):
//
//   launch to the panel painted (from the start of the process);
//   launch to the first picture painted, Start pressed as soon as the panel
//     is painted;
//   Start (a Space key on the Start button, the panel on screen a moment) to
//     the first picture painted;
//   a step key (Right arrow) to the next picture painted, warm (decoded ahead
//     while the frame before it was on screen) and cold (nothing decoded);
//   ten step keys 150 ms apart: pictures painted from the first key on, and
//     the last picture painted after the last key;
//   a held Right key (a press every 40 ms for 2 s, as X's auto-repeat sends
//     them): presses the window got and their spacing, pictures painted while
//     held and after the last press, and the last picture after the last press;
//   peak resident memory after three loops through the show by key;
//   a self-running show of 1000 ms frames: every interval between pictures.
//
// Every figure is taken in both timings, the default one and QuickResponse
// (the settings key), each in fresh processes (this program runs itself as
// the child that plays); the decode floor beside them is the same picture
// decoded alone at the size the window shows it. Medians of --runs runs.
//
// The picture counts as painted when the image surface has painted it (its
// Painted signal with the new picture on it). By default (--xvfb, where Xvfb
// is installed) the children run on an X server of their own (Xvfb
// -displayfd) with a window manager when openbox is installed, and every key
// goes through the X server (xdotool, XTest), reaching the window among the
// window system's other events as a user's keys do; a key's time is its
// press. --offscreen (or no Xvfb) uses the offscreen Qt platform with keys
// queued in Qt's window-system input queue, timed from when they were queued
// (it does not see what a user sees: Qt delivers the queue at once, without
// the X server's round trips between the window's paints).
//
//   bench_user_wait [--size WxH] [--runs N] [--photos N] [--xvfb | --offscreen]
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QKeyEvent>
#include <QMap>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <QWindow>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/forgery_app.h"
#include "app/globals.h"
#include "app/settings.h"
#include "photo.h"
#include "platform/imaging/image_decoder.h"
#include "platform/imaging/image_surface.h"
#include "platform/ini/oldinireg.h"
#include "platform/os/os.h"
#include "platform/table/table.h"
#include "player/consetshow.h"
#include "playback/session.h"
#include "player/frmshow.h"
#include "playback/showset_tables.h"
#include "show/show_set.h"
#include "show/show_set_writer.h"
#include "render/window_render.h"
#include "x_press_stamps.h"

namespace {

using orv::imaging::bench::Median;
using orv::player::frmShow;

// Milliseconds on the system's monotonic clock, the same in every process.
double NowMs() { return orv::bench::SteadyNowMs(); }

double PeakResidentMb() {
  QFile f("/proc/self/status");
  if (!f.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : f.readAll().split('\n')) {
    if (line.startsWith("VmHWM:"))
      return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
  }
  return -1;
}

// Runs the event loop until `done` holds or `timeout_ms` have passed.
bool RunUntil(const std::function<bool()>& done, int timeout_ms) {
  QElapsedTimer t;
  t.start();
  while (!done()) {
    if (t.elapsed() > timeout_ms) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
  }
  return true;
}

void RunFor(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

// --- The child: plays the show and prints its figures ------------------------

// Records each new picture the image surface paints: when, and at which position.
struct PaintProbe {
  struct Shown {
    double at;
    int position;
  };
  std::vector<Shown> shown;
  qint64 last_key = 0;

  void Attach(frmShow& w) {
    QObject::connect(w.LEAD, &orv::imaging::ImageSurface::Painted, w.LEAD, [this, &w] {
      if (w.LEAD->WaitingForPicture() || w.LEAD->x() < 0) return;
      const qint64 key = w.LEAD->PresentedFrame().cacheKey();
      if (key == last_key || w.LEAD->PresentedFrame().isNull()) return;
      last_key = key;
      shown.push_back({NowMs(), w.seq().state().rnshowpointer});
    });
  }
  size_t count() const { return shown.size(); }
};

}  // namespace

// Qt's entry for key events from the window system (what QtTest uses for
// windows): the event joins the platform's own input queue and is delivered
// as the window system's keys are, held back while a pause excludes input.
Q_GUI_EXPORT void qt_handleKeyEvent(QWindow* window, QEvent::Type t, int k,
                                    Qt::KeyboardModifiers mods, const QString& text, bool autorep,
                                    ushort count);

namespace {

// The keys of a run and when each was pressed. Through X (xdotool, which
// sends them with XTest, as the keyboard's are: each key goes through the
// server and reaches the window among its other events) or, offscreen,
// queued in Qt's window-system input queue. A key's time is its press: the
// X server's time stamp (the server's monotonic milliseconds, brought onto
// this process's clock by the smallest delivery delay seen), or offscreen
// the moment it was queued.
class Keys : public QObject {
 public:
  Keys(frmShow& w, bool x) : w_(w), x_(x) {
    if (x_) qApp->installEventFilter(this);
  }
  bool x() const { return x_; }
  // `count` presses of `key`, `gap_ms` apart (a held key when gap is short).
  void Send(Qt::Key key, int count = 1, int gap_ms = 0) {
    if (x_) {
      const QString name = key == Qt::Key_Space    ? "space"
                           : key == Qt::Key_Escape ? "Escape"
                                                   : "Right";
      auto* p = new QProcess(this);
      QObject::connect(p, &QProcess::finished, p, &QObject::deleteLater);
      p->start("xdotool", {"key", "--delay", "1", "--repeat", QString::number(count),
                           "--repeat-delay", QString::number(std::max(0, gap_ms - 1)), name});
      return;
    }
    auto* pace = new QTimer(this);
    pace->setTimerType(Qt::PreciseTimer);
    auto sent = std::make_shared<int>(0);
    auto one = [this, key, count, sent, pace] {
      Post(key, *sent > 0);
      if (++*sent == count) pace->deleteLater();
    };
    one();
    if (count > 1) {
      QObject::connect(pace, &QTimer::timeout, pace, one);
      pace->start(gap_ms);
    } else {
      pace->deleteLater();
    }
  }
  size_t count() const { return x_ ? stamps_.count() : queued_.size(); }
  // When press `i` was made, on NowMs()'s clock.
  double At(size_t i) const { return x_ ? stamps_.At(i) : queued_[i]; }
  double Last() const { return count() == 0 ? -1 : At(count() - 1); }
  // The presses since `before` have all reached the window.
  bool Arrived(size_t before, int n) const { return count() >= before + n; }

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    stamps_.Take(e);
    return false;
  }

 private:
  void Post(Qt::Key key, bool autorepeat) {
    const QString text = key == Qt::Key_Space ? QString(" ") : QString();
    queued_.push_back(NowMs());
    qt_handleKeyEvent(w_.windowHandle(), QEvent::KeyPress, key, Qt::NoModifier, text, autorepeat,
                      1);
    qt_handleKeyEvent(w_.windowHandle(), QEvent::KeyRelease, key, Qt::NoModifier, text, autorepeat,
                      1);
  }

  frmShow& w_;
  bool x_;
  std::vector<double> queued_;
  orv::bench::XPressStamps stamps_;
};

// Waits until the window has been quiet for a while: no decode running, the
// look ahead done.
void Quiet(frmShow& w) {
  RunFor(150);
  w.LEAD->decoder()->WaitForIdle();
  RunFor(100);
}

int Child(const QString& set_folder, bool quick, bool start_at_once, double launched_at,
          bool x_keys) {
  QTextStream out(stdout);
  const double main_at = NowMs();
  // The settings file of this run, as a user's orvShow.ini would hold it.
  QTemporaryDir home;
  orv::app::goini = std::make_unique<orv::ini::oldinireg>();
  orv::app::goapp = std::make_unique<orv::app::cusForgeryApp>();
  orv::app::goapp->rcini = (home.path() + "/orvShow.ini").toStdString();
  auto set = [](const char* key, const char* value) {
    orv::app::goini->WriteIniEntry(value, "SlideShow", key, orv::app::goapp->rcini);
  };
  set("FullScreen", "Yes");
  set("Autorepeat", "No");
  set("Loop", "Yes");
  set("Effect", "No");
  set("QuickResponse", quick ? "Yes" : "No");

  // The viewer's start-up: the show set, the window in panel mode, the first show.
  orv::os::Os& os = orv::os::SystemOs();
  orv::table::Session session;
  const std::string folder = orv::os::WithSeparator(set_folder.toStdString());
  orv::playback::ShowSetTables tables(session, os);
  std::string error;
  if (orv::show::OpenShowSet(session, os, folder, &error) != 0) {
    out << "error " << QString::fromStdString(error) << "\n";
    return 1;
  }
  orv::playback::Session show_session(&tables);
  auto window = std::make_unique<frmShow>(show_session);
  frmShow& w = *window;
  const std::string media = folder + "SOURCE" + orv::os::kSeparator;
  show_session.Begin(media, w.seq().options().rngrain);
  orv::playback::ShowEntry first;
  if (tables.CurrentShow(&first)) show_session.Choose(first.idshow);
  orv::player::consetshow& panel = *w.ConSetShow;
  double panel_painted = 0;
  struct PanelPaint : QObject {
    double* at;
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::Paint && *at == 0) *at = NowMs();
      return false;
    }
  } panel_paint;
  panel_paint.at = &panel_painted;
  panel.installEventFilter(&panel_paint);
  w.show();
  panel.cmdStart->setFocus();
  if (!RunUntil([&] { return panel_painted != 0; }, 10000)) {
    out << "error the panel was never painted\n";
    return 1;
  }
  panel.removeEventFilter(&panel_paint);
  out << "launch_to_panel " << (panel_painted - launched_at) << "\n";
  out << "main_to_panel " << (panel_painted - main_at) << "\n";

  PaintProbe probe;
  probe.Attach(w);
  Keys keys(w, x_keys);
  std::vector<uint32_t> records;
  (void)tables.FrameRecords(first.idshow, false, &records);
  const int frames = static_cast<int>(records.size());
  // Start by the Start button's key: as soon as the panel is there (the
  // launch figure), or once the panel has been on screen a moment, as a
  // user who reads it presses Start (every other figure).
  if (!start_at_once) Quiet(w);
  const int hits_before_start = w.LEAD->decoder()->hit_count();
  size_t keys_before = keys.count();
  keys.Send(Qt::Key_Space);
  if (!RunUntil([&] { return probe.count() >= 1 && keys.Arrived(keys_before, 1); }, 20000)) {
    out << "error the first picture was never painted\n";
    return 1;
  }
  if (start_at_once) {
    out << "launch_to_picture " << (probe.shown[0].at - launched_at) << "\n";
    window.reset();
    orv::app::ResetGlobals();
    return 0;
  }
  out << "start_to_picture " << (probe.shown[0].at - keys.At(keys_before)) << "\n";
  // The step's request for the first picture was served from the cache.
  out << "first_picture_ready " << (w.LEAD->decoder()->hit_count() - hits_before_start) << "\n";
  out << "shown_size " << w.LEAD->width() << "x" << w.LEAD->height() << " dpr "
      << w.LEAD->devicePixelRatioF() << " window " << w.width() << "x" << w.height() << "\n";

  // One step key; the time from the key to the next picture painted.
  auto step_key = [&](double* ms) {
    const size_t before = probe.count();
    const size_t pressed = keys.count();
    keys.Send(Qt::Key_Right);
    if (!RunUntil([&] { return probe.count() > before && keys.Arrived(pressed, 1); }, 20000))
      return false;
    *ms = probe.shown[before].at - keys.At(pressed);
    return true;
  };
  Quiet(w);
  double warm = 0, cold = 0;
  if (!step_key(&warm)) {
    out << "error a step key showed nothing\n";
    return 1;
  }
  Quiet(w);
  w.LEAD->decoder()->Clear();
  if (!step_key(&cold)) {
    out << "error a step key showed nothing\n";
    return 1;
  }
  out << "warm_key " << warm << "\n";
  out << "cold_key " << cold << "\n";

  // Keys at a steady pace; `count` of them, `gap_ms` apart. Returns the
  // pictures painted from the first key on, and the presses' times.
  auto key_train = [&](int count, int gap_ms, double* first_key_at, double* last_key_at) {
    Quiet(w);
    const size_t before = probe.count();
    const size_t pressed = keys.count();
    keys.Send(Qt::Key_Right, count, gap_ms);
    RunUntil([&] { return keys.Arrived(pressed, count); }, count * gap_ms * 4 + 5000);
    // Whatever comes after the last key comes within a second.
    RunFor(1000);
    *first_key_at = keys.count() > pressed ? keys.At(pressed) : -1;
    *last_key_at = keys.Last();
    return std::vector<PaintProbe::Shown>(probe.shown.begin() + before, probe.shown.end());
  };
  double first_key = 0, last_key = 0;
  std::vector<PaintProbe::Shown> ten = key_train(10, 150, &first_key, &last_key);
  out << "ten_keys_pictures " << ten.size() << "\n";
  out << "ten_keys_last_picture_after_last_key " << (ten.empty() ? -1 : ten.back().at - last_key)
      << "\n";
  const int held_keys = 2000 / 40;
  const size_t held_pressed = keys.count();
  std::vector<PaintProbe::Shown> held = key_train(held_keys, 40, &first_key, &last_key);
  out << "held_key_presses " << (keys.count() - held_pressed) << "\n";
  out << "held_key_period "
      << (last_key - first_key) / std::max<size_t>(1, keys.count() - held_pressed - 1) << "\n";
  int held_during = 0;
  for (const PaintProbe::Shown& s : held) held_during += s.at <= last_key ? 1 : 0;
  out << "held_key_pictures_while_held " << held_during << "\n";
  out << "held_key_pictures_after_release " << (held.size() - held_during) << "\n";
  out << "held_key_last_picture_after_last_key " << (held.empty() ? -1 : held.back().at - last_key)
      << "\n";

  // Three loops through the show by key, each key once its picture is painted.
  Quiet(w);
  for (int i = 0; i < 3 * frames; ++i) {
    double ms = 0;
    if (!step_key(&ms)) {
      out << "error a step key showed nothing\n";
      return 1;
    }
  }
  out << "peak_rss_mb " << PeakResidentMb() << "\n";

  // Back to the panel, then a self-running show of its 1000 ms frames.
  keys.Send(Qt::Key_Escape);
  if (!RunUntil([&] { return w.seq().state().rnmodeshow == orv::playback::WindowMode::kPanel; },
                5000)) {
    out << "error Esc did not return to the panel\n";
    return 1;
  }
  panel.chkAutorepeat->setChecked(true);
  panel.cmdStart->setFocus();
  Quiet(w);
  const size_t before = probe.count();
  keys.Send(Qt::Key_Space);
  const int intervals = std::min(frames, 6);
  if (!RunUntil([&] { return probe.count() >= before + intervals + 1; }, 30000)) {
    out << "error the self-running show stopped\n";
    return 1;
  }
  out << "intervals";
  for (int i = 0; i < intervals; ++i)
    out << " " << (probe.shown[before + i + 1].at - probe.shown[before + i].at);
  out << "\n";
  keys.Send(Qt::Key_Escape);
  RunFor(200);
  window.reset();
  orv::app::ResetGlobals();
  return 0;
}

// --- The parent: the show set, the runs, the table -----------------------------

struct Options {
  QSize size{1920, 1080};
  int runs = 3;
  int photos = 20;
  // Xvfb with the keys sent through it, where Xvfb is installed.
  bool xvfb = !QStandardPaths::findExecutable("Xvfb").isEmpty();
};

bool WriteShowSet(const QString& dir, int photos, QStringList* files) {
  const QString pictures = dir + "/photos";
  QDir().mkpath(pictures);
  orv::show::ShowSetWriter writer;
  const std::string folder = (dir + "/set/").toStdString();
  orv::show::ShowRecord show;
  show.idshow = 1;
  show.name = "Photos";
  if (!writer.Create(folder).ok() || !writer.AddShow(show).ok()) return false;
  for (int i = 0; i < photos; ++i) {
    const QString name = QString("p%1.jpg").arg(i);
    const QString file = orv::imaging::bench::WritePhoto(pictures, name, 6000, 4000, i);
    files->append(file);
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return false;
    if (!writer.AddMediaFile(name.toStdString(), f.readAll().toStdString()).ok()) return false;
    orv::show::FrameRecord frame;
    frame.idshow = 1;
    frame.frame = i + 1;
    // No description line: the picture has the whole full-screen window, as
    // in a show of photos.
    frame.property = "IFileName=" + name.toStdString() +
                     "\r\nShowEffect=1000\r\nDelayShow=1000\r\nDescriptionOn=No";
    if (!writer.AddFrame(frame).ok()) return false;
  }
  return writer.Finish().ok();
}

// Starts an X server of our own; its display name in *display.
std::unique_ptr<QProcess> StartXvfb(const QSize& size, QString* display) {
  auto x = std::make_unique<QProcess>();
  x->start("Xvfb", {"-displayfd", "1", "-screen", "0",
                    QString("%1x%2x24").arg(size.width()).arg(size.height()), "-nolisten", "tcp"});
  if (!x->waitForStarted(5000)) return nullptr;
  QByteArray number;
  QElapsedTimer t;
  t.start();
  while (!number.contains('\n') && t.elapsed() < 10000) {
    x->waitForReadyRead(200);
    number += x->readAllStandardOutput();
  }
  if (!number.contains('\n')) return nullptr;
  *display = ":" + QString::fromLatin1(number.trimmed());
  return x;
}

// A window manager on `display`, as a desktop has (focus, full screen); null
// when none is installed.
std::unique_ptr<QProcess> StartWindowManager(const QString& display) {
  if (QStandardPaths::findExecutable("openbox").isEmpty()) return nullptr;
  auto wm = std::make_unique<QProcess>();
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("DISPLAY", display);
  wm->setProcessEnvironment(env);
  wm->setProcessChannelMode(QProcess::ForwardedErrorChannel);
  wm->setStandardOutputFile(QProcess::nullDevice());
  wm->start("openbox", {"--sm-disable"});
  if (!wm->waitForStarted(5000)) return nullptr;
  RunFor(500);  // it takes the screen before the first window comes
  return wm;
}

using Figures = QMap<QString, std::vector<double>>;

bool RunChild(const QString& self, const QString& set, bool quick, bool at_once, const QSize& size,
              const QString& display, bool x_keys, Figures* figures, QString* shown,
              QString* error) {
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.remove("ORVSHOW_TRACE");
  if (!display.isEmpty()) {
    env.insert("DISPLAY", display);
    env.insert("QT_QPA_PLATFORM", "xcb");
  }
  p.setProcessEnvironment(env);
  p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  const double at = NowMs();
  p.start(self, {"--child", set, quick ? "quick" : "default", QString::number(at, 'f', 3),
                 QString("%1x%2").arg(size.width()).arg(size.height()),
                 at_once ? "at-once" : "settled", x_keys ? "x-keys" : "queued-keys"});
  if (!p.waitForFinished(300000) || p.exitCode() != 0) {
    *error = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    if (error->isEmpty()) *error = "the run failed";
    return false;
  }
  for (const QByteArray& line : p.readAllStandardOutput().split('\n')) {
    const QList<QByteArray> parts = line.trimmed().split(' ');
    if (parts.size() < 2) continue;
    const QString name = QString::fromLatin1(parts[0]);
    if (name == "shown_size") {
      *shown = QString::fromLatin1(line.trimmed().mid(11));
      continue;
    }
    for (int i = 1; i < parts.size(); ++i) (*figures)[name].push_back(parts[i].toDouble());
  }
  return true;
}

QString Fig(double v, int decimals = 0) { return QString::number(v, 'f', decimals); }

}  // namespace

int main(int argc, char** argv) {
  const double main_at = NowMs();
  if (argc >= 8 && QByteArray(argv[1]) == "--child") {
    QTemporaryFile screen;
    if (qgetenv("QT_QPA_PLATFORM") == "offscreen") qunsetenv("QT_QPA_PLATFORM");
    const QList<QByteArray> wh = QByteArray(argv[5]).split('x');
    if (!orv::render::UseOffscreenScreen(QSize(wh.value(0).toInt(), wh.value(1).toInt()), &screen))
      return 1;
    QApplication app(argc, argv);
    (void)main_at;
    return Child(QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]) == "quick",
                 QByteArray(argv[6]) == "at-once", QByteArray(argv[4]).toDouble(),
                 QByteArray(argv[7]) == "x-keys");
  }

  Options o;
  for (int i = 1; i < argc; ++i) {
    const QByteArray a(argv[i]);
    if (a == "--size" && i + 1 < argc) {
      const QList<QByteArray> wh = QByteArray(argv[++i]).split('x');
      o.size = QSize(wh.value(0).toInt(), wh.value(1).toInt());
    } else if (a == "--runs" && i + 1 < argc) {
      o.runs = std::max(1, std::atoi(argv[++i]));
    } else if (a == "--photos" && i + 1 < argc) {
      o.photos = std::max(3, std::atoi(argv[++i]));
    } else if (a == "--xvfb") {
      o.xvfb = true;
    } else if (a == "--offscreen") {
      o.xvfb = false;
    } else if (a == "--help") {
      std::printf(
          "usage: bench_user_wait [--size WxH] [--runs N] [--photos N] [--xvfb | --offscreen]\n");
      return 0;
    } else {
      std::fprintf(stderr, "bench_user_wait: unknown argument %s\n", argv[i]);
      return 2;
    }
  }
  if (o.size.width() < 400 || o.size.height() < 300) {
    std::fprintf(stderr, "bench_user_wait: --size must be at least 400x300\n");
    return 2;
  }
  QTemporaryFile screen;
  // Plain offscreen has an 800 x 600 screen; the children get --size.
  if (qgetenv("QT_QPA_PLATFORM") == "offscreen") qunsetenv("QT_QPA_PLATFORM");
  if (!orv::render::UseOffscreenScreen(o.size, &screen)) return 1;
  QApplication app(argc, argv);
  QTextStream out(stdout);
  QTemporaryDir dir;
  out << "generating " << o.photos << " 6000 x 4000 JPEG photos...\n";
  out.flush();
  QStringList files;
  if (!WriteShowSet(dir.path(), o.photos, &files)) {
    out << "cannot write the show set\n";
    return 1;
  }
  QString display;
  std::unique_ptr<QProcess> xvfb, wm;
  bool x_keys = false;
  if (o.xvfb) {
    xvfb = StartXvfb(o.size, &display);
    if (!xvfb) {
      out << "cannot start Xvfb\n";
      return 1;
    }
    wm = StartWindowManager(display);
    x_keys = !QStandardPaths::findExecutable("xdotool").isEmpty();
    if (!x_keys) out << "no xdotool: the keys are queued in Qt, not sent through X\n";
  }

  Figures figures[2];
  QString shown;
  for (int r = 0; r < o.runs; ++r) {
    for (int t = 0; t < 2; ++t) {
      for (const bool at_once : {true, false}) {
        QString error;
        if (!RunChild(QCoreApplication::applicationFilePath(), dir.path() + "/set", t == 1, at_once,
                      o.size, display, x_keys, &figures[t], &shown, &error)) {
          out << "run failed: " << error << "\n";
          return 1;
        }
      }
    }
  }
  for (QProcess* p : {wm.get(), xvfb.get()}) {
    if (p == nullptr) continue;
    p->terminate();
    p->waitForFinished(3000);
  }

  // The decode floor: the first photo decoded alone, at the size shown.
  double floor_ms = 0;
  {
    const QList<QString> parts = shown.split(' ');
    const QList<QString> wh = parts.value(0).split('x');
    orv::imaging::DecodeKey key;
    key.file = files[0];
    key.upright = true;
    key.size = QSize(wh.value(0).toInt(), wh.value(1).toInt());
    key.dpr = parts.value(2).toDouble() > 0 ? parts.value(2).toDouble() : 1.0;
    std::vector<double> floors;
    for (int i = 0; i < std::max(3, o.runs); ++i) {
      QElapsedTimer c;
      c.start();
      QString error;
      orv::imaging::DecodeForDisplay(key, &error);
      floors.push_back(c.nsecsElapsed() / 1e6);
    }
    floor_ms = Median(floors);
  }

  auto med = [&](int t, const char* name) { return Median(figures[t].value(name)); };
  out << "user waits, " << o.photos << " photos 6000x4000 JPEG, full screen " << o.size.width()
      << "x" << o.size.height() << " ("
      << (o.xvfb ? (x_keys ? "Xvfb, keys through X" : "Xvfb, keys queued in Qt")
                 : "offscreen, keys queued in Qt")
      << "), picture shown at " << shown << "; median of " << o.runs << " runs, ms\n";
  out << QString("  %1 %2 %3\n").arg("", -40).arg("default", 9).arg("quick", 9);
  auto row = [&](const QString& label, const char* name, const QString& aim) {
    out << QString("  %1 %2 %3   %4\n")
               .arg(label, -40)
               .arg(Fig(med(0, name)), 9)
               .arg(Fig(med(1, name)), 9)
               .arg(aim);
  };
  row("launch to panel painted", "launch_to_panel", "");
  row("launch to first picture (Start at once)", "launch_to_picture", "aim quick < 300");
  row("Start to first picture painted", "start_to_picture", "aim default <= 260");
  row("  first picture from the cache (1 = yes)", "first_picture_ready", "");
  row("step key, warm (decoded ahead)", "warm_key", "aim quick < 25");
  row("step key, cold (nothing decoded)", "cold_key",
      "aim quick < " + Fig(1.2 * floor_ms) + " (1.2 x floor)");
  row("ten keys 150 ms apart: pictures painted", "ten_keys_pictures", "aim 10");
  row("  last picture painted after the last key", "ten_keys_last_picture_after_last_key",
      "aim quick < 30");
  row("held key 2 s: presses the window got", "held_key_presses", "");
  row("  time between presses", "held_key_period", "");
  row("  pictures painted while held", "held_key_pictures_while_held", "aim quick >= default");
  row("  pictures painted after the last press", "held_key_pictures_after_release", "");
  row("  last picture painted after the last press", "held_key_last_picture_after_last_key",
      "aim < 200");
  row("peak resident memory after 3 loops, MB", "peak_rss_mb", "");
  out << "  decode floor (the photo alone at the size shown): " << Fig(floor_ms, 1) << " ms\n";
  for (int t = 0; t < 2; ++t) {
    const std::vector<double>& all = figures[t].value("intervals");
    out << "  self-running 1000 ms frames, " << (t == 0 ? "default" : "quick")
        << " timing, every interval:";
    for (double v : all) out << " " << Fig(v);
    double lo = 1e9, hi = 0;
    for (double v : all) lo = std::min(lo, v), hi = std::max(hi, v);
    out << "   (" << Fig(lo) << " ... " << Fig(hi) << "; aim default 1000 ... 1070)\n";
  }
  return 0;
}
