// The sorted value list of mylistbox and the Up-arrow press the rotating
// choice leaves in the keyboard buffer.
#include <QTest>

#include <gtest/gtest.h>

#include "ui/compound_controls.h"
#include "ui/controls.h"
#include "ui/myform.h"
#include "ui_test_support.h"

namespace orv::ui {
namespace {

using testing::AppFixture;
using testing::WaitUntil;

QStringList Rows(const mylistbox& list) {
  QStringList out;
  for (int i = 0; i < list.count(); ++i) out << list.item(i)->text();
  return out;
}

TEST(ListBoxTest, ValueListRowsAreSortedAndTheValueIsTheRowNumber) {
  mylistbox list;
  list.SetValueList({"Petrov", "ivanov", "Sidorov", "Abramov", "Ivanova"});
  EXPECT_EQ(Rows(list), (QStringList{"Abramov", "ivanov", "Ivanova", "Petrov", "Sidorov"}));
  EXPECT_EQ(list.value(), 0);  // none chosen
  list.value_assign(3);
  EXPECT_EQ(list.currentItem()->text(), "Ivanova");
  EXPECT_EQ(list.value(), 3);
  // Row numbers count in the sorted order, also for the disabled marker.
  EXPECT_TRUE(list.disableitem(2));
  EXPECT_EQ(list.item(1)->text(), "\\ivanov");
  EXPECT_TRUE(list.enableitem(2));
  EXPECT_EQ(list.item(1)->text(), "ivanov");
  EXPECT_FALSE(list.disableitem(6));
  // A new list replaces the old one.
  list.SetValueList({"b", "a"});
  EXPECT_EQ(Rows(list), (QStringList{"a", "b"}));
  EXPECT_EQ(list.value(), 0);
}

class Choices : public cnttimeentry {
 public:
  void filllist() override { iaclist = {"Morning", "Noon", "Evening"}; }
};

using ChoiceTest = AppFixture;

TEST_F(ChoiceTest, UpArrowLeftInTheKeyboardBufferReachesTheFocusedControlOnceActive) {
  auto* f = new myform;
  f->resize(300, 120);
  auto* c = new Choices;
  c->setParent(f);
  c->setGeometry(10, 10, 200, 24);
  c->txtPortion->setFocus();
  ASSERT_TRUE(f->Init());
  ASSERT_TRUE(c->created());
  QCoreApplication::processEvents();
  EXPECT_EQ(c->choice(), "Morning");  // nothing read before the window is active
  f->show();
  f->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(f));
  EXPECT_TRUE(WaitUntil([&] { return c->choice() == "Noon"; }));
  // Only once.
  QCoreApplication::processEvents();
  f->activateWindow();
  QCoreApplication::processEvents();
  EXPECT_EQ(c->choice(), "Noon");
  f->Release();
}

}  // namespace
}  // namespace orv::ui
