// The sequencer on a real show set written with our table engine.
#include "playback/showset_tables.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <QTemporaryDir>
#include <QTest>

#include <filesystem>

#include "app/globals.h"
#include "platform/os/os.h"
#include "playback/sequencer.h"
#include "playback_fakes.h"
#include "show/show_set.h"
#include "show/show_set_writer.h"

namespace orv::playback {
namespace {

using testing::RecordingStage;

class ShowSetTablesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    folder = dir.path().toStdString() + "/set";
    show::ShowSetWriter w;
    ASSERT_TRUE(w.Create(folder).ok());
    ASSERT_TRUE(w.AddShow({.idshow = 2,
                           .name = "Garden",
                           .descript = "Flowers",
                           .property = "AFileName=c:\\music\\waltz.mp3\r\nAVolume=40"})
                    .ok());
    ASSERT_TRUE(w.AddShow({.idshow = 1, .name = "Family", .descript = "All of us"}).ok());
    // Written out of order: the playing order comes from the tag `id`.
    ASSERT_TRUE(
        w.AddFrame({.idshow = 1, .frame = 4, .property = "IFileName=d.jpg\r\nDelayShow=40"}).ok());
    ASSERT_TRUE(
        w.AddFrame({.idshow = 1, .frame = 1, .property = "IFileName=a.jpg\r\nDelayShow=30"}).ok());
    ASSERT_TRUE(
        w.AddFrame(
             {.idshow = 1, .frame = 2, .property = "IFileName=b.jpg\r\nDelayShow=30\r\nShowOn=No"})
            .ok());
    ASSERT_TRUE(w.AddFrame({.idshow = 1,
                            .frame = 3,
                            .property = "IFileName=c.jpg\r\nDelayShow=30",
                            .deleted = true})
                    .ok());
    ASSERT_TRUE(w.AddFrame({.idshow = 1, .frame = 5, .property = "IFileName=e.jpg"}).ok());
    ASSERT_TRUE(
        w.AddFrame({.idshow = 2, .frame = 1, .property = "IFileName=g.jpg\r\nDelayShow=50"}).ok());
    ASSERT_TRUE(w.AddMediaFile("a.jpg", "not really a picture").ok());
    ASSERT_TRUE(w.Finish().ok());
    std::string error;
    ASSERT_EQ(show::OpenShowSet(session, os::SystemOs(), folder, &error), 0) << error;
    stage.seq = &seq;
    seq.SetMediaFolder(folder + "/SOURCE/");
  }

  // The frames of a show, or none when they cannot be listed.
  std::vector<uint32_t> Listed(int idshow) {
    std::vector<uint32_t> out;
    (void)tables.FrameRecords(idshow, false, &out);
    return out;
  }

  QTemporaryDir dir;
  std::string folder;
  table::Session session;
  ShowSetTables tables{session, os::SystemOs()};
  RecordingStage stage;
  playback::Sequencer seq{&stage, &tables};
};

TEST_F(ShowSetTablesTest, FrameListSkipsHiddenAndDeletedFramesInPlayingOrder) {
  EXPECT_TRUE(tables.Usable());
  seq.rnidshow_assign(1);
  seq.mcreatearray();
  // Records: 1 = frame 4, 2 = frame 1, 3 = hidden, 4 = deleted, 5 = frame 5.
  EXPECT_EQ(seq.state().rashow, (std::vector<uint32_t>{2, 1, 5}));
  EXPECT_EQ(seq.state().rncountimages, 3);
}

// Stored names from Windows find their file in any letter case, and only
// inside the media folder; the folder itself is found in any case too.
TEST_F(ShowSetTablesTest, MediaResolveThroughTheShowLayerInAnyLetterCase) {
  const std::string media = folder + "/SOURCE/";
  EXPECT_EQ(tables.MediaFolderOf(folder), media);
  const struct {
    const char* stored;
    bool exists;
    const char* path;
  } cases[] = {
      {"a.jpg", true, "a.jpg"},        {"C:\\Photos\\A.JPG", true, "a.jpg"},
      {"A.Jpg  ", true, "a.jpg"},      {"..\\exp_sht.dbf", false, "exp_sht.dbf"},
      {"gone.jpg", false, "gone.jpg"},
  };
  for (const auto& c : cases) {
    const show::ResolvedMedia r = tables.ResolveMedia(media, c.stored);
    EXPECT_EQ(r.exists, c.exists) << c.stored;
    EXPECT_EQ(r.path, media + c.path) << c.stored;
  }
  EXPECT_FALSE(tables.ResolveMedia("", "a.jpg").exists);
  ASSERT_TRUE(QDir(QString::fromStdString(folder)).rename("SOURCE", "Source"));
  EXPECT_EQ(tables.MediaFolderOf(folder), folder + "/Source/");
}

TEST_F(ShowSetTablesTest, PreviewIncludesHiddenAndDeletedFrames) {
  RecordingStage preview_stage;
  playback::Sequencer preview(&preview_stage, &tables, /*preview=*/true);
  preview_stage.seq = &preview;
  preview.rnidshow_assign(1);
  preview.mcreatearray();
  EXPECT_EQ(preview.state().rashow, (std::vector<uint32_t>{2, 3, 4, 1, 5}));
}

TEST_F(ShowSetTablesTest, ShowPlaysWithItsOwnTimesAndTheDefaultForAMissingOne) {
  seq.rnidshow_assign(1);
  seq.SetOption(&playback::PlaybackOptions::rlloopon, false);
  seq.SetOption(&playback::PlaybackOptions::rlautorepeat, true);
  seq.mnewmode(playback::WindowMode::kShow);
  seq.mstart();
  EXPECT_EQ(stage.info, "1 / 3  0.03 sec.");
  ASSERT_TRUE(stage.shown.size() == 1);
  EXPECT_EQ(stage.shown[0].file, "a.jpg");  // the stored name; the image surface looks it up
  ASSERT_TRUE(QTest::qWaitFor([&] { return seq.state().rnshowpointer == 3; }, 3000));
  EXPECT_EQ(seq.state().rndelayshow, 3000);  // no "DelayShow"
  EXPECT_EQ(stage.info, "3 / 3  3.00 sec.");
  EXPECT_TRUE(seq.state().rlstop);
  seq.KeyPress(27, 0);
}

// The memo file cut short while the show runs: each frame whose record can
// no longer be read is reported in the log, naming the files and the record,
// and skipped, never played with default options; a self-running show of
// only such frames ends, Loop on or not.
TEST_F(ShowSetTablesTest, FramesWhoseRecordsCanNoLongerBeReadAreLoggedAndSkipped) {
  const std::string log = dir.path().toStdString() + "/orvshow.log";
  const std::string saved_log = app::gclogfile;
  app::gclogfile = log;
  seq.rnidshow_assign(1);
  seq.SetOption(&playback::PlaybackOptions::rlloopon, false);
  seq.SetOption(&playback::PlaybackOptions::rlautorepeat, false);
  seq.mnewmode(playback::WindowMode::kShow);
  seq.mstart();
  ASSERT_EQ(stage.shown.size(), 1u);
  EXPECT_EQ(stage.shown[0].file, "a.jpg");
  // Only the memo file's header is left.
  std::filesystem::resize_file(folder + "/exp_shw.fpt", 512);
  seq.KeyPress(4, 0);  // Right arrow: the next frame (record 1), then the last (record 5)
  ASSERT_TRUE(QTest::qWaitFor([&] { return seq.state().rnshowpointer == 3; }, 3000));
  QTest::qWait(100);
  EXPECT_EQ(seq.state().rnshowpointer, 3);
  EXPECT_EQ(stage.shown.size(), 1u) << "played: " << stage.shown.back().file;
  QFile f(QString::fromStdString(log));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QString written = QString::fromUtf8(f.readAll());
  for (const char* record : {"exp_shw.dbf, record 1 ", "exp_shw.dbf, record 5 "})
    EXPECT_TRUE(written.contains(record)) << record << " in " << written.toStdString();
  EXPECT_TRUE(written.contains("exp_shw.fpt")) << written.toStdString();
  seq.KeyPress(27, 0);
  ASSERT_EQ(seq.state().rnmodeshow, playback::WindowMode::kPanel);

  for (bool loop : {false, true}) {
    seq.SetOption(&playback::PlaybackOptions::rlloopon, loop);
    seq.SetOption(&playback::PlaybackOptions::rlautorepeat, true);
    seq.mnewmode(playback::WindowMode::kShow);
    seq.mstart();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return seq.state().rnmodeshow == playback::WindowMode::kPanel; }, 3000))
        << "loop " << loop;
    EXPECT_EQ(stage.shown.size(), 1u);
  }
  app::gclogfile = saved_log;
}

// The frames table cut short under the open set: the show's list is an
// error in the log with the engine's numbers, not a show that silently
// lost its frames.
TEST_F(ShowSetTablesTest, AFramesTableCutShortIsLoggedNotPlayedAsAShortShow) {
  const std::string log = dir.path().toStdString() + "/orvshow.log";
  const std::string saved_log = app::gclogfile;
  app::gclogfile = log;
  ASSERT_EQ(Listed(1), (std::vector<uint32_t>{2, 1, 5}));
  const std::string dbf = folder + "/exp_shw.dbf";
  std::filesystem::resize_file(dbf, std::filesystem::file_size(dbf) - 100);
  EXPECT_TRUE(Listed(1).empty());
  std::vector<uint32_t> frames;
  const Status listed = tables.FrameRecords(1, false, &frames);
  EXPECT_FALSE(listed.ok());
  EXPECT_NE(listed.text().find("exp_shw.dbf: the header now says 6 records"), std::string::npos)
      << listed.text();
  QFile f(QString::fromStdString(log));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const std::string written = QString::fromUtf8(f.readAll()).toStdString();
  EXPECT_NE(written.find("frames of show 1 not read: corrupt: " + listed.text()), std::string::npos)
      << written;
  app::gclogfile = saved_log;
}

// Reading frames, to play them or to look ahead, moves no cursor of the
// program's session and selects no other work area.
TEST_F(ShowSetTablesTest, ReadingFramesLeavesTheSessionAsItWas) {
  table::Cursor* frames = session.Find(show::kFramesAlias);
  ASSERT_NE(frames, nullptr);
  ASSERT_TRUE(frames->GoTo(3).ok());
  ASSERT_TRUE(session.Select(show::kShowsAlias).ok());
  const int selected = session.selected_area();
  show::Frame frame;
  ASSERT_TRUE(tables.LoadFrame(5, &frame).ok());
  EXPECT_EQ(frame.rcimgfile, "e.jpg");
  ASSERT_TRUE(tables.PeekFrame(1, &frame).ok());
  EXPECT_EQ(frame.rcimgfile, "d.jpg");
  EXPECT_EQ(frames->recno(), 3u);
  EXPECT_EQ(session.selected_area(), selected);
  show::Frame value;
  const Status beyond = tables.LoadFrame(9, &value);
  EXPECT_NE(beyond.text().find("exp_shw.dbf: record 9 is out of range 1..6"), std::string::npos)
      << beyond.text();
  EXPECT_EQ(tables.load_failure(), beyond.text());
}

TEST_F(ShowSetTablesTest, ShowsAndMusicComeFromTheShowsTable) {
  const std::vector<playback::ShowEntry> shows = tables.Shows();
  ASSERT_EQ(shows.size(), 2u);
  EXPECT_EQ(shows[0].name, "Garden");
  EXPECT_EQ(shows[1].idshow, 1);
  seq.rnidshow_assign(2);
  EXPECT_EQ(seq.state().rcbgrsound, folder + "/SOURCE/waltz.mp3");
  EXPECT_EQ(seq.state().rnbgrsoundvolume, -1500);
  playback::ShowEntry current;
  ASSERT_TRUE(tables.CurrentShow(&current));
  EXPECT_EQ(current.descript, "Flowers");
  seq.rnidshow_assign(9);
  EXPECT_EQ(seq.state().rnbgrsoundvolume, -2500);
}

TEST_F(ShowSetTablesTest, NoChosenShowTakesTheShowOfTheFirstFrameInOrder) {
  seq.mcreatearray();
  EXPECT_EQ(seq.state().rnidshow, 1);
}

TEST_F(ShowSetTablesTest, AFolderWithoutSourceFailsTheCheck) {
  const std::string other = dir.path().toStdString() + "/nosource";
  show::ShowSetWriter w;
  show::ShowSetWriter::Options options;
  options.make_media_folder = false;
  ASSERT_TRUE(w.Create(other, options).ok());
  ASSERT_TRUE(w.AddShow({.idshow = 1, .name = "x"}).ok());
  ASSERT_TRUE(w.Finish().ok());
  EXPECT_EQ(tables.CheckShowSet(other), "SOURCES directory not found");
  EXPECT_EQ(tables.CheckShowSet(folder), "");
}

}  // namespace
}  // namespace orv::playback
