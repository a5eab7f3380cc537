/*
 * Covers the rules of the single controls: captions, tooltips, list rows, fonts, spinner limits
 * and the stored column widths of grids. The rules that need no window are tested on bare
 * controls. The others go on a form whose Init applies the application's font and the controls'
 * own properties. Column widths travel through the ini helpers, under the form's section and a key
 * made from the grid's name and the column number. Each test therefore sets names, section and
 * properties before Init.
 */
#include "ui/controls.h"

#include <QStandardItemModel>
#include <QTest>

#include <gtest/gtest.h>

#include "ui/myform.h"
#include "ui_test_support.h"

namespace orv::ui {
namespace {

using testing::AppFixture;

// A colon is added only to a caption that has text and doesn't already end in one. Trailing blanks
// are skipped in that check, so "Name :  " stays as it is, and a caption of blanks alone gets
// none.
TEST(ControlRules, ColonAfterCaptions) {
  struct {
    const char* caption;
    bool rlcolon;
    const char* shown;
  } cases[] = {{"Name", true, "Name :"}, {"Name:", true, "Name:"}, {"Name :  ", true, "Name :  "},
               {"", true, ""},           {"   ", true, "   "},     {"Name", false, "Name"}};
  for (const auto& c : cases) {
    mylabel label;
    label.rlcolon = c.rlcolon;
    label.caption_assign(c.caption);
    EXPECT_EQ(label.text(), c.shown) << c.caption;
    // The designed caption is not touched.
  }
  EXPECT_EQ(mylabel().text(), "Label for input");
}

// A text shorter than the limit is kept. From the limit on it is cut to three less and gets three
// dots: 127 characters become 124 and the dots, 127 again.
TEST(ControlRules, TooltipLimits) {
  struct {
    int limit;
    int length;
    int shown;
    bool dots;
  } cases[] = {{4095, 4094, 4094, false},
               {4095, 4095, 4095, true},
               {4095, 5000, 4095, true},
               {127, 126, 126, false},
               {127, 127, 127, true}};
  for (const auto& c : cases) {
    const QString tip = LimitedToolTip(QString(c.length, 'x'), c.limit);
    EXPECT_EQ(tip.size(), c.shown) << c.limit << " " << c.length;
    EXPECT_EQ(tip.endsWith("..."), c.dots) << c.limit << " " << c.length;
  }
  // The cut is trimmed before the dots.
  EXPECT_EQ(LimitedToolTip(QString(123, 'a') + QString(10, ' '), 127), QString(123, 'a') + "...");
  mylabel label;
  label.tooltiptext_assign(QString(4095, 'y'));
  EXPECT_EQ(label.toolTip().size(), 4095);
  myspinner spinner;
  spinner.tooltiptext_assign(QString(127, 'z'));
  // The spinner uses the shorter limit of 127, while the label above may show 4095.
  EXPECT_EQ(spinner.toolTip(), QString(124, 'z') + "...");
}

// Rows are counted from 1 here but from 0 by Qt, so disableitem(2) changes item(1). A disabled row
// is marked by a leading backslash, which enabling takes off again. A row past the end gives false
// and changes nothing.
TEST(ControlRules, ListRowsDisabledAndEnabled) {
  mylistbox list;
  list.addItems({"One", "Two"});
  EXPECT_TRUE(list.disableitem(2));
  EXPECT_EQ(list.item(1)->text(), "\\Two");
  EXPECT_FALSE(list.item(1)->flags() & Qt::ItemIsEnabled);
  EXPECT_TRUE(list.enableitem(2));
  EXPECT_EQ(list.item(1)->text(), "Two");
  EXPECT_TRUE(list.item(1)->flags() & Qt::ItemIsSelectable);
  EXPECT_FALSE(list.disableitem(3));
  EXPECT_FALSE(list.enableitem(3));
  EXPECT_EQ(list.item(0)->text(), "One");
}

class ControlsTest : public AppFixture {
 protected:
  // The section and the grid's name together address the stored widths; an empty section means
  // that nothing is stored.
  myform* Form(const std::string& section = "Grids") {
    auto* f = new myform;
    f->setObjectName("frmGrid");
    f->rcsection = section;
    f->resize(500, 300);
    return f;
  }
};

TEST_F(ControlsTest, CreationTakesTheApplicationFontAndHidesAdvancedControls) {
  app::goapp->rcsystemfontname = "Arial";
  app::goapp->rnsystemfontsize = 9;
  myform* f = Form("");
  auto* plain = new mycommandbutton(f);
  // A font given at construction wins over the application's font, which the plain button takes at
  // Init.
  auto* own_font = new mycommandbutton(f, "Courier", 12);
  auto* advanced = new mylabel(f);
  advanced->rladvanced = false;
  auto* combo = new mycombobox(f);
  combo->rowsourcetype = 3;
  // The cursor name is read from the end of the query, and the trailing blank must not become part
  // of it.
  combo->rowsource = "SELECT name FROM people INTO CURSOR curNames ";
  auto* toggle = new mytoolbarbuttons(f);
  toggle->rntype = 2;
  ASSERT_TRUE(f->Init());
  EXPECT_EQ(plain->font().family(), "Arial");
  EXPECT_EQ(plain->font().pointSize(), 9);
  EXPECT_EQ(own_font->font().family(), "Courier");
  EXPECT_EQ(own_font->font().pointSize(), 12);
  EXPECT_FALSE(advanced->isEnabled());
  // The form is never shown, so isVisible would be false for every control on it; isHidden tells
  // whether this one was hidden itself.
  EXPECT_TRUE(advanced->isHidden());
  EXPECT_EQ(combo->ccursorname, "curNames");
  EXPECT_EQ(combo->maxVisibleItems(), 15);
  EXPECT_EQ(toggle->text(), "");
  EXPECT_EQ(toggle->picture(), "reminder1.jpg");
  toggle->rlon_assign(true);
  EXPECT_EQ(toggle->picture(), "reminder2.jpg");
  f->Release();
}

TEST_F(ControlsTest, SpinnerRangeChecksOnLeavingKeys) {
  myform* f = Form("");
  auto* spin = new myspinner(f);
  spin->keyboardlowvalue = 1;
  spin->keyboardhighvalue = 10;
  // The spinner's own range lets 15 through, so only the keyboard limits of 1 to 10 can object to
  // it.
  spin->setRange(0, 100);
  spin->setValue(5);
  ASSERT_TRUE(f->Init());
  EXPECT_EQ(spin->noldvalue, 5);
  EXPECT_EQ(spin->toolTip(), "The value must be between 1 and 10");
  f->show();
  spin->setFocus();

  spin->setValue(15);
  QTest::keyClick(spin, Qt::Key_Return);
  // The value falls to the low limit of 1, not back to the old value of 5.
  EXPECT_EQ(spin->value(), 1);
  ASSERT_EQ(presenter_.transients.size(), 1u);
  EXPECT_EQ(presenter_.transients[0], "The value must be between 1 and 10");

  spin->setValue(15);
  // Escape corrects the value in the same way but adds no notice, so the count stays at one.
  QTest::keyClick(spin, Qt::Key_Escape);
  EXPECT_EQ(spin->value(), 1);
  EXPECT_EQ(presenter_.transients.size(), 1u);  // silently

  spin->setValue(7);
  QTest::keyClick(spin, Qt::Key_Return);
  EXPECT_EQ(spin->value(), 7);
  EXPECT_EQ(presenter_.transients.size(), 1u);
  f->Release();
}

TEST_F(ControlsTest, GridKeepsTheApplicationFontSize) {
  app::goapp->rnsystemfontsize = 8;
  myform* f = Form();
  auto* grid = new mygrid(f);
  ASSERT_TRUE(f->Init());
  QFont big = grid->font();
  big.setPointSize(12);
  // Neither Qt's own setter nor the control's assign method may move the size away from the
  // application's 8 points.
  grid->setFont(big);
  EXPECT_EQ(grid->font().pointSize(), 8);
  grid->fontsize_assign(12);
  EXPECT_EQ(grid->font().pointSize(), 8);
  f->Release();
}

TEST_F(ControlsTest, GridColumnWidthsSavedAndRestored) {
  // Both grids use this model in turn. setModel takes no ownership, so it is declared outside the
  // two blocks to outlive them.
  QStandardItemModel model(2, 3);
  {
    myform* f = Form();
    auto* grid = new mygrid(f);
    grid->setObjectName("grdNames");
    grid->setModel(&model);
    grid->setColumnWidth(0, 120);
    grid->setColumnWidth(1, 80);
    grid->setColumnWidth(2, 60);
    ASSERT_TRUE(f->Init());
    grid->msavecolumns();
    f->Release();
  }
  EXPECT_EQ(Ini("Grids", "grdNamesColumnWidth1"), "120");
  EXPECT_EQ(Ini("Grids", "grdNamesColumnWidth3"), "60");
  // Blanks the entry of the second column, since keys count from 1 and Qt's columns from 0. The
  // new grid must then keep its own 33 and not take 0 or the former 80.
  SetIni("Grids", "grdNamesColumnWidth2", "");
  {
    // A new form with the same names shows that the widths come from the settings and not from the
    // first grid.
    myform* f = Form();
    auto* grid = new mygrid(f);
    grid->setObjectName("grdNames");
    grid->setModel(&model);
    grid->setColumnWidth(1, 33);
    ASSERT_TRUE(f->Init());
    grid->mrestorecolumns();
    EXPECT_EQ(grid->columnWidth(0), 120);
    EXPECT_EQ(grid->columnWidth(1), 33);  // an empty value leaves the width
    EXPECT_EQ(grid->columnWidth(2), 60);
    f->Release();
  }
}

TEST_F(ControlsTest, GridColumnRatios) {
  QStandardItemModel model(1, 3);
  // With rlsaveprc on, the stored number is the grid's width divided by the column's, so 4 gives
  // 400 / 4 = 100.
  SetIni("Grids", "grdRatioColumnWidth1", "4");
  SetIni("Grids", "grdRatioColumnWidth2", "80");  // 400 / 80 = 5, below 6: stays
  SetIni("Grids", "grdRatioColumnWidth3", "0");   // no division by zero: stays
  myform* f = Form();
  auto* grid = new mygrid(f);
  grid->setObjectName("grdRatio");
  grid->rlsaveprc = true;
  grid->setModel(&model);
  grid->setGeometry(0, 0, 400, 200);
  for (int c = 0; c < 3; ++c) grid->setColumnWidth(c, 50);
  ASSERT_TRUE(f->Init());
  // The ratios depend on the grid's width at the time of the call, so it is put back to 400 after
  // Init.
  grid->setGeometry(0, 0, 400, 200);
  grid->mrestorecolumns();
  EXPECT_EQ(grid->columnWidth(0), 100);
  EXPECT_EQ(grid->columnWidth(1), 50);
  EXPECT_EQ(grid->columnWidth(2), 50);
  grid->msavecolumns();
  // Saving turns the width back into 400 / 100 = 4. It is compared as a number, so the way the
  // decimals are written doesn't matter.
  EXPECT_EQ(std::stod(Ini("Grids", "grdRatioColumnWidth1")), 4.0);
  f->Release();

  // Without a section nothing is read or written.
  myform* g = Form("");
  auto* other = new mygrid(g);
  // The name matches the widths stored above, so only the empty section can keep this column at
  // 70.
  other->setObjectName("grdRatio");
  other->setModel(&model);
  other->setColumnWidth(0, 70);
  ASSERT_TRUE(g->Init());
  other->mrestorecolumns();
  EXPECT_EQ(other->columnWidth(0), 70);
  g->Release();
}

}  // namespace
}  // namespace orv::ui
