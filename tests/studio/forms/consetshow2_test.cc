// The genealogy application's selection panel without colours: Open goes
// through the application's file picker, Start stores only the four options.
#include "studio/forms/consetshow2.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <memory>

#include "app/presenter.h"
#include "player/frmshow.h"
#include "player_fakes.h"
#include "ui/file_picker.h"

namespace orv::player {
namespace {

using testing::FakeShowSet;
using testing::Frames;
using testing::RecordingScreenSaver;
using testing::SettingsFixture;

// Sets up a panel on a real show window with a fake show set, a scripted presenter in place of
// message boxes and file dialogs, and temporary settings. What SetUp changes for the whole
// process, the environment variable and the installed presenter, TearDown puts back.
class Consetshow2Test : public ::testing::Test {
 protected:
  void SetUp() override {
    // An opened set joins the recent sets: they stay out of the user's own.
    previous_config_ = qgetenv("XDG_CONFIG_HOME");
    // Kept apart from the value, because an empty result of qgetenv does not tell an unset
    // variable from an empty one.
    had_config_ = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
    ASSERT_TRUE(config_.isValid());
    qputenv("XDG_CONFIG_HOME", config_.path().toLocal8Bit());
    previous_ = app::install_presenter(&presenter);
    set.AddShow({1, "Summer", "Holidays by the sea", ""}, Frames(3, {40}));
    window = std::make_unique<frmShow>(&set);
    window->set_screensaver(std::make_unique<RecordingScreenSaver>());
    // The window starts in panel mode; the Start test checks that it has left this mode.
    window->mnewmode(playback::WindowMode::kPanel);
    window->seq().rnidshow_assign(1);
    panel = std::make_unique<consetshow2>(window.get(), &set, window.get());
  }
  void TearDown() override {
    // The reverse of the order of creation: the panel was built with pointers to the window, and
    // the window with one to the set, which as a member outlives both.
    panel.reset();
    window.reset();
    app::install_presenter(previous_);
    if (had_config_)
      qputenv("XDG_CONFIG_HOME", previous_config_);
    else
      qunsetenv("XDG_CONFIG_HOME");
  }

  SettingsFixture settings;
  app::ScriptedPresenter presenter;
  FakeShowSet set;
  std::unique_ptr<frmShow> window;
  std::unique_ptr<consetshow2> panel;

 private:
  QTemporaryDir config_;
  QByteArray previous_config_;
  bool had_config_ = false;
  app::Presenter* previous_ = nullptr;
};

TEST_F(Consetshow2Test, OpenAsksThroughTheApplicationsPickerAndOpensTheMarkersFolder) {
  struct Case {
    const char* name;
    std::string answer;
    std::vector<std::string> opened;
  };
  const std::string folder = settings.folder() + "/Family set";
  const Case cases[] = {
      {"chosen", folder + "/slideshow.ssv", {folder}},
      {"cancelled", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The presenter and the set are shared by the cases, so the records of the previous click are
    // cleared before the next one.
    presenter.file_requests.clear();
    set.checked.clear();
    set.opened.clear();
    presenter.file_answers = {c.answer};
    panel->cmdOpen->click();
    ASSERT_EQ(presenter.file_requests.size(), 1u);
    // The application's picker: its filter list of the marker, not the panel's own.
    EXPECT_EQ(presenter.file_requests[0].filter, ui::FileFilterList("ssv", "Slideshow"));
    EXPECT_EQ(presenter.file_requests[0].filter_index, 2);
    // The file chosen is the marker, but the set is checked and opened by its folder: ".../Family
    // set/slideshow.ssv" leads to ".../Family set". A cancelled picker gives an empty answer, and
    // then neither call is made.
    EXPECT_EQ(set.checked, c.opened);
    EXPECT_EQ(set.opened, c.opened);
  }
}

TEST_F(Consetshow2Test, StartWithoutColoursStoresTheFourOptionsAndPlaysTheShow) {
  EXPECT_EQ(panel->con, nullptr);
  // Colours stored before stay as they are: this panel has none to store.
  settings.Set("BackColor", "123");
  settings.Set("UseForAll", "Yes");
  panel->msetname("on");
  panel->chkLoopOn->setChecked(false);
  panel->chkFullScreen->setChecked(false);
  panel->cmdStart->click();
  EXPECT_EQ(settings.Get("Loop"), "No");
  EXPECT_EQ(settings.Get("Autorepeat"), "Yes");
  EXPECT_EQ(settings.Get("FullScreen"), "No");
  EXPECT_EQ(settings.Get("BackColor"), "123");
  EXPECT_EQ(settings.Get("UseForAll"), "Yes");
  // The unticked loop box must reach the running show as well as the stored settings.
  EXPECT_FALSE(window->seq().options().rlloopon);
  EXPECT_NE(window->seq().state().rnmodeshow, playback::WindowMode::kPanel);
  EXPECT_EQ(window->seq().state().rnshowpointer, 1);
  EXPECT_TRUE(presenter.messages.empty());
}

}  // namespace
}  // namespace orv::player
