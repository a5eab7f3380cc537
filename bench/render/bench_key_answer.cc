// How fast the show window answers keys when a set holds long texts, on the
// real window and panel with real timers. By default (where Xvfb is
// installed) the program runs itself on an X server of its own, 1920 x 1080,
// with a window manager when openbox is there, the window full screen, and
// sends each key through the X server (xdotool, XTest); a key's time runs
// from its press (the server's time stamp, brought onto this process's
// clock by the smallest delivery delay of a few presses made first) to the
// window painted with its effect. With --offscreen (or without Xvfb) the
// offscreen Qt platform is used and keys enter Qt's window-system input
// queue, timed from when they were queued.
//
// In the panel:
//   start-up: the window opened on a show whose description is 1 MB
//     without a break, to the panel painted;
//   an arrow key choosing that show from a show of a short description;
//   Esc, which releases the window.
// During a show of a picture frame followed by a long-text frame:
//   the step key (Right arrow) from the picture to the long text painted
//     (the step runs 100 ms after the key, as for every step key; what
//     comes after that is loading and laying out the text);
//   Esc on the long text, back to the panel painted.
// The long texts: a 10 MB one-paragraph RTF of words, a 10 MB RTF without a
// blank, a picture frame with a 1 MB description without a break.
//
// During a looping, self-running show whose every film fails (a text file
// named .avi, failing at once; a playlist of a missing piece named .avi,
// whose load waits for it): Esc, queued at a moment of the show's own
// (inside whatever wait the show is in, as a user's key comes), back to the
// panel.
//
// Beside each time, the longest the UI thread went without running its
// timers while the key was being answered (a key sent at any moment waits
// at most about that long). Medians of --runs runs; the aim is 200 ms.
//
//   bench_key_answer [--runs N] [--megabytes M] [--xvfb | --offscreen]   (defaults: 5, 10)
#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QKeyEvent>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/forgery_app.h"
#include "app/globals.h"
#include "app/settings.h"
#include "platform/imaging/image_surface.h"
#include "platform/ini/oldinireg.h"
#include "platform/richtext/rich_text_surface.h"
#include "player/consetshow.h"
#include "playback/session.h"
#include "player/frmshow.h"
#include "show/show_set_writer.h"
#include "platform/os/os.h"
#include "platform/table/table.h"
#include "playback/showset_tables.h"
#include "render/window_render.h"
#include "show/show_set.h"
#include "../../tests/support/platform_keys.h"
#include "../../tests/support/stalling_stream.h"
#include "x_press_stamps.h"

// Qt's entry for key events from the window system (what QtTest uses for
// windows): the event joins the platform's own input queue.
Q_GUI_EXPORT void qt_handleKeyEvent(QWindow* window, QEvent::Type t, int k,
                                    Qt::KeyboardModifiers mods, const QString& text, bool autorep,
                                    ushort count);

namespace {

using orv::player::frmShow;

constexpr int kGuardMs = 60000;

// Milliseconds on the system's monotonic clock.
double NowMs() { return orv::bench::SteadyNowMs(); }

// Key presses as they reach the application through X, with the time each
// was made.
class XPresses : public QObject {
 public:
  static XPresses& Get() {
    static XPresses p;
    return p;
  }
  bool on() const { return on_; }
  void Enable() {
    on_ = true;
    qApp->installEventFilter(this);
  }
  size_t count() const { return stamps_.count(); }
  // When press `i` was made, on NowMs()'s clock.
  double At(size_t i) const { return stamps_.At(i); }
  // Presses `key` through the X server (XTest).
  static void Send(const QString& key) { QProcess::startDetached("xdotool", {"key", key}); }

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    stamps_.Take(e);
    return false;
  }

 private:
  bool on_ = false;
  orv::bench::XPressStamps stamps_;
};

QString XName(Qt::Key key) {
  switch (key) {
    case Qt::Key_Escape:
      return "Escape";
    case Qt::Key_Space:
      return "space";
    case Qt::Key_Right:
      return "Right";
    case Qt::Key_Up:
      return "Up";
    case Qt::Key_Down:
      return "Down";
    default:
      return "Shift_L";
  }
}

double Median(std::vector<double> v) {
  if (v.empty()) return -1;
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

std::string Repeated(size_t bytes, const std::string& piece) {
  std::string s;
  s.reserve(bytes + piece.size());
  while (s.size() < bytes) s += piece;
  s.resize(bytes);
  return s;
}

std::string Png() {
  QImage image(320, 240, QImage::Format_RGB32);
  image.fill(Qt::darkGreen);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes.toStdString();
}

// The longest gap between the ticks of a 1 ms timer on the UI thread.
class StallMeter {
 public:
  StallMeter() {
    timer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Tick(); });
  }
  void Start() {
    longest_ = 0;
    clock_.start();
    last_ = 0;
    timer_.start(1);
  }
  double Stop() {
    Tick();
    timer_.stop();
    return longest_;
  }

 private:
  void Tick() {
    const double now = static_cast<double>(clock_.nsecsElapsed()) / 1e6;
    longest_ = std::max(longest_, now - last_);
    last_ = now;
  }
  QTimer timer_;
  QElapsedTimer clock_;
  double last_ = 0;
  double longest_ = 0;
};

struct Answer {
  double ms = -1;     // key queued to the effect painted
  double stall = -1;  // longest UI-thread stall meanwhile
};

// Queues `key`, runs the event loop until `effect` holds, paints the window.
Answer KeyToEffect(frmShow& w, Qt::Key key, const std::function<bool()>& effect) {
  StallMeter meter;
  meter.Start();
  QElapsedTimer t;
  t.start();
  XPresses& x = XPresses::Get();
  const size_t pressed = x.count();
  const double queued_at = NowMs();
  if (x.on()) {
    XPresses::Send(XName(key));
  } else {
    qt_handleKeyEvent(w.windowHandle(), QEvent::KeyPress, key, Qt::NoModifier, QString(), false, 1);
    qt_handleKeyEvent(w.windowHandle(), QEvent::KeyRelease, key, Qt::NoModifier, QString(), false,
                      1);
  }
  while (!effect() || (x.on() && x.count() == pressed)) {
    if (t.elapsed() > kGuardMs) return {};
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 1);
  }
  if (w.isVisible()) (void)w.grab();
  Answer a;
  a.ms = NowMs() - (x.on() ? x.At(pressed) : queued_at);
  a.stall = meter.Stop();
  return a;
}

void RunFor(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

struct Figures {
  std::map<std::string, std::vector<double>> ms, stall;
  std::vector<std::string> order;
  void Add(const std::string& name, const Answer& a) {
    if (!ms.count(name)) order.push_back(name);
    ms[name].push_back(a.ms);
    stall[name].push_back(a.stall);
  }
};

// Show 1: short description; show 2: 1 MB description without a break.
// Shows 3, 4, 5: a picture, then the RTF of words, the RTF without a blank,
// the picture with a 1 MB description.
bool WriteSet(const std::string& folder, size_t rtf_bytes) {
  orv::show::ShowSetWriter w;
  if (!w.Create(folder).ok()) return false;
  const std::string unbroken = Repeated(1 << 20, "Kowalska-Nowak;");
  const char* names[] = {"Short", "Long description", "RTF of words", "RTF without a blank",
                         "Long frame description"};
  for (int id = 1; id <= 5; ++id) {
    orv::show::ShowRecord show;
    show.idshow = id;
    show.name = names[id - 1];
    show.descript = id == 2 ? unbroken : "A few words";
    if (!w.AddShow(show).ok()) return false;
    orv::show::FrameRecord first;
    first.idshow = id;
    first.frame = 1;
    first.property = "IFileName=a.png\r\nDelayShow=60000";
    if (!w.AddFrame(first).ok()) return false;
    if (id < 3) continue;
    orv::show::FrameRecord second;
    second.idshow = id;
    second.frame = 2;
    if (id == 3) second.property = "TFileName=words.rtf\r\nDelayShow=60000";
    if (id == 4) second.property = "TFileName=run.rtf\r\nDelayShow=60000";
    if (id == 5) {
      second.property = "IFileName=a.png\r\nDelayShow=60000";
      second.descript = Repeated(1 << 20, "Nowak-Kowalski;");
    }
    if (!w.AddFrame(second).ok()) return false;
  }
  const std::string head = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 ";
  if (!w.AddMediaFile("a.png", Png()).ok() ||
      !w.AddMediaFile("words.rtf", head + Repeated(rtf_bytes, "family history ") + "}").ok() ||
      !w.AddMediaFile("run.rtf", head + Repeated(rtf_bytes, "x") + "}").ok())
    return false;
  return w.Finish().ok();
}

struct Window {
  std::unique_ptr<orv::render::ShowRenderer> renderer;
  frmShow* w = nullptr;
};

// The window in panel mode on show `idshow`, shown; *painted: from the
// start of the opening to the panel painted.
bool Open(const std::string& folder, int idshow, Window* out, Answer* painted) {
  StallMeter meter;
  meter.Start();
  QElapsedTimer t;
  t.start();
  out->renderer = std::make_unique<orv::render::ShowRenderer>();
  std::string error;
  // Through X the window is full screen, as a show is.
  const bool fullscreen = XPresses::Get().on();
  if (out->renderer->Open(folder, idshow, fullscreen, &error) != orv::render::kRenderOk) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return false;
  }
  frmShow& w = out->renderer->window();
  out->w = &w;
  w.show();
  w.activateWindow();
  (void)w.grab();
  if (painted) {
    painted->ms = static_cast<double>(t.nsecsElapsed()) / 1e6;
    painted->stall = meter.Stop();
  }
  w.ConSetShow->chkAutorepeat->setChecked(false);
  w.ConSetShow->chkEffectOn->setChecked(false);
  RunFor(50);
  return true;
}

// A looping show of three frames whose film is `film` (bytes), in `folder`.
bool WriteFailingSet(const std::string& folder, const std::string& film) {
  orv::show::ShowSetWriter w;
  if (!w.Create(folder).ok()) return false;
  orv::show::ShowRecord show;
  show.idshow = 1;
  show.name = "Films that fail";
  if (!w.AddShow(show).ok()) return false;
  for (int n = 1; n <= 3; ++n) {
    orv::show::FrameRecord frame;
    frame.idshow = 1;
    frame.frame = n;
    frame.property = "IFileName=a.png\r\nVFileName=film.avi";
    if (!w.AddFrame(frame).ok()) return false;
  }
  if (!w.AddMediaFile("a.png", Png()).ok() || !w.AddMediaFile("film.avi", film).ok()) return false;
  return w.Finish().ok();
}

// Esc queued `after_ms` into a self-running, looping show of the set in
// `folder`, the window wired as the viewer wires it (a failing medium moves
// the show on), to the panel painted.
Answer EscDuringFailingShow(const std::string& folder, int after_ms) {
  orv::table::Session session;
  orv::playback::ShowSetTables tables(session, orv::os::SystemOs());
  std::string error;
  if (!tables.CheckShowSet(folder).empty() ||
      orv::show::OpenShowSet(session, orv::os::SystemOs(), folder, &error) != 0) {
    std::fprintf(stderr, "%s: cannot be opened %s\n", folder.c_str(), error.c_str());
    return {};
  }
  Answer a;
  {
    orv::playback::Session show_session(&tables);
    frmShow w(show_session);
    const std::string media = tables.MediaFolderOf(folder);
    show_session.Begin(media, w.seq().options().rngrain);
    show_session.Choose(1);
    w.ConSetShow->chkAutorepeat->setChecked(true);
    w.ConSetShow->chkLoopOn->setChecked(true);
    if (XPresses::Get().on()) {
      w.showFullScreen();
    } else {
      w.show();
    }
    w.activateWindow();
    (void)w.grab();
    w.ConSetShow->cmdStart->setFocus();
    qt_handleKeyEvent(w.windowHandle(), QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QString(),
                      false, 1);
    qt_handleKeyEvent(w.windowHandle(), QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier,
                      QString(), false, 1);
    auto in_panel = [&] {
      return w.seq().state().rnmodeshow == orv::playback::WindowMode::kPanel &&
             w.ConSetShow->isVisible();
    };
    // The key and its effect are caught by timers, which run inside the
    // show's waits too.
    StallMeter meter;
    QElapsedTimer t;
    qint64 queued_ns = -1, answered_ns = -1;
    QTimer key;
    key.setSingleShot(true);
    XPresses& x = XPresses::Get();
    const size_t pressed = x.count();
    double queued_at = 0;
    QObject::connect(&key, &QTimer::timeout, [&] {
      meter.Start();
      t.start();
      queued_ns = 0;
      queued_at = NowMs();
      if (x.on()) {
        XPresses::Send("Escape");
      } else {
        orv::testing::QueuePlatformKey(w.windowHandle(), Qt::Key_Escape);
      }
    });
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
      if (queued_ns >= 0 && answered_ns < 0 && in_panel()) answered_ns = t.nsecsElapsed();
    });
    key.start(after_ms);
    watch.start(1);
    QElapsedTimer guard;
    guard.start();
    while (answered_ns < 0 && guard.elapsed() < kGuardMs)
      QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 1);
    if (answered_ns >= 0) {
      (void)w.grab();
      while (x.on() && x.count() == pressed && guard.elapsed() < kGuardMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 1);
      a.ms = NowMs() - (x.on() && x.count() > pressed ? x.At(pressed) : queued_at);
      a.stall = meter.Stop();
    }
  }
  session.CloseAll();
  return a;
}

bool OneRun(const std::string& folder, Figures* f) {
  auto failed = [](const char* what) {
    std::fprintf(stderr, "no effect within %d ms: %s\n", kGuardMs, what);
    return false;
  };
  {
    Window win;
    Answer a;
    if (!Open(folder, 2, &win, &a)) return false;
    f->Add("panel: opening to painted, 1 MB description", a);
    frmShow& w = *win.w;
    w.ConSetShow->cmdStart->setFocus();
    a = KeyToEffect(w, Qt::Key_Escape, [&] { return w.released(); });
    if (a.ms < 0) return failed("Esc in the panel");
    f->Add("panel: Esc on a 1 MB description", a);
  }
  {
    Window win;
    if (!Open(folder, 1, &win, nullptr)) return false;
    frmShow& w = *win.w;
    orv::player::consetshow& panel = *w.ConSetShow;
    const std::vector<int>& rows = panel.row_ids();
    const auto row = [&](int id) { return std::find(rows.begin(), rows.end(), id) - rows.begin(); };
    panel.cboNameShow->setFocus();
    const Qt::Key towards = row(2) > row(1) ? Qt::Key_Down : Qt::Key_Up;
    const Answer a = KeyToEffect(w, towards, [&] { return w.seq().state().rnidshow == 2; });
    if (a.ms < 0) return failed("an arrow key in the show list");
    f->Add("panel: arrow key choosing a 1 MB description", a);
  }
  const struct {
    int idshow;
    const char* name;
  } shows[] = {{3, "RTF of words"}, {4, "RTF without a blank"}, {5, "1 MB frame description"}};
  for (const auto& s : shows) {
    Window win;
    if (!Open(folder, s.idshow, &win, nullptr)) return false;
    frmShow& w = *win.w;
    w.ConSetShow->cmdStart->setFocus();
    Answer a = KeyToEffect(w, Qt::Key_Space, [&] {
      return w.seq().state().rnmodeshow != orv::playback::WindowMode::kPanel &&
             w.seq().state().rnshowpointer == 1 && w.LEAD->isVisible() &&
             !w.LEAD->WaitingForPicture();
    });
    if (a.ms < 0) return failed("Start");
    RunFor(300);
    a = KeyToEffect(w, Qt::Key_Right, [&] {
      if (w.seq().state().rnshowpointer != 2) return false;
      return s.idshow == 5 ? w.lblDescription->isVisible() && !w.LEAD->WaitingForPicture()
                           : w.OleRich->isVisible();
    });
    if (a.ms < 0) return failed("the step key");
    f->Add(std::string("show: step key to the ") + s.name, a);
    RunFor(300);
    a = KeyToEffect(w, Qt::Key_Escape, [&] {
      return w.seq().state().rnmodeshow == orv::playback::WindowMode::kPanel &&
             w.ConSetShow->isVisible();
    });
    if (a.ms < 0) return failed("Esc during the show");
    f->Add(std::string("show: Esc on the ") + s.name, a);
  }
  return true;
}

}  // namespace

// Runs this program again with `args` on an X server of its own (and a
// window manager when there is one); its exit code.
int RunInXvfb(const char* self, const QStringList& args) {
  QProcess x;
  x.setStandardErrorFile(QProcess::nullDevice());
  x.start("Xvfb", {"-displayfd", "1", "-screen", "0", "1920x1080x24", "-nolisten", "tcp"});
  QByteArray number;
  QElapsedTimer t;
  t.start();
  while (x.waitForStarted(5000) && !number.contains('\n') && t.elapsed() < 10000) {
    x.waitForReadyRead(200);
    number += x.readAllStandardOutput();
  }
  if (!number.contains('\n')) {
    std::fprintf(stderr, "bench_key_answer: cannot start Xvfb\n");
    return 1;
  }
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("DISPLAY", ":" + QString::fromLatin1(number.trimmed()));
  env.insert("QT_QPA_PLATFORM", "xcb");
  QProcess wm;
  if (!QStandardPaths::findExecutable("openbox").isEmpty()) {
    wm.setProcessEnvironment(env);
    wm.setStandardOutputFile(QProcess::nullDevice());
    wm.setStandardErrorFile(QProcess::nullDevice());
    wm.start("openbox", {"--sm-disable"});
    wm.waitForStarted(5000);
    QThread::msleep(500);
  }
  QProcess run;
  run.setProcessEnvironment(env);
  run.setProcessChannelMode(QProcess::ForwardedChannels);
  run.start(QString::fromLocal8Bit(self), args);
  run.waitForFinished(-1);
  const int code = run.exitStatus() == QProcess::NormalExit ? run.exitCode() : 1;
  for (QProcess* p : {&wm, &x}) {
    if (p->state() == QProcess::NotRunning) continue;
    p->terminate();
    p->waitForFinished(3000);
  }
  return code;
}

// A few presses on a window of its own, so that the first measured key's
// time already has the clock of the X server's time stamps.
bool CalibrateXPresses() {
  QWidget probe;
  probe.showFullScreen();
  probe.activateWindow();
  RunFor(300);
  XPresses& x = XPresses::Get();
  QProcess::startDetached("xdotool", {"key", "--repeat", "5", "--repeat-delay", "60", "Shift_L"});
  QElapsedTimer t;
  t.start();
  while (x.count() < 5 && t.elapsed() < 10000)
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
  return x.count() >= 5;
}

int main(int argc, char** argv) {
  int runs = 5;
  long megabytes = 10;
  bool xvfb = !QStandardPaths::findExecutable("Xvfb").isEmpty() &&
              !QStandardPaths::findExecutable("xdotool").isEmpty();
  bool in_x = false;
  QStringList args;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc) {
      runs = std::max(1, std::atoi(argv[++i]));
      args << "--runs" << QString::number(runs);
    } else if (std::strcmp(argv[i], "--megabytes") == 0 && i + 1 < argc) {
      megabytes = std::max(1L, std::atol(argv[++i]));
      args << "--megabytes" << QString::number(megabytes);
    } else if (std::strcmp(argv[i], "--xvfb") == 0) {
      xvfb = true;
    } else if (std::strcmp(argv[i], "--offscreen") == 0) {
      xvfb = false;
    } else if (std::strcmp(argv[i], "--in-x") == 0) {
      in_x = true;
    } else {
      std::fprintf(stderr,
                   "usage: bench_key_answer [--runs N] [--megabytes M] [--xvfb | --offscreen]\n");
      return 2;
    }
  }
  if (xvfb && !in_x) return RunInXvfb(argv[0], args << "--in-x");
  if (!in_x && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  if (in_x) {
    XPresses::Get().Enable();
    if (!CalibrateXPresses()) {
      std::fprintf(stderr, "bench_key_answer: the keys sent through X never came\n");
      return 1;
    }
  }
  QTemporaryDir dir;
  orv::app::goini = std::make_unique<orv::ini::oldinireg>();
  orv::app::goapp = std::make_unique<orv::app::cusForgeryApp>();
  orv::app::goapp->rcini = (dir.path() + "/orvShow.ini").toStdString();
  orv::app::goini->WriteIniEntry("No", "SlideShow", "Effect", orv::app::goapp->rcini);

  const std::string folder = (dir.path() + "/set/").toStdString();
  if (!WriteSet(folder, static_cast<size_t>(megabytes) << 20)) {
    std::fprintf(stderr, "the show set could not be written\n");
    return 1;
  }
  Figures figures;
  const std::string text_films = (dir.path() + "/text-films/").toStdString();
  const std::string stalling_films = (dir.path() + "/stalling-films/").toStdString();
  // The stalling film: a transport stream whose stream never comes, on 4 GB
  // of nothing (a sparse file), which the demuxer searches for packets.
  if (!WriteFailingSet(text_films, "These are the notes of the family, not a film.\n") ||
      !WriteFailingSet(stalling_films, "") ||
      !orv::testing::WriteStallingStream(QString::fromStdString(stalling_films) +
                                         "SOURCE/film.avi")) {
    std::fprintf(stderr, "the show sets of failing films could not be written\n");
    return 1;
  }
  for (int r = 0; r < runs; ++r) {
    if (!OneRun(folder, &figures)) return 1;
    // The key comes at a different moment of the show's steps in each run.
    const int after_ms = 700 + 137 * r;
    const struct {
      const char* folder;
      const char* name;
    } failing[] = {{text_films.c_str(), "show: Esc while every film fails at once"},
                   {stalling_films.c_str(), "show: Esc while every film's load stalls"}};
    for (const auto& s : failing) {
      const Answer a = EscDuringFailingShow(s.folder, after_ms);
      if (a.ms < 0) {
        std::fprintf(stderr, "no effect within %d ms: %s\n", kGuardMs, s.name);
        return 1;
      }
      figures.Add(s.name, a);
    }
  }

  std::printf("RTF texts of %ld MB, median of %d runs, %s; aim: 200 ms\n", megabytes, runs,
              in_x ? "Xvfb 1920x1080 full screen, keys through X" : "offscreen, keys queued in Qt");
  std::printf("%-50s %10s %10s %12s\n", "key", "ms", "max ms", "stall ms");
  for (const std::string& name : figures.order) {
    const std::vector<double>& ms = figures.ms[name];
    std::printf("%-50s %10.1f %10.1f %12.1f\n", name.c_str(), Median(ms),
                *std::max_element(ms.begin(), ms.end()), Median(figures.stall[name]));
  }
  orv::app::ResetGlobals();
  return 0;
}
