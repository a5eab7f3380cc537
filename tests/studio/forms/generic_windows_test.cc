// The about box, the tip of the day and the date entry.
#include <QImage>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include "platform/table/table.h"
#include "studio/forms/about_box.h"
#include "studio/forms/date_entry.h"
#include "studio/forms/tip_of_day.h"
#include "ui_test_support.h"

namespace orv::ui {
namespace {

using testing::AppFixture;
using testing::WaitUntil;

// Tells whether a widget has been destroyed. Qt puts off deletions asked for with deleteLater(),
// so the pending ones are carried out first; the QPointer then turns null by itself.
template <typename W>
bool Gone(const QPointer<W>& w) {
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  return w.isNull();
}

// ---- About box ----

using AboutBoxTest = AppFixture;

// With the name as the sole argument, the other labels keep their placeholder texts. The name
// loses its surrounding blanks in both the caption and the label.
TEST_F(AboutBoxTest, OnlyAnApplicationNameFillsTheCaptionAndItsLabel) {
  auto* box = new frmaboutbox;
  ASSERT_TRUE(box->Init(Value::text("  Family Album  ")));
  EXPECT_EQ(box->windowTitle(), "About Family Album");
  EXPECT_EQ(box->lblAppName->text(), "Family Album");
  EXPECT_EQ(box->lblAppVersion->text(), "Version #");
  EXPECT_EQ(box->lblAppCopyright->text(), "CopyRight info");
  EXPECT_EQ(box->lblTradeMark->text(), "Trademarks");
  EXPECT_FALSE(box->isModal());
  EXPECT_TRUE(box->cmdOK->isHidden());
  EXPECT_FALSE(box->cmdOK->isEnabled());
  EXPECT_TRUE(box->cmdHelp->isHidden());
  EXPECT_EQ(box->cmdCancel->text(), "Close");
  EXPECT_TRUE(box->imgResize->isHidden());
  box->show();
  EXPECT_TRUE(box->imgResize->isHidden());  // also once shown and laid out
  box->Release();
}

TEST_F(AboutBoxTest, EveryTextArgumentFillsItsPlaceAndOthersAreIgnored) {
  auto* box = new frmaboutbox;
  ASSERT_TRUE(box->Init(Value::number(5), Value::text(" 1.0 "), Value::text(" (c) 2026 "),
                        Value::text("  Trade  "), Value::text("logo.bmp")));
  EXPECT_EQ(box->windowTitle(), "");  // a number is no name
  EXPECT_EQ(box->lblAppName->text(), "Application Name");
  EXPECT_EQ(box->lblAppVersion->text(), "1.0");
  EXPECT_EQ(box->lblAppCopyright->text(), "(c) 2026");
  EXPECT_EQ(box->lblTradeMark->text(), "  Trade  ");  // unchanged
  EXPECT_EQ(box->logoPicture(), "logo.bmp");
  box->show();
  QTest::mouseDClick(box->imgAbout, Qt::LeftButton);
  EXPECT_EQ(box->logoPicture(), "Pomo1.bmp");
  box->Release();
}

// Each way of closing gets a box of its own, because Enter and the Close button destroy it.
TEST_F(AboutBoxTest, EnterAndTheCloseButtonCloseEscapeDoesNot) {
  enum Way { kEnter, kClose, kEscape };
  for (Way way : {kEnter, kClose, kEscape}) {
    QPointer<QWidget> guard;
    auto* box = new frmaboutbox;
    guard = box;
    ASSERT_TRUE(box->Init(Value::text("X")));
    box->show();
    box->activateWindow();
    // Real key events go to the active window, so the test waits for activation before it types.
    ASSERT_TRUE(WaitUntil([&] { return box->isActiveWindow(); }));
    if (way == kEnter) QTest::keyClick(box, Qt::Key_Return);
    if (way == kClose) QTest::mouseClick(box->cmdCancel, Qt::LeftButton);
    if (way == kEscape) QTest::keyClick(box, Qt::Key_Escape);
    EXPECT_EQ(Gone(guard), way != kEscape) << way;
    // After Escape the box is still there and has to be released by hand. After the other two the
    // guard is null and box must not be touched.
    if (guard) box->Release();
  }
}

// ---- Tip of the day ----

class TipTest : public AppFixture {
 protected:
  // A tip table of `tips` tips "Tip 1", "Tip 2", ...
  std::string MakeTips(int tips) {
    // The table is filled through a session of its own, which is closed before the path is
    // returned, so the form under test opens the file afresh.
    const std::string path = dir_ / "quicktip.dbf";
    table::TableSpec spec;
    spec.fields = {{"HELPID", table::FieldType::kNumeric, 5},
                   {"QUICKTIP", table::FieldType::kMemo, 4}};
    EXPECT_TRUE(table::CreateTable(path, spec).ok());
    table::Session s;
    table::Cursor* c = nullptr;
    EXPECT_TRUE(s.Use(path, "t", {true, false}, &c).ok());
    for (int i = 1; i <= tips; ++i) {
      // The blanks around the text are there to be trimmed: the tests expect "Tip 1" on the label,
      // without them.
      EXPECT_TRUE(c->Append({{"QUICKTIP", Value::text("  Tip " + std::to_string(i) + "  ")}}).ok());
    }
    s.CloseAll();
    return path;
  }
  // Random fractions in turn.
  std::function<double()> Draws(std::vector<double> fractions) {
    // The closure keeps its own copy of the list and its own counter, and starts over at the end:
    // {0.5, 0.4} yields 0.5, 0.4, 0.5 and so on. The list must not be empty, since its size is the
    // divisor.
    return [fractions, i = size_t(0)]() mutable { return fractions[i++ % fractions.size()]; };
  }
  MemoryAppValues values_;
};

// The jump is fraction * tips + 1, so 0.5 of 5 tips gives 3.5. It is compared with the current tip
// before its fraction is dropped, which is why 3.25 still lands on 3. A jump beyond the last tip
// is halved and cut to a whole number first: 5.95 becomes 2, and that does count as equal to a
// current 2.
TEST(NextTipTest, JumpRules) {
  struct Case {
    int tips, current;
    double fraction;
    int expected;
  } cases[] = {
      {5, 0, 0.0, 1},                   // jump 1
      {5, 0, 0.5, 3},                   // jump 3.5 goes to 3
      {5, 3, 0.45, 3},                  // jump 3.25 is not the current 3: goes to record 3
      {5, 3, 0.4, 4},                   // jump exactly 3, the current one: the next tip
      {5, 5, 0.8, 5},                   // jump exactly 5 on the last tip: stays
      {5, 1, 0.99, 2},                  // jump 5.95 > 5 halves to 2
      {5, 2, 0.99, 3},                  // ... which, when shown, moves on
      {1, 1, 0.5, 1},                   // jump 1.5 halves to 0: the first tip
      {1, 1, 0.0, 1},  {0, 0, 0.5, 0},  // no tips
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NextTipNumber(c.tips, c.current, c.fraction), c.expected)
        << c.tips << " " << c.current << " " << c.fraction;
  }
}

// The form takes its first fraction in Init() and one more for each click.
TEST_F(TipTest, OneTipAlwaysShowsThatTip) {
  const std::string path = MakeTips(1);
  auto* tip = new myquicktip(path, &values_, nullptr, Draws({0.1, 0.7, 0.99, 0.0}));
  ASSERT_TRUE(tip->Init());
  EXPECT_TRUE(tip->tableOpen());
  EXPECT_EQ(tip->windowTitle(), "Tip of the day");
  EXPECT_EQ(tip->lblDidYouKnow->text(), "Do you know...");
  EXPECT_EQ(tip->cmdNextTip->text(), "Next tip...");
  EXPECT_EQ(tip->chkShowNextTime->text(), "Show tips at startup");
  // Fractions 0.1, 0.7 and 0.99 give jumps 1.1, 1.7 and 1.99, all beyond the single tip, so they
  // halve to 0 and fall back to the first. Fraction 0.0 gives exactly 1, the current and last tip,
  // which stays.
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(tip->lblQuickTip->text(), "Tip 1");
    QTest::mouseClick(tip->cmdNextTip, Qt::LeftButton);
  }
  tip->Release();
}

TEST_F(TipTest, NextShowsTheDrawnTipAndClosingStoresTheStartupChoiceAndClosesTheTable) {
  const std::string path = MakeTips(5);
  table::Session& session = app::data_session();
  // The form opens its table in the application's shared session, so closing it must also bring
  // back the work area that was selected before.
  const int selected_before = session.selected_area();
  auto* tip = new myquicktip(path, &values_, nullptr, Draws({0.5, 0.4}));
  ASSERT_TRUE(tip->Init());
  // Fraction 0.5 of five tips gives jump 3.5, hence tip 3; the click below draws 0.4.
  EXPECT_EQ(tip->lblQuickTip->text(), "Tip 3");
  QTest::mouseClick(tip->cmdNextTip, Qt::LeftButton);  // jump 3 is the current: next
  EXPECT_EQ(tip->lblQuickTip->text(), "Tip 4");
  EXPECT_TRUE(session.Used("quicktip"));

  tip->chkShowNextTime->setChecked(false);
  tip->Release();
  EXPECT_FALSE(session.Used("quicktip"));
  EXPECT_EQ(session.selected_area(), selected_before);
  ASSERT_EQ(values_.getappinfo("ShowQuickTip").kind(), Value::Kind::Logical);
  EXPECT_FALSE(values_.getappinfo("ShowQuickTip").as_logical());

  // values_ still holds the false stored above, yet the new form starts with the box ticked, and
  // closing it untouched stores true.
  auto* again = new myquicktip(path, &values_, nullptr, Draws({0.0}));
  ASSERT_TRUE(again->Init());
  again->Release();
  EXPECT_TRUE(values_.getappinfo("ShowQuickTip").as_logical());  // ticked at creation
}

// The bulb is on screen where its picture belongs: bulb.bmp from the
// graphics folder when it is there, a drawn bulb otherwise.
TEST_F(TipTest, TheBulbIsDrawnWhereItsPictureBelongs) {
  const std::string path = MakeTips(1);
  // The graphics folder is a global, so its value is kept here and put back after the loop.
  const std::string kept = app::gcpathgraphics;
  // Plain blue cannot be mistaken for the yellow of the drawn bulb, so counting pixels tells which
  // of the two is on screen.
  QImage blue(36, 36, QImage::Format_RGB32);
  blue.fill(QColor(0, 0, 255));
  ASSERT_TRUE(blue.save(QString::fromStdString(dir_ / "bulb.bmp"), "BMP"));
  struct Case {
    std::string graphics;
    bool from_file;
  } cases[] = {{"", false}, {dir_ / "no such folder/", false}, {dir_.folder(), true}};
  for (const Case& c : cases) {
    app::gcpathgraphics = c.graphics;
    // A folder gets its closing slash if it lacks one. The empty path is left alone, as a slash
    // would turn it into the root folder.
    if (!app::gcpathgraphics.empty() && app::gcpathgraphics.back() != '/')
      app::gcpathgraphics += '/';
    auto* tip = new myquicktip(path, &values_, nullptr, Draws({0.0}));
    ASSERT_TRUE(tip->Init());
    tip->show();
    const QImage shot = tip->grab().toImage();
    // The shot covers the whole form, so the picture's corner is converted to form coordinates.
    // bottom() and right() of a QRect still belong to it, hence the <= in the loops.
    const QRect area(tip->imgBulb->mapTo(tip, QPoint(0, 0)), tip->imgBulb->size());
    int yellow = 0, blue_pixels = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
      for (int x = area.left(); x <= area.right(); ++x) {
        const QColor px = shot.pixelColor(x, y);
        if (px.red() > 200 && px.green() > 160 && px.blue() < 120) ++yellow;
        if (px.blue() > 200 && px.red() < 60 && px.green() < 60) ++blue_pixels;
      }
    }
    // For an area of 36 by 36, or 1296 pixels, the file must give more than 1166 blue pixels and
    // the drawing more than 129 yellow ones.
    const int all = area.width() * area.height();
    if (c.from_file) {
      EXPECT_GT(blue_pixels, all * 9 / 10) << "the picture file fills the area";
      EXPECT_EQ(yellow, 0);
    } else {
      EXPECT_GT(yellow, all / 10) << "a drawn bulb, graphics folder \"" << c.graphics << "\"";
      EXPECT_EQ(blue_pixels, 0);
    }
    tip->Release();
  }
  app::gcpathgraphics = kept;
}

// A missing table does not make Init() fail: the label stays empty, Next can still be clicked, and
// closing stores the startup choice as usual.
TEST_F(TipTest, MissingTableShowsNoTipAndStillCloses) {
  auto* tip = new myquicktip(dir_ / "absent.dbf", &values_, nullptr, Draws({0.3}));
  ASSERT_TRUE(tip->Init());
  EXPECT_FALSE(tip->tableOpen());
  EXPECT_EQ(tip->lblQuickTip->text(), "");
  QTest::mouseClick(tip->cmdNextTip, Qt::LeftButton);
  tip->Release();
  EXPECT_TRUE(values_.getappinfo("ShowQuickTip").as_logical());
}

// ---- Date entry ----

class DateEntryTest : public AppFixture {
 protected:
  // The form writes its result to this global too, so it is cleared to keep one test's date out of
  // the next.
  void TearDown() override {
    app::gndatek_pr = {};
    AppFixture::TearDown();
  }
  // Returns a QPointer because the form destroys itself when the entry ends. Waiting for the focus
  // makes sure that the typed keys reach the new date field.
  QPointer<frmdateentry> Open() {
    auto* f = new frmdateentry(&values_);
    EXPECT_TRUE(f->Init());
    f->show();
    f->activateWindow();
    EXPECT_TRUE(WaitUntil([&] { return f->txtNewDate->hasFocus(); }));
    return f;
  }
  MemoryAppValues values_;
  const Date kPrevious{2026, 3, 14};
};

TEST_F(DateEntryTest, ShowsTheStoredDateAndEnterKeepsIt) {
  values_.setappinfo("Date_Entry", Value::date(kPrevious));
  QPointer<frmdateentry> f = Open();
  EXPECT_EQ(f->windowTitle(), QString::fromUtf8("Ввод даты"));
  EXPECT_EQ(f->HelpContextID, 20);
  EXPECT_EQ(f->txtPrevDate->text(), "03/14/2026");
  EXPECT_TRUE(f->txtPrevDate->isReadOnly());
  EXPECT_EQ(f->txtNewDate->text(), "03/14/2026");
  QTest::keyClick(f->txtNewDate, Qt::Key_Return);
  EXPECT_TRUE(Gone(f));
  EXPECT_EQ(values_.getappinfo("Date_Entry").as_date(), kPrevious);
  EXPECT_EQ(app::gndatek_pr, kPrevious);
}

TEST_F(DateEntryTest, NewDateIsStoredHowEverTheEntryEnds) {
  enum Way { kEnter, kTab, kDoubleClick, kCloseBox };
  for (Way way : {kEnter, kTab, kDoubleClick, kCloseBox}) {
    values_.setappinfo("Date_Entry", Value::date(kPrevious));
    QPointer<frmdateentry> f = Open();
    // Selects the stored date so that the typed one replaces it.
    f->txtNewDate->selectAll();
    QTest::keyClicks(f->txtNewDate, "12/24/2026");
    if (way == kEnter) QTest::keyClick(f->txtNewDate, Qt::Key_Return);
    if (way == kTab) QTest::keyClick(f->txtNewDate, Qt::Key_Tab);
    if (way == kDoubleClick) QTest::mouseDClick(f->txtNewDate, Qt::LeftButton);
    if (way == kCloseBox) f->close();
    EXPECT_TRUE(Gone(f)) << way;
    // The date must arrive in both places, the application value and the global.
    EXPECT_EQ(values_.getappinfo("Date_Entry").as_date(), (Date{2026, 12, 24})) << way;
    EXPECT_EQ(app::gndatek_pr, (Date{2026, 12, 24})) << way;
  }
}

// Month 13 and day 45 do not exist. Such an entry still closes the form, without a second try, and
// the stored date stands.
TEST_F(DateEntryTest, EmptyOrImpossibleNewDateKeepsThePreviousOne) {
  for (const char* typed : {"", "13/45/2026"}) {
    values_.setappinfo("Date_Entry", Value::date(kPrevious));
    QPointer<frmdateentry> f = Open();
    f->txtNewDate->clear();
    QTest::keyClicks(f->txtNewDate, typed);
    QTest::keyClick(f->txtNewDate, Qt::Key_Return);
    EXPECT_TRUE(Gone(f)) << typed;
    EXPECT_EQ(values_.getappinfo("Date_Entry").as_date(), kPrevious) << typed;
    EXPECT_EQ(app::gndatek_pr, kPrevious) << typed;
  }
}

}  // namespace
}  // namespace orv::ui
