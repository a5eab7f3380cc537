// Media of a received show set that the programs must not follow or decode:
// files that name places on the network (as a frame's film, as its sound and
// as the show's music) and a film of huge pictures. orvshow-inspect --probe,
// orvshow-video and orvshow-render each treat them as media that cannot be
// played, say why, reach nothing on the network and stay within memory.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <string>

#include "../support/network_media.h"
#include "program_run.h"
#include "render_test_set.h"

namespace orv::video {
namespace {

using player::testing::PictureBytes;
using player::testing::RenderTestSet;

// A tool; with `address_space_kb` > 0 under that limit of its address space.
ProgramRun RunTool(const QString& program, const QStringList& args, int address_space_kb = 0) {
  return RunProgram(program, args, QProcessEnvironment::systemEnvironment(), address_space_kb);
}

// The media entries of the inspector's report, by stored name, and the
// show's music as "(music)".
std::map<std::string, QJsonObject> ProbedMedia(const QByteArray& json) {
  std::map<std::string, QJsonObject> media;
  const QJsonObject show = QJsonDocument::fromJson(json).object()["shows"].toArray()[0].toObject();
  QJsonObject music;
  music["playable"] = show["bgrsound_playable"];
  music["probe_error"] = show["bgrsound_probe_error"];
  media["(music)"] = music;
  for (const QJsonValue& frame : show["frames"].toArray())
    for (const QJsonValue& m : frame.toObject()["media"].toArray())
      media[m.toObject()["stored"].toString().toStdString()] = m.toObject();
  return media;
}

class UntrustedMediaTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir.isValid()); }
  QString Out(const char* name) const { return dir.path() + "/" + name; }
  QTemporaryDir dir;
};

// Each kind as a frame's film, as a frame's sound and as the show's music:
// the probe reports the three as not playable with a reason, the export
// warns of each and makes its video without them, the renderer draws
// the film's frame, and the listener the files name is never reached.
TEST_F(UntrustedMediaTest, MediaNamingTheNetworkReachNothingInAnyProgram) {
  for (const testing::NetworkMedium& medium : testing::NetworkMedia()) {
    SCOPED_TRACE(medium.kind);
    testing::LoopbackListener listener;
    ASSERT_TRUE(listener.ok());
    const std::string bytes = medium.make(listener.port());
    RenderTestSet set;
    set.AddMedia("red.png", PictureBytes(320, 180, QColor(220, 30, 30)));
    set.AddMedia("net.wav", bytes);
    set.AddMedia("net.avi", bytes);
    set.AddMedia("music.mp3", bytes);
    set.SetShowProperty("AFileName=music.mp3\r\nAVolume=0");
    const QString folder = QString::fromStdString(set.Write(
        {{"IFileName=red.png\r\nDelayShow=400\r\nSoundOn=Yes\r\nAFileName=net.wav", "", ""},
         {"VFileName=net.avi\r\nSoundValue=0", "", ""}}));

    const ProgramRun probe = RunTool(ORV_INSPECT_TOOL, {folder, "--probe"});
    EXPECT_EQ(probe.status, 0) << probe.err.toStdString();
    const std::map<std::string, QJsonObject> media = ProbedMedia(probe.out);
    for (const char* name : {"net.wav", "net.avi", "(music)"}) {
      SCOPED_TRACE(name);
      ASSERT_EQ(media.count(name), 1u) << probe.out.toStdString();
      EXPECT_FALSE(media.at(name)["playable"].toBool(true));
      EXPECT_FALSE(media.at(name)["probe_error"].toString().isEmpty());
    }

    const QString video = Out("net.mp4");
    const ProgramRun exported =
        RunTool(ORV_VIDEO_TOOL,
                {folder, "--show", "1", "--out", video, "--size", "640x360", "--music", "--quiet"});
    EXPECT_EQ(exported.status, 0) << exported.err.toStdString();
    for (const char* name : {"net.wav", "net.avi", "music.mp3"})
      EXPECT_TRUE(exported.err.contains(QByteArray("warning: ") + name))
          << name << ": " << exported.err.toStdString();
    EXPECT_TRUE(QFile::exists(video));

    const ProgramRun rendered = RunTool(
        ORV_RENDER_TOOL,
        {folder, "--show", "1", "--frame", "2", "--size", "640x480", "--out", Out("net.png")});
    EXPECT_EQ(rendered.status, 0) << rendered.err.toStdString();

    EXPECT_EQ(listener.reached(), 0) << "first request: " << listener.first_request();
  }
}

// The address space each program gets for the huge film. The programs
// reserve much more than they use (thread stacks, allocator arenas; the
// export's encoder most); these are a little above what each takes for a
// small film, under what the decoded pictures add (the probe and the
// renderer failed under theirs, the export under 3 GB).
constexpr int kToolAddressSpaceKb = 1200 * 1000;
constexpr int kExportAddressSpaceKb = 2200 * 1000;

bool UnderAddressSanitizer() {
#if defined(__SANITIZE_ADDRESS__)
  return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  return true;
#endif
#endif
  return false;
}

// A film of 16000 x 16000 pictures (256 M pixels, 384 MB each decoded; 3 MB
// as MJPEG): refused at its size before a picture is decoded. Each program
// finishes under an address-space limit that a decoded picture or two would
// exceed; the probe and the export say why the film is not played.
TEST_F(UntrustedMediaTest, FilmOfHugePicturesIsRefusedWithinMemory) {
  if (QStandardPaths::findExecutable("ffmpeg").isEmpty()) GTEST_SKIP() << "ffmpeg is needed";
  if (UnderAddressSanitizer())
    GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit";
  const QString huge = Out("huge.avi");
  ASSERT_EQ(QProcess::execute("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i",
                                         "color=c=gray:s=16000x16000:d=1:r=2", "-c:v", "mjpeg",
                                         "-q:v", "31", huge}),
            0);
  QFile f(huge);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  RenderTestSet set;
  set.AddMedia("red.png", PictureBytes(320, 180, QColor(220, 30, 30)));
  set.AddMedia("huge.avi", f.readAll().toStdString());
  const QString folder =
      QString::fromStdString(set.Write({{"IFileName=red.png\r\nDelayShow=300", "", ""},
                                        {"VFileName=huge.avi\r\nSoundValue=0", "", ""}}));
  const char* const reason = "16000 x 16000";

  const ProgramRun probe = RunTool(ORV_INSPECT_TOOL, {folder, "--probe"}, kToolAddressSpaceKb);
  EXPECT_EQ(probe.status, 0) << probe.err.toStdString();
  const std::map<std::string, QJsonObject> media = ProbedMedia(probe.out);
  ASSERT_EQ(media.count("huge.avi"), 1u) << probe.out.toStdString();
  EXPECT_FALSE(media.at("huge.avi")["playable"].toBool(true));
  EXPECT_TRUE(media.at("huge.avi")["probe_error"].toString().contains(reason))
      << probe.out.toStdString();

  const ProgramRun exported =
      RunTool(ORV_VIDEO_TOOL,
              {folder, "--show", "1", "--out", Out("huge.mp4"), "--size", "640x360", "--quiet"},
              kExportAddressSpaceKb);
  EXPECT_EQ(exported.status, 0) << exported.err.toStdString();
  EXPECT_TRUE(exported.err.contains("warning: huge.avi")) << exported.err.toStdString();
  EXPECT_TRUE(exported.err.contains(reason)) << exported.err.toStdString();
  EXPECT_TRUE(QFile::exists(Out("huge.mp4")));

  const ProgramRun rendered = RunTool(
      ORV_RENDER_TOOL,
      {folder, "--show", "1", "--frame", "2", "--size", "640x480", "--out", Out("huge.png")},
      kToolAddressSpaceKb);
  EXPECT_EQ(rendered.status, 0) << rendered.err.toStdString();
}

}  // namespace
}  // namespace orv::video
