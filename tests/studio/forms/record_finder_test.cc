// The record toolbar, the find dialog and its conditions over a small table
// made with the engine.
#include "studio/forms/record_finder.h"

#include <QMenu>
#include <QPointer>
#include <QRadioButton>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "platform/table/table.h"
#include "ui_test_support.h"

namespace orv::ui {
namespace {

using table::FieldType;
using testing::AppFixture;

// Gives each test its own session and, on request, a small people table. The ages do not follow
// record order (1, 5, 7, 3, 9), so a search result shows which record was met first.
class RecordFinderTest : public AppFixture {
 protected:
  void TearDown() override {
    session_.CloseAll();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    AppFixture::TearDown();
  }
  // people.dbf: name, age, born, notes, alive; `count` of the rows below.
  void MakePeople(int count = 5) {
    table::TableSpec spec;
    // photo gets no value in any row. It is there so that the find dialog meets a general field,
    // which it has to leave out.
    spec.fields = {{"name", FieldType::kCharacter, 20}, {"age", FieldType::kNumeric, 5},
                   {"born", FieldType::kDate, 8},       {"notes", FieldType::kMemo, 4},
                   {"alive", FieldType::kLogical, 1},   {"photo", FieldType::kGeneral, 4}};
    ASSERT_TRUE(table::CreateTable(dir_ / "people.dbf", spec).ok());
    table::Cursor* c = nullptr;
    ASSERT_TRUE(session_.Use(dir_ / "people.dbf", "people", table::OpenOptions{}, &c).ok());
    const std::tuple<const char*, int, Date, const char*, bool> rows[] = {
        {"Anna", 1, {1950, 3, 1}, "Born in Oslo", true},
        {"bert", 5, {1960, 7, 15}, "born in Bergen", false},
        {"Carl", 7, {1970, 1, 2}, "Sailor", true},
        {"Dora", 3, {1980, 12, 31}, "", false},
        {"Emil", 9, {1990, 6, 6}, "Farmer", true}};
    // count must not exceed the five rows above, since it is used as an index without a check.
    for (int i = 0; i < count; ++i) {
      const auto& [name, age, born, notes, alive] = rows[i];
      ASSERT_TRUE(c->Append({{"name", Value::text(name)},
                             {"age", Value::number(age)},
                             {"born", Value::date(born)},
                             {"notes", Value::text(notes)},
                             {"alive", Value::logical(alive)}})
                      .ok());
    }
    // Appending moves the pointer, so it is put back and every test starts on the first record.
    ASSERT_TRUE(c->GoTop().ok());
  }
  // Looks the cursor up by alias on each call, so no pointer is kept beside the session.
  table::Cursor* People() { return session_.Find("people"); }
  std::string Name() {
    Value v;
    EXPECT_TRUE(People()->Get("name", &v).ok());
    std::string s = v.text_or_bytes();
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
  }
  table::Session session_;
};

struct Buttons {
  bool top, prev, next, bottom, del;
};
// The braces fill Buttons by position, so the order here must match the order of its members.
Buttons Read(const mainapptoolbar& t) {
  return {t.cmdTop->isEnabled(), t.cmdPrev->isEnabled(), t.cmdNext->isEnabled(),
          t.cmdBottom->isEnabled(), t.cmdDelete->isEnabled()};
}

TEST_F(RecordFinderTest, ToolbarButtonsFitTheRecord) {
  MakePeople(3);
  mainapptoolbar bar(session_);
  EXPECT_EQ(bar.cworkarea, "PEOPLE") << "the current alias, as the engine names it";
  EXPECT_TRUE(bar.windowTitle().isEmpty());
  // Its members in order: picture buttons and separators between the groups.
  QStringList members;
  // Actions are turned back into their widgets, because the object names and types compared below
  // belong to the widgets.
  for (QAction* a : bar.actions()) {
    QWidget* w = bar.widgetForAction(a);
    ASSERT_TRUE(qobject_cast<mytoolbarbuttons*>(w) || qobject_cast<myseparator*>(w))
        << a->objectName().toStdString();
    members << w->objectName();
  }
  EXPECT_EQ(members.join(' '),
            "cmdNew cmdEdit cmdDelete sepMTB1 cmdFind cmdFindAgain sepMTB2 cmdTop cmdPrev "
            "cmdNext cmdBottom sepMTB3 cmdHelp sepMTB4 cmdExit");
  // First and Previous are off on record 1, Next and Last are off on record 3, and the middle
  // record has all of them on.
  struct Case {
    uint32_t recno;
    Buttons expected;
  } cases[] = {{1, {false, false, true, true, true}},
               {2, {true, true, true, true, true}},
               {3, {true, true, false, false, true}}};
  for (const Case& c : cases) {
    ASSERT_TRUE(People()->GoTo(c.recno).ok());
    bar.refreshbuttons();
    const Buttons b = Read(bar);
    EXPECT_EQ(b.top, c.expected.top) << c.recno;
    EXPECT_EQ(b.prev, c.expected.prev) << c.recno;
    EXPECT_EQ(b.next, c.expected.next) << c.recno;
    EXPECT_EQ(b.bottom, c.expected.bottom) << c.recno;
  }
  // Previous on the first and Next on the last keep the pointer.
  QTest::mouseClick(bar.cmdTop, Qt::LeftButton);
  QTest::mouseClick(bar.cmdPrev, Qt::LeftButton);
  EXPECT_EQ(People()->recno(), 1u);
  QTest::mouseClick(bar.cmdBottom, Qt::LeftButton);
  EXPECT_EQ(People()->recno(), 3u);
  EXPECT_FALSE(bar.cmdNext->isEnabled());
  // A disabled button ignores clicks, so it is enabled by hand to reach the handler. The handler
  // must keep record 3, not run into the end of the table, and disable the button again.
  bar.cmdNext->setEnabled(true);
  QTest::mouseClick(bar.cmdNext, Qt::LeftButton);
  EXPECT_EQ(People()->recno(), 3u);
  EXPECT_FALSE(People()->eof());
  EXPECT_FALSE(bar.cmdNext->isEnabled());

  // At the end of the table only New and Help.
  ASSERT_TRUE(People()->GoBottom().ok());
  // One step past the last record puts the cursor at the end of the table, where there is no
  // current record to edit or delete.
  ASSERT_TRUE(People()->Skip(1).ok());
  bar.refreshbuttons();
  EXPECT_TRUE(bar.cmdNew->isEnabled() && bar.cmdHelp->isEnabled());
  EXPECT_FALSE(bar.cmdEdit->isEnabled() || bar.cmdDelete->isEnabled() || bar.cmdTop->isEnabled() ||
               bar.cmdExit->isEnabled());
}

TEST_F(RecordFinderTest, OneRecordDisablesFirstAndPreviousOnly) {
  MakePeople(1);
  mainapptoolbar bar(session_);
  bar.refreshbuttons();
  const Buttons b = Read(bar);
  EXPECT_FALSE(b.top);
  EXPECT_FALSE(b.prev);
  // Next and Last stay enabled although the only record is also the last one, unlike on record 3
  // of a three-record table.
  EXPECT_TRUE(b.next);
  EXPECT_TRUE(b.bottom);
}

TEST_F(RecordFinderTest, ShortcutEntriesClickTheirButtons) {
  MakePeople(2);
  mainapptoolbar bar(session_);
  std::vector<std::pair<std::string, bool>> calls;
  // The handler receives the alias and a flag that tells the two entries apart: false for New,
  // true for Edit.
  bar.tbrhndr = [&](const std::string& area, bool edit) { calls.push_back({area, edit}); };
  const QList<QAction*> entries = bar.shortcut()->actions();
  ASSERT_EQ(entries.size(), 6);
  EXPECT_EQ(entries[4]->text(), "Find again (CTRL+F7)");
  EXPECT_EQ(entries[4]->shortcut(), QKeySequence("Ctrl+F7"));
  entries[0]->trigger();
  entries[1]->trigger();
  EXPECT_EQ(calls,
            (std::vector<std::pair<std::string, bool>>{{"PEOPLE", false}, {"PEOPLE", true}}));
  EXPECT_EQ(bar.cmdNew->toolTip(), "New (F2)");
  EXPECT_EQ(bar.cmdTop->toolTip(), "First record");
}

TEST_F(RecordFinderTest, DeleteAsksLogsOnlyWhatWasDeletedAndMovesOn) {
  MakePeople(3);
  mainapptoolbar bar(session_);
  // The log file is written to this folder, and ctable is the table name that appears in its
  // lines.
  bar.home_path = dir_.folder();
  bar.ctable = "people";
  ASSERT_TRUE(People()->GoTo(2).ok());
  presenter_.message_answers = {app::mb::kIdNo};
  QTest::mouseClick(bar.cmdDelete, Qt::LeftButton);
  ASSERT_EQ(presenter_.messages.size(), 1u);
  EXPECT_EQ(presenter_.messages[0].text, "Delete current record?");
  EXPECT_EQ(presenter_.messages[0].title, "Warning ");
  EXPECT_EQ(presenter_.messages[0].type, 292);
  EXPECT_FALSE(People()->Deleted());
  EXPECT_FALSE(std::filesystem::exists(dir_ / "applog.txt"));

  // Two answers are queued, one for each of the two deletions that follow.
  presenter_.message_answers = {app::mb::kIdYes, app::mb::kIdYes};
  QTest::mouseClick(bar.cmdDelete, Qt::LeftButton);
  EXPECT_EQ(People()->recno(), 3u) << "on to the next record";
  bool deleted = false;
  // The pointer has already moved to record 3, so the deletion mark of record 2 is read from the
  // file by number.
  ASSERT_TRUE(People()->file().IsDeleted(2, &deleted).ok());
  EXPECT_TRUE(deleted);
  // There is no next record after number 3, so moving on would end past the table. The pointer has
  // to come back to a record instead.
  QTest::mouseClick(bar.cmdDelete, Qt::LeftButton);  // the last record
  EXPECT_FALSE(People()->eof()) << "back to the last one";
  std::ifstream log(dir_ / "applog.txt");
  std::stringstream text;
  text << log.rdbuf();
  EXPECT_NE(text.str().find("№ 2 из таблицы people"), std::string::npos) << text.str();
  EXPECT_NE(text.str().find("№ 3 из таблицы people"), std::string::npos) << text.str();
}

// Saving the buffered tables: a record another user changed asks once per
// table (No reverts it, Yes overwrites), a record in use stops with its
// message, a buffered deletion is saved and logged.
TEST_F(RecordFinderTest, UpdaterowsSavesBufferedTablesAndReportsWhatStoppedThem) {
  MakePeople(3);
  mainapptoolbar bar(session_);
  bar.cworkarea = "people";
  table::RowBuffer buffer(*People());
  // The second entry has no buffer. It must be passed over, since the first save below still
  // returns true with no message.
  bar.buffered_tables = {{"people", &buffer}, {"unbuffered", nullptr}};
  std::unique_ptr<table::TableFile> other;
  ASSERT_TRUE(table::TableFile::Open(dir_ / "people.dbf", {}, &other).ok());
  const int name = People()->file().FieldIndex("name"), age = People()->file().FieldIndex("age");
  // Reads through the second handle after a refresh, so the result is what is stored on disk and
  // not what the buffer holds.
  auto disk_age = [&](uint32_t recno) {
    Value v;
    EXPECT_TRUE(other->Refresh().ok());
    EXPECT_TRUE(other->Read(recno, age, &v).ok());
    return static_cast<int>(v.to_double());
  };

  // Nothing in the way: saved, no question.
  ASSERT_TRUE(buffer.Replace(1, age, Value::number(11)).ok());
  EXPECT_TRUE(bar.updaterows());
  EXPECT_TRUE(presenter_.messages.empty());
  EXPECT_EQ(disk_age(1), 11);

  // Changed by another user since it was read: No keeps theirs and reverts ours.
  ASSERT_TRUE(buffer.Replace(2, age, Value::number(22)).ok());
  // The other user changes the name while the buffer holds a new age. The conflict still arises,
  // so it is judged for the whole record and not field by field.
  ASSERT_TRUE(other->Write(2, name, Value::text("Berta")).ok());
  presenter_.message_answers = {app::mb::kIdNo};
  EXPECT_FALSE(bar.updaterows());
  ASSERT_EQ(presenter_.messages.size(), 1u);
  EXPECT_EQ(presenter_.messages[0].text,
            "Data has been changed by another user. Overwrite changes with your edits?");
  EXPECT_EQ(presenter_.messages[0].type, 52);
  EXPECT_FALSE(buffer.modified());
  // The age on disk is still 5 from the original row, so 22 was never written.
  EXPECT_EQ(disk_age(2), 5);
  // Yes overwrites.
  ASSERT_TRUE(buffer.Replace(2, age, Value::number(22)).ok());
  // The name is changed again after the buffer has taken the record, which makes a new conflict
  // for the second answer.
  ASSERT_TRUE(other->Write(2, name, Value::text("Bert")).ok());
  // Cleared so that the count below covers this save alone.
  presenter_.messages.clear();
  presenter_.message_answers = {app::mb::kIdYes};
  EXPECT_TRUE(bar.updaterows());
  EXPECT_EQ(presenter_.messages.size(), 1u);
  EXPECT_EQ(disk_age(2), 22);

  // A record in use: the save stops with the reason, the changes are reverted.
  ASSERT_TRUE(buffer.Replace(3, age, Value::number(33)).ok());
  // The lock belongs to the other handle, so the save can't write record 3. Its age stays 7 and
  // the held 33 is dropped.
  ASSERT_TRUE(other->LockRecord(3).ok());
  presenter_.messages.clear();
  EXPECT_FALSE(bar.updaterows());
  ASSERT_EQ(presenter_.messages.size(), 1u);
  EXPECT_EQ(presenter_.messages[0].text, "Failed to update table: Record in use by another user");
  EXPECT_FALSE(buffer.modified());
  EXPECT_EQ(disk_age(3), 7);
  other->UnlockRecord(3);

  // Delete on a buffered table saves the deletion through updaterows: the
  // deleted current record alone, overwriting, without a question; another
  // held change, even one in conflict, stays held.
  ASSERT_TRUE(buffer.Replace(2, age, Value::number(20)).ok());
  // Record 2 is now in conflict: the buffer holds age 20 while the name on disk has changed. If
  // the deletion saved the whole buffer, this record would raise the overwrite question.
  ASSERT_TRUE(other->Write(2, name, Value::text("Bertil")).ok());
  bar.home_path = dir_.folder();
  bar.ctable = "people";
  ASSERT_TRUE(People()->GoTo(1).ok());
  presenter_.messages.clear();
  presenter_.message_answers = {app::mb::kIdYes};
  QTest::mouseClick(bar.cmdDelete, Qt::LeftButton);
  ASSERT_EQ(presenter_.messages.size(), 1u);
  EXPECT_EQ(presenter_.messages[0].text, "Delete current record?");
  bool deleted = false;
  ASSERT_TRUE(other->IsDeleted(1, &deleted).ok());
  EXPECT_TRUE(deleted);
  EXPECT_TRUE(std::filesystem::exists(dir_ / "applog.txt"));
  // Record 2 is still held with age 20 and the disk still has the 22 saved earlier, so deleting
  // record 1 left it alone.
  EXPECT_EQ(buffer.ModifiedRecords(), (std::vector<uint32_t>{2}));
  EXPECT_EQ(disk_age(2), 22);
}

// A presenter that lets another user act while the question is up.
class ActingPresenter : public app::ScriptedPresenter {
 public:
  std::function<void()> on_question;
  int Message(const app::MessageRequest& request) override {
    // Runs before the scripted answer is returned, so its action falls between the discovery of
    // the conflict and the forced save. It runs for every message, not only for questions.
    if (on_question) on_question();
    return ScriptedPresenter::Message(request);
  }
};

// A table of a database: the conflict asks the same question, and a forced
// save that fails again says it could not force the updates; the table's
// changes are reverted and the tables after it are not saved.
TEST_F(RecordFinderTest, UpdaterowsInADatabaseReportsAForcedSaveThatFailsAgain) {
  MakePeople(3);
  {
    // Header byte 28, bit 0x04: the table belongs to a database container.
    std::fstream f(dir_ / "people.dbf", std::ios::in | std::ios::out | std::ios::binary);
    f.seekg(28);
    const char flags = static_cast<char>(f.get() | 0x04);
    // Reading the byte moved the position on, so it is set back to 28. A file stream also needs a
    // seek between reading and writing.
    f.seekp(28);
    f.put(flags);
  }
  table::Cursor* c = nullptr;
  // The file is opened again under a second alias after the header was changed, so this cursor
  // sees the database bit.
  ASSERT_TRUE(session_.Use(dir_ / "people.dbf", "members", table::OpenOptions{}, &c).ok());
  ASSERT_TRUE(c->file().in_database());
  // Selects a known work area, so the test can tell afterwards that updaterows left the selection
  // as it was.
  ASSERT_TRUE(session_.Select("people").ok());
  const int area = session_.selected_area();
  mainapptoolbar bar(session_);
  // Each buffer works on its own opening of the same file. members will hold record 2 and people
  // record 3, so only members meets the conflict.
  table::RowBuffer members(c->file()), people(*People());
  bar.buffered_tables = {{"members", &members}, {"people", &people}};
  std::unique_ptr<table::TableFile> other;
  ASSERT_TRUE(table::TableFile::Open(dir_ / "people.dbf", {}, &other).ok());
  const int name = c->file().FieldIndex("name"), age = c->file().FieldIndex("age");
  ASSERT_TRUE(members.Replace(2, age, Value::number(22)).ok());
  ASSERT_TRUE(people.Replace(3, age, Value::number(33)).ok());
  ASSERT_TRUE(other->Write(2, name, Value::text("Berta")).ok());

  ActingPresenter acting;
  acting.message_answers = {app::mb::kIdYes};
  // Locks record 2 while the question is up, so the Yes leads to a forced save that can't write.
  // The failure message calls this again, and the lock has to succeed for the handle that already
  // has it.
  acting.on_question = [&] { ASSERT_TRUE(other->LockRecord(2).ok()); };
  app::install_presenter(&acting);
  const bool saved = bar.updaterows();
  // Restored before any check, because a failing ASSERT leaves the test at once and would leave a
  // pointer to the local presenter installed.
  app::install_presenter(&presenter_);
  EXPECT_FALSE(saved);
  ASSERT_EQ(acting.messages.size(), 2u);
  EXPECT_EQ(acting.messages[0].text,
            "Data has been changed by another user. Overwrite changes with your edits?");
  EXPECT_EQ(acting.messages[1].text, "Failed to update table: Could not force table updates.");
  EXPECT_EQ(acting.messages[1].type, 48);
  EXPECT_FALSE(members.modified());
  EXPECT_TRUE(people.modified()) << "the table after the failed one is left unsaved";
  EXPECT_EQ(session_.selected_area(), area);
  Value v;
  ASSERT_TRUE(other->Refresh().ok());
  ASSERT_TRUE(other->Read(2, age, &v).ok());
  // Both ages on disk are the original 5 and 7: the failed table wrote nothing and the one after
  // it was not reached.
  EXPECT_EQ(v.to_double(), 5);
  ASSERT_TRUE(other->Read(3, age, &v).ok());
  EXPECT_EQ(v.to_double(), 7);
}

TEST_F(RecordFinderTest, ConditionsTestAndConvertTheTypedValues) {
  // An empty warning means the value was accepted. "1;5" has no comma and "1,5,7" has two, so both
  // get the comma warning, while "1e3" passes as a number.
  struct Case {
    char type;
    const char* op;
    const char* typed;
    const char* warning;
  } cases[] = {
      {'N', "Between", "1;5", "Please use one and only one comma to seperate your search values"},
      {'N', "Between", "1,5,7", "Please use one and only one comma to seperate your search values"},
      {'L', "=", "yes", "Please enter either 'T' or 'F'"},
      {'N', "=", "12a", "Please enter numeric data"},
      {'N', ">", "1e3", ""},
      {'L', "<>", "f", ""},
      {'C', "=", "\"O'Brien\"", ""},
  };
  for (const Case& c : cases) {
    FieldAndValue row{"Field", "", "", c.type, "F", {}};
    EXPECT_EQ(SetCondition(row, c.op, c.typed), c.warning) << c.type << c.op << c.typed;
  }
  FieldAndValue text{"Name", "", "", 'C', "NAME", {}};
  // The outer blanks and double quotes go, and so does the apostrophe inside the name, which
  // leaves OBrien.
  ASSERT_EQ(SetCondition(text, "=", " \"O'Brien\" "), "");
  EXPECT_EQ(text.values[0].as_text(), "OBrien") << "quote marks removed";
  FieldAndValue born{"Born", "", "", 'D', "BORN", {}};
  // The braces around the first date are optional. Dates are read month first, so 01/02/1970
  // becomes 2 January 1970.
  ASSERT_EQ(SetCondition(born, "Between", "{01/02/1970},12/31/1980"), "");
  ASSERT_EQ(born.values.size(), 2u);
  EXPECT_EQ(born.values[0].as_date(), (Date{1970, 1, 2}));
  // Clearing a condition is not an error: the warning is empty and so is the operator left in the
  // row.
  ASSERT_EQ(SetCondition(born, "=", ""), "");
  EXPECT_TRUE(born.op.empty()) << "an empty value removes the condition";

  EXPECT_EQ(OperatorsForType('L'), (std::vector<std::string>{"=", "<>"}));
  EXPECT_EQ(OperatorsForType('M').back(), "$");
  EXPECT_EQ(OperatorsForType('D').back(), "Between");
  // Between doubles the date mask, with a comma between the two halves. Numbers get no mask.
  EXPECT_EQ(InputMaskFor('D', "Between"), "99/99/9999,99/99/9999");
  EXPECT_EQ(InputMaskFor('T', "="), "99/99/9999");
  EXPECT_EQ(InputMaskFor('N', "="), "");
}

class FindDialogTest : public RecordFinderTest {
 protected:
  void SetUp() override {
    RecordFinderTest::SetUp();
    MakePeople();
    // The two left-out fields test different reasons: PHOTO has a caption but is a general field,
    // while ALIVE has a usable type but an empty caption.
    form_ = new frmfind(session_, [](const std::string& field) {
      return field == "PHOTO" ? "Photo" : field == "ALIVE" ? "" : "Field " + field;
    });
    ASSERT_TRUE(form_->Init());
    form_->show();
  }
  void TearDown() override {
    // A successful search may already have deleted the form, hence the check. It is released
    // before the base fixture closes the tables it works on.
    if (form_) form_->Release();
    RecordFinderTest::TearDown();
  }
  // Goes through the controls as a user would. The field is selected before the value is typed,
  // because the selection sets the input mask.
  void Condition(const char* field, const char* op, const char* value) {
    const auto items = form_->lstField->findItems(QString("Field ") + field, Qt::MatchExactly);
    ASSERT_EQ(items.size(), 1) << field;
    form_->lstField->setCurrentItem(items[0]);
    form_->cmbOperator->setCurrentIndex(form_->cmbOperator->findText(op));
    // findText gives -1 when the operator is not offered for the field, and this check catches
    // that.
    ASSERT_GE(form_->cmbOperator->currentIndex(), 0) << op;
    form_->txtValue->clear();
    QTest::keyClicks(form_->txtValue, value);
    QTest::mouseClick(form_->cmdAdd, Qt::LeftButton);
  }
  // A search that finds a record closes the form, so a deleted or released form counts as success
  // and an open one as a miss.
  bool Find() {
    QTest::mouseClick(form_->cmdFind, Qt::LeftButton);
    return form_.isNull() || form_->released();
  }
  QPointer<frmfind> form_;
};

TEST_F(FindDialogTest, FieldsWithCaptionsExceptGeneralOnesAreSearchable) {
  std::vector<std::string> names;
  for (const auto& r : form_->gaFieldAndValue) names.push_back(r.name);
  EXPECT_EQ(names, (std::vector<std::string>{"NAME", "AGE", "BORN", "NOTES"}));
  frmfind none(session_, [](const std::string&) { return std::string(); });
  EXPECT_FALSE(none.Init()) << "no field has a caption";
}

TEST_F(FindDialogTest, OrFindsEitherAndOnlyBoth) {
  Condition("NAME", "=", "carl");
  Condition("AGE", "=", "5");
  EXPECT_EQ(form_->lstField->topLevelItem(1)->text(2), "5");
  // Carl is record 3 and age 5 belongs to bert in record 2. Either condition is enough, so the
  // earlier record wins.
  form_->optor->setChecked(true);
  ASSERT_TRUE(Find());
  EXPECT_EQ(Name(), "bert") << "the first record meeting either";
}

TEST_F(FindDialogTest, AndNeedsBothAndAMissLeavesThePointer) {
  ASSERT_TRUE(People()->GoTo(4).ok());
  Condition("NAME", "=", "carl");
  Condition("AGE", "=", "5");
  EXPECT_FALSE(Find());
  EXPECT_EQ(People()->recno(), 4u);
  EXPECT_EQ(presenter_.transients.back(), "Record not found");
  // The new value replaces the 5 set before instead of adding a third condition. Carl in record 3
  // is then found although the pointer stood on 4, so the search starts at the top.
  Condition("AGE", "=", "7");
  ASSERT_TRUE(Find());
  EXPECT_EQ(Name(), "Carl");
}

TEST_F(FindDialogTest, BetweenIncludesBothEnds) {
  // With ages 1, 5, 7, 3, 9 the first in 5 to 9 is bert at the lower end, and the only one in 2 to
  // 3 is Dora at the upper end.
  const std::pair<const char*, const char*> ranges[] = {{"5,9", "bert"}, {"2,3", "Dora"}};
  for (const auto& [range, name] : ranges) {
    // The first successful search closed the form, so the second range needs a new one.
    if (form_.isNull()) {
      form_ = new frmfind(session_, [](const std::string& f) { return "Field " + f; });
      ASSERT_TRUE(form_->Init());
    }
    Condition("AGE", "Between", range);
    ASSERT_TRUE(Find()) << range;
    EXPECT_EQ(Name(), name) << range;
  }
}

TEST_F(FindDialogTest, CharacterConditionsIgnoreCaseUnlessAskedMemoAlwaysRespectsIt) {
  // Starting on the last record shows again that the search begins at the top. Anna's note has
  // "Born" with a capital and comes first, so stopping at bert proves that case counted.
  ASSERT_TRUE(People()->GoTo(5).ok());
  Condition("NOTES", "$", "born");  // memo: case respected
  ASSERT_TRUE(Find());
  EXPECT_EQ(Name(), "bert");

  form_ = new frmfind(session_, [](const std::string& f) { return "Field " + f; });
  ASSERT_TRUE(form_->Init());
  form_->chkCase->setChecked(true);
  Condition("NAME", "=", "BERT");
  EXPECT_FALSE(Find()) << "case checked";
  // Only the check box changes here. The condition survives the failed search, and "BERT" now
  // matches the stored "bert".
  form_->chkCase->setChecked(false);
  ASSERT_TRUE(Find());
  EXPECT_EQ(Name(), "bert");
}

TEST_F(FindDialogTest, WarningsAndNotices) {
  QTest::mouseClick(form_->cmdAdd, Qt::LeftButton);
  EXPECT_EQ(presenter_.transients.back(), "Please select the field first");
  EXPECT_FALSE(Find());
  EXPECT_EQ(presenter_.transients.back(), "Nothing to find");
  Condition("AGE", "=", "old");
  ASSERT_FALSE(presenter_.messages.empty());
  EXPECT_EQ(presenter_.messages.back().text, "Please enter numeric data");
  EXPECT_EQ(presenter_.messages.back().type, 48);
  EXPECT_EQ(presenter_.messages.back().title, "Warning");
  // A date field takes the date mask; an impossible date is reported by the search.
  const auto items = form_->lstField->findItems("Field BORN", Qt::MatchExactly);
  form_->lstField->setCurrentItem(items[0]);
  EXPECT_EQ(form_->txtValue->inputMask().toStdString().substr(0, 10), "99/99/9999");
  // The mask supplies the slashes, so only digits are typed and the value becomes 13/45/1990. The
  // mask lets it in, and the search is what rejects it.
  Condition("BORN", "=", "13451990");
  EXPECT_FALSE(Find());
  EXPECT_EQ(presenter_.messages.back().text,
            "You might have enter an invalid value or operator for this field, please re-enter");
  EXPECT_EQ(presenter_.messages.back().title, "Error");
  // Takes the place of the impossible date, so the same form can go on to find Dora, born on
  // 12/31/1980.
  Condition("BORN", "=", "12311980");
  ASSERT_TRUE(Find());
  EXPECT_EQ(Name(), "Dora");
}

TEST_F(RecordFinderTest, TableViewerShowsTheHeaderAndDisablesTheWindowBelow) {
  MakePeople(2);
  QPointer<myform> below = new myform;
  ASSERT_TRUE(below->Init());
  below->show();
  QPointer<frmdictionaryview> viewer =
      new frmdictionaryview(session_, "people", "Here goes the header");
  ASSERT_TRUE(viewer->Init());
  viewer->show();
  // Called directly, so the test does not depend on the platform giving the window focus.
  viewer->Activate();
  EXPECT_EQ(viewer->Lblgridsheader1->text(), "Here goes the header");
  EXPECT_EQ(viewer->grdViewDict->model()->rowCount(), 2);
  EXPECT_FALSE(below->isEnabled());
  // Releasing the viewer must enable the window below again, or that window would stay unusable
  // once the viewer is gone.
  viewer->Release();
  EXPECT_TRUE(below->isEnabled());
  below->Release();
}

}  // namespace
}  // namespace orv::ui
