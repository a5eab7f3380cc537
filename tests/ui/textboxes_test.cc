/*
 * Drives the text box, the edit boxes and the grid's seek boxes with simulated keys, and checks
 * their text, flags, clipboard and table position. The first fixture shows a text box and an edit
 * box in an active form. The second opens a small names table with an index, and gives a seek box
 * its target and a clock that the tests move by hand. A typed character there extends or restarts
 * a search prefix, moves the table to the first match and shows the prefix in the column header.
 * The tests then read the table's cursor to see where it stands.
 */
#include "ui/textboxes.h"

#include <QApplication>
#include <QClipboard>
#include <QPointer>
#include <QStandardItemModel>
#include <QTest>

#include <gtest/gtest.h>

#include "platform/table/index.h"
#include "platform/table/table.h"
#include "ui/myformsecondary.h"
#include "ui_test_support.h"

namespace orv::ui {
namespace {

using testing::AppFixture;

// Shows both boxes in a form that must be active before a test runs, because focus and typing
// depend on it.
class TextBoxTest : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    dialog_ = new myformsecondary;
    dialog_->resize(400, 300);
    box_ = new mytextbox(dialog_);
    box_->setGeometry(10, 10, 200, 24);
    edit_ = new myeditbox(dialog_);
    edit_->setGeometry(10, 40, 300, 100);
    ASSERT_TRUE(dialog_->Init());
    dialog_->show();
    dialog_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog_));
  }
  void TearDown() override {
    if (dialog_) {
      // Typing marks the form as changed, so the flag is cleared before the release.
      dialog_->rlchanged = false;
      dialog_->Release();
    }
    AppFixture::TearDown();
  }
  QPointer<myformsecondary> dialog_;
  mytextbox* box_ = nullptr;
  myeditbox* edit_ = nullptr;
};

TEST_F(TextBoxTest, TypingSetsTheChangedFlagsAndEscapeAsksBeforeLosingThem) {
  EXPECT_FALSE(box_->isReadOnly());  // lifted at creation
  box_->setFocus();
  QTest::keyClicks(box_, "Jones");
  EXPECT_EQ(box_->text(), "Jones");
  EXPECT_TRUE(box_->rlchanged);
  EXPECT_TRUE(dialog_->rlchanged);

  // Setting the value from code is no interactive change.
  edit_->setPlainText("from code");
  EXPECT_FALSE(edit_->rlchanged);
  edit_->setFocus();
  QTest::keyClick(edit_, Qt::Key_X);
  EXPECT_TRUE(edit_->rlchanged);

  // The answer has to be queued before Escape is pressed, since the question is put and answered
  // while the key is handled.
  presenter_.message_answers = {app::mb::kIdNo};
  // The key is sent straight to the text box although the focus is in the edit box. One question
  // appears, and the answer No keeps the form open.
  QTest::keyClick(box_, Qt::Key_Escape);
  ASSERT_EQ(presenter_.messages.size(), 1u);
  EXPECT_EQ(presenter_.messages[0].type, 292);
  EXPECT_TRUE(dialog_->isVisible());
}

TEST_F(TextBoxTest, ReadOnlyBoxAnswersEditingKeysWithTheNotice) {
  struct {
    bool nomessage;
    Qt::Key key;
    Qt::KeyboardModifiers mods;
    size_t notices;
  } cases[] = {
      {false, Qt::Key_A, Qt::NoModifier, 1},         {false, Qt::Key_5, Qt::NoModifier, 1},
      {false, Qt::Key_Insert, Qt::ShiftModifier, 1}, {false, Qt::Key_Delete, Qt::ShiftModifier, 1},
      {false, Qt::Key_Left, Qt::NoModifier, 0},      {true, Qt::Key_A, Qt::NoModifier, 0},
  };
  for (const auto& c : cases) {
    // The rounds share one box, so its state is set afresh each time.
    box_->setReadOnly(true);
    box_->setText("fixed");
    box_->rlnomessage = c.nomessage;
    presenter_.transients.clear();
    box_->setFocus();
    QTest::keyClick(box_, c.key, c.mods);
    // The text stays in every round: rlnomessage silences the notice but does not unlock the box.
    // Shift+Insert and Shift+Delete count as editing because they paste and cut, while a cursor
    // key gives no notice.
    EXPECT_EQ(box_->text(), "fixed") << c.key;
    EXPECT_EQ(presenter_.transients.size(), c.notices) << c.key;
  }
}

TEST_F(TextBoxTest, ClipboardShortcuts) {
  box_->setFocus();
  box_->setText("alpha beta");
  box_->setSelection(0, 5);
  QTest::keyClick(box_, Qt::Key_Insert, Qt::ControlModifier);  // copy
  EXPECT_EQ(QApplication::clipboard()->text(), "alpha");
  // Position 6, length 4 is "beta". The cut leaves "alpha " with its blank, so pasting at the end
  // restores the full text.
  box_->setSelection(6, 4);
  QTest::keyClick(box_, Qt::Key_Delete, Qt::ShiftModifier);  // cut
  EXPECT_EQ(box_->text(), "alpha ");
  EXPECT_EQ(QApplication::clipboard()->text(), "beta");
  box_->end(false);
  QTest::keyClick(box_, Qt::Key_Insert, Qt::ShiftModifier);  // paste
  EXPECT_EQ(box_->text(), "alpha beta");
}

TEST_F(TextBoxTest, FindAndFindAgain) {
  edit_->setPlainText("the cat and the hat");
  edit_->setFocus();
  std::optional<QString> answer = QString("THE");
  // Replaces the question for the search text. The lambda holds answer by reference, so later
  // assignments change what the next Ctrl+F receives, and an empty optional stands for a cancelled
  // question.
  edit_->ask_search_text = [&] { return answer; };
  QTest::keyClick(edit_, Qt::Key_F, Qt::ControlModifier);
  EXPECT_EQ(edit_->textCursor().selectionStart(), 0);
  // "THE" finds "the", so the search ignores case.
  EXPECT_EQ(edit_->textCursor().selectedText(), "the");
  // rnpos is the 1-based place where the next search starts, just behind the match: start 0 +
  // length 3 + 1 = 4. The second match starts at 12, which gives 16.
  EXPECT_EQ(edit_->rnpos, 4);
  QTest::keyClick(edit_, Qt::Key_G, Qt::ControlModifier);
  EXPECT_EQ(edit_->textCursor().selectionStart(), 12);
  EXPECT_EQ(edit_->rnpos, 16);
  // Not found again: nothing changes.
  QTest::keyClick(edit_, Qt::Key_G, Qt::ControlModifier);
  EXPECT_EQ(edit_->textCursor().selectionStart(), 12);
  EXPECT_EQ(edit_->rnpos, 16);

  // A match at the very end wraps the next search to the start.
  edit_->setPlainText("abc abc");
  answer = QString("abc");
  QTest::keyClick(edit_, Qt::Key_F, Qt::ControlModifier);
  QTest::keyClick(edit_, Qt::Key_G, Qt::ControlModifier);
  EXPECT_EQ(edit_->textCursor().selectionStart(), 4);
  // The match covers positions 4 to 6 of a text of 7 characters. The next start would be 8, past
  // the end, so it goes back to 1.
  EXPECT_EQ(edit_->rnpos, 1);
  QTest::keyClick(edit_, Qt::Key_G, Qt::ControlModifier);
  EXPECT_EQ(edit_->textCursor().selectionStart(), 0);

  // Whole words carry a blank on each side: a word at the very start is not found.
  edit_->rlmatchword = true;
  edit_->setPlainText("cat sat on a cat mat");
  answer = QString("cat");
  QTest::keyClick(edit_, Qt::Key_F, Qt::ControlModifier);
  // The word itself starts at 13; the selection starts at 12 because the blank in front belongs to
  // the search text " cat ".
  EXPECT_EQ(edit_->textCursor().selectionStart(), 12);
  EXPECT_EQ(edit_->rcsearch, " cat ");

  // Cancelled: the search text stays.
  answer.reset();
  QTest::keyClick(edit_, Qt::Key_F, Qt::ControlModifier);
  EXPECT_EQ(edit_->rcsearch, " cat ");
}

TEST_F(TextBoxTest, EnhancedEditBoxLeavesOnEnterOnAnEmptyLine) {
  auto* enhanced = new myenchancededitbox(dialog_);
  enhanced->lenhanced = true;
  enhanced->setReadOnly(false);
  enhanced->setGeometry(10, 150, 200, 60);
  auto* next = new mytextbox(dialog_);
  next->setGeometry(10, 220, 100, 24);
  // Both boxes join a form that is already visible, and Qt keeps such children hidden until they
  // are shown. A hidden box could not take the focus.
  enhanced->show();
  next->show();
  enhanced->setFocus();
  QTest::keyClicks(enhanced, "abc");
  QTest::keyClick(enhanced, Qt::Key_Return);
  EXPECT_EQ(enhanced->toPlainText(), "abc\n");
  EXPECT_TRUE(enhanced->hasFocus());
  // The second Enter falls on an empty line. It takes back the line break that the first one
  // added, so "abc\n" becomes "abc", and the focus moves on.
  QTest::keyClick(enhanced, Qt::Key_Return);
  // Lets pending events run before the focus is checked.
  QCoreApplication::processEvents();
  EXPECT_EQ(enhanced->toPlainText(), "abc");
  EXPECT_FALSE(enhanced->hasFocus());

  // Enter in an empty box moves on at once.
  enhanced->clear();
  enhanced->setFocus();
  QTest::keyClick(enhanced, Qt::Key_Return);
  QCoreApplication::processEvents();
  EXPECT_EQ(enhanced->toPlainText(), "");
  EXPECT_FALSE(enhanced->hasFocus());
}

// A names table with an index tag on the upper-case name.
class SeekTest : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    // The interval is process-wide and otherwise comes from the platform; a fixed value makes it
    // the same on each machine.
    QApplication::setDoubleClickInterval(300);
    const std::string path = dir_ / "names.dbf";
    table::TableSpec spec;
    spec.fields = {{"NAME", table::FieldType::kCharacter, 20}};
    ASSERT_TRUE(table::CreateTable(path, spec).ok());
    ASSERT_TRUE(session_.Use(path, "names", {true, false}, &cursor_).ok());
    // Record order differs from name order on purpose of the tests below: by name the table runs
    // Adams, Baker, Brown, Bryant, Smith.
    for (const char* n : {"Smith", "Brown", "Bryant", "Adams", "Baker"}) {
      ASSERT_TRUE(cursor_->Append({{"NAME", Value::text(n)}}).ok());
    }
    table::TagSpec tag;
    tag.name = "NAME";
    // The seek prefix is kept in upper case, so the tag has to index the upper-case name for "BR"
    // to match Brown.
    tag.expression = "UPPER(NAME)";
    ASSERT_TRUE(table::AddTag(cursor_->file(), tag).ok());
    ASSERT_TRUE(cursor_->SetOrder("NAME").ok());
    ASSERT_TRUE(cursor_->GoTop().ok());
    header_.setColumnCount(1);
    header_.setHeaderData(0, Qt::Horizontal, "Name");
    box_ = std::make_unique<ingrid>();
    // The target names the session, the table alias, the model that holds the header, the column
    // in it and an optional grid, here none.
    box_->target = {&session_, "names", &header_, 0, nullptr};
    // Time in seconds comes from now_, so pauses are exact and no test has to wait.
    box_->clock = [this] { return now_; };
    now_ = 1000;
  }
  void TearDown() override {
    // The box goes first because its target points to the session and the header model.
    box_.reset();
    session_.CloseAll();
    AppFixture::TearDown();
  }
  // Reads the name at the table's current record. The field is 20 characters wide and padded with
  // blanks, which are cut off.
  std::string Name() {
    Value v;
    EXPECT_TRUE(cursor_->Get("NAME", &v).ok());
    std::string s = v.text_or_bytes();
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
  }
  // Moves the clock before sending the key, so the last argument is the pause in seconds since the
  // clock last moved.
  void Type(QWidget* w, char c, double after) {
    now_ += after;
    QTest::keyClick(w, c);
  }
  table::Session session_;
  table::Cursor* cursor_ = nullptr;
  QStandardItemModel header_;
  std::unique_ptr<ingrid> box_;
  double now_ = 0;
};

TEST_F(SeekTest, TypedPrefixPositionsTheTableAndAPauseStartsAfresh) {
  box_->show();
  box_->setFocus();
  box_->FocusIn();
  // The caption is saved on entry, because the preview of the prefix later overwrites the header.
  EXPECT_EQ(box_->choldcaption, "Name");
  Type(box_.get(), 'b', 0);
  // "B" fits three names; Baker is the first of them in the tag's order.
  EXPECT_EQ(Name(), "Baker");
  Type(box_.get(), 'r', 0.5);  // within 0.9 s: the prefix grows
  EXPECT_EQ(box_->csearchstring, "BR");
  EXPECT_EQ(Name(), "Brown");
  EXPECT_TRUE(box_->lseekmode);
  EXPECT_EQ(header_.headerData(0, Qt::Horizontal).toString(), "BR");  // the preview
  // The limit applies to the pause between two keys, not to the whole prefix: this key comes 1.3 s
  // after the first but only 0.8 s after the second, so "BR" still grows.
  Type(box_.get(), 'y', 0.8);
  EXPECT_EQ(Name(), "Bryant");
  Type(box_.get(), 's', 1.0);  // a longer pause: a new prefix
  EXPECT_EQ(box_->csearchstring, "S");
  EXPECT_EQ(Name(), "Smith");

  // A prefix that is not there leaves the table where it was.
  Type(box_.get(), 'q', 0.1);
  // The failed character stays in the prefix even though the table did not move.
  EXPECT_EQ(box_->csearchstring, "SQ");
  EXPECT_EQ(Name(), "Smith");

  // Backspace soon after drops one character; later it clears the prefix.
  now_ += 0.1;
  QTest::keyClick(box_.get(), Qt::Key_Backspace);
  EXPECT_EQ(box_->csearchstring, "S");
  now_ += 0.4;
  QTest::keyClick(box_.get(), Qt::Key_Backspace);
  EXPECT_EQ(box_->csearchstring, "");

  // A key that is no character gives the header its caption back and goes on.
  QTest::keyClick(box_.get(), Qt::Key_Down);
  EXPECT_EQ(header_.headerData(0, Qt::Horizontal).toString(), "Name");
}

TEST_F(SeekTest, EditBoxVariantWaitsLongerAndSkipsZeroAndHyphen) {
  auto eb = std::make_unique<ingrideb>();
  // Shares the table and the header with the fixture's box, which is not shown in this test.
  eb->target = {&session_, "names", &header_, 0, nullptr};
  eb->clock = [this] { return now_; };
  eb->show();
  eb->setFocus();
  Type(eb.get(), 'b', 0);
  Type(eb.get(), 'r', 1.2);  // within 1.5 s
  EXPECT_EQ(eb->csearchstring, "BR");
  Type(eb.get(), '0', 0.1);  // not part of the seek
  Type(eb.get(), '-', 0.1);
  EXPECT_EQ(eb->csearchstring, "BR");
  // 1.6 s is over this variant's limit, so "BR" is dropped and a new prefix begins.
  Type(eb.get(), 'a', 1.6);
  EXPECT_EQ(eb->csearchstring, "A");
  EXPECT_EQ(Name(), "Adams");
}

TEST_F(SeekTest, GridBoundToTheTableFollowsTheSeek) {
  mygrid grid;
  grid.SetRecordSource(session_, "names", {"NAME"});
  ASSERT_EQ(grid.model()->rowCount(), 5);
  // Rows come in the tag's order.
  EXPECT_EQ(grid.model()->index(0, 0).data().toString(), "Adams");
  EXPECT_EQ(grid.model()->index(4, 0).data().toString(), "Smith");
  // The grid's own model serves as the header model, so the preview appears in the grid's column
  // header, and the grid is passed along so that its current row follows the table.
  box_->target = {&session_, "names", grid.model(), 0, &grid};
  box_->show();
  Type(box_.get(), 'b', 0);
  Type(box_.get(), 'r', 0.2);
  EXPECT_EQ(grid.currentIndex().row(), 2);  // Adams, Baker, Brown
  EXPECT_EQ(grid.model()->headerData(0, Qt::Horizontal).toString(), "BR");
  // Moving in the grid moves the table.
  grid.setCurrentIndex(grid.model()->index(4, 0));
  EXPECT_EQ(Name(), "Smith");
}

TEST_F(SeekTest, LocateExpressionReplacesTheIndexSeek) {
  // Without an order the table runs in record order, where Brown is the second record and Baker
  // the last. The same key finds Baker when the tag is active.
  ASSERT_TRUE(cursor_->SetOrder("").ok());
  box_->clocateexpression = "UPPER(NAME)";
  box_->show();
  box_->setFocus();
  Type(box_.get(), 'b', 0);
  EXPECT_EQ(Name(), "Brown");  // the first in record order
}

}  // namespace
}  // namespace orv::ui
