// The bundled demo set: built by mkdemo from data/demo, it opens, passes the
// show-set check and every frame that plays finds its media.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include "platform/os/os.h"
#include "playback/sequencer.h"
#include "playback/showset_tables.h"
#include "player_fakes.h"
#include "show/show_set.h"

namespace orv::player {
namespace {

TEST(DemoSetTest, ThreeShowsWhoseFramesFindTheirMedia) {
#ifndef ORV_MKDEMO
  GTEST_SKIP() << "mkdemo is not built";
#else
  QTemporaryDir dir;
  const QString out = dir.path() + "/demo";
  QProcess mkdemo;
  mkdemo.start(ORV_MKDEMO, {QString(ORV_SOURCE_DIR) + "/data/demo", out});
  ASSERT_TRUE(mkdemo.waitForFinished(30000));
  ASSERT_EQ(mkdemo.exitCode(), 0) << mkdemo.readAllStandardError().toStdString();

  table::Session session;
  const std::string folder = out.toStdString() + "/";
  playback::ShowSetTables tables(session, os::SystemOs());
  EXPECT_EQ(tables.CheckShowSet(folder), "");
  std::string error;
  ASSERT_EQ(show::OpenShowSet(session, os::SystemOs(), folder, &error), 0) << error;
  ASSERT_TRUE(tables.Usable());
  const std::vector<playback::ShowEntry> shows = tables.Shows();
  ASSERT_EQ(shows.size(), 3u);

  testing::RecordingStage stage;
  playback::Sequencer seq(&stage, &tables);
  stage.seq = &seq;
  seq.SetMediaFolder(folder + "SOURCE/");
  const size_t expected_frames[] = {5, 4, 3};  // the third show has a frame switched off
  std::string letters;
  for (size_t i = 0; i < shows.size(); ++i) {
    seq.rnidshow_assign(shows[i].idshow);
    seq.mcreatearray();
    EXPECT_EQ(seq.state().rashow.size(), expected_frames[i]) << shows[i].name;
    for (uint32_t recno : seq.state().rashow) {
      show::Frame f;
      ASSERT_TRUE(tables.LoadFrame(recno, &f).ok());
      letters += f.rcattribute + " ";
      for (const std::string& name : {f.rcimgfile, f.rctextfile}) {
        if (!name.empty()) {
          EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(seq.state().rcsourcepath + name)))
              << name;
        }
      }
    }
  }
  // Pictures, a text, a sound and a video are all there.
  for (char c : {'I', 'T', 'A', 'V'}) EXPECT_NE(letters.find(c), std::string::npos) << c;
  EXPECT_EQ(seq.state().rcbgrsound, "");  // the last show has no music; the first has
  seq.rnidshow_assign(shows[0].idshow);
  EXPECT_EQ(seq.state().rcbgrsound, seq.state().rcsourcepath + "tune.wav");
#endif
}

}  // namespace
}  // namespace orv::player
