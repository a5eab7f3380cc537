/*
 * Checks how a colour number is split, darkened, chosen and painted over a window's controls. The
 * window tests share a fixture that builds one form with nested controls and notes some colours
 * before any scheme is applied. They then call the painting routine or the chooser and read the
 * result back from the widgets' palettes. Settings are passed in as a structure, while stored
 * colours go through the ini helpers under the form's section. The chooser tests script the user's
 * answers in the fixture's presenter and read back from it what was shown.
 */
#include "ui/color_schemes.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>

#include <gtest/gtest.h>

#include "ui/compound_controls.h"
#include "ui/controls.h"
#include "ui/myform.h"
#include "ui_test_support.h"

namespace orv::ui {
namespace {

using testing::AppFixture;

// Qt keeps the background of a plain widget in the Window role.
QColor Back(const QWidget* w) { return w->palette().color(QPalette::Window); }
// Item views paint behind their rows with the Base role, so lists and grids are compared through
// it and not through Window.
QColor ListBack(const QWidget* w) { return w->palette().color(QPalette::Base); }

// The lowest byte is red: 0x102030 has 0x30 = 48 red, 0x20 = 32 green and 0x10 = 16 blue, and
// 65535 fills the two low bytes, which makes yellow.
TEST(ColorSchemeTest, SplitsColourNumbersIntoParts) {
  struct Case {
    int color;
    const char* rgb;
  } cases[] = {{65535, "255,255,0"},
               {0, "0,0,0"},
               {16777215, "255,255,255"},
               {0x102030, "48,32,16"},
               {256, "0,1,0"}};
  for (const Case& c : cases) EXPECT_EQ(color2RGB(c.color), c.rgb) << c.color;
}

// Each part loses 20 and is held at zero: 10 becomes 0 and not -10, while 30 becomes 10 and 250
// becomes 230.
TEST(ColorSchemeTest, DarkeningStopsAtZero) {
  EXPECT_EQ(Darkened(QColor(200, 200, 200)), QColor(180, 180, 180));
  EXPECT_EQ(Darkened(QColor(10, 30, 250)), QColor(0, 10, 230));
}

// A window with a tabbed page frame, labels, shapes, a grid, a list, a text
// box and a button, and a container holding a label.
class SchemeWindow : public AppFixture {
 protected:
  // The base fixture is set up first, and the colours for comparison are read last, once the
  // controls exist but before a scheme touches them. The names matter to the tests: frmColours is
  // part of the stored key, and ShpShadow is the shape that keeps its colour.
  void SetUp() override {
    AppFixture::SetUp();
    form_ = new myform;
    form_->setObjectName("frmColours");
    form_->rcsection = "Test";
    pages_ = new mypageframe(form_);
    page_label_ = new mylabel(pages_->widget(0));
    label_ = new mylabel(form_);
    shadow_ = new myshape(form_);
    shadow_->setObjectName("ShpShadow");
    shape_ = new myshape(form_);
    shape_->setObjectName("shpFrame");
    grid_ = new mygrid(form_);
    list_ = new mylistbox(form_);
    text_ = new QLineEdit(form_);
    button_ = new QPushButton(form_);
    box_ = new mycontainer(form_);
    // This label sits inside the container and not directly on the form, so it shows whether
    // colouring reaches nested controls.
    box_label_ = new mylabel(box_);
    shadow_before_ = Back(shadow_);
    grid_before_ = ListBack(grid_);
    text_before_ = text_->palette().color(QPalette::Base);
    button_before_ = button_->palette().color(QPalette::Button);
  }
  void TearDown() override {
    // The controls are Qt children of the form, directly or through the page frame and the
    // container, so this one delete frees them too. It comes before the base teardown.
    delete form_;
    AppFixture::TearDown();
  }
  myform* form_;
  mypageframe* pages_;
  mylabel *page_label_, *label_, *box_label_;
  myshape *shadow_, *shape_;
  mygrid* grid_;
  mylistbox* list_;
  QLineEdit* text_;
  QPushButton* button_;
  mycontainer* box_;
  QColor shadow_before_, grid_before_, text_before_, button_before_;
};

TEST_F(SchemeWindow, TabbedPageFrameDarkensItsContainerButNotItsPages) {
  // The sum packs 200 into each of the three bytes, a grey of 200,200,200, of which the form
  // itself shows 180,180,180.
  setpagecolor(form_, std::to_string(200 + 256 * 200 + 65536 * 200));
  EXPECT_EQ(Back(form_), QColor(180, 180, 180));
  EXPECT_EQ(Back(pages_->widget(0)), QColor(200, 200, 200));
  EXPECT_EQ(Back(pages_->widget(1)), QColor(200, 200, 200));
  EXPECT_EQ(Back(page_label_), QColor(200, 200, 200));
  // Controls take the colour of the container's work item, not the darkened one.
  EXPECT_EQ(Back(label_), QColor(200, 200, 200));
  EXPECT_EQ(Back(shape_), QColor(200, 200, 200));
  EXPECT_EQ(Back(box_), QColor(200, 200, 200));
  EXPECT_EQ(Back(box_label_), QColor(200, 200, 200));
  EXPECT_EQ(Back(shadow_), shadow_before_);  // SHPSHADOW in any case keeps its colour
  // The expected list colour is asked of the system at run time, so the test holds whatever
  // colours the desktop uses.
  const QColor system_window = ColorOfNumber(SystemColorNumber(kColorWindow));
  EXPECT_EQ(ListBack(grid_), system_window);
  EXPECT_EQ(ListBack(list_), system_window);
  EXPECT_EQ(text_->palette().color(QPalette::Base), text_before_);
  EXPECT_EQ(button_->palette().color(QPalette::Button), button_before_);
}

TEST_F(SchemeWindow, PageFrameWithoutTabsDoesNotDarken) {
  // Without visible tabs the given colour reaches the form unchanged; darkening would have made it
  // 0,10,230.
  pages_->tabBar()->hide();
  setpagecolor(form_, std::to_string(10 + 256 * 30 + 65536 * 250));
  EXPECT_EQ(Back(form_), QColor(10, 30, 250));
  EXPECT_EQ(Back(pages_->widget(0)), QColor(10, 30, 250));
}

// The same settings are applied twice, and only the object name differs. Under frmColours the grid
// keeps its colour; under frmDetails grid and list turn green.
TEST_F(SchemeWindow, ListColoursOnlyOnPersonWindowsWhenLayoutOnly) {
  ColorSchemeSettings s;
  s.rllistcolorlayoutonly = true;
  s.rnlistcolormode = 2;
  s.rnlistcolor = 0x00FF00;
  // 255 fills only the lowest byte, so the background is pure red and can't be mistaken for the
  // green list colour.
  setpagecolor(form_, "255", s);
  EXPECT_EQ(ListBack(grid_), grid_before_);
  EXPECT_EQ(Back(label_), QColor(255, 0, 0));  // the other rules still apply
  form_->setObjectName("frmDetails");
  setpagecolor(form_, "255", s);
  EXPECT_EQ(ListBack(grid_), QColor(0, 255, 0));
  EXPECT_EQ(ListBack(list_), QColor(0, 255, 0));
}

TEST_F(SchemeWindow, BackgroundChoiceFollowsTheModeThenTheGivenThenTheStoredColour) {
  const int face = SystemColorNumber(kColorButtonFace);
  struct Case {
    int mode;
    const char* given;
    const char* stored;  // nullptr: no key
    int expected;
  } cases[] = {
      {0, "", nullptr, face},         // nothing stored: button face
      {1, "255", "65280", face},      // mode 1: button face whatever is given
      {2, "255", "65280", 0x123456},  // mode 2: the application's colour
      {3, "255", "65280", 255},       // a given colour before the stored one
      {3, "", "65280", 65280},        // the stored colour
      {0, "", "", face},              // an empty stored value
  };
  // The rows share one stored key, so their order counts: the row without a key must run first,
  // because later rows write it and nothing removes it. The last row overwrites 65280 with an
  // empty text.
  for (const Case& c : cases) {
    ColorSchemeSettings s;
    s.rnbackgroundcolormode = c.mode;
    s.rnbackgroundcolor = 0x123456;
    if (c.stored) SetIni("Test", "frmColoursSchemeBack", c.stored);
    EXPECT_EQ(SchemeBackgroundColor(form_, c.given, s), c.expected) << c.mode << " " << c.given;
  }
  // A window with its own key base reads the key the base form writes.
  form_->rcnl = "Colours2";
  // The first key was left empty by the table above and would give the button face, so 16711680
  // can only come from the key built on rcnl.
  SetIni("Test", "Colours2SchemeBack", "16711680");
  EXPECT_EQ(SchemeBackgroundColor(form_, "", {}), 16711680);
  // A window without a section gets the button face.
  form_->rcsection.clear();
  // The stored colour still exists, but without a section it isn't used.
  EXPECT_EQ(SchemeBackgroundColor(form_, "", {}), face);
}

TEST_F(SchemeWindow, ChooserRefusesUnlessEachWindowKeepsItsOwnColour) {
  ColorSchemeSettings s;
  // The cast gives both list elements the same pointer type; a bare nullptr beside &s would leave
  // the loop's list without a deducible type.
  for (ColorSchemeSettings* settings : {static_cast<ColorSchemeSettings*>(nullptr), &s}) {
    presenter_.messages.clear();
    EXPECT_FALSE(getpagecolor(form_, std::nullopt, settings));
    ASSERT_EQ(presenter_.messages.size(), 1u);
    EXPECT_NE(presenter_.messages[0].text.find("Customize each window."), std::string::npos);
    EXPECT_EQ(presenter_.messages[0].title, std::string(app::kCaption));
    EXPECT_TRUE(presenter_.color_requests.empty());
  }
  s.rnbackgroundcolormode = 3;
  // An answer of -1 stands for a cancelled choice: the chooser returns false and the form keeps
  // its colour, though the dialog was opened with 0x808080.
  presenter_.color_answers = {-1};
  const QColor before = Back(form_);
  EXPECT_FALSE(getpagecolor(form_, 0x808080, &s));
  ASSERT_EQ(presenter_.color_requests.size(), 1u);
  EXPECT_EQ(presenter_.color_requests[0], 0x808080);
  EXPECT_EQ(Back(form_), before);

  presenter_.color_answers = {200 + 256 * 200 + 65536 * 200};
  int chosen = 0;
  EXPECT_TRUE(getpagecolor(form_, std::nullopt, &s, &chosen));
  // The caller gets the colour as picked, 200 in each part, although the form with its tabs shows
  // the darkened 180.
  EXPECT_EQ(chosen, 200 + 256 * 200 + 65536 * 200);
  EXPECT_EQ(Back(form_), QColor(180, 180, 180));
  EXPECT_EQ(Back(label_), QColor(200, 200, 200));
  EXPECT_FALSE(HasIni("Test", "frmColoursSchemeBack"));  // the chooser stores nothing
}

}  // namespace
}  // namespace orv::ui
