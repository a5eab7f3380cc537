// The command-line tools over the show window and the media backend:
// orvshow-render's statuses and pictures, and the inspector's media probe.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <map>
#include <vector>

#include "../support/png_claiming.h"
#include "platform/os/os.h"
#include "platform/table/table.h"
#include "player_fakes.h"
#include "render_test_set.h"
#include "show/inspect.h"

namespace orv::player {
namespace {

using testing::BoxOf;
using testing::PictureBytes;
using testing::RenderTestSet;

// Both the fill of the pictures made here and the colour BoxOf looks for in the rendered output.
// It has to differ from the rest of what the window paints by more than BoxOf's tolerance of 12 in
// at least one channel, or the measured box grows beyond the picture.
const QColor kRed(220, 30, 30);

// The status stays -1 unless the tool ended normally within the time limit, so a crash or a hang
// can't be mistaken for the 0 or 2 the tests compare with.
struct ToolRun {
  int status = -1;
  std::string err;
};

// Runs the tool to its end and blocks meanwhile. Only the exit status and stderr come back; a test
// that needs stdout starts its own QProcess.
ToolRun RunTool(const QString& tool, const QStringList& args) {
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.remove("QT_QPA_PLATFORM");  // the tool chooses its own offscreen screen
  p.setProcessEnvironment(env);
  p.start(tool, args);
  // False also when the program could not be started, not only after 60 s. The second wait lets
  // the killed process end before the QProcess is destroyed; the caller then gets status -1 and an
  // empty err.
  if (!p.waitForFinished(60000)) {
    p.kill();
    p.waitForFinished();
    return {};
  }
  // The exit code means something only after a normal exit, so a crash is mapped to -1.
  return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
          p.readAllStandardError().toStdString()};
}

// Gives an empty string both for an empty file and for one that can't be opened; the sample check
// further down relies on this to skip its test.
std::string ReadBytes(const std::string& path) {
  QFile f(QString::fromStdString(path));
  if (!f.open(QIODevice::ReadOnly)) return {};
  return f.readAll().toStdString();
}

#ifdef ORV_RENDER_TOOL
// Gives each test a freshly written show 1 with two frames of the same picture, so frame 2 is the
// last valid number and frame 3 the first missing one. The set owns the temporary folder that
// `folder` points into, so it has to live as long as the tool runs.
class RenderToolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Media must be added before Write, which copies into the set only what it has been given by
    // then.
    set.AddMedia("p.png", PictureBytes(400, 300, kRed));
    folder = QString::fromStdString(set.Write(
        {{"IFileName=p.png\r\nDelayShow=40", "one"}, {"IFileName=p.png\r\nDelayShow=40", "two"}}));
    out = QString::fromStdString(settings.folder()) + "/out.png";
  }
  // Renders frame 2 of show 1 with the extra options appended. A failed run is recorded but does
  // not stop here: the caller gets a null image and has to check for it.
  QImage Render(const QStringList& extra) {
    // Removes the picture of an earlier case, which would otherwise be loaded as this one's result
    // if the tool wrote nothing.
    QFile::remove(out);
    const ToolRun r = RunTool(
        ORV_RENDER_TOOL, QStringList{folder, "--show", "1", "--frame", "2", "--out", out} << extra);
    EXPECT_EQ(r.status, 0) << r.err;
    return QImage(out);
  }

  testing::SettingsFixture settings;  // a folder for the output
  RenderTestSet set;
  QString folder, out;
};

TEST_F(RenderToolTest, BadUsageAndMissingSetShowOrFrameAreStatusTwoWithOneLine) {
  const QString missing = QString::fromStdString(settings.folder()) + "/nothing";
  const std::vector<std::pair<const char*, QStringList>> cases = {
      {"no arguments", {}},
      {"no out", {folder, "--show", "1", "--frame", "1"}},
      {"frame 0", {folder, "--show", "1", "--frame", "0", "--out", out}},
      {"frame not a number", {folder, "--show", "1", "--frame", "x", "--out", out}},
      {"unknown option", {folder, "--show", "1", "--frame", "1", "--zoom", "2", "--out", out}},
      {"bad size", {folder, "--show", "1", "--frame", "1", "--size", "633", "--out", out}},
      {"size below the panel",
       {folder, "--show", "1", "--frame", "1", "--size", "300x200", "--out", out}},
      {"both sizes",
       {folder, "--show", "1", "--frame", "1", "--size", "800x600", "--fullscreen", "800x600",
        "--out", out}},
      {"no such folder", {missing, "--show", "1", "--frame", "1", "--out", out}},
      {"no such show", {folder, "--show", "9", "--frame", "1", "--out", out}},
      {"no such frame", {folder, "--show", "1", "--frame", "3", "--out", out}},
  };
  // `out` is not removed between cases, so a picture written by one of them would also fail the
  // file check of those after it; the first name reported is the one to look at.
  for (const auto& [name, args] : cases) {
    const ToolRun r = RunTool(ORV_RENDER_TOOL, args);
    EXPECT_EQ(r.status, 2) << name;
    // One line of its own among whatever the platform prints.
    EXPECT_NE(r.err.find("orvshow-render: "), std::string::npos) << name << ": " << r.err;
    EXPECT_FALSE(QFile::exists(out)) << name;
  }
}

TEST_F(RenderToolTest, WindowedSizedAndFullScreenPictures) {
  struct Case {
    const char* name;
    QStringList extra;
    QSize image;
    QRect picture;
  };
  // Windowed: 366 of height allows 400 x 300 a zoom of 1.22, so 488 wide, and half of the spare
  // 623 - 488 = 135 rounds to 68, plus the border of 5 gives 73. Sized: 466 * 4 / 3 gives 621, and
  // (823 - 621) / 2 + 5 = 106. Full screen: (1024 - 845) / 2 = 89.5, expected at 90.
  const Case cases[] = {
      {"windowed", {}, {633, 475}, QRect(73, 5, 488, 366)},
      // 833 x 575: allowed 823 x 466, the height limits: 621 x 466, centred.
      {"sized", {"--size", "833x575"}, {833, 575}, QRect(106, 5, 621, 466)},
      // The whole 1024 x 768 screen; the frame's layout leaves 768 - 100 - 30
      // - 4 = 634 of height: 845 x 634, centred at 90.
      {"full screen", {"--fullscreen", "1024x768"}, {1024, 768}, QRect(90, 5, 845, 634)},
  };
  for (const Case& c : cases) {
    const QImage shot = Render(c.extra);
    ASSERT_FALSE(shot.isNull()) << c.name;
    EXPECT_EQ(shot.size(), c.image) << c.name;
    EXPECT_EQ(BoxOf(shot, kRed), c.picture) << c.name;
  }
}
#endif

// The inspector's report with a probe supplied by the caller: every
// existing file is asked once (audio and video whether they play, pictures
// and texts whether they can be shown), missing files never; failures are
// listed apart for playing and for showing.
TEST(InspectProbeTest, ExistingMediaAreProbedOnceAndFailuresListed) {
  // p.png and bad.avi are each named by two frames, which is what makes the count of one per file
  // meaningful. gone.wav is named by a frame but never added, so it is the missing file.
  RenderTestSet set;
  set.AddMedia("good.wav", "RIFF");
  set.AddMedia("bad.avi", "junk");
  set.AddMedia("p.png", PictureBytes(10, 10, kRed));
  set.AddMedia("q.png", "not a picture");
  set.AddMedia("t.rtf", "{\\rtf1 text}");
  const std::string folder = set.Write({
      {"IFileName=p.png\r\nAFileName=good.wav\r\nSoundOn=Yes", "", ""},
      {"IFileName=p.png\r\nVFileName=bad.avi", "", ""},
      {"IFileName=q.png\r\nVFileName=bad.avi\r\nAFileName=gone.wav\r\nTFileName=t.rtf", "", ""},
  });
  std::map<std::string, int> asked;
  // Stands in for a media backend and counts its calls. A returned string becomes a failed verdict
  // with that text as the error; a default verdict means success.
  show::MediaProbe probe = [&](std::string_view kind,
                               const std::string& path) -> show::ProbeVerdict {
    // The key is the kind plus the bare file name, such as "audio:good.wav", because the folder is
    // a temporary one that differs from run to run.
    ++asked[std::string(kind) + ":" + path.substr(path.find_last_of('/') + 1)];
    if (path.ends_with("bad.avi")) return std::string("no decoder");
    if (path.ends_with("q.png")) return std::string("unknown picture format");
    show::ProbeVerdict fine;
    // Only pictures get a size, so the expected verdicts carry "10x10" for images and nothing of
    // the kind for sound or text.
    if (kind == "image") fine.width = fine.height = 10;
    return fine;
  };
  table::Session session;
  std::string json, error;
  // Media that fail the probe are findings within the report; the inspection itself still returns
  // 0.
  EXPECT_EQ(
      show::InspectShowSet(session, os::SystemOs(), folder, std::nullopt, &json, &error, probe), 0)
      << error;
  // Comparing the whole map also proves that gone.wav was not asked about, since an entry appears
  // only when the probe is called.
  EXPECT_EQ(asked, (std::map<std::string, int>{{"audio:good.wav", 1},
                                               {"video:bad.avi", 1},
                                               {"image:p.png", 1},
                                               {"image:q.png", 1},
                                               {"text:t.rtf", 1}}));

  const QJsonObject report = QJsonDocument::fromJson(QByteArray::fromStdString(json)).object();
  const QJsonArray frames = report["shows"].toArray()[0].toObject()["frames"].toArray();
  ASSERT_EQ(frames.size(), 3);
  // One verdict per frame and kind is enough here because no frame names two files of the same
  // kind; a second one would overwrite the first.
  std::map<std::string, std::string> verdicts;  // "frame kind" -> verdict / error / unasked
  for (const QJsonValue& f : frames)
    for (const QJsonValue& m : f.toObject()["media"].toArray()) {
      const QJsonObject o = m.toObject();
      const std::string key = std::to_string(f.toObject()["position"].toInt()) + " " +
                              o["kind"].toString().toStdString();
      // An entry with neither key falls to "readable", which the next step doesn't find either, so
      // it ends as "unasked". That is the path gone.wav takes.
      const char* word = o.contains("playable") ? "playable" : "readable";
      std::string verdict = !o.contains(word)  ? "unasked"
                            : o[word].toBool() ? std::string(word)
                                               : o["probe_error"].toString().toStdString();
      if (o.contains("width")) {
        verdict +=
            " " + std::to_string(o["width"].toInt()) + "x" + std::to_string(o["height"].toInt());
      }
      verdicts[key] = verdict;
    }
  EXPECT_EQ(verdicts, (std::map<std::string, std::string>{{"1 image", "readable 10x10"},
                                                          {"1 audio", "playable"},
                                                          {"2 image", "readable 10x10"},
                                                          {"2 video", "no decoder"},
                                                          {"3 image", "unknown picture format"},
                                                          {"3 audio", "unasked"},  // missing
                                                          {"3 video", "no decoder"},
                                                          {"3 text", "readable"}}));
  // bad.avi fails in frames 2 and 3 but is listed once.
  const QJsonArray unplayable = report["unplayable"].toArray();
  ASSERT_EQ(unplayable.size(), 1);
  EXPECT_EQ(unplayable[0].toObject()["kind"].toString(), "video");
  EXPECT_TRUE(unplayable[0].toObject()["path"].toString().endsWith("/bad.avi"));
  EXPECT_EQ(unplayable[0].toObject()["error"].toString(), "no decoder");
  const QJsonArray unreadable = report["unreadable"].toArray();
  ASSERT_EQ(unreadable.size(), 1);
  EXPECT_EQ(unreadable[0].toObject()["kind"].toString(), "image");
  EXPECT_TRUE(unreadable[0].toObject()["path"].toString().endsWith("/q.png"));

  // Without a probe the report says nothing about playing or showing.
  json.clear();
  table::Session plain;
  show::InspectShowSet(plain, os::SystemOs(), folder, std::nullopt, &json, &error);
  // The search runs over the raw text, so it also matches inside "unplayable", as the next one
  // does inside "unreadable": the two lists have to be absent as well, not just empty.
  EXPECT_EQ(json.find("playable"), std::string::npos);
  EXPECT_EQ(json.find("readable"), std::string::npos);
}

#ifdef ORV_INSPECT_TOOL
// The tool with the real backend, on the media tests' own samples.
TEST(InspectProbeTest, ToolReportsWhatTheBackendCannotPlay) {
  const std::string samples = std::string(ORV_SOURCE_DIR) + "/tests/platform/media/data/";
  const std::string wav = ReadBytes(samples + "tone.wav"), avi = ReadBytes(samples + "mpeg4.avi");
  if (wav.empty() || avi.empty()) GTEST_SKIP() << "the media samples are not there";
  RenderTestSet set;
  set.AddMedia("tone.wav", wav);
  set.AddMedia("film.avi", avi);
  set.AddMedia("garbage.avi", ReadBytes(samples + "garbage.avi"));
  const std::string folder =
      set.Write({{"AFileName=tone.wav\r\nVFileName=film.avi", ""}, {"VFileName=garbage.avi", ""}});
  // Started directly instead of through RunTool because the report arrives on stdout.
  QProcess p;
  p.start(ORV_INSPECT_TOOL, {QString::fromStdString(folder), "--probe"});
  ASSERT_TRUE(p.waitForFinished(60000));
  EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
  const QJsonObject report = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
  const QJsonArray unplayable = report["unplayable"].toArray();
  // Must hold before element 0 is read; on failure the whole report is printed to show what else
  // was listed.
  ASSERT_EQ(unplayable.size(), 1) << QJsonDocument(report).toJson().toStdString();
  EXPECT_TRUE(unplayable[0].toObject()["path"].toString().endsWith("garbage.avi"));
  EXPECT_FALSE(unplayable[0].toObject()["error"].toString().isEmpty());
}

// The tool reads each picture's header as the viewer does and each text
// exhibit with the viewer's reader; a set whose table does not open is a
// failure (status 1), not a usable report.
TEST(InspectProbeTest, ToolChecksPicturesAndTextsAndFailsOnATableThatDoesNotOpen) {
  RenderTestSet set;
  set.AddMedia("p.png", PictureBytes(12, 7, kRed));
  // The space after the second escape is needed: a hex escape takes in every hex digit that
  // follows, and the "c" of "cut" is one.
  set.AddMedia("broken.jpg", "\xff\xd8 cut short");
  set.AddMedia("note.txt", "plain words");
  set.AddMedia("empty.rtf", "");
  // Its header claims 30000 x 30000: refused as every program refuses it.
  set.AddMedia("bomb.png", orv::testing::PngClaiming(30000, 30000).toStdString());
  // The order of frames and of kinds within them matters, as the list of unreadable files is
  // compared in order below.
  const std::string folder = set.Write({{"IFileName=p.png\r\nTFileName=note.txt", "", ""},
                                        {"IFileName=broken.jpg\r\nTFileName=empty.rtf", "", ""},
                                        {"IFileName=bomb.png", "", ""}});
  QProcess p;
  p.start(ORV_INSPECT_TOOL, {QString::fromStdString(folder), "--probe"});
  ASSERT_TRUE(p.waitForFinished(60000));
  EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
  const QJsonObject report = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
  const QJsonArray frames = report["shows"].toArray()[0].toObject()["frames"].toArray();
  ASSERT_EQ(frames.size(), 3);
  // The picture is expected first among a frame's media, ahead of the text named beside it.
  const QJsonObject picture = frames[0].toObject()["media"].toArray()[0].toObject();
  EXPECT_TRUE(picture["readable"].toBool());
  EXPECT_EQ(picture["width"].toInt(), 12);
  EXPECT_EQ(picture["height"].toInt(), 7);
  const QJsonObject bomb = frames[2].toObject()["media"].toArray()[0].toObject();
  EXPECT_FALSE(bomb["readable"].toBool());
  std::vector<std::string> unreadable;
  for (const QJsonValue& v : report["unreadable"].toArray()) {
    const QJsonObject o = v.toObject();
    EXPECT_FALSE(o["error"].toString().isEmpty());
    if (o["path"].toString().endsWith("bomb.png")) {
      EXPECT_TRUE(o["error"].toString().contains("30000 x 30000 pixels"))
          << o["error"].toString().toStdString();
    }
    const QString path = o["path"].toString();
    unreadable.push_back(o["kind"].toString().toStdString() + " " +
                         path.mid(path.lastIndexOf('/') + 1).toStdString());
  }
  // An exact list, so note.txt and p.png must not be in it, while the empty text counts as
  // unreadable although the file exists.
  EXPECT_EQ(unreadable,
            (std::vector<std::string>{"image broken.jpg", "text empty.rtf", "image bomb.png"}));

  // The frames table cut short: the report says why, the status is 1.
  QFile frames_table(QString::fromStdString(folder) + "/exp_shw.dbf");
  ASSERT_TRUE(frames_table.open(QIODevice::WriteOnly | QIODevice::Truncate));
  // This overload writes up to the terminating null, so the truncated table is left with exactly
  // two bytes.
  frames_table.write("\x30\x01");
  frames_table.close();
  QProcess broken;
  // Run without --probe, so the failure comes from opening the set and not from its media.
  broken.start(ORV_INSPECT_TOOL, {QString::fromStdString(folder)});
  ASSERT_TRUE(broken.waitForFinished(60000));
  EXPECT_EQ(broken.exitCode(), 1);
  const QJsonObject failed = QJsonDocument::fromJson(broken.readAllStandardOutput()).object();
  // toBool() gives false for an absent key too; the check of open_error is what shows that a
  // report was written and names the table.
  EXPECT_FALSE(failed["opened"].toBool());
  EXPECT_TRUE(failed["open_error"].toString().contains("exp_shw.dbf"))
      << failed["open_error"].toString().toStdString();
}
#endif

}  // namespace
}  // namespace orv::player
