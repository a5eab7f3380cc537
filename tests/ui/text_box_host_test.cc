// The application hooks of the text and edit boxes: text macros, the memo
// editor, the context-menu key, the paste trigger, the right-click editor and
// the repeat-value lists.
#include "ui/text_box_host.h"

#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include "ui/myformsecondary.h"
#include "ui/text_macros.h"
#include "ui/textboxes.h"
#include "ui_test_support.h"

namespace orv::ui {
namespace {

using testing::AppFixture;

// Stands in for the application behind the boxes: its hooks note their arguments, count calls or
// return a value that the test has preset. Only the macro hook does real work, by passing the key
// on to TextMacros.
class RecordingHost : public TextBoxHost {
 public:
  TextMacros macros;
  bool menu_key = false;
  bool editor = false;
  int triggers = 0, edits = 0;
  std::vector<MemoRequest> memos;
  struct Push {
    std::string name, value, form, container;
  };
  std::vector<Push> pushes;
  std::vector<std::string> asked;  // "repeat name container form" / "replist ..."
  // Returned by both repeat hooks. A default-constructed Value means that there is nothing to fill
  // in.
  Value answer;

  bool mismenukeyon() override { return menu_key; }
  bool mtextmacro(int key_code, int kind, QWidget* box) override {
    return macros.Expand(key_code, kind, box);
  }
  void mtriggerins() override { ++triggers; }
  void openmemo(const MemoRequest& r) override { memos.push_back(r); }
  bool meditdata(QWidget*) override {
    // Counts only the calls it accepts, so edits stays 0 while editor is off. The returned false
    // leaves the click to the form.
    if (editor) ++edits;
    return editor;
  }
  // The form comes before the container here, but after it in repeat and replist. All are strings,
  // so a swapped pair would still compile.
  void reppush(const std::string& name, const Value& value, const std::string& form,
               const std::string& container) override {
    pushes.push_back({name, value.as_text(), form, container});
  }
  Value repeat(const Value&, const std::string& name, const std::string& container,
               const std::string& form) override {
    asked.push_back("repeat " + name + " " + container + " " + form);
    return answer;
  }
  Value replist(const Value&, const std::string& name, const std::string& container,
                const std::string& form) override {
    asked.push_back("replist " + name + " " + container + " " + form);
    return answer;
  }
};

// Counts the right-clicks that reach the form.
class Dialog : public myformsecondary {
 public:
  int right_clicks = 0;
  void RightClick() override { ++right_clicks; }
};

// Builds a form "frmPerson" with a panel "cntNames" that holds a text box and an edit box. The
// object names matter, since the tests expect them in the arguments of the hooks, and the panel in
// between makes container and form differ.
class HostTest : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    // The installed host is global, so the one it replaces is kept for TearDown.
    previous_host_ = install_text_box_host(&host_);
    dialog_ = new Dialog;
    dialog_->setObjectName("frmPerson");
    dialog_->resize(400, 300);
    panel_ = new QWidget(dialog_);
    panel_->setObjectName("cntNames");
    panel_->setGeometry(0, 0, 400, 200);
    box_ = new mytextbox(panel_);
    box_->setObjectName("txtSurname");
    box_->setGeometry(10, 10, 200, 24);
    edit_ = new myeditbox(panel_);
    edit_->setObjectName("edtNotes");
    edit_->setGeometry(10, 40, 300, 100);
    ASSERT_TRUE(dialog_->Init());
    dialog_->show();
    dialog_->activateWindow();
    // Focus changes and typing need an active window, so each test starts only once the form has
    // become active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog_));
  }
  void TearDown() override {
    if (dialog_) {
      // Tests that type leave the form marked as changed; the flag is cleared so that the release
      // starts from an unchanged form.
      dialog_->rlchanged = false;
      dialog_->Release();
    }
    // The host goes back only after the form is released, because a box that loses the focus may
    // still call it. It must not stay installed, as host_ ends with the fixture.
    install_text_box_host(previous_host_);
    AppFixture::TearDown();
  }
  RecordingHost host_;
  TextBoxHost* previous_host_ = nullptr;
  // Becomes null when the form is destroyed, which TearDown checks. The panel and the boxes below
  // belong to the form and are never deleted here.
  QPointer<Dialog> dialog_;
  QWidget* panel_ = nullptr;
  mytextbox* box_ = nullptr;
  myeditbox* edit_ = nullptr;
};

TEST_F(HostTest, ShiftKeyMacrosExpandByKindOfBoxAndOtherShiftKeysType) {
  // One key carries two macros, and the kind of box decides which text is inserted.
  host_.macros.Define('N', kMacroTextBox, "Nikolaevich");
  host_.macros.Define('N', kMacroEditBox, "born in Novgorod");
  box_->setFocus();
  // The macro text takes the place of the letter: no N of its own is typed.
  QTest::keyClick(box_, 'N', Qt::ShiftModifier);
  QTest::keyClick(box_, 'K', Qt::ShiftModifier);  // no macro: an upper-case K
  EXPECT_EQ(box_->text(), "NikolaevichK");
  edit_->setFocus();
  QTest::keyClick(edit_, 'N', Qt::ShiftModifier);
  EXPECT_EQ(edit_->toPlainText(), "born in Novgorod");
  // A read-only box takes no macro text.
  box_->setReadOnly(true);
  box_->setFocus();
  QTest::keyClick(box_, 'N', Qt::ShiftModifier);
  EXPECT_EQ(box_->text(), "NikolaevichK");
}

TEST_F(HostTest, WithoutAHostShiftKeysTypeAsUsual) {
  // Removes the host for this test only; TearDown installs the earlier one in any case.
  install_text_box_host(nullptr);
  box_->setFocus();
  QTest::keyClicks(box_, "AbC");
  EXPECT_EQ(box_->text(), "AbC");
  edit_->setFocus();
  QTest::keyClick(edit_, Qt::Key_F7);  // no memo editor: nothing happens
  EXPECT_EQ(edit_->toPlainText(), "");
}

TEST_F(HostTest, F7OpensTheMemoEditorWithTheTitleRule) {
  edit_->setPlainText("Letters from 1920");
  edit_->rctitle = "Notes";
  edit_->rcrco = "rco";
  struct Case {
    bool rltitle;
    bool rlopenform;
    const char* title;  // nullptr: no editor
  } cases[] = {{false, true, ""}, {true, true, "Notes"}, {true, false, nullptr}};
  // rlopenform decides whether F7 opens the editor at all, and rltitle whether rctitle is passed
  // on. With rltitle false the request still comes, but with an empty title although rctitle is
  // "Notes".
  for (const Case& c : cases) {
    // The host lives through all rounds, so the requests of the previous one are dropped first.
    host_.memos.clear();
    edit_->rltitle = c.rltitle;
    edit_->rlopenform = c.rlopenform;
    edit_->setFocus();
    QTest::keyClick(edit_, Qt::Key_F7);
    if (c.title == nullptr) {
      EXPECT_TRUE(host_.memos.empty());
      continue;
    }
    ASSERT_EQ(host_.memos.size(), 1u);
    const MemoRequest& r = host_.memos[0];
    EXPECT_EQ(r.value, "Letters from 1920");
    EXPECT_EQ(r.title, c.title);
    EXPECT_EQ(r.box, edit_);
    EXPECT_EQ(r.rcrco, "rco");
    // The names in the request are those of the box, its parent panel and its form.
    EXPECT_EQ(r.rcname, "edtNotes");
    EXPECT_EQ(r.rcparentcont, "cntNames");
    EXPECT_EQ(r.rcformname, "frmPerson");
  }
}

TEST_F(HostTest, ContextMenuKeyAndRightClickGoToTheEditorOrTheForm) {
  box_->setFocus();
  // While the host reports the menu key as on, the next key press counts as a right-click and its
  // letter is not typed. The editor is off here, so the click ends at the form.
  host_.menu_key = true;
  QTest::keyClick(box_, Qt::Key_A);
  EXPECT_EQ(box_->text(), "");  // the key did the right-click instead
  EXPECT_EQ(dialog_->right_clicks, 1);
  host_.menu_key = false;
  host_.editor = true;
  // A scrolling text widget receives its mouse context menu through the viewport, so the event is
  // addressed there.
  QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(2, 2),
                         edit_->viewport()->mapToGlobal(QPoint(2, 2)));
  QCoreApplication::sendEvent(edit_->viewport(), &menu);
  EXPECT_EQ(host_.edits, 1);
  EXPECT_EQ(dialog_->right_clicks, 1);  // the editor took it
}

TEST_F(HostTest, PasteAndCopyFromATextBoxCallTheTrigger) {
  box_->setText("abc");
  box_->setFocus();
  // With "abc" selected the copy has something to take, and the paste puts the same text back.
  box_->selectAll();
  QTest::keyClick(box_, Qt::Key_Insert, Qt::ControlModifier);
  EXPECT_EQ(host_.triggers, 1);
  QTest::keyClick(box_, Qt::Key_Insert, Qt::ShiftModifier);
  EXPECT_EQ(host_.triggers, 2);
  edit_->setFocus();
  QTest::keyClick(edit_, Qt::Key_Insert, Qt::ControlModifier);
  EXPECT_EQ(host_.triggers, 2);  // an edit box does not
}

TEST_F(HostTest, ChangedValuesAreFiledWhenTheBoxIsLeft) {
  box_->setFocus();
  // Filing happens when the focus leaves a box. This first visit typed nothing, so the list stays
  // empty.
  edit_->setFocus();  // left unchanged: nothing filed
  EXPECT_TRUE(host_.pushes.empty());
  box_->setFocus();
  QTest::keyClicks(box_, "Ivanov");
  edit_->setFocus();
  ASSERT_EQ(host_.pushes.size(), 1u);
  EXPECT_EQ(host_.pushes[0].name, "txtSurname");
  EXPECT_EQ(host_.pushes[0].value, "Ivanov");
  EXPECT_EQ(host_.pushes[0].form, "frmPerson");
  EXPECT_EQ(host_.pushes[0].container, "cntNames");
  QTest::keyClicks(edit_, "note");
  // Set while the focus is in the edit box, so it shows only when the text box is next left. That
  // second visit types nothing, yet the box is filed again, now under "Surname".
  box_->rcname = "Surname";
  box_->setFocus();
  ASSERT_EQ(host_.pushes.size(), 2u);
  EXPECT_EQ(host_.pushes[1].name, "edtNotes");
  EXPECT_EQ(host_.pushes[1].value, "note");
  edit_->setFocus();
  EXPECT_EQ(host_.pushes.back().name, "Surname");  // rcname before the object name
}

TEST_F(HostTest, RepeatValueHooksSetTheValueAndTheirFlags) {
  struct Case {
    bool text_box, whole_list;
    bool form_changed, own_changed;
  } cases[] = {
      {true, false, true, true},    // F3 in a text box
      {true, true, false, true},    // Ctrl+F3 in a text box
      {false, false, true, false},  // F3 in an edit box
      {false, true, false, false},  // Ctrl+F3 in an edit box
  };
  for (const Case& c : cases) {
    // All four cases share one form and its boxes, so the flags are cleared before each.
    dialog_->rlchanged = false;
    box_->rlchanged = false;
    edit_->rlchanged = false;
    host_.asked.clear();
    host_.answer = Value::text("Petrov");
    // Calls the methods behind F3 and Ctrl+F3 directly, without key events.
    if (c.text_box)
      c.whole_list ? box_->mctrlf3process() : box_->mf3process();
    else
      c.whole_list ? edit_->mctrlf3process() : edit_->mf3process();
    ASSERT_EQ(host_.asked.size(), 1u);
    const std::string who = c.text_box ? "txtSurname" : "edtNotes";
    // For F3 in the text box this reads "repeat txtSurname cntNames frmPerson".
    EXPECT_EQ(host_.asked[0],
              std::string(c.whole_list ? "replist " : "repeat ") + who + " cntNames frmPerson");
    EXPECT_EQ(c.text_box ? box_->text() : edit_->toPlainText(), "Petrov");
    EXPECT_EQ(dialog_->rlchanged, c.form_changed) << c.text_box << c.whole_list;
    EXPECT_EQ(c.text_box ? box_->rlchanged : edit_->rlchanged, c.own_changed)
        << c.text_box << c.whole_list;
    // An empty answer changes nothing.
    host_.answer = Value();
    // Both boxes get a known text first, so an empty answer that wiped the value would show.
    box_->setText("kept");
    edit_->setPlainText("kept");
    if (c.text_box)
      c.whole_list ? box_->mctrlf3process() : box_->mf3process();
    else
      c.whole_list ? edit_->mctrlf3process() : edit_->mf3process();
    EXPECT_EQ(c.text_box ? box_->text() : edit_->toPlainText(), "kept");
  }
}

}  // namespace
}  // namespace orv::ui
