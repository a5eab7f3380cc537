#include "ui/resizer.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QComboBox>
#include <QHeaderView>
#include <QProgressBar>
#include <QStandardItemModel>
#include <QTableWidget>
#include <QTreeView>
#include <QTreeWidget>
#include <QWidget>

#include <gtest/gtest.h>

namespace orv::ui {
namespace {

// A window of 400 x 300 with a resizer that has recorded its controls.
struct Window {
  QWidget form;
  resizable r;
  Window() { form.resize(400, 300); }
  void Record(bool anchored = false) {
    r.Init(&form, anchored, false);
    r.adjustcontrols();
  }
  void Grow(int w, int h) {
    form.resize(w, h);
    r.adjustcontrols();
  }
};

QPushButton* Button(QWidget* parent, QRect g) {
  auto* b = new QPushButton("B", parent);
  b->setGeometry(g);
  return b;
}

TEST(Resizer, ProportionalLayoutAndOptOuts) {
  struct {
    const char* name;
    const char* marker;
    QVariant value;
    QRect after;  // geometry after the window grows from 400 x 300 to 600 x 450
  } cases[] = {
      {"plain", nullptr, {}, QRect(150, 60, 120, 45)},
      {"NoReposition", "NoReposition", true, QRect(100, 40, 170, 65)},  // far edges at 270, 105
      {"Noresize", "Noresize", true, QRect(150, 60, 80, 30)},
      {"Resizable false", "Resizable", false, QRect(150, 60, 80, 30)},
      {"Resizeable false", "Resizeable", false, QRect(150, 60, 80, 30)},
      {"Noresizeh", "Noresizeh", true, QRect(150, 60, 80, 45)},
      {"Noresizev", "Noresizev", true, QRect(150, 60, 120, 30)},
      {"marker that is no logical value", "Noresize", QString("true"), QRect(150, 60, 120, 45)},
      {"NoReposition false", "NoReposition", false, QRect(150, 60, 120, 45)},
  };
  for (const auto& c : cases) {
    Window w;
    QPushButton* b = Button(&w.form, QRect(100, 40, 80, 30));
    if (c.marker) b->setProperty(c.marker, c.value);
    w.Record();
    w.Grow(600, 450);
    EXPECT_EQ(b->geometry(), c.after) << c.name;
    // The records refer to the initial size: shrinking back restores the design.
    w.Grow(400, 300);
    EXPECT_EQ(b->pos(), QPoint(100, 40)) << c.name;
  }
}

TEST(Resizer, FontSizesScaleWithTheHeight) {
  Window w;
  auto* label = new QLabel("Name", &w.form);
  label->setGeometry(10, 10, 100, 20);
  QFont f = label->font();
  f.setPointSize(8);
  label->setFont(f);
  auto* fixed = new QLabel("Fixed", &w.form);
  fixed->setGeometry(10, 40, 100, 20);
  fixed->setFont(f);
  fixed->setProperty("rlNoFChange", true);
  auto* edit = new QPlainTextEdit(&w.form);
  edit->setGeometry(10, 70, 200, 100);
  w.Record();
  w.Grow(400, 450);
  EXPECT_EQ(label->font().pointSize(), 12);  // integer part of 450 * 8 / 300 + 0.07
  EXPECT_EQ(fixed->font().pointSize(), 8);
  EXPECT_EQ(fixed->height(), 30);           // its height still scales
  EXPECT_EQ(edit->font().pointSize(), 12);  // 8 * 450 / 300 rounded up
  EXPECT_EQ(edit->height(), 150);
  w.Grow(400, 320);
  EXPECT_EQ(edit->font().pointSize(), 9);  // 8.53 rounded up

  // A floor (the application's minimum font size) stops the shrinking.
  w.r.min_font = 6;
  w.Grow(400, 150);
  EXPECT_EQ(label->font().pointSize(), 6);  // 4.07 would be unreadable
  EXPECT_EQ(edit->font().pointSize(), 6);
}

TEST(Resizer, ContainersPassTheirMarkersToTheirChildren) {
  Window w;
  auto* box = new QGroupBox(&w.form);
  box->setGeometry(20, 20, 200, 100);
  box->setProperty("NoResizeParent", true);
  QPushButton* inside = Button(box, QRect(10, 10, 50, 20));
  w.form.setObjectName("frm");
  box->setObjectName("box");
  inside->setObjectName("inner");
  auto* box2 = new QGroupBox(&w.form);
  box2->setGeometry(220, 20, 100, 100);
  box2->setProperty("NoRepositionParent", true);
  QPushButton* inside2 = Button(box2, QRect(10, 10, 50, 20));
  w.Record();
  w.Grow(800, 600);
  EXPECT_EQ(box->geometry(), QRect(40, 40, 400, 200));
  EXPECT_EQ(inside->geometry(), QRect(20, 20, 50, 20));    // moved, not resized
  EXPECT_EQ(inside2->geometry(), QRect(10, 10, 100, 40));  // resized, not moved
  // Slots follow the traversal: the box, its button, the second box, its button.
  ASSERT_GE(w.r.acontrolstats.size(), 5u);
  EXPECT_EQ(w.r.acontrolstats[2].path, "frm.box.inner");
  EXPECT_EQ(w.r.acontrolstats[3].left, 220);
}

TEST(Resizer, ControlsRestackedAfterRecordingKeepTheirOwnRecords) {
  Window w;
  w.form.setObjectName("frm");
  QPushButton* a = Button(&w.form, QRect(10, 10, 40, 20));
  a->setObjectName("a");
  QPushButton* b = Button(&w.form, QRect(200, 100, 80, 30));
  b->setObjectName("b");
  w.Record();
  a->raise();  // changes the order of the children
  w.Grow(800, 600);
  EXPECT_EQ(a->geometry(), QRect(20, 20, 80, 40));
  EXPECT_EQ(b->geometry(), QRect(400, 200, 160, 60));
  EXPECT_EQ(w.r.findobjectinfo(b), 2);
  EXPECT_EQ(w.r.findobjectinfo(nullptr), 0);
}

TEST(Resizer, AnOffResizerRecordsOnceAndNeverMoves) {
  Window w;
  QPushButton* b = Button(&w.form, QRect(100, 40, 80, 30));
  w.Record(/*anchored=*/true);
  EXPECT_TRUE(w.r.rldisabled);
  EXPECT_EQ(w.r.rnresizemode, 0);
  EXPECT_EQ(w.form.minimumSize(), QSize(400, 300));  // the designed size is the minimum
  ASSERT_GE(w.r.acontrolstats.size(), 2u);
  EXPECT_EQ(w.r.acontrolstats[1].left, 100);
  w.Grow(600, 450);
  EXPECT_EQ(b->geometry(), QRect(100, 40, 80, 30));
}

TEST(Resizer, GridColumnsScaleWithTheWindowUnlessColumnsAreLeftOut) {
  // The font change of the grid does not disturb its columns; the columns
  // then scale with the window's width, as controls of their own.
  for (const bool with_columns : {true, false}) {
    SCOPED_TRACE(with_columns ? "Column in the resize list" : "a resize list without Column");
    Window w;
    if (!with_columns) w.r.resizelist = QString(resizable::kDefaultResizeList).remove("Column");
    auto* grid = new QTableWidget(3, 2, &w.form);
    grid->setGeometry(10, 10, 300, 200);
    grid->setColumnWidth(0, 77);
    grid->setColumnWidth(1, 120);
    w.Record();
    w.Grow(600, 600);
    EXPECT_EQ(grid->geometry(), QRect(15, 20, 450, 400));
    EXPECT_EQ(grid->columnWidth(0), with_columns ? 116 : 77);
    EXPECT_EQ(grid->columnWidth(1), with_columns ? 180 : 120);
    w.Grow(400, 300);
    EXPECT_EQ(grid->columnWidth(0), 77);
    EXPECT_EQ(grid->columnWidth(1), 120);
  }
  // Noresizeh keeps the width and the columns.
  Window w;
  auto* grid = new QTableWidget(3, 1, &w.form);
  grid->setGeometry(10, 10, 300, 200);
  grid->setColumnWidth(0, 90);
  grid->setProperty("Noresizeh", true);
  w.Record();
  w.Grow(800, 300);
  EXPECT_EQ(grid->width(), 300);
  EXPECT_EQ(grid->columnWidth(0), 90);
}

TEST(Resizer, ListAndComboColumnsScaleWithTheirNewWidth) {
  Window w;
  // A header's sections are at least as wide as its font needs: the font is
  // set here, so the widths below hold whatever the application's font is.
  QFont font(QApplication::font().family());
  font.setPixelSize(12);
  auto* list = new QTreeWidget(&w.form);
  list->setFont(font);
  list->setColumnCount(3);
  list->header()->setStretchLastSection(false);
  list->setGeometry(10, 28, 240, 220);
  list->setColumnWidth(0, 120);
  list->setColumnWidth(1, 55);
  list->setColumnWidth(2, 55);
  auto* combo = new QComboBox(&w.form);
  auto* view = new QTreeView;
  view->setFont(font);
  combo->setView(view);
  auto* model = new QStandardItemModel(2, 2, combo);
  combo->setModel(model);
  view->header()->setStretchLastSection(false);
  view->header()->resizeSection(0, 60);
  view->header()->resizeSection(1, 40);
  combo->setGeometry(260, 28, 100, 24);
  w.Record();
  w.Grow(800, 300);
  EXPECT_EQ(list->width(), 480);
  EXPECT_EQ(list->columnWidth(0), 240);
  EXPECT_EQ(list->columnWidth(1), 110);
  EXPECT_EQ(list->columnWidth(2), 110);
  EXPECT_EQ(combo->width(), 200);
  EXPECT_EQ(view->header()->sectionSize(0), 120);
  EXPECT_EQ(view->header()->sectionSize(1), 80);
  w.Grow(600, 300);  // by the new width over the old one
  EXPECT_EQ(list->columnWidth(0), 180);
  EXPECT_EQ(view->header()->sectionSize(1), 60);
}

TEST(Resizer, ProgressBarIsAControlKindItScales) {
  Window w;
  auto* bar = new QProgressBar(&w.form);
  bar->setGeometry(20, 100, 200, 20);
  EXPECT_EQ(ControlKind(bar), "Olecontrol");
  w.Record();
  w.Grow(800, 600);
  EXPECT_EQ(bar->geometry(), QRect(40, 200, 400, 40));
}

TEST(Resizer, AdjustContainerFollowsTheContainersOwnSize) {
  Window w;
  auto* box = new QGroupBox(&w.form);
  box->setObjectName("box");
  box->setGeometry(0, 0, 200, 100);
  QPushButton* inner = Button(box, QRect(20, 10, 100, 40));
  inner->setObjectName("inner");
  w.Record();
  const int box_slot = w.r.findobjectinfo(box);
  ASSERT_GT(box_slot, 0);
  // The program doubles the container's width itself.
  box->resize(400, 100);
  w.r.adjustcontainer(box);
  EXPECT_EQ(box->geometry(), QRect(0, 0, 400, 100));  // the container keeps its size
  EXPECT_EQ(inner->geometry(), QRect(40, 10, 200, 40));
  EXPECT_EQ(w.r.widthmultiplier, 1);  // back to 1 after the container
  // Its rows were recorded anew: the next window adjustment keeps them.
  const resizable::Row& row = w.r.acontrolstats[w.r.findobjectinfo(inner)];
  EXPECT_DOUBLE_EQ(*row.width, 200.0 / 400);
  EXPECT_DOUBLE_EQ(*row.left, 40);
  EXPECT_DOUBLE_EQ(*w.r.acontrolstats[box_slot].width, 1.0);
  w.r.adjustcontrols();
  EXPECT_EQ(inner->geometry(), QRect(40, 10, 200, 40));
  // Only containers, page frames and grids are adjusted this way.
  inner->resize(10, 10);
  w.r.adjustcontainer(inner);
  EXPECT_EQ(inner->size(), QSize(10, 10));
}

TEST(Resizer, StoreObjectPosAndResetRecordAgain) {
  Window w;
  QPushButton* b = Button(&w.form, QRect(100, 40, 80, 30));
  b->setObjectName("b");
  w.Record();
  // Moved by the program, then re-recorded: later adjustments keep the move.
  b->setGeometry(10, 20, 40, 30);
  w.r.mstoreobjectpos(b);
  w.Grow(800, 600);
  EXPECT_EQ(b->geometry(), QRect(20, 40, 80, 60));
  // Reset: the records are gone and refer to the present size from now on.
  w.r.reset();
  EXPECT_TRUE(w.r.initialresize);
  EXPECT_EQ(w.r.acontrolstats.size(), 1u);
  EXPECT_EQ(w.r.initialformwidth, 800);
  w.r.adjustcontrols();  // records again at 800 x 600
  w.Grow(400, 300);
  EXPECT_EQ(b->geometry(), QRect(10, 20, 40, 30));
  // An off resizer neither re-records nor forgets.
  Window off;
  QPushButton* c = Button(&off.form, QRect(100, 40, 80, 30));
  off.Record(/*anchored=*/true);
  const size_t rows = off.r.acontrolstats.size();
  off.r.reset();
  EXPECT_EQ(off.r.acontrolstats.size(), rows);
  c->move(0, 0);
  off.r.mstoreobjectpos(c);
  EXPECT_DOUBLE_EQ(*off.r.acontrolstats[1].left, 100);
}

TEST(Resizer, AdjustToResolutionStepsThroughTheWidthClasses) {
  EXPECT_EQ(resizable::ResolutionClass(640), 1);
  EXPECT_EQ(resizable::ResolutionClass(800), 2);
  EXPECT_EQ(resizable::ResolutionClass(1024), 3);
  EXPECT_EQ(resizable::ResolutionClass(1280), 4);
  EXPECT_EQ(resizable::ResolutionClass(1920), 4);
  struct {
    int designed, screen;
    bool large_fonts;
    QSize after;  // from a 400 x 300 window
  } cases[] = {
      {1, 800, false, {500, 375}},   // up from 1 by one class: the plain factors 1.25
      {2, 1024, false, {512, 384}},  // up from 2: the first step 1.28
      {1, 1024, false, {640, 480}},  // up from 1 by two: 1.28, then 1.25
      {1, 1024, true, {640, 450}},   // large fonts: heights by 1.24, then 1.21
      {3, 800, false, {313, 234}},   // down from 3: divided by 1.28
      {4, 800, false, {250, 187}},   // down from 4 by two: 1.28, then 1.25
      {4, 1024, false, {320, 240}},  // down from 4 by one: plain
      {3, 1024, false, {400, 300}},  // the designed class: unchanged
  };
  for (const auto& c : cases) {
    Window w;
    QPushButton* b = Button(&w.form, QRect(100, 40, 80, 30));
    w.r.Init(&w.form, false, false);
    w.r.form_defaultresolution = c.designed;
    w.r.large_system_fonts = [&] { return c.large_fonts; };
    w.r.adjust_to_resolution(c.screen);
    EXPECT_EQ(w.form.size(), c.after) << c.designed << " on " << c.screen;
    EXPECT_EQ(w.r.form_defaultresolution, resizable::ResolutionClass(c.screen));
    EXPECT_FALSE(w.r.initialresize);  // the controls were adjusted
    (void)b;
  }
}

TEST(Resizer, KindsFromTheQtClassOrTheBaseclassProperty) {
  QWidget form;
  EXPECT_EQ(ControlKind(new QPushButton(&form)), "Commandbutton");
  EXPECT_EQ(ControlKind(new QLabel(&form)), "Label");
  EXPECT_EQ(ControlKind(new QPlainTextEdit(&form)), "Editbox");
  EXPECT_EQ(ControlKind(new QTableWidget(&form)), "Grid");
  EXPECT_EQ(ControlKind(new QGroupBox(&form)), "Container");
  auto* line = new QFrame(&form);
  line->setFrameShape(QFrame::HLine);
  EXPECT_EQ(ControlKind(line), "Line");
  auto* custom = new QWidget(&form);
  custom->setProperty("baseclass", "Olecontrol");
  EXPECT_EQ(ControlKind(custom), "Olecontrol");
}

}  // namespace
}  // namespace orv::ui
