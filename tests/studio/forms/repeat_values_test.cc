// Repeat-value lists over tables the routines create in a temporary folder.
#include "studio/forms/repeat_values.h"

#include <QTest>

#include <filesystem>

#include <gtest/gtest.h>

#include "platform/table/index.h"
#include "platform/table/table.h"
#include "ui/controls.h"
#include "ui/cursor_model.h"
#include "ui/textboxes.h"
#include "ui_test_support.h"

namespace orv::ui {
namespace {

namespace fs = std::filesystem;
using testing::AppFixture;

// Gives a test a RepeatLists object over its own session, with folders inside the test's temporary
// directory. SetUp fills places_ before it builds the lists; a test that changes places_ later
// builds a second RepeatLists from it.
class RepeatValuesTest : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    places_.default_folder = dir_ / "repeat";
    places_.project_ini = dir_ / "project.ini";
    places_.tmp_session = dir_.folder();
    lists_ = std::make_unique<RepeatLists>(session_, places_);
  }
  void TearDown() override {
    // The lists go before the session they were built on is closed, and the base fixture is torn
    // down last.
    lists_.reset();
    session_.CloseAll();
    AppFixture::TearDown();
  }
  void Push(const Value& v, const char* field = "txtName") {
    // reppush takes the window before the container, while Values, repeat and replist take the
    // container first. Both are strings, so a swapped pair would compile and address another list.
    lists_->reppush(field, v, "frmPerson", "cntMain");
  }
  void Push(const char* v, const char* field = "txtName") { Push(Value::text(v), field); }
  std::vector<std::string> List(const char* field = "txtName") {
    return lists_->Values(field, "cntMain", "frmPerson");
  }
  std::string F3(const char* after) {
    // `after` stands for the text in the box, so the walk is tested without a widget or a key
    // event.
    Value v = lists_->repeat(Value::text(after), "txtName", "cntMain", "frmPerson");
    return v.text_or_bytes();
  }
  // Counts the table's records across lists, so a reused row shows as an unchanged number. The
  // alias must be open by then, so tests call this after a Push.
  uint32_t Rows() { return session_.Find(kRepeatAlias)->record_count(); }

  RepeatPlaces places_;
  table::Session session_;
  std::unique_ptr<RepeatLists> lists_;
};

using Strings = std::vector<std::string>;

TEST_F(RepeatValuesTest, TablesAreCreatedInTheDefaultFolderWithTheirFieldsAndTags) {
  ASSERT_TRUE(lists_->mkRepeat());
  EXPECT_EQ(lists_->folder(), dir_.folder() + "repeat/");
  std::string stored;
  ASSERT_TRUE(app::goini->GetIniEntry(stored, "Advanced", "RepeatDirectory", places_.project_ini));
  EXPECT_EQ(stored, places_.default_folder);
  const std::pair<const char*, std::vector<std::string>> tags[] = {
      {kRepeatAlias, {"DELETED", "BYFIELD", "BYSEQ"}},
      {kRepeatRAlias, {"DELETED", "BYSEQ"}},
      {kRepeatSAlias, {"DELETED", "BYSEQ"}}};
  for (const auto& [alias, names] : tags) {
    table::Cursor* c = session_.Find(alias);
    ASSERT_NE(c, nullptr) << alias;
    EXPECT_FALSE(c->file().exclusive()) << alias;
    std::vector<table::TagInfo> info;
    ASSERT_TRUE(table::ListTags(c->file(), &info).ok());
    std::vector<std::string> got;
    for (const auto& t : info) got.push_back(t.name);
    // The vectors compare in order, so the sequence of the tags is part of the expectation.
    EXPECT_EQ(got, names) << alias;
  }
  const auto& fields = session_.Find(kRepeatAlias)->file().fields();
  ASSERT_EQ(fields.size(), 5u);
  EXPECT_EQ(fields[3].type, table::FieldType::kMemo);
  EXPECT_EQ(fields[4].type, table::FieldType::kInteger);

  // A usable repeat folder of the application's is created and used.
  session_.CloseAll();
  places_.repeat_directory = dir_ / "mine";
  // The session was emptied first because both objects open their tables in it under the same
  // aliases.
  RepeatLists own(session_, places_);
  ASSERT_TRUE(own.mkRepeat());
  EXPECT_EQ(own.folder(), dir_.folder() + "mine/");
  EXPECT_TRUE(fs::exists(dir_ / "mine/Repeat.DBF"));
}

TEST_F(RepeatValuesTest, FilingRanksMostRecentFirstAndF3WalksTheList) {
  Push("first");
  Push("second");
  Push("third");
  EXPECT_EQ(List(), (Strings{"third", "second", "first"}));
  // The text in the box selects the next older value: "third" gives "second", "second" gives
  // "first". The oldest wraps round to the most recent, and an empty or unknown text starts there
  // too.
  const std::pair<const char*, const char*> f3[] = {{"", "third"},
                                                    {"third", "second"},
                                                    {"second", "first"},
                                                    {"first", "third"},
                                                    {"unknown", "third"}};
  for (const auto& [after, expected] : f3) EXPECT_EQ(F3(after), expected) << "after " << after;

  // Filing the second again moves it up and adds no row.
  Push("second");
  EXPECT_EQ(List(), (Strings{"second", "third", "first"}));
  // Counted before the pushes below, because values of other lists take rows in the same table.
  EXPECT_EQ(Rows(), 3u);
  // Lists are kept apart by field, container and window.
  lists_->reppush("txtName", Value::text("other"), "frmPlace", "cntMain");
  lists_->reppush("txtName", Value::text("other"), "frmPerson", "cntSide");
  Push("other", "txtCity");
  EXPECT_EQ(List(), (Strings{"second", "third", "first"}));
  // Filed as txtCity and read as TXTCITY: the case of the field name does not matter.
  EXPECT_EQ(List("TXTCITY"), (Strings{"other"}));
}

TEST_F(RepeatValuesTest, ASixteenthValueRetiresTheOldestAndReusesItsRow) {
  // Fifteen values fill the list without pushing one out, so "value 1" is still there as the
  // oldest.
  for (int i = 1; i <= 15; ++i) Push(Value::text("value " + std::to_string(i)));
  EXPECT_EQ(Rows(), 15u);
  EXPECT_EQ(List().back(), "value 1");
  Push("value 16");
  EXPECT_EQ(Rows(), 15u) << "the retired row is reused";
  const Strings list = List();
  ASSERT_EQ(list.size(), 15u);
  EXPECT_EQ(list.front(), "value 16");
  EXPECT_EQ(list.back(), "value 2");
  // A row retired for one list serves another.
  lists_->reppush("txtOther", Value::text("x"), "frmPerson", "cntMain");
  // The list is full, so values 17 and 18 each retire an older one and take over a row. The total
  // is 15 rows for txtName plus one for "x"; without reuse it would be 18.
  for (int i = 17; i <= 18; ++i) Push(Value::text("value " + std::to_string(i)));
  EXPECT_EQ(Rows(), 16u);
}

TEST_F(RepeatValuesTest, ValuesThatAreNeverFiled) {
  for (const char* v : {"", "   ", "0", "0.0", "0-0", "0;0", "0:0", "a=", " x= "}) {
    // The list must still be empty after each push, so a failure names the value that got in.
    Push(v);
    EXPECT_TRUE(List().empty()) << "'" << v << "'";
  }
  // Near misses of the refused zeros. NotFiled is asked directly, so these values leave no rows
  // behind to upset the count below.
  for (const char* v : {"00", "0.5", "10"}) EXPECT_FALSE(NotFiled(v)) << v;
  Push("same");
  Push("same");
  // One row proves two things: the repeated value was not filed twice, and the refused values
  // above took no row.
  EXPECT_EQ(Rows(), 1u);
  EXPECT_EQ(List(), (Strings{"same"}));
}

TEST_F(RepeatValuesTest, NumbersAreFiledAsDecimalTextAndComeBackAsNumbers) {
  Push(Value::number(42));
  Push(Value::number(7.5));
  EXPECT_EQ(List(), (Strings{"7.5", "42"}));
  // The number has to match the text it was filed as. If it did not, repeat would treat 7.5 as
  // unknown and answer the most recent value, 7.5 again, instead of 42.
  const Value next = lists_->repeat(Value::number(7.5), "txtName", "cntMain", "frmPerson");
  ASSERT_TRUE(next.is_numeric());
  EXPECT_DOUBLE_EQ(next.to_double(), 42);
}

TEST_F(RepeatValuesTest, AnEmptyListSaysSoAndAnswersEmpty) {
  EXPECT_EQ(F3(""), "");
  ASSERT_EQ(presenter_.messages.size(), 1u);
  EXPECT_EQ(presenter_.messages[0].text, "No repeat values found for this field.");
  EXPECT_EQ(presenter_.messages[0].title, "Slideshow Viewer 1.0");
  // replist reports an empty list as repeat does, which takes the message count from one to two.
  EXPECT_EQ(lists_->replist(Value::text(""), "txtName", "cntMain", "frmPerson").text_or_bytes(),
            "");
  EXPECT_EQ(presenter_.messages.size(), 2u);
}

TEST_F(RepeatValuesTest, TheListWindowAnswersTheChosenRowsFullValue) {
  const std::string long_value(130, 'L');
  Push("first");
  Push(Value::text(long_value));
  Push("third");
  int shown = 0;
  lists_->show_list = [&](frmCTRLF3list& window) {
    ++shown;
    window.show();
    // A failed ASSERT here leaves the callback, not the test, so the checks after replist still
    // run.
    ASSERT_EQ(window.grdList->model()->rowCount(), 3);
    EXPECT_EQ(window.grdList->model()->index(0, 0).data().toString(), "third");
    // Most recent first, the rows are "third", the long value and "first", so row 1 is the one
    // longer than the list displays.
    window.grdList->setCurrentIndex(window.grdList->model()->index(1, 0));
    QTest::mouseClick(window.cmdOK, Qt::LeftButton);
  };
  const Value chosen = lists_->replist(Value::text(""), "txtName", "cntMain", "frmPerson");
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(chosen.text_or_bytes(), long_value) << "the whole value, not its first 100 characters";
  // The table behind the window is temporary: its alias is closed and its file deleted by the time
  // replist returns.
  EXPECT_FALSE(session_.Used(kChoiceAlias));
  EXPECT_FALSE(fs::exists(dir_ / "curList.dbf"));

  lists_->show_list = [&](frmCTRLF3list& window) {
    QTest::mouseClick(window.cmdCancel, Qt::LeftButton);
  };
  EXPECT_EQ(lists_->replist(Value::text(""), "txtName", "cntMain", "frmPerson").text_or_bytes(),
            "");
}

// The boxes reach the lists through the host: a changed value is filed when
// the box is left, F3 walks the list, Ctrl+F3 offers the whole list.
TEST_F(RepeatValuesTest, TextBoxKeysReachTheListsThroughTheHost) {
  RepeatListsHost host(*lists_);
  TextBoxHost* before = install_text_box_host(&host);
  // Locals are destroyed in reverse order: first the form, then this guard, then the host. The
  // boxes therefore have a host to the end, and the earlier one is back before `host` goes, also
  // when an ASSERT returns early.
  struct Restore {
    TextBoxHost* host;
    ~Restore() { install_text_box_host(host); }
  } restore{before};
  QWidget form;
  // The object names of window, container and box are what the list is found by, so they repeat
  // the defaults of Push and List.
  form.setObjectName("frmPerson");
  auto* container = new QWidget(&form);
  container->setObjectName("cntMain");
  auto* box = new mytextbox(container);
  box->setObjectName("txtName");
  box->setReadOnly(false);
  auto* other = new mytextbox(container);
  other->setObjectName("txtOther");
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  for (const char* typed : {"anna", "berta"}) {
    box->setFocus();
    box->clear();
    QTest::keyClicks(box, typed);
    other->setFocus();  // leaving files the changed value
  }
  EXPECT_EQ(List(), (Strings{"berta", "anna"}));

  box->setFocus();
  // An empty box makes the first F3 start at the most recent value; the following ones go on from
  // the text the previous one left.
  box->clear();
  QTest::keyClick(box, Qt::Key_F3);
  EXPECT_EQ(box->text(), "berta");
  QTest::keyClick(box, Qt::Key_F3);
  EXPECT_EQ(box->text(), "anna");
  QTest::keyClick(box, Qt::Key_F3);
  EXPECT_EQ(box->text(), "berta");  // after the oldest, the most recent again

  int shown = 0;
  lists_->show_list = [&](frmCTRLF3list& window) {
    ++shown;
    window.show();
    // Row 1 is "anna", while the box holds "berta", so a choice that was not taken over would
    // show.
    window.grdList->setCurrentIndex(window.grdList->model()->index(1, 0));
    QTest::mouseClick(window.cmdOK, Qt::LeftButton);
  };
  QTest::keyClick(box, Qt::Key_F3, Qt::ControlModifier);
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(box->text(), "anna");
  EXPECT_TRUE(box->rlchanged);
}

}  // namespace
}  // namespace orv::ui
