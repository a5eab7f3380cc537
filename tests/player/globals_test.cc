// The globals of the layers above the shell (the show window, the list of
// hint windows) are put back by the shell's ResetGlobals like its own.
#include "player/globals.h"

#include <gtest/gtest.h>

#include "app/globals.h"
#include "player/frmshow.h"
#include "player_fakes.h"
#include "ui/globals.h"

namespace orv::player {
namespace {

TEST(GlobalsTest, ResetGlobalsPutsBackTheShowWindowAndTheHintList) {
  testing::SettingsFixture settings;
  testing::FakeShowSet set;
  frmShow window(&set);
  goslideshow = &window;
  ui::gaReminders = std::make_unique<std::vector<ui::ReminderRow>>();
  ui::gaReminders->push_back({nullptr, "hint", true});
  app::gldebug = true;

  app::ResetGlobals();

  EXPECT_EQ(goslideshow, nullptr);
  EXPECT_EQ(ui::gaReminders, nullptr);
  EXPECT_FALSE(app::gldebug);
}

}  // namespace
}  // namespace orv::player
