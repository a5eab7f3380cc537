// orvshow-video on small sets made here: pictures of known colours, a tone
// as a frame's sound, a short film as a fragment. The output is checked
// with ffprobe and by decoding it with ffmpeg; the pictures are compared
// with orvshow-render of the same frame at the same size.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <cmath>
#include <csignal>
#include <cstdio>
#include <string>
#include <tuple>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include "program_run.h"
#include "render_test_set.h"

// AddressSanitizer reserves terabytes of address space: no address-space
// limit can be set on a child under it.
#if defined(__SANITIZE_ADDRESS__)
#define ORV_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORV_ASAN 1
#endif
#endif

namespace orv::video {
namespace {

using player::testing::PictureBytes;
using player::testing::RenderTestSet;

constexpr int kW = 640;
constexpr int kH = 360;
constexpr int kFps = 30;
constexpr double kFrameS = 1.0 / kFps;

const QColor kRed(220, 30, 30);
const QColor kBlue(30, 30, 220);
const QColor kGreen(30, 200, 30);

bool HaveFfmpeg() {
  return !QStandardPaths::findExecutable("ffprobe").isEmpty() &&
         !QStandardPaths::findExecutable("ffmpeg").isEmpty();
}

// A 16-bit mono WAV of a sine tone.
std::string ToneWav(double seconds, double hz, double amplitude) {
  const int rate = 48000;
  const int n = static_cast<int>(seconds * rate);
  std::string data;
  for (int i = 0; i < n; ++i) {
    const auto v =
        static_cast<int16_t>(std::lround(amplitude * 32767 * std::sin(2 * M_PI * hz * i / rate)));
    data.push_back(static_cast<char>(v & 0xFF));
    data.push_back(static_cast<char>((v >> 8) & 0xFF));
  }
  auto u32 = [](uint32_t v) {
    return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
  };
  auto u16 = [](uint16_t v) { return std::string{char(v), char(v >> 8)}; };
  return "RIFF" + u32(36 + data.size()) + "WAVEfmt " + u32(16) + u16(1) + u16(1) + u32(rate) +
         u32(rate * 2) + u16(2) + u16(16) + "data" + u32(data.size()) + data;
}

struct Probe {
  std::vector<QJsonObject> streams;
  double duration = 0;
};

Probe FfProbe(const QString& file) {
  const ProgramRun r =
      RunProgram("ffprobe", {"-v", "error", "-show_streams", "-show_format", "-of", "json", file});
  Probe p;
  const QJsonObject root = QJsonDocument::fromJson(r.out).object();
  for (const QJsonValue& s : root["streams"].toArray()) p.streams.push_back(s.toObject());
  p.duration = root["format"].toObject()["duration"].toString().toDouble();
  return p;
}

// The video's picture at `seconds`, decoded by ffmpeg.
QImage FrameAt(const QString& video, double seconds, const QString& dir) {
  const QString png = dir + QString("/at_%1.png").arg(std::lround(seconds * 1000));
  RunProgram("ffmpeg", {"-v", "error", "-y", "-ss", QString::number(seconds, 'f', 3), "-i", video,
                        "-frames:v", "1", png});
  return QImage(png).convertToFormat(QImage::Format_RGB32);
}

// The sound track's left channel as floats at 48 kHz.
std::vector<float> Sound(const QString& video, const QString& dir) {
  const QString raw = dir + "/sound.f32";
  RunProgram("ffmpeg", {"-v", "error", "-y", "-i", video, "-af", "pan=mono|c0=c0", "-ar", "48000",
                        "-f", "f32le", raw});
  QFile f(raw);
  std::vector<float> s;
  if (!f.open(QIODevice::ReadOnly)) return s;
  const QByteArray bytes = f.readAll();
  s.resize(bytes.size() / sizeof(float));
  std::memcpy(s.data(), bytes.constData(), s.size() * sizeof(float));
  return s;
}

double Rms(const std::vector<float>& s, double from, double to) {
  const size_t a = static_cast<size_t>(from * 48000),
               b = std::min(s.size(), static_cast<size_t>(to * 48000));
  double sum = 0;
  for (size_t i = a; i < b; ++i) sum += double(s[i]) * s[i];
  return b > a ? std::sqrt(sum / double(b - a)) : 0;
}

// PSNR of the luma (BT.601), the measure video encoders are judged by: the
// colour planes of H.264 for common players are stored at half resolution.
double Psnr(const QImage& a, const QImage& b) {
  if (a.size() != b.size() || a.isNull()) return 0;
  auto luma = [](QRgb p) { return 0.299 * qRed(p) + 0.587 * qGreen(p) + 0.114 * qBlue(p); };
  double se = 0;
  for (int y = 0; y < a.height(); ++y) {
    const auto* pa = reinterpret_cast<const QRgb*>(a.constScanLine(y));
    const auto* pb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
    for (int x = 0; x < a.width(); ++x) {
      const double d = luma(pa[x]) - luma(pb[x]);
      se += d * d;
    }
  }
  const double mse = se / (double(a.width()) * a.height());
  return mse <= 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
}

bool Near(QColor p, QColor c, int tol = 40) {
  return std::abs(p.red() - c.red()) <= tol && std::abs(p.green() - c.green()) <= tol &&
         std::abs(p.blue() - c.blue()) <= tol;
}

class VideoExportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HaveFfmpeg()) GTEST_SKIP() << "ffmpeg and ffprobe are needed";
    ASSERT_TRUE(dir.isValid());
  }
  QString Out(const char* name) const { return dir.path() + "/" + name; }

  QTemporaryDir dir;
  void TearDown() override {
    if (qEnvironmentVariableIsSet("ORV_KEEP_TEST_DIR")) dir.setAutoRemove(false);
  }
};

// Three pictures; the second wipes in from the left and has a tone at full
// volume, the third the same tone at -1250 (10^(-1250/2000) = 0.237).
TEST_F(VideoExportTest, PicturesWipeAndToneAsTheViewerPlaysThem) {
  RenderTestSet set;
  set.AddMedia("red.png", PictureBytes(320, 180, kRed));
  set.AddMedia("blue.png", PictureBytes(320, 180, kBlue));
  set.AddMedia("green.png", PictureBytes(320, 180, kGreen));
  set.AddMedia("tone.wav", ToneWav(0.6, 440, 0.5));
  const std::string folder = set.Write({
      {"IFileName=red.png\r\nDelayShow=1000", "Red", ""},
      {"IFileName=blue.png\r\nDelayShow=1500\r\nShowEffect=2000\r\nEffectDelay=5\r\n"
       "SoundOn=Yes\r\nAFileName=tone.wav\r\nSoundValue=0",
       "Blue", ""},
      {"IFileName=green.png\r\nDelayShow=1200\r\nSoundOn=Yes\r\nAFileName=tone.wav\r\nSoundValue=-"
       "1250",
       "Green", ""},
  });
  const QString video = Out("show.mp4");
  const QString trace = Out("trace.jsonl");
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("ORVSHOW_TRACE", trace);
  const ProgramRun r =
      RunProgram(ORV_VIDEO_TOOL,
                 {QString::fromStdString(folder), "--show", "1", "--out", video, "--size",
                  QString("%1x%2").arg(kW).arg(kH), "--fps", QString::number(kFps), "--quiet"},
                 env);
  ASSERT_EQ(r.status, 0) << r.err.toStdString();
  EXPECT_FALSE(r.err.contains("warning")) << r.err.toStdString();

  // Streams, size, frame rate.
  const Probe p = FfProbe(video);
  ASSERT_EQ(p.streams.size(), 2u);
  EXPECT_EQ(p.streams[0]["codec_name"].toString(), "h264");
  EXPECT_EQ(p.streams[0]["width"].toInt(), kW);
  EXPECT_EQ(p.streams[0]["height"].toInt(), kH);
  EXPECT_EQ(p.streams[0]["r_frame_rate"].toString(), "30/1");
  EXPECT_EQ(p.streams[1]["codec_name"].toString(), "aac");

  // The playing time the viewer's trace gives: from the first picture to
  // the return to the panel, each frame's display time plus the pause of
  // the step after it.
  QFile tf(trace);
  ASSERT_TRUE(tf.open(QIODevice::ReadOnly));
  std::vector<int> delays;
  for (const QByteArray& line : tf.readAll().split('\n')) {
    const QJsonObject o = QJsonDocument::fromJson(line).object();
    if (o.contains("key") || !o.contains("mode") || o["mode"].toInt() != 0) continue;
    delays.push_back(o["rndelayshow"].toInt());
  }
  ASSERT_EQ(delays, (std::vector<int>{1000, 1500, 1200}));
  const double playing = (1000 + 1500 + 1200 + 2 * 50) / 1000.0;
  EXPECT_NEAR(p.duration, playing, 3 * kFrameS);
  const double start2 = 1.050, start3 = 2.600;

  // The middle of each frame's time is orvshow-render's picture of it.
  const double mids[] = {0.5, start2 + 0.75, start3 + 0.6};
  for (int k = 1; k <= 3; ++k) {
    const QString ref = Out(qPrintable(QString("ref%1.png").arg(k)));
    const ProgramRun rr =
        RunProgram(ORV_RENDER_TOOL,
                   {QString::fromStdString(folder), "--show", "1", "--frame", QString::number(k),
                    "--fullscreen", QString("%1x%2").arg(kW).arg(kH), "--out", ref});
    ASSERT_EQ(rr.status, 0) << rr.err.toStdString();
    const QImage got = FrameAt(video, mids[k - 1], dir.path());
    const QImage want = QImage(ref).convertToFormat(QImage::Format_RGB32);
    EXPECT_GE(Psnr(got, want), 35.0) << "frame " << k;
  }

  // In the middle of the wipe (some 60 steps of 5 ms) the blue picture has
  // come in from the left only.
  const QImage wipe = FrameAt(video, start2 + 0.15, dir.path());
  ASSERT_FALSE(wipe.isNull());
  const QImage ref1(Out("ref1.png"));
  // The picture's box on screen, from the first frame's rendering.
  const QRect box = player::testing::BoxOf(ref1, kRed, 30);
  ASSERT_FALSE(box.isEmpty());
  const int y = box.center().y();
  EXPECT_TRUE(Near(wipe.pixelColor(box.left() + 4, y), kBlue)) << "left edge";
  EXPECT_TRUE(Near(wipe.pixelColor(box.right() - 4, y), kRed)) << "right edge";
  int boundary = -1;
  for (int x = box.left() + 4; x <= box.right(); ++x)
    if (!Near(wipe.pixelColor(x, y), kBlue)) {
      boundary = x;
      break;
    }
  // A wipe's edge is straight: the same column at the top and the bottom.
  ASSERT_GT(boundary, box.left() + 4);
  EXPECT_LT(boundary, box.right());
  EXPECT_TRUE(Near(wipe.pixelColor(boundary - 6, box.top() + 4), kBlue));
  EXPECT_TRUE(Near(wipe.pixelColor(boundary + 6, box.bottom() - 4), kRed));

  // The tone starts with its frame and is as loud as the frame says.
  const std::vector<float> s = Sound(video, dir.path());
  ASSERT_GT(s.size(), 48000u * 3);
  size_t first = 0;
  while (first < s.size() && std::abs(s[first]) < 0.05f) ++first;
  EXPECT_NEAR(first / 48000.0, start2, 0.040);
  EXPECT_LT(Rms(s, 0.1, 0.9), 0.005) << "silence before the tone";
  const double loud = Rms(s, start2 + 0.1, start2 + 0.5);
  const double soft = Rms(s, start3 + 0.1, start3 + 0.5);
  EXPECT_NEAR(loud, 0.5 / std::sqrt(2.0), 0.05);
  EXPECT_NEAR(soft / loud, std::pow(10.0, -1250 / 2000.0), 0.03);
  EXPECT_LT(Rms(s, start2 + 0.7, start3 - 0.05), 0.005) << "the tone has ended";
}

// A film fragment: 1 s to 3 s of a film that is green for 2 s, then magenta,
// with a 1 kHz tone. It appears at the player's place for its 2 s, with its
// sound, and the next frame follows 100 ms after its end.
TEST_F(VideoExportTest, FilmFragmentIsDecodedAtItsPlaceAndTime) {
  const QString film = Out("film.mp4");
  const ProgramRun made = RunProgram("ffmpeg", {"-v",
                                                "error",
                                                "-y",
                                                "-f",
                                                "lavfi",
                                                "-i",
                                                "color=c=green:s=320x240:d=2:r=25",
                                                "-f",
                                                "lavfi",
                                                "-i",
                                                "color=c=magenta:s=320x240:d=2:r=25",
                                                "-f",
                                                "lavfi",
                                                "-i",
                                                "sine=frequency=1000:duration=4",
                                                "-filter_complex",
                                                "[0][1]concat=n=2:v=1[v]",
                                                "-map",
                                                "[v]",
                                                "-map",
                                                "2",
                                                "-c:v",
                                                "mpeg4",
                                                "-q:v",
                                                "2",
                                                "-c:a",
                                                "aac",
                                                film});
  ASSERT_EQ(made.status, 0) << made.err.toStdString();
  QFile f(film);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  RenderTestSet set;
  set.AddMedia("red.png", PictureBytes(320, 180, kRed));
  set.AddMedia("blue.png", PictureBytes(320, 180, kBlue));
  set.AddMedia("film.mp4", f.readAll().toStdString());
  const std::string folder = set.Write({
      {"IFileName=red.png\r\nDelayShow=1000", "", ""},
      {"VFileName=film.mp4\r\nVframe=1,3\r\nSoundValue=0", "", ""},
      {"IFileName=blue.png\r\nDelayShow=1000", "", ""},
  });
  const QString video = Out("film_show.mp4");
  const ProgramRun r =
      RunProgram(ORV_VIDEO_TOOL, {QString::fromStdString(folder), "--show", "1", "--out", video,
                                  "--size", QString("%1x%2").arg(kW).arg(kH), "--quiet"});
  ASSERT_EQ(r.status, 0) << r.err.toStdString();
  // Film frame at 1.05 s for 2 s, then 100 ms and the step's pause.
  const double film_start = 1.050, next_start = film_start + 2.0 + 0.150;
  EXPECT_NEAR(FfProbe(video).duration, next_start + 1.0, 3 * kFrameS);
  const QPoint centre(kW / 2, 100);
  EXPECT_TRUE(Near(FrameAt(video, 0.5, dir.path()).pixelColor(centre), kRed));
  EXPECT_TRUE(
      Near(FrameAt(video, film_start + 0.5, dir.path()).pixelColor(centre), QColor(0, 128, 0)));
  EXPECT_TRUE(
      Near(FrameAt(video, film_start + 1.5, dir.path()).pixelColor(centre), QColor(255, 0, 255)));
  EXPECT_TRUE(Near(FrameAt(video, next_start + 0.5, dir.path()).pixelColor(centre), kBlue));
  // The film is 4:3 as high as the picture area, centred: bars left and right.
  const QImage mid = FrameAt(video, film_start + 0.5, dir.path());
  EXPECT_TRUE(Near(mid.pixelColor(10, 100), Qt::black));
  EXPECT_TRUE(Near(mid.pixelColor(kW - 10, 100), Qt::black));

  const std::vector<float> s = Sound(video, dir.path());
  EXPECT_LT(Rms(s, 0.1, 0.9), 0.003);
  // lavfi's sine has amplitude 1/8: RMS 0.088 at full volume.
  EXPECT_NEAR(Rms(s, film_start + 0.2, film_start + 1.8), 0.125 / std::sqrt(2.0), 0.02);
  EXPECT_LT(Rms(s, next_start + 0.1, next_start + 0.9), 0.003);
}

// A 4:3 picture full screen at 1280x720 is placed as orvshow-render places
// it, whatever screen the environment names: CI's plain offscreen platform
// (800x600), a screen smaller than the video, another platform, a scale
// factor.
TEST_F(VideoExportTest, TheScreenOfTheEnvironmentDoesNotShapeTheVideo) {
  RenderTestSet set;
  set.AddMedia("red.png", PictureBytes(400, 300, kRed));
  const QString folder =
      QString::fromStdString(set.Write({{"IFileName=red.png\r\nDelayShow=600", "Red", ""}}));
  const QString size = "1280x720";
  const QString ref = Out("ref.png");
  const ProgramRun rendered = RunProgram(
      ORV_RENDER_TOOL, {folder, "--show", "1", "--frame", "1", "--fullscreen", size, "--out", ref});
  ASSERT_EQ(rendered.status, 0) << rendered.err.toStdString();
  const QImage want = QImage(ref).convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(want.size(), QSize(1280, 720));
  const QRect box = player::testing::BoxOf(want, kRed, 30);
  // The picture enlarged with its aspect kept: 4:3 within a pixel or two.
  ASSERT_FALSE(box.isEmpty());
  EXPECT_NEAR(box.width() * 3.0 / box.height(), 4.0, 0.05) << box.width() << "x" << box.height();

  QFile small(Out("small.json"));
  ASSERT_TRUE(small.open(QIODevice::WriteOnly));
  small.write(R"({"screens": [{"name": "s", "x": 0, "y": 0, "width": 1024, "height": 768,)"
              R"( "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
  small.close();
  struct Case {
    const char* name;
    QString platform;
    const char* scale;
  };
  const Case cases[] = {
      {"plain offscreen", "offscreen", nullptr},
      {"a 1024x768 screen", "offscreen:configfile=" + small.fileName(), nullptr},
      {"another platform", "minimal", nullptr},
      {"a scale factor", "offscreen", "2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (c.scale != nullptr) env.insert("QT_SCALE_FACTOR", c.scale);
    const QString video = Out("show.mp4");
    const ProgramRun r = RunProgram(
        ORV_VIDEO_TOOL, {folder, "--show", "1", "--out", video, "--size", size, "--quiet"}, env, 0,
        c.platform);
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    const QImage got = FrameAt(video, 0.3, dir.path());
    ASSERT_EQ(got.size(), QSize(1280, 720));
    const QRect placed = player::testing::BoxOf(got, kRed, 30);
    for (const auto& [edge, at, expected] :
         {std::tuple{"left", placed.left(), box.left()}, std::tuple{"top", placed.top(), box.top()},
          std::tuple{"right", placed.right(), box.right()},
          std::tuple{"bottom", placed.bottom(), box.bottom()}})
      EXPECT_NEAR(at, expected, 2) << edge;
    EXPECT_GE(Psnr(got, want), 35.0);

    // orvshow-render on the offscreen platform named there: the same
    // picture; on a platform it cannot size, an error instead of another picture.
    if (c.scale != nullptr) continue;
    const QString again = Out("again.png");
    QFile::remove(again);
    const ProgramRun rr =
        RunProgram(ORV_RENDER_TOOL,
                   {folder, "--show", "1", "--frame", "1", "--fullscreen", size, "--out", again},
                   QProcessEnvironment::systemEnvironment(), 0, c.platform);
    if (c.platform == "minimal") {
      EXPECT_EQ(rr.status, 1) << rr.err.toStdString();
      EXPECT_TRUE(rr.err.contains("instead of 1280x720")) << rr.err.toStdString();
      EXPECT_FALSE(QFile::exists(again));
      continue;
    }
    ASSERT_EQ(rr.status, 0) << rr.err.toStdString();
    EXPECT_TRUE(QImage(again).convertToFormat(QImage::Format_RGB32) == want)
        << "another picture than without QT_QPA_PLATFORM";
  }
}

// The tools print only their own lines: on a machine without a sound
// server, runtime folder or display, as CI runs them, the media backend,
// the sound libraries and the offscreen platform complain; --debug lets
// them through.
TEST_F(VideoExportTest, ToolsPrintOnlyTheirOwnLines) {
  const QString film = Out("film.mp4");
  const ProgramRun made =
      RunProgram("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i", "color=c=green:s=160x120:d=1",
                            "-f", "lavfi", "-i", "sine=frequency=500:duration=1", "-c:v", "mpeg4",
                            "-c:a", "aac", "-shortest", film});
  ASSERT_EQ(made.status, 0) << made.err.toStdString();
  QFile f(film);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  RenderTestSet set;
  set.AddMedia("red.png", PictureBytes(320, 180, kRed));
  set.AddMedia("tone.wav", ToneWav(0.3, 440, 0.5));
  set.AddMedia("film.mp4", f.readAll().toStdString());
  const QString folder = QString::fromStdString(set.Write({
      {"IFileName=red.png\r\nDelayShow=300\r\nSoundOn=Yes\r\nAFileName=tone.wav", "Red", ""},
      {"VFileName=film.mp4\r\nSoundValue=0", "", ""},
  }));
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  for (const char* name : {"XDG_RUNTIME_DIR", "GST_DEBUG", "ALSOFT_LOGLEVEL", "DISPLAY"})
    env.remove(name);
  env.insert("PULSE_SERVER", "unix:" + Out("no-sound-server"));
  const QString video = Out("quiet.mp4"), picture = Out("quiet.png");
  const QStringList export_args{folder, "--show", "1", "--out", video, "--size", "640x360"};
  const QStringList render_args{folder, "--show", "1", "--frame", "2", "--out", picture};
  struct Case {
    const char* name;
    QString tool;
    QStringList args;
    bool out_empty;
    const char* err_lines;  // every line of standard error begins so; nullptr: none
  };
  const Case cases[] = {
      {"video, quiet", ORV_VIDEO_TOOL, export_args + QStringList{"--quiet"}, true, nullptr},
      {"video", ORV_VIDEO_TOOL, export_args, true, "orvshow-video: "},
      {"render", ORV_RENDER_TOOL, render_args, true, nullptr},
      {"inspect, probing", ORV_INSPECT_TOOL, {folder, "--probe"}, false, "orvshow-inspect: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const QString& platform : {QString("offscreen"), QString()}) {
      SCOPED_TRACE(platform.isEmpty() ? "the tool's own platform" : "QT_QPA_PLATFORM=offscreen");
      const ProgramRun r = RunProgram(c.tool, c.args, env, 0, platform);
      ASSERT_EQ(r.status, 0) << r.err.toStdString();
      EXPECT_EQ(r.out.isEmpty(), c.out_empty) << r.out.left(200).toStdString();
      if (c.err_lines == nullptr) {
        EXPECT_EQ(r.err.toStdString(), "");
      } else {
        EXPECT_FALSE(r.err.isEmpty());
        for (const QByteArray& line : r.err.trimmed().split('\n'))
          EXPECT_TRUE(line.startsWith(c.err_lines)) << line.toStdString();
      }
    }
  }
  const ProgramRun debug =
      RunProgram(ORV_VIDEO_TOOL, export_args + QStringList{"--quiet", "--debug"}, env);
  ASSERT_EQ(debug.status, 0) << debug.err.toStdString();
  EXPECT_TRUE(debug.err.contains("XDG_RUNTIME_DIR")) << debug.err.toStdString();
}

TEST_F(VideoExportTest, StatusesForUsageAndForAFolderThatCannotBeWritten) {
  RenderTestSet set;
  set.AddMedia("red.png", PictureBytes(320, 180, kRed));
  const QString folder =
      QString::fromStdString(set.Write({{"IFileName=red.png\r\nDelayShow=300", "", ""},
                                        {"IFileName=gone.png\r\nDelayShow=300", "", ""}}));
  const ProgramRun help = RunProgram(ORV_VIDEO_TOOL, {"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_TRUE(help.out.contains("--show")) << help.out.toStdString();
  struct Case {
    const char* name;
    QStringList args;
    int status;
  };
  const QString out = Out("x.mp4");
  const std::vector<Case> cases = {
      {"no arguments", {}, 2},
      {"no show", {folder, "--out", out}, 2},
      {"unknown show", {folder, "--show", "9", "--out", out}, 2},
      {"not a show set", {dir.path(), "--show", "1", "--out", out}, 2},
      {"bad size", {folder, "--show", "1", "--out", out, "--size", "641x360"}, 2},
      {"bad rate", {folder, "--show", "1", "--out", out, "--fps", "0"}, 2},
      {"missing folder",
       {folder, "--show", "1", "--out", Out("none/x.mp4"), "--size", "640x360"},
       1},
      {"unwritable folder",
       {folder, "--show", "1", "--out", "/proc/orvshow-video-test.mp4", "--size", "640x360"},
       1},
  };
  for (const Case& c : cases) {
    const ProgramRun r = RunProgram(ORV_VIDEO_TOOL, c.args);
    EXPECT_EQ(r.status, c.status) << c.name << ": " << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("\norvshow-video: ") || r.err.startsWith("orvshow-video: "))
        << c.name;
    if (c.status == 1) {
      EXPECT_TRUE(r.err.contains("cannot write")) << c.name << ": " << r.err.toStdString();
    }
  }
  EXPECT_FALSE(QFileInfo::exists(out));
  EXPECT_FALSE(QFileInfo::exists("/proc/orvshow-video-test.mp4"));

  // A missing picture is a warning; the show is exported as the viewer plays it.
  const ProgramRun r = RunProgram(
      ORV_VIDEO_TOOL, {folder, "--show", "1", "--out", out, "--size", "640x360", "--quiet"});
  EXPECT_EQ(r.status, 0) << r.err.toStdString();
  EXPECT_TRUE(r.err.contains("warning: frame 2: gone.png is missing")) << r.err.toStdString();
  EXPECT_TRUE(QFileInfo::exists(out));
}

// A disk that fills up during the export (a file size limit stands in for
// it): status 1 with a clear message, and neither the video nor its
// temporary file is left.
TEST_F(VideoExportTest, AWriteThatFailsMidwayIsAnErrorAndLeavesNoFile) {
  // Noise does not compress: each picture costs the encoder far more than
  // the limit.
  auto noise = [](quint32 seed) {
    QImage image(640, 360, QImage::Format_RGB32);
    QRandomGenerator random(seed);
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, random.generate() | 0xFF000000u);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
  };
  RenderTestSet set;
  set.AddMedia("a.png", noise(1));
  set.AddMedia("b.png", noise(2));
  const QString folder =
      QString::fromStdString(set.Write({{"IFileName=a.png\r\nDelayShow=1000", "", ""},
                                        {"IFileName=b.png\r\nDelayShow=1000", "", ""}}));
  QTemporaryDir target;
  const QString out = target.path() + "/full.mp4";
  // 64 blocks of the shell's ulimit (32 or 64 KB): a small part of the video.
  const ProgramRun r =
      RunProgram("/bin/sh", {"-c", "ulimit -f 64 && exec \"$0\" \"$@\"", ORV_VIDEO_TOOL, folder,
                             "--show", "1", "--out", out, "--size", "640x360", "--quiet"});
  EXPECT_EQ(r.status, 1) << r.err.toStdString();
  EXPECT_TRUE(r.err.contains("orvshow-video: cannot write")) << r.err.toStdString();
  const QStringList left =
      QDir(target.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
  EXPECT_TRUE(left.isEmpty()) << left.join(' ').toStdString() << " " << QFileInfo(out).size();
}

// Sound files of half an hour (a few hundred KB of FLAC each, silence but
// for two 2 s tones: at 0 s, and at half the level at 1500 s), a different
// one named by every frame of a short show. The export decodes only what
// the show plays of each, so it stays within an address space far below
// what the decoded files would take (31 minutes are 340 MB at 48 kHz
// stereo), and each frame's tone is there: from the file's start, or from
// 1500 s for a fragment.
TEST_F(VideoExportTest, LongSoundFilesAreDecodedOnlyAsFarAsTheShowPlaysThem) {
  const QString bomb = Out("bomb.flac");
  const ProgramRun made = RunProgram(
      "ffmpeg", {"-v",
                 "error",
                 "-y",
                 "-f",
                 "lavfi",
                 "-i",
                 "sine=frequency=440:duration=2:sample_rate=44100",
                 "-f",
                 "lavfi",
                 "-i",
                 "anullsrc=r=44100:cl=mono:d=1498",
                 "-f",
                 "lavfi",
                 "-i",
                 "sine=frequency=440:duration=2:sample_rate=44100",
                 "-f",
                 "lavfi",
                 "-i",
                 "anullsrc=r=44100:cl=mono:d=358",
                 "-filter_complex",
                 "[2]volume=0.5[b];[0][1][b][3]concat=n=4:v=0:a=1,aformat=channel_layouts=stereo",
                 "-c:a",
                 "flac",
                 bomb});
  ASSERT_EQ(made.status, 0) << made.err.toStdString();
  QFile f(bomb);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const std::string bytes = f.readAll().toStdString();
  ASSERT_LT(bytes.size(), 1000000u);
  constexpr int kFiles = 12;
  constexpr int kDelayMs = 500;
  RenderTestSet set;
  set.AddMedia("red.png", PictureBytes(320, 180, kRed));
  std::vector<RenderTestSet::Frame> frames;
  for (int i = 0; i < kFiles; ++i) {
    const std::string name = "s" + std::to_string(i) + ".flac";
    set.AddMedia(name, bytes);
    frames.push_back({"IFileName=red.png\r\nDelayShow=" + std::to_string(kDelayMs) +
                      "\r\nSoundOn=Yes\r\nAFileName=" + name + "\r\nSoundValue=0" +
                      (i % 2 ? "\r\nAFrame=1500,1502" : "")});
  }
  const QString folder = QString::fromStdString(set.Write(frames));
  const QString video = Out("bombs.mp4");
  const QStringList args = {folder, "--show", "1", "--out", video, "--size", "640x360", "--quiet"};
#ifdef ORV_ASAN
  std::printf("AddressSanitizer build: the export runs without its address-space limit\n");
  const ProgramRun r = RunProgram(ORV_VIDEO_TOOL, args);
#else
  // A small export takes some 900 MB of address space (Qt, GStreamer, the
  // encoder's threads: 8 MB of stack each, more with more processors) when
  // malloc keeps to two arenas; the decoded files would take 4 GB more.
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("MALLOC_ARENA_MAX", "2");
  const int limit_kb = 1500 * 1024 + 16 * 1024 * QThread::idealThreadCount();
  const ProgramRun r = RunProgram(ORV_VIDEO_TOOL, args, env, limit_kb);
#endif
  ASSERT_EQ(r.status, 0) << r.err.toStdString();
  EXPECT_FALSE(r.err.contains("warning")) << r.err.toStdString();
  const double step = (kDelayMs + 50) / 1000.0;
  EXPECT_NEAR(FfProbe(video).duration, kFiles * step - 0.05, 3 * kFrameS);
  const std::vector<float> s = Sound(video, dir.path());
  // lavfi's sine (amplitude 1/8) in both channels at -3 dB.
  const double tone = 0.125 / 2;
  for (int i = 0; i < kFiles; ++i)
    EXPECT_NEAR(Rms(s, i * step + 0.3, i * step + 0.5), i % 2 ? tone / 2 : tone, 0.005)
        << "frame " << i + 1;
}

// A 1080p export holds a bounded number of pictures: the encoder's threads
// and the pictures waiting for it are sized by the video, not by the
// processors (x264's own choice, 22 threads on 15 processors, took 950 MB).
// The export's peak resident size, as the kernel counts it for the child,
// stays under 560 MB (some 440 MB on the development machine).
TEST_F(VideoExportTest, A1080pExportStaysWithinItsMemory) {
#ifdef ORV_ASAN
  GTEST_SKIP() << "AddressSanitizer build: its shadow memory and quarantine make resident sizes "
                  "meaningless";
#else
  RenderTestSet set;
  std::vector<RenderTestSet::Frame> frames;
  const QColor colours[] = {kRed, kBlue, kGreen};
  const int effects[] = {2000, 5000, 12000};
  for (int i = 0; i < 6; ++i) {
    const std::string name = "p" + std::to_string(i) + ".png";
    set.AddMedia(name, PictureBytes(1600, 1200, colours[i % 3].darker(100 + 20 * i)));
    frames.push_back({"IFileName=" + name + "\r\nDelayShow=900\r\nShowEffect=" +
                          std::to_string(effects[i % 3]) + "\r\nEffectDelay=10",
                      "Frame " + std::to_string(i + 1), ""});
  }
  const QString folder = QString::fromStdString(set.Write(frames));
  const std::string video = Out("full-hd.mp4").toStdString();
  const std::string err = Out("stderr.txt").toStdString();
  // Started and waited for here: wait4 gives this child's own figures
  // (the process's children together would include other tests' tools).
  const std::string tool = ORV_VIDEO_TOOL, set_folder = folder.toStdString();
  std::vector<std::string> args = {tool,  set_folder, "--show",    "1",      "--out",
                                   video, "--size",   "1920x1080", "--quiet"};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::vector<std::string> env_strings;
  for (const QString& e : QProcessEnvironment::systemEnvironment().toStringList())
    if (!e.startsWith("QT_QPA_PLATFORM=")) env_strings.push_back(e.toStdString());
  std::vector<char*> envp;
  for (std::string& e : env_strings) envp.push_back(e.data());
  envp.push_back(nullptr);
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, tool.c_str(), &actions, nullptr, argv.data(), envp.data()), 0);
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  struct rusage usage {};
  ASSERT_EQ(wait4(pid, &status, 0, &usage), pid);
  QFile err_file(QString::fromStdString(err));
  ASSERT_TRUE(err_file.open(QIODevice::ReadOnly));
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << err_file.readAll().toStdString();
  ASSERT_EQ(FfProbe(QString::fromStdString(video)).streams.size(), 2u);
  const long peak_mb = usage.ru_maxrss / 1024;
  std::printf("peak resident size of a 1080p export: %ld MB\n", peak_mb);
  EXPECT_LT(peak_mb, 560);
#endif
}

// Ctrl+C in the middle leaves neither the video nor its temporary file.
TEST_F(VideoExportTest, InterruptLeavesNoFile) {
  RenderTestSet set;
  set.AddMedia("red.png", PictureBytes(320, 180, kRed));
  const QString folder =
      QString::fromStdString(set.Write({{"IFileName=red.png\r\nDelayShow=600000", "", ""}}));
  QTemporaryDir target;
  const QString out = target.path() + "/long.mp4";
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.remove("QT_QPA_PLATFORM");
  p.setProcessEnvironment(env);
  p.start(ORV_VIDEO_TOOL, {folder, "--show", "1", "--out", out, "--size", "640x360", "--quiet"});
  ASSERT_TRUE(p.waitForStarted());
  // Until the temporary file is there, and a moment more (the export is under way).
  bool writing = false;
  for (int i = 0; i < 600 && !writing; ++i) {
    p.waitForFinished(50);
    writing =
        !QDir(target.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty();
  }
  ASSERT_TRUE(writing);
  p.waitForFinished(1500);
  ASSERT_EQ(p.state(), QProcess::Running);
  ::kill(static_cast<pid_t>(p.processId()), SIGINT);
  ASSERT_TRUE(p.waitForFinished(60000));
  EXPECT_EQ(p.exitCode(), 1);
  EXPECT_TRUE(p.readAllStandardError().contains("cancelled"));
  EXPECT_TRUE(
      QDir(target.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
}

// The set's own settings file gives the export its options (here the
// backdrop colour around a picture smaller than the video), but only a
// regular file inside the set: a link in its place is not followed to a file
// of the user's.
TEST_F(VideoExportTest, SettingsComeOnlyFromAPlainFileInsideTheSet) {
  const QByteArray red_backdrop = "[SlideShow]\r\nBackColor=255\r\nUseForAll=Yes\r\n";
  QFile outside(Out("users-own.ini"));
  ASSERT_TRUE(outside.open(QIODevice::WriteOnly));
  outside.write(red_backdrop);
  outside.close();
  struct Case {
    const char* what;
    bool link;
    QColor corner;
  };
  for (const Case& c : {Case{"a regular file", false, QColor(255, 0, 0)},
                        Case{"a link out of the set", true, QColor(0, 0, 0)}}) {
    SCOPED_TRACE(c.what);
    RenderTestSet set;
    // Upright, so that the backdrop shows beside it whatever the fitting.
    set.AddMedia("blue.png", PictureBytes(90, 160, kBlue));
    const std::string folder = set.Write({{"IFileName=blue.png\r\nDelayShow=500", "", ""}});
    const QString ini = QString::fromStdString(folder) + "/orvShow.ini";
    QFile::remove(ini);
    if (c.link) {
      ASSERT_TRUE(QFile::link(outside.fileName(), ini));
    } else {
      QFile own(ini);
      ASSERT_TRUE(own.open(QIODevice::WriteOnly));
      own.write(red_backdrop);
    }
    const QString video = Out(c.link ? "linked.mp4" : "own.mp4");
    const ProgramRun r = RunProgram(
        ORV_VIDEO_TOOL, {QString::fromStdString(folder), "--show", "1", "--out", video, "--size",
                         QString("%1x%2").arg(kW).arg(kH), "--no-info", "--quiet"});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    const QImage frame = FrameAt(video, 0.25, dir.path());
    ASSERT_FALSE(frame.isNull());
    EXPECT_TRUE(Near(frame.pixelColor(8, kH / 2), c.corner))
        << frame.pixelColor(8, kH / 2).name().toStdString();
  }
}

// The show's background music is in the video when the set's settings file
// says BackgroundMusic=Yes (a regular file inside the set only) or --music
// asks for it; --no-music, an absent key or no settings file leave it out.
TEST_F(VideoExportTest, BackgroundMusicAsTheSettingsSayOrAsAsked) {
  const QByteArray music_on = "[SlideShow]\r\nBackgroundMusic=Yes\r\n";
  QFile outside(Out("users-own.ini"));
  ASSERT_TRUE(outside.open(QIODevice::WriteOnly));
  outside.write(music_on);
  outside.close();
  enum class Ini { kNone, kYes, kNo, kWithoutKey, kLinkToYes };
  struct Case {
    const char* what;
    Ini ini;
    const char* option;  // nullptr: neither --music nor --no-music
    bool music;
  };
  const Case cases[] = {
      {"no settings file", Ini::kNone, nullptr, false},
      {"a file without the key", Ini::kWithoutKey, nullptr, false},
      {"BackgroundMusic=No", Ini::kNo, nullptr, false},
      {"BackgroundMusic=Yes", Ini::kYes, nullptr, true},
      {"a link to a file that says Yes", Ini::kLinkToYes, nullptr, false},
      {"--no-music over Yes", Ini::kYes, "--no-music", false},
      {"--music without a settings file", Ini::kNone, "--music", true},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RenderTestSet set;
    set.AddMedia("red.png", PictureBytes(320, 180, kRed));
    set.AddMedia("blue.png", PictureBytes(320, 180, kBlue));
    set.AddMedia("music.wav", ToneWav(0.5, 440, 0.5));
    set.SetShowProperty("AFileName=music.wav\r\nAVolume=100");
    const std::string folder = set.Write({{"IFileName=red.png\r\nDelayShow=700", "", ""},
                                          {"IFileName=blue.png\r\nDelayShow=700", "", ""}});
    const QString ini = QString::fromStdString(folder) + "/orvShow.ini";
    QFile::remove(ini);
    if (c.ini == Ini::kLinkToYes) {
      ASSERT_TRUE(QFile::link(outside.fileName(), ini));
    } else if (c.ini != Ini::kNone) {
      QFile own(ini);
      ASSERT_TRUE(own.open(QIODevice::WriteOnly));
      own.write(c.ini == Ini::kYes  ? music_on
                : c.ini == Ini::kNo ? QByteArray("[SlideShow]\r\nBackgroundMusic=No\r\n")
                                    : QByteArray("[SlideShow]\r\nLoop=No\r\n"));
    }
    const QString video = Out(("music" + std::to_string(++n) + ".mp4").c_str());
    QStringList args = {QString::fromStdString(folder),   "--show", "1", "--out", video, "--size",
                        QString("%1x%2").arg(kW).arg(kH), "--quiet"};
    if (c.option != nullptr) args << c.option;
    const ProgramRun r = RunProgram(ORV_VIDEO_TOOL, args);
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    const std::vector<float> s = Sound(video, dir.path());
    // The half-second tune repeats under both pictures.
    for (double at : {0.1, 0.9}) {
      const double rms = Rms(s, at, at + 0.3);
      if (c.music) {
        EXPECT_GT(rms, 0.1) << "at " << at << " s";
      } else {
        EXPECT_LT(rms, 0.002) << "at " << at << " s";
      }
    }
    // The settings file was only read.
    if (c.ini == Ini::kWithoutKey) {
      QFile own(ini);
      ASSERT_TRUE(own.open(QIODevice::ReadOnly));
      EXPECT_EQ(own.readAll(), QByteArray("[SlideShow]\r\nLoop=No\r\n"));
    }
  }
  // Both at once is a usage error.
  const ProgramRun both = RunProgram(
      ORV_VIDEO_TOOL, {Out("set"), "--show", "1", "--out", Out("x.mp4"), "--music", "--no-music"});
  EXPECT_EQ(both.status, 2) << both.err.toStdString();
}

}  // namespace
}  // namespace orv::video
