#include "ui/resizer.h"

#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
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
  EXPECT_EQ(fixed->height(), 30);            // its height still scales
  EXPECT_EQ(edit->font().pointSize(), 12);   // 8 * 450 / 300 rounded up
  EXPECT_EQ(edit->height(), 150);
  w.Grow(400, 320);
  EXPECT_EQ(edit->font().pointSize(), 9);    // 8.53 rounded up

  // A floor (the application's minimum font size) stops the shrinking.
  w.r.min_font = 6;
  w.Grow(400, 150);
  EXPECT_EQ(label->font().pointSize(), 6);   // 4.07 would be unreadable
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
  EXPECT_EQ(inside->geometry(), QRect(20, 20, 50, 20));     // moved, not resized
  EXPECT_EQ(inside2->geometry(), QRect(10, 10, 100, 40));   // resized, not moved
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

TEST(Resizer, GridKeepsItsFirstColumnAcrossTheFontChange) {
  Window w;
  auto* grid = new QTableWidget(3, 2, &w.form);
  grid->setGeometry(10, 10, 300, 200);
  grid->setColumnWidth(0, 77);
  w.Record();
  w.Grow(600, 600);
  EXPECT_EQ(grid->geometry(), QRect(15, 20, 450, 400));
  EXPECT_EQ(grid->columnWidth(0), 77);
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
