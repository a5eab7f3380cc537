// Cue cards read from a quicktip table made with the engine.
#include "studio/forms/cue_cards.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QPointer>

#include <filesystem>

#include <gtest/gtest.h>

#include "platform/table/index.h"
#include "platform/table/table.h"
#include "ui_test_support.h"

namespace orv::ui {
namespace {

namespace fs = std::filesystem;
using table::FieldType;
using testing::AppFixture;

// Gives each test a quicktip table with two cards, 700 and 760, and a window to ask for them.
// Settings and session are passed to the routine directly, so these tests do not depend on the
// application's own switches.
class CueCardTest : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    settings_.gcpathquicktip = dir_.folder();
    settings_.rlcuecardssession = settings_.rlcuecards = true;
    // No index at first: the routine builds it.
    table::TableSpec spec;
    // The two language columns differ in type on purpose: cgerman is a memo, cfrench a character
    // field, and only a memo is accepted as a source of the text.
    spec.fields = {{"helpid", FieldType::kNumeric, 5},
                   {"tiptype", FieldType::kCharacter, 1},
                   {"quicktip", FieldType::kMemo, 4},
                   {"cgerman", FieldType::kMemo, 4},
                   {"cfrench", FieldType::kCharacter, 50}};
    ASSERT_TRUE(table::CreateTable(dir_ / "quicktip.dbf", spec).ok());
    // A local session, so the table is closed again when SetUp ends and the routine under test
    // opens it by itself.
    table::Session s;
    table::Cursor* c = nullptr;
    ASSERT_TRUE(s.Use(dir_ / "quicktip.dbf", "q", table::OpenOptions{}, &c).ok());
    // The blanks around the first tip show that the text is trimmed, and the two marks in the
    // second that each one is replaced.
    const std::tuple<int, const char*, const char*> rows[] = {
        {700, "  Person tip  ", "Personen"}, {760, "Charts of %##%, made by %##%", "Diagramme"}};
    for (const auto& [id, tip, german] : rows) {
      ASSERT_TRUE(c->Append({{"helpid", Value::number(id)},
                             {"quicktip", Value::text(tip)},
                             {"cgerman", Value::text(german)},
                             {"cfrench", Value::text("Conseil")}})
                      .ok());
    }
    window_ = new myform;
    window_->setWindowTitle("My window");
  }
  void TearDown() override {
    // Both are QPointers, which turn null when the object is deleted, so a window or card that a
    // test has already got rid of is not released twice.
    if (card_) card_->Release();
    if (window_) window_->Release();
    // Deferred deletions wait for an event loop, which these tests do not run here. Sending them
    // by hand destroys the released windows before the session and the fixture's base are taken
    // down.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    session_.CloseAll();
    AppFixture::TearDown();
  }
  // Asks for the card of `help_id` the way a window would, through its HelpContextID. The card of
  // an earlier call is released first, so the result belongs to this call alone. It is null when
  // no card opens.
  QPointer<frmCueCard> Open(int help_id, bool force = false) {
    window_->HelpContextID = help_id;
    if (card_) card_->Release();
    card_ = cuecard(session_, window_, force, settings_);
    return card_;
  }

  CueCardSettings settings_;
  table::Session session_;
  QPointer<myform> window_;
  QPointer<frmCueCard> card_;
};

TEST_F(CueCardTest, ChartScreensShareTheCardOf760WithItsCaption) {
  // The table has no row 770. The text comes from row 760, yet the card keeps the number that was
  // asked for, as the checks of rncuecard and rnidh show.
  Open(770);
  ASSERT_FALSE(card_.isNull());
  EXPECT_EQ(card_->windowTitle(), "Report Definition Screen - Charts");
  EXPECT_EQ(card_->edtText->toPlainText(),
            "Charts of Slideshow Viewer 1.0, made by Slideshow Viewer 1.0");
  EXPECT_EQ(card_->rncuecard, 770);
  EXPECT_EQ(card_->rnidh, 770);
  EXPECT_EQ(card_->roobj, window_.data());
  EXPECT_TRUE(window_->rlcuestarted);
  EXPECT_TRUE(card_->isVisible());
  EXPECT_TRUE(card_->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  EXPECT_FALSE(session_.Used(kCueCardAlias)) << "the table is closed again";
  // The missing index was built.
  table::Session check;
  // A second session reads the table from the file again, so the two tags are known to be stored
  // there.
  table::Cursor* c = nullptr;
  ASSERT_TRUE(check.Use(dir_ / "quicktip.dbf", "q", table::OpenOptions{}, &c).ok());
  EXPECT_TRUE(table::HasTag(c->file(), "helpid"));
  EXPECT_TRUE(table::HasTag(c->file(), "tiptype"));
}

TEST_F(CueCardTest, TextComesFromTheLanguageMemoColumnOrQuicktip) {
  // The first case names no column and the last one names a column the table lacks; both fall back
  // to quicktip, as does the character column.
  const std::pair<const char*, const char*> cases[] = {{"", "Person tip"},
                                                       {"cgerman", "Personen"},
                                                       {"cfrench", "Person tip"} /* not a memo */,
                                                       {"cdutch", "Person tip"}};
  for (const auto& [column, text] : cases) {
    settings_.language_column = column;
    Open(700);
    ASSERT_FALSE(card_.isNull()) << column;
    EXPECT_EQ(card_->edtText->toPlainText(), text) << column;
    EXPECT_EQ(card_->windowTitle(), "Person View");
  }
}

TEST_F(CueCardTest, WhenNoCardOpens) {
  EXPECT_TRUE(Open(123).isNull()) << "a number the table lacks";
  EXPECT_TRUE(Open(0, true).isNull()) << "no help context";
  // A switch for this one card. It stops a plain request but not a forced one.
  SetIni("CueCards", "CueCard700", "false");
  EXPECT_TRUE(Open(700).isNull()) << "turned off in the settings";
  EXPECT_FALSE(Open(700, true).isNull()) << "forced";
  settings_.rlcuecards = false;
  // The card's own switch is on again, so the refusal that follows can come only from the general
  // one.
  SetIni("CueCards", "CueCard700", "true");
  EXPECT_TRUE(Open(700).isNull()) << "cue cards off";
  EXPECT_FALSE(Open(700, true).isNull());
  // None of the refusals above gives the user a notice. Only a table that cannot be used does, as
  // the next step shows.
  EXPECT_TRUE(presenter_.transients.empty());

  // Without its memo file the table cannot supply the texts, and even a forced request opens
  // nothing.
  fs::remove(dir_ / "quicktip.fpt");
  EXPECT_TRUE(Open(700, true).isNull());
  ASSERT_EQ(presenter_.transients.size(), 1u);
  EXPECT_EQ(presenter_.transients[0], "Cue Cards not found.");
}

// The windows reach the routine themselves once the cue cards are installed:
// a dialog's Help button on a right click (forced, so also with cue cards
// off), and the first activation of a window while the application's
// switches are on.
TEST_F(CueCardTest, HelpButtonRightClickAndFirstActivationOpenTheCard) {
  struct Restore {
    // Making the object installs the routine and keeps the opener it replaced. The destructor also
    // runs when an ASSERT leaves the test early, so the application-wide opener, settings and card
    // do not leak into other tests.
    CueCardOpener previous = InstallCueCards();
    ~Restore() {
      if (ocuecard()) ocuecard()->Release();
      cue_card_settings() = CueCardSettings{};
      install_cue_card_opener(previous);
    }
  } restore;
  cue_card_settings().gcpathquicktip = dir_.folder();  // switches off
  auto* dialog = new myformsecondary;
  dialog->setObjectName("frmDialog");
  dialog->setWindowTitle("Dialog");
  dialog->HelpContextID = 700;
  ASSERT_TRUE(dialog->Init());
  QContextMenuEvent right_click(QContextMenuEvent::Mouse, QPoint(2, 2), QPoint(2, 2));
  // sendEvent delivers the event before it returns, so the card can be checked straight away.
  QApplication::sendEvent(dialog->cmdHelp, &right_click);
  ASSERT_FALSE(ocuecard().isNull());
  EXPECT_EQ(ocuecard()->edtText->toPlainText(), "Person tip");
  EXPECT_EQ(ocuecard()->roobj, dialog);
  EXPECT_TRUE(dialog->rlcuestarted);
  ocuecard()->Release();
  // A plain activation with the switches off opens nothing.
  dialog->rlcuestarted = false;
  dialog->Activate();
  EXPECT_TRUE(ocuecard().isNull());
  dialog->Release();

  // With the switches on, a window's first activation opens its card, once.
  cue_card_settings().rlcuecardssession = cue_card_settings().rlcuecards = true;
  QPointer<myform> form = new myform;
  form->HelpContextID = 760;
  form->setWindowTitle("Charts");
  ASSERT_TRUE(form->Init());
  form->Activate();
  ASSERT_FALSE(ocuecard().isNull());
  EXPECT_EQ(ocuecard()->windowTitle(), "Report Definition Screen - Charts");
  // Released before the second activation, so a card found after it could only be a new one.
  ocuecard()->Release();
  form->Activate();
  EXPECT_TRUE(ocuecard().isNull());
  form->Release();

  // Without the cue-card table the right click gives the passing notice.
  cue_card_settings().gcpathquicktip = dir_ / "nowhere";
  auto* other = new myformsecondary;
  other->HelpContextID = 700;
  ASSERT_TRUE(other->Init());
  QApplication::sendEvent(other->cmdHelp, &right_click);
  EXPECT_TRUE(ocuecard().isNull());
  // Exactly one notice in the whole test: the activations that opened nothing gave none.
  ASSERT_EQ(presenter_.transients.size(), 1u);
  EXPECT_EQ(presenter_.transients[0], "Cue Cards not found.");
  other->Release();
}

TEST_F(CueCardTest, CaptionsOfTheNamedScreens) {
  // The named screens ignore the second argument, and 790 shares its caption with 770. The number
  // 5 has no caption of its own and gets the window's title.
  EXPECT_EQ(CueCardCaption(710, "x"), "Family View");
  EXPECT_EQ(CueCardCaption(790, "x"), "Report Definition Screen - Charts");
  EXPECT_EQ(CueCardCaption(5, "My window"), "My window");
}

}  // namespace
}  // namespace orv::ui
