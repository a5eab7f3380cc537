// The base form's cue-card hook: the windows hand themselves to the opener
// the application installed, and without one nothing opens.
#include "ui/cue_card_hook.h"

#include <QApplication>
#include <QContextMenuEvent>

#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "ui/myformsecondary.h"
#include "ui_test_support.h"

namespace orv::ui {
namespace {

using testing::AppFixture;

class CueCardHookTest : public AppFixture {
 protected:
  void TearDown() override {
    install_cue_card_opener(previous_);
    cue_card_settings() = CueCardSettings{};
    AppFixture::TearDown();
  }
  void Record() {
    previous_ = install_cue_card_opener(
        [this](myform* window, bool force) { asked_.emplace_back(window, force); });
  }
  static void RightClickHelp(myformsecondary* dialog) {
    QContextMenuEvent right_click(QContextMenuEvent::Mouse, QPoint(2, 2), QPoint(2, 2));
    QApplication::sendEvent(dialog->cmdHelp, &right_click);
  }

  CueCardOpener previous_ = install_cue_card_opener(nullptr);
  std::vector<std::pair<myform*, bool>> asked_;
};

TEST_F(CueCardHookTest, WindowsAskTheInstalledOpenerForcedOnHelpAndOnceOnActivation) {
  Record();
  auto* dialog = new myformsecondary;
  ASSERT_TRUE(dialog->Init());
  RightClickHelp(dialog);
  ASSERT_EQ(asked_.size(), 1u);
  EXPECT_EQ(asked_[0], std::make_pair(static_cast<myform*>(dialog), true));
  // The switches off: an activation asks for nothing.
  dialog->Activate();
  EXPECT_EQ(asked_.size(), 1u);
  // The switches on: the first activation asks, unforced; the next does not.
  cue_card_settings().rlcuecardssession = cue_card_settings().rlcuecards = true;
  dialog->Activate();
  ASSERT_EQ(asked_.size(), 2u);
  EXPECT_EQ(asked_[1], std::make_pair(static_cast<myform*>(dialog), false));
  dialog->Activate();
  EXPECT_EQ(asked_.size(), 2u);
  dialog->Release();
}

TEST_F(CueCardHookTest, WithoutAnOpenerNoWindowOpensACard) {
  EXPECT_FALSE(cue_card_opener());
  cue_card_settings().rlcuecardssession = cue_card_settings().rlcuecards = true;
  auto* dialog = new myformsecondary;
  ASSERT_TRUE(dialog->Init());
  RightClickHelp(dialog);
  dialog->Activate();
  EXPECT_FALSE(dialog->rlcuestarted);
  for (QWidget* w : QApplication::topLevelWidgets())
    EXPECT_NE(w->objectName(), "frmCueCard") << "a card opened";
  dialog->Release();
  // Installing gives back the opener before, so a caller can restore it.
  Record();
  EXPECT_FALSE(install_cue_card_opener(nullptr) == nullptr);
}

}  // namespace
}  // namespace orv::ui
