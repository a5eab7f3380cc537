/*
 * Drives the controls that are built from several parts: input fields, the rotating choice, time
 * and date entry, and the option group. Most tests make a form, put the control on it, set its
 * properties and then call Init, which sets the control up, before using it through keys, values
 * or method calls. The form is released at the end. Complaints to the user are read from the
 * presenter of the shared fixture.
 */
#include "ui/compound_controls.h"

#include <QTest>

#include <gtest/gtest.h>

#include "ui/myform.h"
#include "ui/resizer.h"
#include "ui_test_support.h"

namespace orv::ui {
namespace {

using testing::AppFixture;

// Stands in for a concrete choice list: the base class asks filllist for its entries, and this
// override hands over whatever the test put into items. They have to be set before the form's
// Init.
class Choices : public cnttimeentry {
 public:
  QStringList items;
  void filllist() override { iaclist = items; }
};

class CompoundTest : public AppFixture {
 protected:
  // The fixed size is the starting point for the scaling test. The caller owns the form and ends
  // it with Release.
  myform* Form() {
    auto* f = new myform;
    f->resize(400, 300);
    return f;
  }
};

TEST_F(CompoundTest, InputFieldsTakeTypingAndScaleWithTheirForm) {
  myform* f = Form();
  auto* line = new inp_field(f);
  line->move(10, 10);
  auto* memo = new myenchancedinputfield(f);
  memo->move(10, 50);
  ASSERT_TRUE(f->Init());
  f->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(f));
  EXPECT_EQ(line->frameShape(), QFrame::NoFrame);
  EXPECT_EQ(memo->frameShape(), QFrame::NoFrame);
  EXPECT_EQ(memo->Mylabel1->text(), "Label for input somrth");
  line->lblInput->caption_assign("Surname");
  EXPECT_EQ(line->lblInput->text(), "Surname :");  // a base label's colon rule
  line->txtInput->setFocus();
  QTest::keyClicks(line->txtInput, "Smith");
  EXPECT_EQ(line->txtInput->text(), "Smith");
  // Qt's text box ignores typed keys while it is read-only, so the memo is opened for typing
  // first.
  memo->Myenchancededitbox1->setReadOnly(false);
  QTest::keyClicks(memo->Myenchancededitbox1, "two words");
  EXPECT_EQ(memo->Myenchancededitbox1->toPlainText(), "two words");
  // Containers of the resizer: the field and its box grow with the form.
  const int box_width = line->txtInput->width();
  // Only the width changes, from 400 to 800, so horizontal sizes double: the 520 expected below is
  // twice a field width of 260.
  f->resize(800, 300);
  EXPECT_EQ(line->width(), 520);
  EXPECT_EQ(line->txtInput->width(), 2 * box_width);
  f->Release();
}

TEST_F(CompoundTest, ToolbarSeparatorAndPlainBases) {
  mytoolbar bar;
  EXPECT_EQ(bar.windowTitle(), "Toolbar1");
  auto* separator = new myseparator(&bar);
  EXPECT_TRUE(separator->isEnabled());
  EXPECT_EQ(separator->frameShape(), QFrame::VLine);
  // The embedded-control bases are the kinds the resizer knows.
  myolecontrol ole;
  myoleboundcontrol bound;
  mycontrol control;
  EXPECT_EQ(ControlKind(&ole), "Olecontrol");
  EXPECT_EQ(ControlKind(&bound), "Oleboundcontrol");
  EXPECT_EQ(ControlKind(&control), "Control");
  myhyperlink link(&bar);
  EXPECT_EQ(link.parent(), &bar);
}

TEST_F(CompoundTest, RotatingChoiceWrapsBothWays) {
  myform* f = Form();
  auto* c = new Choices;
  // Choices declares no constructor that takes a parent, so it is attached by hand, in time for
  // the form's Init to reach it.
  c->setParent(f);
  c->items = {" Morning ", "Noon", "Evening"};
  ASSERT_TRUE(f->Init());
  ASSERT_TRUE(c->created());
  // The blanks around " Morning " are dropped, and the first entry is the one shown at the start.
  EXPECT_EQ(c->choice(), "Morning");
  EXPECT_EQ(c->spnRotated->maximum(), 3);
  struct {
    Qt::Key key;
    const char* shown;
  } steps[] = {{Qt::Key_Down, "Evening"},  // from the first to the last
               {Qt::Key_Up, "Morning"},    // from the last to the first
               {Qt::Key_Up, "Noon"},
               {Qt::Key_A, "Noon"}};  // other keys are used up and change nothing
  // The steps build on each other, starting at Morning: Down wraps to Evening, Up wraps back to
  // Morning, the next Up moves to Noon, and the letter leaves it there.
  for (const auto& s : steps) {
    QTest::keyClick(c->txtPortion, s.key);
    EXPECT_EQ(c->choice(), s.shown) << s.key;
  }
  EXPECT_EQ(c->txtPortion->text(), "Noon");
  f->Release();
}

TEST_F(CompoundTest, RotatingChoiceWithoutChoicesIsNotCreated) {
  myform* f = Form();
  // A guarded pointer is needed because the control is deleted during the test; a plain one would
  // be left dangling.
  QPointer<Choices> c = new Choices;
  c->setParent(f);
  ASSERT_TRUE(f->Init());
  EXPECT_FALSE(c->created());
  // Deferred deletions wait for the event loop, which isn't running here, so they are carried out
  // by hand before the pointer is checked.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(c.isNull());
  f->Release();
}

TEST_F(CompoundTest, TimeFieldInTwelveHourMode) {
  myform* f = Form();
  auto* t = new cnttimefield(f);
  // The mode is chosen before Init, and the hour spinner then stops at 11.
  t->lampm = true;
  ASSERT_TRUE(f->Init());
  EXPECT_EQ(t->spnHour->maximum(), 11);
  EXPECT_TRUE(t->txtAMPM->isReadOnly());
  EXPECT_EQ(t->gettimeformat(), "AM");
  t->spnAMPM->setValue(1);
  EXPECT_EQ(t->gettimeformat(), "PM");
  // With true the PM set above turns to AM; the following call with false leaves AM as it is.
  t->spnHour_InteractiveChange(true);
  EXPECT_EQ(t->gettimeformat(), "AM");
  t->spnHour_InteractiveChange(false);
  EXPECT_EQ(t->gettimeformat(), "AM");
  t->spnHour->setValue(9);
  t->spnMinutes->setValue(45);
  EXPECT_EQ(t->gethours(), 9);
  EXPECT_EQ(t->getminutes(), 45);

  auto* day = new cnttimefield(f);  // 24-hour mode shows no AM/PM
  EXPECT_EQ(day->gettimeformat(), "");
  f->Release();
}

TEST_F(CompoundTest, DateRangeOrderCheck) {
  myform* f = Form();
  auto* r = new cntdaterange(f);
  ASSERT_TRUE(f->Init());
  EXPECT_EQ(r->lblFrom->text(), QString::fromUtf8("   С"));
  EXPECT_EQ(r->lblTo->text(), QString::fromUtf8("  По"));
  // The dates differ only in their middle number, so their order is the same whether the day or
  // the month is written first.
  r->txtDateFrom->setText("05/10/1950");
  r->txtDateTo->setText("05/09/1950");
  EXPECT_FALSE(r->validatedate());
  ASSERT_EQ(presenter_.messages.size(), 1u);
  EXPECT_EQ(presenter_.messages[0].type, 48);
  r->txtDateTo->setText("05/11/1950");
  EXPECT_TRUE(r->validatedate());
  // An empty From switches the comparison off, so even a To in 1900 passes and the message count
  // stays at one.
  r->txtDateFrom->clear();  // no From: no complaint
  r->txtDateTo->setText("01/01/1900");
  EXPECT_TRUE(r->validatedate());
  EXPECT_EQ(presenter_.messages.size(), 1u);
  EXPECT_EQ(r->getdateto(), (Date{1900, 1, 1}));
  f->Release();
}

TEST_F(CompoundTest, OptionGroupEnablesItsButtons) {
  myform* f = Form();
  auto* g = new myoptiongroup(f);
  ASSERT_TRUE(f->Init());
  EXPECT_EQ(g->value(), 1);
  // Disabling the group has to reach both buttons, not just the frame around them.
  g->enabled_assign(false);
  EXPECT_FALSE(g->buttons[0]->isEnabled());
  EXPECT_FALSE(g->buttons[1]->isEnabled());
  EXPECT_EQ(ControlKind(g), "Optiongroup");
  f->Release();
}

}  // namespace
}  // namespace orv::ui
