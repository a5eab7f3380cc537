// The top-level record-browser window, its first activations and the record
// editor's flow through its hooks.
#include "studio/forms/record_editor.h"

#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

#include "platform/table/row_buffer.h"
#include "platform/table/table.h"
#include "ui_test_support.h"

namespace orv::ui {
namespace {

using testing::AppFixture;

// Holds one application object and one table session for the windows and editors under test. The
// test framework builds a new fixture for each test, so flags, hooks and open tables do not carry
// over.
class RecordEditorTest : public AppFixture {
 protected:
  // No event loop runs between tests, so deletions posted through deleteLater() have to be
  // delivered by hand. This happens after the tables are closed and before the base fixture is
  // torn down.
  void TearDown() override {
    session_.CloseAll();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    AppFixture::TearDown();
  }
  RecordApplication app_;
  table::Session session_;
};

TEST_F(RecordEditorTest, TheCloseBoxAsksTheApplicationUnlessItIsExiting) {
  int asked = 0;
  bool agree = false;
  // The hook reads agree by reference, so the test changes the answer between closes without
  // installing a new hook.
  app_.onshutdown = [&] {
    ++asked;
    return agree;
  };
  app_.ccaption = "Records";
  frmtoplevel w(app_);
  w.resize(300, 200);
  w.Init();
  EXPECT_EQ(w.windowTitle(), "Records");
  EXPECT_EQ(w.lninitialwidth, 300);
  w.show();
  EXPECT_FALSE(w.close());
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(w.isVisible());
  agree = true;
  EXPECT_TRUE(w.close());
  w.show();
  // The second close has brought asked to 2. With lexit set the next close succeeds without
  // calling the hook, so the count stays at 2.
  app_.lexit = true;
  EXPECT_TRUE(w.close());
  EXPECT_EQ(asked, 2) << "not asked while exiting";

  QStringList prompts;
  for (QAction* a : w.oMenuShortcut()->actions()) prompts << (a->isSeparator() ? "-" : a->text());
  EXPECT_EQ(prompts, (QStringList{"Center", "-", "Minimize", "Restore", "Maximize", "-", "Close"}));
  // Clearing lexit makes the question apply again. The Close entry then calls the hook, which
  // still agrees: asked goes from 2 to 3 and lexit is set once more.
  app_.lexit = false;
  w.oMenuShortcut()->actions().last()->trigger();
  EXPECT_TRUE(app_.lexit);
  EXPECT_EQ(asked, 3);
}

TEST_F(RecordEditorTest, FirstActivationInstallsTheToolbarAndAsksTheDateTheNextShowsTheTip) {
  int hooks = 0, tips = 0, dates = 0;
  app_.getappinfo = [](const std::string& key) { return key == "ShowQuickTip"; };
  frmtopappform w(app_);
  w.ctoolbarclass = [](QWidget* parent) { return new QToolBar(parent); };
  w.cquicktipclass = [&]() -> QWidget* {
    ++tips;
    return new QWidget(&w, Qt::Window);
  };
  w.cdateentryclass = [&]() -> QWidget* {
    ++dates;
    return new QWidget(&w, Qt::Window);
  };
  w.additionalactivateevent = [&] { ++hooks; };
  w.Init();
  // The first activation places the toolbar and asks for the date, but runs neither the tip nor
  // additionalactivateevent.
  w.Activate();
  EXPECT_FALSE(app_.otoolbar.isNull());
  EXPECT_EQ(w.toolBarArea(app_.otoolbar), Qt::TopToolBarArea);
  EXPECT_EQ(dates, 1);
  EXPECT_EQ(tips, 0) << "no tip on the first activation";
  EXPECT_EQ(hooks, 0);
  // Two further activations show that the tip comes once while the hook runs on both, giving tips
  // 1 and hooks 2. The date count stays at 1.
  w.Activate();
  w.Activate();
  EXPECT_EQ(tips, 1) << "once, from the next activation on";
  EXPECT_EQ(hooks, 2);
  EXPECT_EQ(dates, 1);
}

// Replaces the hooks with counters and switches, so the save sequence can be followed without a
// table behind it.
class Editor : public frmeditrecords {
 public:
  using frmeditrecords::frmeditrecords;
  void lockrecord() override {
    // Clearing linitcompleted is how this hook refuses the record: Init() then returns false.
    if (refuse) linitcompleted = false;
  }
  void setupvalues() override { ++setups; }
  void setupvaluesedit() override { ++edits; }
  bool checkenteredvalues() override { return valid; }
  bool insertnewrec(std::optional<double> key) override {
    keys.push_back(key);
    return true;
  }
  bool updaterecord() override {
    ++updates;
    return true;
  }
  bool refuse = false, valid = true;
  int setups = 0, edits = 0, updates = 0;
  std::vector<std::optional<double>> keys;
};

TEST_F(RecordEditorTest, TheEditorSavesThroughItsHooks) {
  {
    Editor refused(app_, session_);
    refused.refuse = true;
    EXPECT_FALSE(refused.Init(false));
  }
  app_.cpkey = "id";
  app_.ctable = "payments";
  // Captured by reference below, so resetting it later makes the same generator return no key.
  std::optional<double> next_key = 41;
  app_.generatepk = [&](const std::string& t, const std::string& k) {
    EXPECT_EQ(t, "payments");
    EXPECT_EQ(k, "id");
    return next_key;
  };
  // The editor can be deleted as a result of closing. A QPointer turns null when that happens, so
  // later checks can still look at it.
  QPointer<Editor> add = new Editor(app_, session_);
  ASSERT_TRUE(add->Init(false));
  EXPECT_EQ(add->windowTitle(), "New (F2)");
  EXPECT_EQ(add->setups, 1);
  // The click takes key 41 from generatepk, passes it to insertnewrec and prepares the form again,
  // which raises setups from 1 to 2.
  QTest::mouseClick(add->cmdSave, Qt::LeftButton);
  ASSERT_EQ(add->keys.size(), 1u);
  EXPECT_EQ(add->keys[0], 41);
  EXPECT_EQ(add->setups, 2) << "ready for the next new record";
  EXPECT_FALSE(add->released());
  // With an empty key the save stops before insertnewrec and shows a transient notice, so keys
  // still has one entry.
  next_key.reset();
  QTest::mouseClick(add->cmdSave, Qt::LeftButton);
  EXPECT_EQ(add->keys.size(), 1u) << "no record without a key";
  ASSERT_FALSE(presenter_.transients.empty());
  add->valid = false;
  QTest::mouseClick(add->cmdSave, Qt::LeftButton);
  EXPECT_EQ(add->keys.size(), 1u);
  // The close box asks and never closes by itself.
  presenter_.message_answers = {app::mb::kIdNo};
  add->show();
  add->close();
  EXPECT_EQ(presenter_.messages.back().type, 36);
  EXPECT_FALSE(add->released());
  presenter_.message_answers = {app::mb::kIdYes};
  add->close();
  // isNull() comes first because released() can't be called on an editor that is already deleted.
  EXPECT_TRUE(add.isNull() || add->released()) << "Yes clicks Cancel";

  QPointer<Editor> edit = new Editor(app_, session_);
  ASSERT_TRUE(edit->Init(true));
  EXPECT_EQ(edit->windowTitle(), "Edit (F4)");
  EXPECT_EQ(edit->edits, 1);
  QTest::mouseClick(edit->cmdSave, Qt::LeftButton);
  EXPECT_EQ(edit->updates, 1);
  EXPECT_TRUE(edit.isNull() || edit->released()) << "an edited record closes the editor";
}

// An editor of a buffered table whose hooks write into the row buffer.
class BufferedEditor : public frmeditrecords {
 public:
  using frmeditrecords::frmeditrecords;
  bool insertnewrec(std::optional<double>) override {
    uint32_t recno = 0;
    return buffer->Append({{0, Value::text(name)}}, &recno).ok();
  }
  // Writes to the record the cursor stands on, so the cursor must be moved to the wanted record
  // before this runs.
  bool updaterecord() override { return buffer->ReplaceCurrent(0, Value::text(name)).ok(); }
  std::string name;
};

// Saving through the buffer: a new record saves every held row, an edited
// one its own row only; a save refused by another user's change throws the
// held record away and keeps the editor open.
TEST_F(RecordEditorTest, ABufferedEditorSavesItsRowsInOneGo) {
  table::TableSpec spec;
  spec.fields = {{"name", table::FieldType::kCharacter, 10}};
  const std::string path = dir_ / "staff.dbf";
  ASSERT_TRUE(table::CreateTable(path, spec).ok());
  table::Cursor* c = nullptr;
  ASSERT_TRUE(session_.Use(path, "staff", table::OpenOptions{}, &c).ok());
  ASSERT_TRUE(c->Append({{"name", Value::text("Anna")}}).ok());
  ASSERT_TRUE(c->Append({{"name", Value::text("Bert")}}).ok());
  std::unique_ptr<table::TableFile> other;
  // A second handle on the same file plays the other user and also shows what has really reached
  // the disk.
  ASSERT_TRUE(table::TableFile::Open(path, {}, &other).ok());
  // Refresh comes first so that rows appended through the other handle are counted. Trailing
  // blanks are dropped because the field is padded to its 10 characters.
  auto on_disk = [&](uint32_t recno) {
    Value v;
    EXPECT_TRUE(other->Refresh().ok());
    if (recno > other->record_count()) return std::string("(none)");
    EXPECT_TRUE(other->Read(recno, 0, &v).ok());
    std::string s = v.text_or_bytes();
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
  };
  table::RowBuffer buffer(*c);

  QPointer<BufferedEditor> add = new BufferedEditor(app_, session_);
  // The hooks use this pointer without a check, so it is set before anything is saved.
  add->buffer = &buffer;
  ASSERT_TRUE(add->Init(false));
  add->name = "Carl";
  QTest::mouseClick(add->cmdSave, Qt::LeftButton);
  EXPECT_EQ(on_disk(3), "Carl");
  EXPECT_FALSE(buffer.modified());
  add->Release();

  // Record 2 edited while another user changed it: refused, thrown away.
  ASSERT_TRUE(c->GoTo(2).ok());
  QPointer<BufferedEditor> edit = new BufferedEditor(app_, session_);
  edit->buffer = &buffer;
  ASSERT_TRUE(edit->Init(true));
  ASSERT_TRUE(buffer.Replace(1, 0, Value::text("Anja")).ok());  // held from elsewhere
  edit->name = "Berta";
  ASSERT_TRUE(edit->updaterecord());  // held as read, before the other user writes
  // The order makes the conflict: the buffer already holds record 2 as read with "Bert", then the
  // disk changes to "Bertil". Writing first would let the buffer read the new value.
  ASSERT_TRUE(other->Write(2, 0, Value::text("Bertil")).ok());
  EXPECT_FALSE(edit->updatetable());
  // The change held for record 1 is gone as well, which is why it is put back before the next
  // save.
  EXPECT_FALSE(buffer.modified());
  EXPECT_EQ(on_disk(2), "Bertil");
  EXPECT_FALSE(edit->released()) << "the editor stays open";

  // Saved without a conflict: only the edited row is written.
  ASSERT_TRUE(buffer.Replace(1, 0, Value::text("Anja")).ok());
  edit->name = "Bea";
  QTest::mouseClick(edit->cmdSave, Qt::LeftButton);
  EXPECT_EQ(on_disk(2), "Bea");
  EXPECT_EQ(on_disk(1), "Anna");
  // Record 1 is still listed as modified and its "Anja" is not on disk, so the save took only the
  // row being edited.
  EXPECT_EQ(buffer.ModifiedRecords(), (std::vector<uint32_t>{1}));
  EXPECT_TRUE(edit.isNull() || edit->released());
}

}  // namespace
}  // namespace orv::ui
