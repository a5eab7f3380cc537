/*
 * Checks that windows in a form set live and die together: cancelling one window releases them
 * all, and the set deletes itself once its last window is gone. Windows are deleted later through
 * the event loop, so the tests hold them in QPointer and wait for the pointers to turn null.
 */
#include "ui/form_set.h"

#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include "ui/myform.h"
#include "ui/myformsecondary.h"
#include "ui_test_support.h"

namespace orv::ui {
namespace {

using testing::AppFixture;
using testing::WaitUntil;

using FormSetTest = AppFixture;

TEST_F(FormSetTest, CancelOnAnyWindowReleasesTheWholeSet) {
  app::goapp->rnsystemfontsize = 11;
  QPointer<myformset> set = new myformset;
  EXPECT_EQ(set->Myform1->font().pointSize(), 11);  // the application's font at creation
  QPointer<myform> first = set->Myform1;
  ASSERT_TRUE(first->Init());
  QPointer<myformsecondary> dialog = new myformsecondary;
  set->Add(dialog);
  ASSERT_TRUE(dialog->Init());
  EXPECT_EQ(FormSetOf(dialog->cmdOK), set.data());
  // Both windows of the set are counted, the set's own first form and the added dialog.
  EXPECT_EQ(app::goapp->rnformsopened, 2);
  QTest::mouseClick(dialog->cmdCancel, Qt::LeftButton);
  EXPECT_TRUE(WaitUntil([&] { return first.isNull() && dialog.isNull() && set.isNull(); }));
  EXPECT_EQ(app::goapp->rnformsopened, 0);
}

TEST_F(FormSetTest, SetGoesWithItsLastWindow) {
  QPointer<myformset> set = new myformset;
  QPointer<myform> first = set->Myform1;
  ASSERT_TRUE(first->Init());
  QPointer<myform> second = new myform;
  set->Add(second);
  ASSERT_TRUE(second->Init());
  first->Release();
  // Deferred deletions are delivered by hand, so the check below sees the set after the first
  // window is really gone.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QCoreApplication::processEvents();
  EXPECT_FALSE(set.isNull());  // one window still open
  ASSERT_EQ(set->forms().size(), 1u);
  EXPECT_EQ(set->forms()[0], second.data());
  second->close();
  EXPECT_TRUE(WaitUntil([&] { return set.isNull(); }));
  // A window outside any set cancels as before.
  auto* alone = new myformsecondary;
  EXPECT_EQ(FormSetOf(alone), nullptr);
  // The guard is taken before the click, because the raw pointer dangles once the window is
  // deleted.
  QPointer<myformsecondary> guard = alone;
  ASSERT_TRUE(alone->Init());
  QTest::mouseClick(alone->cmdCancel, Qt::LeftButton);
  EXPECT_TRUE(WaitUntil([&] { return guard.isNull(); }));
}

}  // namespace
}  // namespace orv::ui
