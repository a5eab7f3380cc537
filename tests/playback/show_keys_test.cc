// The show keys that change flags or show messages (the ones that step are
// in sequencer_test.cc).
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QTest>

#include "playback/sequencer.h"
#include "playback_fakes.h"

namespace orv::playback {
namespace {

using testing::FakeShows;
using testing::Frames;
using testing::RecordingStage;

// Every case runs in both timings: the default one and quick response.
class ShowKeysTest : public ::testing::TestWithParam<testing::Timing> {
 protected:
  // Puts show 1 on stage with auto-repeat off, so that later steps come from keys. The clock, the
  // show and the options are set before mstart because mstart runs the first step itself: when
  // this returns, frame 1 is the current frame and steps_run() is 1.
  void StartManual(std::vector<testing::TestFrame> frames) {
    stage.seq = &seq;
    seq.set_clock(testing::ClockOf(GetParam()));
    shows.AddShow(1, std::move(frames));
    seq.rnidshow_assign(1);
    seq.SetOption(&playback::PlaybackOptions::rlautorepeat, false);
    seq.mnewmode(playback::WindowMode::kShow);
    seq.mstart();
  }
  // Splits a message at its carriage returns and keeps empty pieces, so "a\rb" gives {"a", "b"}
  // and an empty text gives one empty line.
  std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    size_t from = 0;
    for (;;) {
      const size_t cr = text.find('\r', from);
      // For the last piece cr is npos, and the huge count this yields is cut by substr to the rest
      // of the text. That is why the piece can be stored before the end is tested.
      out.push_back(text.substr(from, cr - from));
      if (cr == std::string::npos) return out;
      from = cr + 1;
    }
  }

  // The sequencer holds pointers to both fakes, so they are declared ahead of it: they are built
  // first and destroyed after it.
  FakeShows shows;
  RecordingStage stage;
  playback::Sequencer seq{&stage, &shows};
};

// Auto-repeat is switched on after the manual start, and the list follows the flag as it stands at
// the key press: Skip and Stop are offered here, where the manual show below offers Continue.
TEST_P(ShowKeysTest, HelpListsTheCommandsOfTheMomentInOrder) {
  StartManual(Frames(2));
  seq.SetOption(&playback::PlaybackOptions::rlautorepeat, true);
  seq.SetOption(&playback::PlaybackOptions::rlfullscreen, true);
  // The int{} casts give the braced list a single element type; a mix of char and int would not
  // compile.
  for (int key : {int{'U'}, int{'u'}, int{'/'}, 28}) {
    // Emptied for each key, so a size of 1 shows that this key sent exactly one message.
    stage.messages.clear();
    seq.KeyPress(key, 0);
    ASSERT_EQ(stage.messages.size(), 1u) << key;
    EXPECT_EQ(Lines(stage.messages[0]),
              (std::vector<std::string>{
                  "R - Restart", "S - Skip", "L/Ctrl+L - Loop on/off", "I/Ctrl+I - Info on/off",
                  "E/Ctrl+E - Effect on/off", "Ctrl+F - Full-screen off", "Space - Stop",
                  "SHIFT Left ARROW - Reverse", "Ctrl+E in the panel - Export video"}))
        << key;
  }
}

// The frame's "AVI" attribute together with the manual show brings in the V and A lines. The text
// is taken straight from HelpText(), without a key press.
TEST_P(ShowKeysTest, HelpAtAManualVideoFrameOffersVideoAndAudio) {
  std::vector<testing::TestFrame> f = Frames(1);
  f[0].attribute = "AVI";
  StartManual(f);
  EXPECT_EQ(Lines(seq.HelpText()),
            (std::vector<std::string>{
                "R - Restart", "G - Continue", "L/Ctrl+L - Loop on/off", "I/Ctrl+I - Info on/off",
                "E/Ctrl+E - Effect on/off", "V - play Video", "A - play Audio", "F - Full-screen",
                "SHIFT Left ARROW - Reverse", "Ctrl+E in the panel - Export video"}));
}

TEST_P(ShowKeysTest, StatusNamesEveryFlag) {
  StartManual(Frames(2));
  struct Case {
    bool loop, self_running, effect, reverse, info;
    std::vector<std::string> want;
  };
  // The two rows are opposites in all five flags, so both wordings of each flag are checked and a
  // word that ignored its flag would fail in one row.
  const Case cases[] = {
      {true,
       true,
       false,
       false,
       false,
       {"LOOP ON", "SELF-RUNNING", "EFFECT OFF", "NO REVERSE", "INFO OFF"}},
      {false,
       false,
       true,
       true,
       true,
       {"LOOP OFF", "NO REPEAT", "EFFECT ON", "REVERSE", "INFO ON"}},
  };
  for (const Case& c : cases) {
    seq.SetOption(&playback::PlaybackOptions::rlloopon, c.loop);
    seq.SetOption(&playback::PlaybackOptions::rlautorepeat, c.self_running);
    seq.SetOption(&playback::PlaybackOptions::rleffecton, c.effect);
    seq.SetReverse(c.reverse);
    // Info visibility is not one of the sequencer's options; the status text takes it from the
    // stage, so the fake is set directly.
    stage.info_visible = c.info;
    stage.messages.clear();
    seq.KeyPress('q', 0);
    ASSERT_EQ(stage.messages.size(), 1u);
    EXPECT_EQ(Lines(stage.messages[0]), c.want);
  }
  seq.SetOption(&playback::PlaybackOptions::rlautorepeat, false);
}

// The rows build on each other and must keep their order: 'L' turns the loop on, 12 with modifier
// 2 turns it off, 'l' turns it on again. A row inserted in between flips what the later ones
// expect.
TEST_P(ShowKeysTest, FlagKeysChangeAtOnceAndSayWhatTheyDid) {
  StartManual(Frames(3));
  struct Case {
    int code, mod;
    std::string info_word;  // empty: the info line is not touched
    // Called after the key press; the lambdas capture by reference and so read the state the key
    // left behind.
    std::function<bool()> holds;
  };
  const Case cases[] = {
      {'L', 0, "LOOP ON", [&] { return seq.options().rlloopon; }},
      {12, 2, "LOOP OFF", [&] { return !seq.options().rlloopon; }},
      {'l', 0, "LOOP ON", [&] { return seq.options().rlloopon; }},
      {'E', 0, "EFFECT ON", [&] { return seq.options().rleffecton; }},
      {5, 2, "EFFECT OFF", [&] { return !seq.options().rleffecton; }},
      {'e', 0, "EFFECT ON", [&] { return seq.options().rleffecton; }},
      {5, 0, "EFFECT OFF",
       [&] { return !seq.options().rleffecton; }},      // the Up arrow shares the code
      {9, 0, "", [&] { return !stage.info_visible; }},  // Tab
      {'i', 0, "", [&] { return stage.info_visible; }},
  };
  for (const Case& c : cases) {
    // A marker text: if it is still there after the key, the info line was not written.
    stage.info = "unchanged";
    seq.KeyPress(c.code, c.mod);
    EXPECT_TRUE(c.holds()) << c.code;
    // The word follows the position and the frame count, so 'L' at the first of three frames gives
    // "1 / 3   LOOP ON".
    EXPECT_EQ(stage.info, c.info_word.empty() ? "unchanged" : "1 / 3   " + c.info_word) << c.code;
  }
  EXPECT_EQ(seq.steps_run(), 1);  // none of them steps
}

TEST_P(ShowKeysTest, AudioAndVideoKeysOnlyInAManualShow) {
  StartManual(Frames(2));
  seq.KeyPress('a', 0);
  seq.KeyPress('V', 0);
  EXPECT_EQ(stage.events, (std::vector<std::string>{"audio by key", "video by key"}));
  // The same keys are tried again with nothing but this flag changed, so the missing events are
  // due to the self-running mode.
  seq.SetOption(&playback::PlaybackOptions::rlautorepeat, true);
  stage.events.clear();
  seq.KeyPress('A', 0);
  seq.KeyPress('v', 0);
  EXPECT_TRUE(stage.events.empty());
  seq.KeyPress(27, 0);
}

TEST_P(ShowKeysTest, DigitKeysAreNotTheShiftedArrows) {
  StartManual(Frames(3));
  seq.KeyPress('6', 0);  // 54 without Shift
  seq.KeyPress('4', 0);  // 52 without Shift
  EXPECT_FALSE(seq.options().rlautorepeat);
  EXPECT_FALSE(seq.step_timer_enabled());
}

TEST_P(ShowKeysTest, TraceRecordsEveryKeyAndStep) {
  QTemporaryDir dir;  // one of our own: suites may run side by side
  const std::string path = dir.filePath("trace.jsonl").toStdString();
  std::remove(path.c_str());
  // Set before the start, or the line for step 1 would be missing.
  seq.set_trace_file(path);
  StartManual(Frames(2, {40}));
  seq.KeyPress(4, 0);
  // The step may need the event loop to run, so the test waits for it; otherwise key 27 could be
  // recorded ahead of step 2.
  ASSERT_TRUE(QTest::qWaitFor([&] { return seq.steps_run() == 2; }, 2000));
  seq.KeyPress(27, 0);
  seq.set_trace_file("");

  std::FILE* f = std::fopen(path.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  std::vector<std::string> lines;
  // A trace line must fit in this buffer: fgets would return a longer one in pieces and upset the
  // count of lines.
  char buf[1024];
  while (std::fgets(buf, sizeof buf, f)) lines.emplace_back(buf);
  std::fclose(f);
  std::remove(path.c_str());
  // In order: step 1, key 4, step 2, key 27.
  ASSERT_EQ(lines.size(), 4u);
  // Cuts everything through the first comma, which removes the leading "t" field, whose value
  // differs from run to run.
  auto strip_time = [](std::string s) {
    const size_t comma = s.find(',');
    return s.substr(comma + 1);
  };
  EXPECT_EQ(strip_time(lines[0]),
            "\"mode\":0,\"position\":1,\"recno\":10,\"rcattribute\":\"I\",\"image_presented\":true,"
            "\"rndelayshow\":40,\"timer_enabled\":false,\"timer_interval\":0,\"rlstop\":false}\n");
  EXPECT_EQ(strip_time(lines[1]), "\"key\":4,\"modifier\":0}\n");
  // The first 33 characters end just after the recno field; the remaining fields are checked in
  // full on step 1.
  EXPECT_EQ(strip_time(lines[2]).substr(0, 33), "\"mode\":0,\"position\":2,\"recno\":20,");
  EXPECT_EQ(strip_time(lines[3]), "\"key\":27,\"modifier\":0}\n");
  EXPECT_EQ(lines[0].substr(0, 5), "{\"t\":");
}

// A step's line tells whether its picture reached the screen: at once when
// it did or could not; once decoded when it was still decoding; false when
// the next step or a key came first.
TEST_P(ShowKeysTest, TraceTellsWhetherEachPictureReachedTheScreen) {
  QTemporaryDir dir;
  const std::string path = dir.filePath("trace.jsonl").toStdString();
  seq.set_trace_file(path);
  stage.pictures = {{"f20.jpg", playback::PictureState::kPending},
                    {"f30.jpg", playback::PictureState::kPending},
                    {"f40.jpg", playback::PictureState::kNotShown},
                    {"f50.jpg", playback::PictureState::kPending}};
  // Installed before the start so that it is in place when frame 2 is shown.
  stage.on_picture = [&](const std::string& file) {
    if (file != "f20.jpg") return;
    // Decoded a little later, while the frame is on screen.
    QTimer::singleShot(5, [&] {
      stage.pictures["f20.jpg"] = playback::PictureState::kShown;
      seq.PictureSettled(true);
    });
  };
  StartManual(Frames(5, {40}));
  for (int step = 2; step <= 5; ++step) {
    // 30 ms leaves room for the 5 ms timer to settle frame 2 before the key moves on. The other
    // steps do not linger, so frame 3 is still pending when the next key comes.
    QTest::qWait(step == 3 ? 30 : 0);  // frame 2's picture arrives first
    seq.KeyPress(4, 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return seq.steps_run() == step; }, 2000));
  }
  seq.KeyPress(27, 0);  // frame 5 is still decoding
  seq.set_trace_file("");

  std::vector<std::string> steps;
  QFile f(QString::fromStdString(path));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // Key lines have no position field, so this keeps the step lines and also drops the empty piece
  // after the last newline.
  for (const QByteArray& line : f.readAll().split('\n'))
    if (line.contains("\"position\"")) steps.push_back(line.toStdString());
  ASSERT_EQ(steps.size(), 5u);
  // By frame: shown at once, settled by the timer, overtaken by a key while pending, could not be
  // shown, overtaken by key 27.
  const bool expected[] = {true, true, false, false, false};
  // Positions must rise with the line number: a step whose picture was pending still gets its line
  // in step order.
  for (size_t i = 0; i < steps.size(); ++i) {
    EXPECT_NE(steps[i].find("\"position\":" + std::to_string(i + 1)), std::string::npos)
        << steps[i];
    EXPECT_NE(steps[i].find(std::string("\"image_presented\":") + (expected[i] ? "true" : "false")),
              std::string::npos)
        << steps[i];
  }
}

INSTANTIATE_TEST_SUITE_P(BothTimings, ShowKeysTest, testing::kBothTimings, testing::TimingName);

TEST(TraceTest, TheEnvironmentVariableNamesTheFileAndWithoutItNothingIsWritten) {
  QTemporaryDir dir;
  const QString path = dir.filePath("env.jsonl");
  testing::FakeShows shows;
  shows.AddShow(1, Frames(1));
  {
    // The variable is set just while the sequencer is constructed. Writing goes on after it is
    // removed, so the name is read at construction. The block then destroys the sequencer before
    // the file is opened for reading.
    qputenv("ORVSHOW_TRACE", path.toLocal8Bit());
    RecordingStage stage;
    playback::Sequencer seq(&stage, &shows);
    stage.seq = &seq;
    qunsetenv("ORVSHOW_TRACE");
    seq.rnidshow_assign(1);
    seq.SetOption(&playback::PlaybackOptions::rlautorepeat, false);
    seq.mstart();
    seq.KeyPress(27, 0);
  }
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // Without trimmed() the final newline would add an empty third element.
  const QList<QByteArray> lines = f.readAll().trimmed().split('\n');
  ASSERT_EQ(lines.size(), 2);
  EXPECT_TRUE(lines[0].contains("\"position\":1"));
  EXPECT_TRUE(lines[1].contains("\"key\":27"));

  playback::Trace off;  // the variable is gone: off, and no file appears
  EXPECT_FALSE(off.on());
  off.Step(playback::StepRecord{});
  // The one file is env.jsonl from the block above.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1);
}

}  // namespace
}  // namespace orv::playback
