// The session: one wiring of a show set, the sequencer and a stage. A Start
// hands the choices to the sequencer and the frames' defaults to the set,
// and a show that cannot play says why.
#include "playback/session.h"

#include <gtest/gtest.h>

#include <QTest>

#include "playback_fakes.h"

namespace orv::playback {
namespace {

using testing::FakeShowSet;
using testing::Frames;
using testing::RecordingStage;

class SessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    session.Attach(&stage);
    stage.seq = &session.sequencer();
    set.AddShow({.idshow = 1, .name = "Family", .descript = "", .property = ""}, Frames(3));
    session.Begin("/set/SOURCE/", 20);
    stage.modes.clear();
  }
  StartChoices SelfRunning() {
    StartChoices c;
    c.options.rlautorepeat = true;
    c.options.rlloopon = false;
    return c;
  }
  bool WaitForPanel() {
    return QTest::qWaitFor([&] { return session.state().rnmodeshow == WindowMode::kPanel; }, 5000);
  }

  FakeShowSet set;
  RecordingStage stage;
  Session session{&set};
};

TEST_F(SessionTest, StartPlaysWithTheChoicesAndHandsTheFramesTheirDefaults) {
  session.Choose(1);
  StartChoices c = SelfRunning();
  c.options.rlloopon = true;
  c.options.rleffecton = false;
  c.options.rluseforall = true;
  c.colors = FrameColors{255, 0};
  ASSERT_TRUE(session.Start(c).ok());
  EXPECT_TRUE(session.options().rlloopon);
  EXPECT_FALSE(session.options().rleffecton);
  EXPECT_EQ(set.default_back, 255);
  EXPECT_EQ(set.default_fore, 0);
  EXPECT_TRUE(set.default_use_for_all);
  EXPECT_TRUE(set.hide_deleted);
  EXPECT_EQ(session.state().rnmodeshow, WindowMode::kShow);
  EXPECT_EQ(session.state().rnshowpointer, 1);
  EXPECT_EQ(session.state().rcsourcepath, "/set/SOURCE/");
  EXPECT_EQ(session.options().rngrain, 20);
  ASSERT_EQ(stage.ShownPositions(), (std::vector<int>{1}));
  // Without colours (no colour chooser) the set keeps the defaults it had.
  session.sequencer().KeyPress(27, 0);
  set.default_back = 7;
  StartChoices plain = SelfRunning();
  ASSERT_TRUE(session.Start(plain).ok());
  EXPECT_EQ(set.default_back, 7);
}

// A frame list that cannot be read, a show without frames and a show none
// of whose frames can be read each leave the window in the panel and say
// why; a show with some frames that cannot be read plays the others.
TEST_F(SessionTest, AShowThatCannotPlaySaysWhy) {
  struct Case {
    const char* name;
    bool list_fails;
    std::vector<uint32_t> unreadable;
    bool start_fails;
    const char* said;  // in Start's status, or what the stage is told at the end
  };
  const Case cases[] = {
      {"frame list cannot be read", true, {}, true, "exp_shw.dbf: the header says 9 records"},
      {"no frame can be read", false, {10, 20, 30}, false, "record 30 cannot be read"},
      {"one frame cannot be read", false, {20}, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    set.frames().list_failure =
        c.list_fails ? Status::Corrupt("exp_shw.dbf: the header says 9 records") : Status::Ok();
    set.frames().unreadable = {c.unreadable.begin(), c.unreadable.end()};
    stage.failures.clear();
    stage.shown.clear();
    session.Choose(1);
    const Status started = session.Start(SelfRunning());
    EXPECT_EQ(started.ok(), !c.start_fails) << started.ToString();
    ASSERT_TRUE(WaitForPanel());
    if (c.start_fails) {
      EXPECT_NE(started.text().find(c.said), std::string::npos) << started.text();
      EXPECT_TRUE(stage.failures.empty());
      EXPECT_FALSE(session.sequencer().failure().ok());
    } else if (*c.said != '\0') {
      ASSERT_EQ(stage.failures.size(), 1u);
      EXPECT_NE(stage.failures[0].find(c.said), std::string::npos) << stage.failures[0];
      EXPECT_TRUE(stage.shown.empty());
    } else {
      EXPECT_TRUE(stage.failures.empty());
      EXPECT_EQ(stage.ShownPositions(), (std::vector<int>{1, 3}));
      EXPECT_TRUE(session.sequencer().failure().ok());
    }
  }
  // A show without frames: NotFound, naming the show.
  set.frames().list_failure = Status::Ok();
  set.AddShow({.idshow = 2, .name = "Empty", .descript = "", .property = ""}, {});
  session.Choose(2);
  const Status empty = session.Start(SelfRunning());
  EXPECT_EQ(empty.code(), Status::Code::kNotFound);
  EXPECT_NE(empty.text().find("show 2 \"Empty\""), std::string::npos) << empty.text();
  EXPECT_TRUE(session.sequencer().failure().ok());
}

}  // namespace
}  // namespace orv::playback
