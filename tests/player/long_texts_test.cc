// The window answers keys whatever the length of the texts a set holds: a
// show description of a megabyte without a break in the panel's box, a text
// exhibit of 10 MB in one paragraph and a frame description of a megabyte
// during a show. Each is laid out only as far as its window shows it. Real
// tables, the real window and panel, real timers; keys enter the window
// system's queue as a user's do. Each key's time to its effect on screen is
// printed and recorded; the hang guard is generous, the figures to judge the
// window by come from bench_key_answer.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QTextDocument>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "platform/richtext/rich_text_surface.h"
#include "platform/richtext/text_exhibit.h"
#include "player/consetshow.h"
#include "player/frmshow.h"
#include "player_fakes.h"
#include "render_test_set.h"
#include "show/markup.h"
#include "render/window_render.h"

namespace orv::player {
namespace {

using testing::PictureBytes;
using testing::RenderTestSet;

// Far above any figure a working window gives; only a hang reaches it.
constexpr int kHangGuardMs = 5000;

// `bytes` of text without a blank or a line break.
std::string Unbroken(size_t bytes, const std::string& piece) {
  std::string s;
  s.reserve(bytes + piece.size());
  while (s.size() < bytes) s += piece;
  s.resize(bytes);
  return s;
}

// What a window was given to lay out, without the break opportunities and
// the mark of a cut the bounding adds.
std::string WithoutLayoutMarks(QString shown) {
  shown.remove(QChar(0x200B));
  if (shown.endsWith(QStringLiteral(" \u2026"))) shown.chop(2);
  return shown.toStdString();
}

// A one-paragraph RTF document of about `bytes` bytes around `body_piece`.
std::string OneParagraphRtf(size_t bytes, const std::string& body_piece) {
  return "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 " + Unbroken(bytes, body_piece) + "}";
}

class LongTextsTest : public ::testing::Test {
 protected:
  // The window as start-up leaves it, in panel mode with show `idshow`
  // chosen, shown and painted.
  frmShow& Open(const std::string& folder, int idshow) {
    renderer.reset();
    renderer = std::make_unique<render::ShowRenderer>();
    std::string error;
    EXPECT_EQ(renderer->Open(folder, idshow, /*fullscreen=*/false, &error), render::kRenderOk)
        << error;
    frmShow& w = renderer->window();
    w.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&w));
    renderer->Settle();
    return w;
  }

  // Sends `key` to the window through the window system's queue and runs the
  // event loop until `effect` holds, then paints the window as it stands.
  // The milliseconds from the key to that picture, printed and recorded as
  // `what`; -1 when the effect never came within the hang guard.
  double KeyToEffect(frmShow& w, Qt::Key key, const std::function<bool()>& effect,
                     const std::string& what) {
    QElapsedTimer t;
    t.start();
    QTest::keyClick(w.windowHandle(), key);
    bool done = effect();
    while (!done && t.elapsed() < kHangGuardMs) {
      QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
      done = effect();
    }
    if (done && w.isVisible()) (void)w.grab();
    const double ms = static_cast<double>(t.nsecsElapsed()) / 1e6;
    RecordProperty(what, QString::number(ms, 'f', 1).toStdString());
    std::printf("key to effect, %s: %.1f ms\n", what.c_str(), ms);
    return done ? ms : -1;
  }

  bool InPanel(frmShow& w) {
    return w.seq().state().rnmodeshow == orv::playback::WindowMode::kPanel &&
           w.ConSetShow->isVisible();
  }

  int RowOf(frmShow& w, int idshow) {
    const std::vector<int>& ids = w.ConSetShow->row_ids();
    return static_cast<int>(std::find(ids.begin(), ids.end(), idshow) - ids.begin());
  }

  testing::SettingsFixture settings;
  RenderTestSet set;
  std::unique_ptr<render::ShowRenderer> renderer;
};

TEST_F(LongTextsTest, APanelDescriptionOfAMegabyteIsBoundedAndKeysAnswer) {
  const std::string long_description = Unbroken(1 << 20, "Kowalska-Nowak;");
  set.SetShowDescription(1, long_description);
  set.SetShowDescription(2, "Winter at the farm");
  set.AddMedia("a.png", PictureBytes(200, 150, Qt::red));
  const std::string folder = set.Write({{"IFileName=a.png\r\nDelayShow=5000", "", "", 1},
                                        {"IFileName=a.png\r\nDelayShow=5000", "", "", 2}});
  // The box holds the start of the description, never more than the bound.
  auto box_holds_the_long_description = [&](frmShow& w) {
    const std::string laid_out = WithoutLayoutMarks(w.ConSetShow->edtDescription->toPlainText());
    EXPECT_LE(laid_out.size(), show::kMaxLaidOutBytes);
    EXPECT_GE(laid_out.size(), show::kMaxLaidOutBytes / 2);
    EXPECT_EQ(long_description.compare(0, laid_out.size(), laid_out), 0);
  };

  {
    SCOPED_TRACE("chosen in the panel by a key");
    frmShow& w = Open(folder, 2);
    consetshow& panel = *w.ConSetShow;
    ASSERT_EQ(panel.edtDescription->toPlainText(), "Winter at the farm");
    panel.cboNameShow->setFocus();
    const Qt::Key towards_show_1 = RowOf(w, 1) < RowOf(w, 2) ? Qt::Key_Up : Qt::Key_Down;
    EXPECT_GE(KeyToEffect(
                  w, towards_show_1,
                  [&] {
                    return w.seq().state().rnidshow == 1 &&
                           panel.edtDescription->toPlainText().size() > 100;
                  },
                  "arrow key choosing the show of a 1 MB description"),
              0);
    box_holds_the_long_description(w);
    EXPECT_GE(
        KeyToEffect(
            w, Qt::Key_Escape, [&] { return w.released(); }, "Esc in the panel after choosing it"),
        0);
  }
  {
    SCOPED_TRACE("the show at start-up");
    frmShow& w = Open(folder, 1);
    box_holds_the_long_description(w);
    w.ConSetShow->cmdStart->setFocus();
    EXPECT_GE(KeyToEffect(
                  w, Qt::Key_Escape, [&] { return w.released(); },
                  "Esc in the panel with a 1 MB description at start-up"),
              0);
  }
}

TEST_F(LongTextsTest, EscDuringAShowOfLongTextsReturnsToThePanel) {
  const std::string rtf_words = OneParagraphRtf(10 << 20, "family history ");
  const std::string rtf_run = OneParagraphRtf(10 << 20, "x");
  const std::string frame_description = Unbroken(1 << 20, "Nowak-Kowalski;");
  set.AddMedia("words.rtf", rtf_words);
  set.AddMedia("run.rtf", rtf_run);
  set.AddMedia("a.png", PictureBytes(200, 150, Qt::red));
  const std::string folder =
      set.Write({{"TFileName=words.rtf\r\nDelayShow=60000", "", "", 1},
                 {"TFileName=run.rtf\r\nDelayShow=60000", "", "", 2},
                 {"IFileName=a.png\r\nDelayShow=60000", frame_description, "", 3}});
  struct Case {
    const char* name;
    int idshow;
    bool text_exhibit;   // the frame shows a text exhibit (else a picture and its description)
    const char* begins;  // the start of what is shown
  };
  const Case cases[] = {
      {"10 MB one-paragraph RTF of words", 1, true, "family history family history"},
      {"10 MB one-paragraph RTF without a blank", 2, true, "xxxxxxxxxxxxxxxx"},
      {"1 MB frame description without a break", 3, false, "Nowak-Kowalski;Nowak-Kowalski;"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    frmShow& w = Open(folder, c.idshow);
    w.ConSetShow->cmdStart->setFocus();
    auto frame_on_screen = [&] {
      if (w.seq().state().rnmodeshow == orv::playback::WindowMode::kPanel ||
          w.seq().state().rnshowpointer != 1)
        return false;
      return c.text_exhibit ? w.OleRich->isVisible() : w.lblDescription->isVisible();
    };
    ASSERT_GE(KeyToEffect(w, Qt::Key_Space, frame_on_screen,
                          std::string("Start to the frame of a ") + c.name),
              0);
    if (c.text_exhibit) {
      QTextDocument& doc = *w.OleRich->document();
      EXPECT_LE(doc.characterCount(),
                richtext::kMaxTextExhibitCharacters + richtext::kMaxTextExhibitCharacters / 100);
      EXPECT_TRUE(w.OleRich->toPlainText().startsWith(QString::fromLatin1(c.begins)));
      EXPECT_TRUE(w.OleRich->toPlainText().endsWith(QStringLiteral(" \u2026")));  // told it is cut
    } else {
      const std::string laid_out = WithoutLayoutMarks(w.lblDescription->text());
      EXPECT_LE(laid_out.size(), show::kMaxLaidOutBytes);
      EXPECT_EQ(laid_out.rfind(c.begins, 0), 0u);
      EXPECT_EQ(frame_description.compare(0, laid_out.size(), laid_out), 0);
    }
    EXPECT_GE(KeyToEffect(
                  w, Qt::Key_Escape, [&] { return InPanel(w); },
                  std::string("Esc during the frame of a ") + c.name),
              0);
    EXPECT_FALSE(w.released());
  }
}

}  // namespace
}  // namespace orv::player
