/*
 * Checks that a tracker reports the live geometry of a control on a myform beside the ratios the
 * form's resizer recorded for it.
 */
#include "studio/forms/tracker.h"

#include <QPushButton>

#include <gtest/gtest.h>

#include "ui/myform.h"
#include "ui_test_support.h"

namespace orv::ui {
namespace {

using testing::AppFixture;

using TrackerTest = AppFixture;

TEST_F(TrackerTest, FollowsAControlBesideTheResizersRecordAndStaysPut) {
  auto* f = new myform;
  f->setObjectName("frmLayout");
  f->resize(400, 300);
  auto* button = new QPushButton("Go", f);
  button->setObjectName("cmdGo");
  button->setGeometry(100, 40, 80, 30);
  auto* t = new tracker(f);
  t->move(10, 200);
  // The button has its place before Init, so the record holds its designed geometry: 30 of 300
  // high gives 0.1, 80 of 400 wide gives 0.2.
  ASSERT_TRUE(f->Init());
  f->show();
  t->mtrack(button);
  EXPECT_NE(t->lblTrack->text().indexOf("cmdGo: top 40 left 100 height 30 width 80"), -1)
      << t->Report().toStdString();
  EXPECT_NE(t->Report().indexOf("top 40 left 100 height ratio 0.1 width ratio 0.2"), -1)
      << t->Report().toStdString();

  // Both directions grow by 1.5, so top 40 becomes 60, left 100 becomes 150, height 30 becomes 45
  // and width 80 becomes 120.
  f->resize(600, 450);
  EXPECT_NE(t->lblTrack->text().indexOf("cmdGo: top 60 left 150 height 45 width 120"), -1)
      << t->lblTrack->text().toStdString();
  EXPECT_NE(t->Report().indexOf("width ratio 0.2"), -1);  // the record keeps the initial ratios
  EXPECT_EQ(t->pos(), QPoint(10, 200));                   // the diagnostic itself is not scaled
  EXPECT_EQ(t->size(), QSize(320, 48));

  // A control the resizer never recorded shows its geometry only.
  auto* late = new QPushButton("Late", f);
  late->setObjectName("cmdLate");
  t->mtrack(late);
  EXPECT_EQ(t->Report().indexOf("slot"), -1);
  t->mtrack(nullptr);
  EXPECT_EQ(t->lblTrack->text(), "");
  f->Release();
}

}  // namespace
}  // namespace orv::ui
