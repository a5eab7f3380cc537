// The viewer's run from the show window to the end, in a folder without a
// show set: the panel's controls are off and Quit ends with status 0.
#include "player/viewer.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>

#include "app/forgery_app.h"
#include "app/globals.h"
#include "player/consetshow.h"
#include "player/frmshow.h"
#include "player/globals.h"
#include "player_fakes.h"

namespace orv::player {
namespace {

TEST(ViewerTest, WithoutAShowSetThePanelIsOffAndQuitEndsWithStatusZero) {
  testing::SettingsFixture settings;
  app::gcpathshowset = settings.folder() + "/";
  std::vector<int> exits;
  app::goapp->set_exit([&](int status) { exits.push_back(status); });

  bool start_enabled = true, list_enabled = true, visible = false;
  QTimer::singleShot(200, [&] {
    ASSERT_NE(goslideshow, nullptr);
    consetshow& panel = *goslideshow->ConSetShow;
    start_enabled = panel.cmdStart->isEnabled();
    list_enabled = panel.cboNameShow->isEnabled();
    visible = goslideshow->isVisible();
    panel.CmdCancel->click();
  });
  EXPECT_EQ(RunViewer(), 0);
  EXPECT_EQ(exits, (std::vector<int>{0}));
  EXPECT_FALSE(start_enabled);
  EXPECT_FALSE(list_enabled);
  EXPECT_TRUE(visible);
  EXPECT_EQ(goslideshow, nullptr);
}

}  // namespace
}  // namespace orv::player
