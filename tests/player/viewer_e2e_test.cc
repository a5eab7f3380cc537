// The built viewer driven as a user drives it: started in a folder holding a
// small show set, on a virtual X display, with real key presses sent through
// the X test extension (xdotool). Start plays the first show to its end and
// back to the panel, as the trace tells, and Esc in the panel ends the viewer.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QColor>
#include <QDir>
#include <QDeadlineTimer>
#include <QFile>
#include <QImage>
#include <QMargins>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "show/show_set_writer.h"

namespace orv::player {
namespace {

#ifdef ORV_VIEWER_BINARY

std::string Png(QColor colour, int w, int h) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(colour);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes.toStdString();
}

// Polls `done` until it holds or `ms` have passed.
bool WaitUntil(const std::function<bool()>& done, int ms) {
  QDeadlineTimer deadline(ms);
  while (!deadline.hasExpired()) {
    if (done()) return true;
    QThread::msleep(20);
  }
  return done();
}

std::vector<std::string> Lines(const QString& path) {
  std::vector<std::string> out;
  std::ifstream in(path.toStdString());
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

bool Has(const std::string& line, const std::string& part) {
  return line.find(part) != std::string::npos;
}

class ViewerEndToEndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    xvfb = QStandardPaths::findExecutable("Xvfb");
    xdotool = QStandardPaths::findExecutable("xdotool");
    if (xvfb.isEmpty() || xdotool.isEmpty()) GTEST_SKIP() << "Xvfb and xdotool are needed";
    ASSERT_TRUE(dir.isValid());
    home = dir.path() + "/set/";
    trace = dir.path() + "/trace.jsonl";
    WriteShowSet();
    StartDisplay();
  }

  void TearDown() override {
    // The viewer goes first, then its display.
    for (QProcess* p : {&viewer, &display}) {
      if (p->state() != QProcess::NotRunning) {
        p->kill();
        p->waitForFinished(3000);
      }
    }
  }

  // Two shows; the first of three frames lasting 40 to 70 ms, played once.
  void WriteShowSet() {
    show::ShowSetWriter w;
    ASSERT_TRUE(w.Create(home.toStdString()).ok());
    ASSERT_TRUE(
        w.AddShow({.idshow = 1, .name = "Short", .descript = "Three quick frames", .property = ""})
            .ok());
    ASSERT_TRUE(
        w.AddShow({.idshow = 2, .name = "Other", .descript = "Never played", .property = ""}).ok());
    const char* pictures[] = {"red.png", "green.png", "blue.png"};
    const int delays[] = {40, 70, 50};
    for (int i = 0; i < 3; ++i) {
      show::FrameRecord r;
      r.idshow = 1;
      r.frame = i + 1;
      r.property =
          std::string("IFileName=") + pictures[i] + "\r\nDelayShow=" + std::to_string(delays[i]);
      r.descript = "Frame " + std::to_string(i + 1);
      ASSERT_TRUE(w.AddFrame(r).ok());
    }
    show::FrameRecord other;
    other.idshow = 2;
    other.frame = 1;
    other.property = "IFileName=red.png\r\nDelayShow=40";
    ASSERT_TRUE(w.AddFrame(other).ok());
    ASSERT_TRUE(w.AddMediaFile("red.png", Png(Qt::red, 320, 240)).ok());
    ASSERT_TRUE(w.AddMediaFile("green.png", Png(Qt::green, 200, 300)).ok());
    ASSERT_TRUE(w.AddMediaFile("blue.png", Png(Qt::blue, 640, 360)).ok());
    ASSERT_TRUE(w.Finish().ok());
    std::ofstream ini((home + "orvShow.ini").toStdString(), std::ios::binary);
    ini << "[SlideShow]\r\nLoop=No\r\nAutorepeat=Yes\r\nEffect=No\r\nFullScreen=No\r\n";
  }

  // A virtual display of its own; Xvfb names the free display it took.
  void StartDisplay() {
    display.start(xvfb, {"-displayfd", "1", "-screen", "0", "1024x768x24", "-nolisten", "tcp"});
    ASSERT_TRUE(display.waitForStarted(5000));
    QByteArray number;
    ASSERT_TRUE(WaitUntil(
        [&] {
          display.waitForReadyRead(50);
          number += display.readAllStandardOutput();
          return number.contains('\n');
        },
        10000))
        << "Xvfb did not start";
    env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", ":" + QString::fromLatin1(number.trimmed()));
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.remove("XAUTHORITY");
  }

  // Runs xdotool with `args`; true when it succeeded, its output in `out`.
  bool XDo(const QStringList& args, QString* out = nullptr, int timeout_ms = 10000) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(xdotool, args);
    if (!p.waitForFinished(timeout_ms)) {
      p.kill();
      p.waitForFinished(1000);
      return false;
    }
    if (out != nullptr) *out = QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
  }

  // Starts the viewer in `home` with the trace on (and `extra` in its
  // environment) and finds its panel: *window is the panel's window id.
  void StartViewerAndFindThePanel(QString* window, const QProcessEnvironment& extra = {}) {
    QProcessEnvironment viewer_env = env;
    viewer_env.insert("ORVSHOW_TRACE", trace);
    viewer_env.insert(extra);
    viewer.setProcessEnvironment(viewer_env);
    viewer.setWorkingDirectory(home);
    viewer.setProcessChannelMode(QProcess::ForwardedChannels);
    viewer.start(QString::fromUtf8(ORV_VIEWER_BINARY), {});
    ASSERT_TRUE(viewer.waitForStarted(5000));
    ASSERT_TRUE(XDo({"search", "--sync", "--onlyvisible", "--name", "Slideshow Viewer"}, window))
        << "the panel did not appear";
    *window = window->split('\n').first();
    QThread::msleep(300);
  }

  QTemporaryDir dir;
  QString xvfb, xdotool, home, trace;
  QProcessEnvironment env;
  QProcess display, viewer;
};

TEST_F(ViewerEndToEndTest, StartPlaysTheFirstShowToItsEndAndEscInThePanelQuits) {
  // The panel appears; nothing has played before the user presses Start.
  QString window;
  ASSERT_NO_FATAL_FAILURE(StartViewerAndFindThePanel(&window));
  EXPECT_TRUE(Lines(trace).empty());

  // The focus rests on Start: the space bar presses it.
  ASSERT_TRUE(XDo({"windowfocus", "--sync", window}));
  ASSERT_TRUE(XDo({"key", "--clearmodifiers", "space"}));

  // Frames 1, 2, 3 of the first show in show mode, then the step that ends
  // the show back in the panel.
  auto played_to_end = [&] {
    const std::vector<std::string> lines = Lines(trace);
    return !lines.empty() && Has(lines.back(), "\"mode\":1");
  };
  ASSERT_TRUE(WaitUntil(played_to_end, 10000)) << "the show did not come back to the panel";
  std::vector<int> positions;
  std::vector<std::string> lines = Lines(trace);
  for (size_t i = 0; i + 1 < lines.size(); ++i) {
    EXPECT_TRUE(Has(lines[i], "\"mode\":0")) << lines[i];
    const size_t at = lines[i].find("\"position\":");
    ASSERT_NE(at, std::string::npos) << lines[i];
    positions.push_back(std::stoi(lines[i].substr(at + 11)));
  }
  EXPECT_EQ(positions, (std::vector<int>{1, 2, 3}));
  ASSERT_FALSE(positions.empty());
  // The last frame arms the step that ends the show.
  EXPECT_TRUE(Has(lines[lines.size() - 2], "\"rlstop\":true")) << lines[lines.size() - 2];
  EXPECT_TRUE(Has(lines[0], "\"recno\":1")) << lines[0];
  EXPECT_TRUE(Has(lines[0], "\"image_presented\":true")) << lines[0];
  EXPECT_EQ(viewer.state(), QProcess::Running);

  // Esc in the panel ends the viewer, with status 0.
  ASSERT_TRUE(XDo({"windowfocus", "--sync", window}));
  ASSERT_TRUE(XDo({"key", "--clearmodifiers", "Escape"}));
  ASSERT_TRUE(viewer.waitForFinished(10000)) << "Esc did not end the viewer";
  EXPECT_EQ(viewer.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(viewer.exitCode(), 0);
  lines = Lines(trace);
  ASSERT_FALSE(lines.empty());
  EXPECT_TRUE(Has(lines.back(), "\"key\":27")) << lines.back();
}

#ifdef ORV_GRAB_SCREEN
// A show set as Windows makes them: the media folder is "Source", the frame
// stores "C:\Photos\Grandma.BMP" and the file is "grandma.bmp". Frame 1's
// picture is on the screen (by its pixels) and the trace says so; the
// frames whose picture is missing or cannot be decoded say it is not, and
// the log names each of those files once.
TEST_F(ViewerEndToEndTest, WindowsNamesInAnyCaseShowTheirPictureAndFailuresAreTold) {
  QDir(home).removeRecursively();
  show::ShowSetWriter w;
  ASSERT_TRUE(w.Create(home.toStdString()).ok());
  ASSERT_TRUE(w.AddShow({.idshow = 1, .name = "Windows", .descript = "", .property = ""}).ok());
  const char* stored[] = {"C:\\Photos\\Grandma.BMP", "D:\\gone.png", "broken.PNG"};
  const int delays[] = {4000, 60, 60};
  for (int i = 0; i < 3; ++i) {
    show::FrameRecord r;
    r.idshow = 1;
    r.frame = i + 1;
    r.property =
        std::string("IFileName=") + stored[i] + "\r\nDelayShow=" + std::to_string(delays[i]);
    ASSERT_TRUE(w.AddFrame(r).ok());
  }
  const QColor plum(170, 40, 150);
  QImage picture(320, 240, QImage::Format_RGB32);
  picture.fill(plum);
  QByteArray bmp;
  QBuffer buffer(&bmp);
  buffer.open(QIODevice::WriteOnly);
  ASSERT_TRUE(picture.save(&buffer, "BMP"));
  ASSERT_TRUE(w.AddMediaFile("grandma.bmp", bmp.toStdString()).ok());
  ASSERT_TRUE(w.AddMediaFile("broken.png", "\x89PNG\r\n\x1a\n not a picture").ok());
  ASSERT_TRUE(w.Finish().ok());
  ASSERT_TRUE(QDir(home).rename("SOURCE", "Source"));
  {
    std::ofstream ini((home + "orvShow.ini").toStdString(), std::ios::binary);
    ini << "[SlideShow]\r\nLoop=No\r\nAutorepeat=Yes\r\nEffect=No\r\nFullScreen=No\r\n";
  }

  QProcessEnvironment log_env;
  log_env.insert("TMPDIR", dir.path());  // the diagnostic log goes there
  QString window;
  ASSERT_NO_FATAL_FAILURE(StartViewerAndFindThePanel(&window, log_env));
  ASSERT_TRUE(XDo({"windowfocus", "--sync", window}));
  ASSERT_TRUE(XDo({"key", "--clearmodifiers", "space"}));

  // Frame 1 is told once its picture is on screen; it stays there 4 s.
  ASSERT_TRUE(WaitUntil([&] { return !Lines(trace).empty(); }, 10000)) << "no step was traced";
  const std::string first = Lines(trace)[0];
  EXPECT_TRUE(Has(first, "\"position\":1")) << first;
  EXPECT_TRUE(Has(first, "\"image_presented\":true")) << first;
  QThread::msleep(300);
  const QString shot = dir.path() + "/screen.png";
  QProcess grab;
  grab.setProcessEnvironment(env);
  grab.start(QString::fromUtf8(ORV_GRAB_SCREEN), {shot});
  ASSERT_TRUE(grab.waitForFinished(10000));
  ASSERT_EQ(grab.exitCode(), 0);
  const QImage screen(shot);
  ASSERT_FALSE(screen.isNull());
  int plum_pixels = 0;
  for (int y = 0; y < screen.height(); ++y)
    for (int x = 0; x < screen.width(); ++x) {
      const QColor c = screen.pixelColor(x, y);
      if (std::abs(c.red() - plum.red()) <= 8 && std::abs(c.green() - plum.green()) <= 8 &&
          std::abs(c.blue() - plum.blue()) <= 8)
        ++plum_pixels;
    }
  // The picture fills at least a quarter of its own size on the screen.
  EXPECT_GE(plum_pixels, 320 * 240 / 4) << "frame 1's picture is not on the screen";

  // The missing and the broken picture are not presented; then the panel.
  auto played_to_end = [&] {
    const std::vector<std::string> lines = Lines(trace);
    return lines.size() >= 4 && Has(lines.back(), "\"mode\":1");
  };
  ASSERT_TRUE(WaitUntil(played_to_end, 15000)) << "the show did not come back to the panel";
  const std::vector<std::string> lines = Lines(trace);
  EXPECT_TRUE(Has(lines[1], "\"position\":2") && Has(lines[1], "\"image_presented\":false"))
      << lines[1];
  EXPECT_TRUE(Has(lines[2], "\"position\":3") && Has(lines[2], "\"image_presented\":false"))
      << lines[2];

  ASSERT_TRUE(XDo({"windowfocus", "--sync", window}));
  ASSERT_TRUE(XDo({"key", "--clearmodifiers", "Escape"}));
  ASSERT_TRUE(viewer.waitForFinished(10000)) << "Esc did not end the viewer";
  QFile log(dir.path() + "/OrvSS.log");
  ASSERT_TRUE(log.open(QIODevice::ReadOnly)) << "no diagnostic log";
  const QString text = QString::fromUtf8(log.readAll());
  EXPECT_EQ(text.count("gone.png"), 1) << text.toStdString();
  EXPECT_EQ(text.count("broken.png"), 1) << text.toStdString();
  EXPECT_FALSE(text.contains("grandma.bmp")) << text.toStdString();
}
#endif  // ORV_GRAB_SCREEN

// The panel and the show window centred by their frame on a real X display,
// without a window manager and with one that draws a caption and borders:
// the frame (client and the frame extents the manager reports) lies in the
// middle of the screen in the panel, in the show, and in the panel after it.
TEST_F(ViewerEndToEndTest, PanelAndShowWindowAreCentredByTheirFrameWithAndWithoutAWindowManager) {
  const QString xwininfo = QStandardPaths::findExecutable("xwininfo");
  const QString xprop = QStandardPaths::findExecutable("xprop");
  const QString openbox = QStandardPaths::findExecutable("openbox");
  if (xwininfo.isEmpty() || xprop.isEmpty()) GTEST_SKIP() << "xwininfo and xprop are needed";
  {
    std::ofstream ini((home + "orvShow.ini").toStdString(), std::ios::binary);
    ini << "[SlideShow]\r\nLoop=No\r\nAutorepeat=No\r\nEffect=No\r\nFullScreen=No\r\n";
  }
  auto run = [&](const QString& program, const QStringList& args) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, args);
    if (!p.waitForFinished(10000)) {
      p.kill();
      p.waitForFinished(1000);
      return QString();
    }
    return QString::fromLocal8Bit(p.readAllStandardOutput());
  };
  auto number = [](const QString& text, const QString& label) {
    const int at = text.indexOf(label);
    if (at < 0) return -1;
    return text.mid(at + label.size()).trimmed().section(QRegularExpression("\\s"), 0, 0).toInt();
  };
  // The frame of the viewer's visible window on the screen; null when none.
  auto frame = [&] {
    QString ids;
    if (!XDo({"search", "--onlyvisible", "--name", "Slideshow Viewer"}, &ids)) return QRect();
    const QString id = ids.split('\n').first();
    const QString info = run(xwininfo, {"-id", id});
    const QRect client(number(info, "Absolute upper-left X:"),
                       number(info, "Absolute upper-left Y:"), number(info, "Width:"),
                       number(info, "Height:"));
    // _NET_FRAME_EXTENTS(CARDINAL) = left, right, top, bottom; absent without a manager.
    const QString extents = run(xprop, {"-id", id, "_NET_FRAME_EXTENTS"});
    QMargins m;
    const int eq = extents.indexOf('=');
    if (eq >= 0) {
      const QStringList v = extents.mid(eq + 1).split(',');
      if (v.size() == 4) m = QMargins(v[0].toInt(), v[2].toInt(), v[1].toInt(), v[3].toInt());
    }
    return client.marginsAdded(m);
  };
  const QPoint centre(512, 384);  // of the 1024 x 768 screen
  // Waits for a frame around a client of `size` that has stopped moving.
  auto settled_frame = [&](QSize size, QRect* out) {
    QRect last;
    int same = 0;
    const bool ok = WaitUntil(
        [&] {
          const QRect f = frame();
          same = f == last ? same + 1 : 0;
          last = f;
          return f.width() >= size.width() && f.height() >= size.height() && same >= 3;
        },
        10000);
    *out = last;
    return ok;
  };
  auto off_centre = [&](const QRect& f) {
    return QPoint(f.x() + f.width() / 2, f.y() + f.height() / 2) - centre;
  };

  QProcess manager;
  for (bool with_manager : {false, true}) {
    SCOPED_TRACE(with_manager ? "with a window manager" : "without a window manager");
    if (with_manager) {
      if (openbox.isEmpty()) {
        std::printf("openbox is not installed: centring under a window manager not checked\n");
        break;
      }
      manager.setProcessEnvironment(env);
      manager.setProcessChannelMode(QProcess::ForwardedOutputChannel);
      manager.start(openbox, {});
      ASSERT_TRUE(manager.waitForStarted(5000));
      QThread::msleep(500);
    }
    viewer.setProcessEnvironment(env);
    viewer.setWorkingDirectory(home);
    viewer.setProcessChannelMode(QProcess::ForwardedChannels);
    viewer.start(QString::fromUtf8(ORV_VIEWER_BINARY), {});
    ASSERT_TRUE(viewer.waitForStarted(5000));
    QRect f;
    ASSERT_TRUE(settled_frame(QSize(400, 300), &f)) << "the panel did not appear";
    EXPECT_LE(std::abs(off_centre(f).x()), 1) << "panel";
    EXPECT_LE(std::abs(off_centre(f).y()), 1) << "panel " << f.y() << " frame " << f.height();
    const QRect panel = f;

    QString window;
    ASSERT_TRUE(XDo({"search", "--onlyvisible", "--name", "Slideshow Viewer"}, &window));
    ASSERT_TRUE(XDo({"windowfocus", "--sync", window.split('\n').first()}));
    ASSERT_TRUE(XDo({"key", "--clearmodifiers", "space"}));  // Start
    ASSERT_TRUE(settled_frame(QSize(633, 475), &f)) << "the show did not come";
    EXPECT_LE(std::abs(off_centre(f).x()), 1) << "show";
    EXPECT_LE(std::abs(off_centre(f).y()), 1) << "show " << f.y() << " frame " << f.height();

    ASSERT_TRUE(XDo({"search", "--onlyvisible", "--name", "Slideshow Viewer"}, &window));
    ASSERT_TRUE(XDo({"windowfocus", "--sync", window.split('\n').first()}));
    ASSERT_TRUE(XDo({"key", "--clearmodifiers", "Escape"}));  // back to the panel
    ASSERT_TRUE(WaitUntil([&] { return frame().width() < 500; }, 10000));
    ASSERT_TRUE(settled_frame(QSize(400, 300), &f));
    EXPECT_EQ(f, panel) << "the panel came back elsewhere";

    ASSERT_TRUE(XDo({"search", "--onlyvisible", "--name", "Slideshow Viewer"}, &window));
    ASSERT_TRUE(XDo({"windowfocus", "--sync", window.split('\n').first()}));
    ASSERT_TRUE(XDo({"key", "--clearmodifiers", "Escape"}));
    ASSERT_TRUE(viewer.waitForFinished(10000)) << "Esc did not end the viewer";
  }
  if (manager.state() != QProcess::NotRunning) {
    manager.terminate();
    if (!manager.waitForFinished(3000)) manager.kill();
    manager.waitForFinished(1000);
  }
}

#endif  // ORV_VIEWER_BINARY

}  // namespace
}  // namespace orv::player
