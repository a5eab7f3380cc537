// The viewer's run from the show window to the end, in a folder without a
// show set: the panel's controls are off and Quit ends with status 0.
#include "player/viewer.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/forgery_app.h"
#include "app/globals.h"
#include "app/error_handler.h"
#include "app/presenter.h"
#include "app/recent_sets.h"
#include "app/routines.h"
#include "app/startup.h"
#include "player/consetshow.h"
#include "player/frmshow.h"
#include "player/globals.h"
#include "../support/scoped_globals.h"
#include "panel_input.h"
#include "player_fakes.h"
#include "show/app_show_set.h"
#include "show/show_set.h"
#include "show/show_set_writer.h"

namespace orv::player {
namespace {

// As start-up does it: the application object opens the set of the home
// folder; the program's end is left to the test.
void OpenAsAtStartUp(const std::string& folder) {
  app::goapp->set_show_set_opener(show::mopendatashow);
  app::goapp->set_exit([](int) {});
  app::gcpathshowset = folder;
  app::goapp->mopendatashow(folder);
}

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

// Started in a folder that holds no show set (the desktop menu starts the
// viewer in the user's home folder): nothing is written there, the settings
// go to the per-user folder, the panel says what to do instead of the
// engine's error, and the sets opened before are offered, one that is gone
// shown disabled. Opening one from the list makes it the newest.
TEST(ViewerTest, StartedWithoutASetThePanelSaysWhatToDoAndOffersTheRecentSets) {
  QTemporaryDir root;
  ASSERT_TRUE(root.isValid());
  const std::string base = root.path().toStdString();
  const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
  qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(base + "/config"));
  const std::string plain = base + "/plain/";
  ASSERT_TRUE(QDir().mkpath(QString::fromStdString(plain + "Pictures")));
  const std::string set = base + "/Summer set/";
  show::ShowSetWriter w;
  ASSERT_TRUE(w.Create(set).ok());
  ASSERT_TRUE(w.AddShow({.idshow = 1, .name = "Summer", .descript = "By the sea"}).ok());
  ASSERT_TRUE(w.AddFrame({.idshow = 1, .frame = 1, .property = "IFileName=a.png"}).ok());
  ASSERT_TRUE(w.AddMediaFile("a.png", "picture").ok());
  ASSERT_TRUE(w.Finish().ok());
  const std::string gone = base + "/gone";
  std::string error;
  ASSERT_TRUE(app::RememberRecentSet(set, &error)) << error;
  ASSERT_TRUE(app::RememberRecentSet(gone, &error)) << error;

  app::StartupOptions options;
  options.home_folder = plain;
  options.show_set_opener = show::mopendatashow;
  options.table_opener = [](const std::string& folder, const app::TableRequest& request) {
    return app::UseTable3(folder, request);
  };
  app::Startup startup(std::move(options));
  ASSERT_EQ(startup.RunUntilShowWindow(), app::Startup::Result::kContinue);
  EXPECT_TRUE(startup.without_show_set());
  EXPECT_EQ(app::gcpathshowset, "");
  EXPECT_EQ(app::goapp->rcini, base + "/config/orvshow/orvShow.ini");
  app::goapp->set_exit([](int) {});
  app::ScriptedPresenter presenter;
  app::Presenter* const previous = app::install_presenter(&presenter);

  std::string told, told_after;
  bool start_enabled = true, open_enabled = false, recent_enabled = false;
  bool start_enabled_after = false;
  std::vector<std::pair<std::string, bool>> offered;
  int listed_after = -1;
  QTimer::singleShot(200, [&] {
    ASSERT_NE(goslideshow, nullptr);
    consetshow& panel = *goslideshow->ConSetShow;
    told = panel.edtDescription->toPlainText().toStdString();
    start_enabled = panel.cmdStart->isEnabled();
    open_enabled = panel.cmdOpen->isEnabled();
    recent_enabled = panel.cmdRecent->isEnabled();
    QMenu* menu = panel.cmdRecent->menu();
    emit menu->aboutToShow();
    for (QAction* a : menu->actions())
      offered.emplace_back(QDir::fromNativeSeparators(a->text()).toStdString(), a->isEnabled());
    if (menu->actions().size() == 2) menu->actions()[1]->trigger();
    start_enabled_after = panel.cmdStart->isEnabled();
    listed_after = panel.cboNameShow->count();
    told_after = panel.edtDescription->toPlainText().toStdString();
    panel.CmdCancel->click();
  });
  EXPECT_EQ(RunViewer(), 0);
  EXPECT_EQ(told, playback::kNoShowSetText);
  EXPECT_FALSE(start_enabled);
  EXPECT_TRUE(open_enabled);
  EXPECT_TRUE(recent_enabled);
  const std::vector<std::pair<std::string, bool>> expected = {{gone, false},
                                                              {base + "/Summer set", true}};
  EXPECT_EQ(offered, expected);
  EXPECT_TRUE(start_enabled_after);
  EXPECT_EQ(listed_after, 1);
  EXPECT_EQ(told_after, "By the sea");
  EXPECT_TRUE(presenter.messages.empty());
  EXPECT_EQ(app::RecentSets(), (std::vector<std::string>{base + "/Summer set", gone}));
  // The folder it started in is as it was; the settings are in the per-user folder.
  EXPECT_EQ(QDir(QString::fromStdString(plain))
                .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList{"Pictures"});
  QFile settings(QString::fromStdString(base + "/config/orvshow/orvShow.ini"));
  ASSERT_TRUE(settings.open(QIODevice::ReadOnly));
  EXPECT_TRUE(settings.readAll().contains("[SlideShow]"));

  app::install_presenter(previous);
  app::data_session().CloseAll();
  app::UninstallErrorHandler();
  app::ResetGlobals();
  qputenv("XDG_CONFIG_HOME", saved);
}

// What the panel offers and Start plays when records of the shows table
// carry the deletion mark: a deleted show is absent from the choice at
// start-up, from Open's choice and from the list, and a table of deleted
// shows offers no Start.
TEST(ViewerTest, DeletedShowsAreNeverChosenListedOrPlayed) {
  struct Case {
    const char* name;
    bool deleted[3];  // of shows 1, 2 and 3
    int chosen;       // 0: none, Start stays off
    std::vector<std::string> listed;
  };
  const Case cases[] = {
      {"first deleted", {true, false, false}, 2, {"Second", "Third"}},
      {"middle deleted", {false, true, false}, 1, {"First", "Third"}},
      {"all deleted", {true, true, true}, 0, {}},
  };
  const char* names[] = {"First", "Second", "Third"};
  // Show k has its two frames in records 2k-1 and 2k, deleted show or not.
  auto write_set = [&](const std::string& folder, const bool* deleted) {
    show::ShowSetWriter w;
    ASSERT_TRUE(w.Create(folder).ok());
    for (int k = 1; k <= 3; ++k)
      ASSERT_TRUE(w.AddShow({.idshow = k,
                             .name = names[k - 1],
                             .descript = std::string("about ") + names[k - 1],
                             .deleted = deleted[k - 1]})
                      .ok());
    for (int k = 1; k <= 3; ++k)
      for (int f = 1; f <= 2; ++f)
        ASSERT_TRUE(w.AddFrame({.idshow = k, .frame = f, .property = "IFileName=a.png"}).ok());
    ASSERT_TRUE(w.AddMediaFile("a.png", "picture").ok());
    ASSERT_TRUE(w.Finish().ok());
  };
  struct Seen {
    bool start_enabled = false;
    std::string name, description;
    std::vector<std::string> listed;
    int played = -1;
    std::vector<uint32_t> frames;
  };
  // What the panel shows and, when Start is on, what it plays.
  auto look = [](Seen* seen) {
    consetshow& panel = *goslideshow->ConSetShow;
    seen->start_enabled = panel.cmdStart->isEnabled();
    seen->name = panel.cboNameShow->currentText().toStdString();
    seen->description = panel.edtDescription->toPlainText().toStdString();
    for (int i = 0; i < panel.cboNameShow->count(); ++i)
      seen->listed.push_back(panel.cboNameShow->itemText(i).toStdString());
    if (!seen->start_enabled) return;
    panel.chkAutorepeat->setChecked(false);
    panel.cmdStart->click();
    seen->played = goslideshow->seq().state().rnidshow;
    seen->frames = goslideshow->seq().state().rashow;
    goslideshow->seq().mnewmode(playback::WindowMode::kPanel);
  };
  auto expect = [](const Case& c, const Seen& seen) {
    EXPECT_EQ(seen.listed, c.listed);
    if (c.chosen == 0) {
      EXPECT_FALSE(seen.start_enabled);
      EXPECT_EQ(seen.name, "");
      return;
    }
    const uint32_t first = static_cast<uint32_t>(2 * c.chosen - 1);
    const char* names[] = {"First", "Second", "Third"};
    EXPECT_TRUE(seen.start_enabled);
    EXPECT_EQ(seen.name, names[c.chosen - 1]);
    EXPECT_EQ(seen.description, std::string("about ") + names[c.chosen - 1]);
    EXPECT_EQ(seen.played, c.chosen);
    EXPECT_EQ(seen.frames, (std::vector<uint32_t>{first, first + 1}));
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::SettingsFixture settings;
    const std::string folder = settings.folder() + "/set/";
    write_set(folder, c.deleted);
    const bool none[3] = {false, false, false};
    const std::string good = settings.folder() + "/good/";
    write_set(good, none);
    app::ScriptedPresenter presenter;
    app::Presenter* const previous = app::install_presenter(&presenter);

    // At start-up, in a program that has not yet started a show.
    app::data_session().set_hide_deleted(false);
    OpenAsAtStartUp(folder);
    Seen at_start;
    QTimer::singleShot(200, [&] {
      ASSERT_NE(goslideshow, nullptr);
      look(&at_start);
      goslideshow->ConSetShow->CmdCancel->click();
    });
    EXPECT_EQ(RunViewer(), 0);
    {
      SCOPED_TRACE("at start-up");
      expect(c, at_start);
      if (c.chosen == 0) {
        EXPECT_EQ(at_start.description, "Table is empty");
      }
    }
    app::data_session().CloseAll();

    // Through Open, from a set without deleted shows.
    app::data_session().set_hide_deleted(false);
    app::gcpathshowset = good;
    app::goapp->mopendatashow(good);
    presenter.file_answers.push_back(folder + "slideshow.ssv");
    Seen after_open;
    QTimer::singleShot(200, [&] {
      ASSERT_NE(goslideshow, nullptr);
      goslideshow->ConSetShow->cmdOpen->click();
      look(&after_open);
      goslideshow->ConSetShow->CmdCancel->click();
    });
    EXPECT_EQ(RunViewer(), 0);
    {
      SCOPED_TRACE("through Open");
      if (c.chosen == 0) {
        // Refused by the check; the set open before stays.
        ASSERT_EQ(presenter.messages.size(), 1u);
        EXPECT_EQ(presenter.messages[0].text, "Table is empty");
        EXPECT_EQ(after_open.listed, (std::vector<std::string>{"First", "Second", "Third"}));
        EXPECT_EQ(after_open.played, 1);
      } else {
        EXPECT_TRUE(presenter.messages.empty());
        expect(c, after_open);
      }
    }
    app::install_presenter(previous);
    app::data_session().CloseAll();
  }
}

// Choosing a show tells in one line how many of the media its frames play
// are missing, each file once; the log lists them. At start-up, on another
// choice and through Open.
TEST(ViewerTest, ThePanelSaysHowManyMediaOfTheChosenShowAreMissing) {
  testing::SettingsFixture settings;
  app::gclogfile = settings.folder() + "/OrvSS.log";
  auto write_set = [](const std::string& folder, const std::string& missing_prefix) {
    show::ShowSetWriter w;
    ASSERT_TRUE(w.Create(folder).ok());
    ASSERT_TRUE(w.AddShow({.idshow = 1, .name = "Gaps"}).ok());
    ASSERT_TRUE(w.AddShow({.idshow = 2, .name = "Whole"}).ok());
    const std::string gone = missing_prefix + "gone.png";
    ASSERT_TRUE(w.AddFrame({.idshow = 1, .frame = 1, .property = "IFileName=a.png"}).ok());
    ASSERT_TRUE(
        w.AddFrame(
             {.idshow = 1, .frame = 2, .property = "IFileName=" + gone + "\r\nAFileName=tune.wav"})
            .ok());
    ASSERT_TRUE(w.AddFrame({.idshow = 1,
                            .frame = 3,
                            .property = "IFileName=C:\\Pictures\\" + gone +
                                        "\r\nVFileName=film.avi\r\nTFileName=A.PNG"})
                    .ok());
    ASSERT_TRUE(w.AddFrame({.idshow = 2, .frame = 1, .property = "IFileName=a.png"}).ok());
    ASSERT_TRUE(w.AddMediaFile("a.png", "picture").ok());
    ASSERT_TRUE(w.Finish().ok());
  };
  const std::string folder = settings.folder() + "/set/";
  const std::string other = settings.folder() + "/other/";
  write_set(folder, "");
  write_set(other, "x");
  app::ScriptedPresenter presenter;
  app::Presenter* const previous = app::install_presenter(&presenter);
  presenter.file_answers.push_back(other + "slideshow.ssv");
  OpenAsAtStartUp(folder);

  std::vector<std::string> lines;
  QTimer::singleShot(100, [&] {
    ASSERT_NE(goslideshow, nullptr);
    consetshow& panel = *goslideshow->ConSetShow;
    auto line = [&] {
      // The count runs on a thread of its own; its line follows.
      (void)QTest::qWaitFor([&] { return !panel.lblMedia->text().isEmpty(); }, 5000);
      lines.push_back(panel.lblMedia->text().toStdString());
      // Readable whole in its place.
      EXPECT_LE(panel.lblMedia->sizeHint().width(), panel.lblMedia->width());
    };
    line();
    testing::ChooseInList(panel, 1);  // "Whole": nothing missing, no line
    QTest::qWait(300);
    lines.push_back(panel.lblMedia->text().toStdString());
    testing::ChooseInList(panel, 0);
    line();
    panel.cmdOpen->click();
    line();
    panel.CmdCancel->click();
  });
  EXPECT_EQ(RunViewer(), 0);
  // gone.png, tune.wav and film.avi of four files (a.png twice, once as A.PNG).
  EXPECT_EQ(lines, (std::vector<std::string>{"3 of 4 media files are missing", "",
                                             "3 of 4 media files are missing",
                                             "3 of 4 media files are missing"}));
  std::ifstream in(app::gclogfile);
  const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(log.find("show 1 \"Gaps\": 3 of 4 media files are missing"), std::string::npos) << log;
  // Each as the show tells a missing file, once for the run.
  for (const std::string& entry :
       {"picture \"" + folder + "SOURCE/gone.png", "sound \"" + folder + "SOURCE/tune.wav",
        "video \"" + folder + "SOURCE/film.avi", "picture \"" + other + "SOURCE/xgone.png"}) {
    const std::string told = "Cannot show the " + entry + "\": not found in the media folder";
    EXPECT_NE(log.find(told), std::string::npos) << told << "\n" << log;
    EXPECT_EQ(log.find(told), log.rfind(told)) << told << "\n" << log;
  }
  EXPECT_EQ(log.find("a.png\""), std::string::npos) << log;
  EXPECT_EQ(log.find("A.PNG"), std::string::npos) << log;
  app::install_presenter(previous);
  app::data_session().CloseAll();
}

// The title of the panel and of the show window names the open set's
// folder after the caption, from start-up on and after Open.
TEST(ViewerTest, TheWindowTitleNamesTheOpenSet) {
  testing::SettingsFixture settings;
  auto write_set = [](const std::string& folder) {
    show::ShowSetWriter w;
    ASSERT_TRUE(w.Create(folder).ok());
    ASSERT_TRUE(w.AddShow({.idshow = 1, .name = "Summer"}).ok());
    ASSERT_TRUE(w.AddFrame({.idshow = 1, .frame = 1, .property = "IFileName=a.png"}).ok());
    ASSERT_TRUE(w.AddMediaFile("a.png", "picture").ok());
    ASSERT_TRUE(w.Finish().ok());
  };
  const std::string family = settings.folder() + "/Family 1950/";
  const std::string travel = settings.folder() + "/travel";
  write_set(family);
  write_set(travel);
  app::ScriptedPresenter presenter;
  app::Presenter* const previous = app::install_presenter(&presenter);
  presenter.file_answers.push_back(travel + "/slideshow.ssv");
  OpenAsAtStartUp(family);
  std::vector<std::string> titles;
  QTimer::singleShot(100, [&] {
    ASSERT_NE(goslideshow, nullptr);
    consetshow& panel = *goslideshow->ConSetShow;
    titles.push_back(goslideshow->windowTitle().toStdString());
    panel.cmdOpen->click();
    titles.push_back(goslideshow->windowTitle().toStdString());
    panel.chkAutorepeat->setChecked(false);
    panel.cmdStart->click();
    titles.push_back(goslideshow->windowTitle().toStdString());
    goslideshow->seq().mnewmode(playback::WindowMode::kPanel);
    panel.CmdCancel->click();
  });
  EXPECT_EQ(RunViewer(), 0);
  const std::string caption = app::goapp->ccaption + " \xE2\x80\x94 ";
  EXPECT_EQ(titles, (std::vector<std::string>{caption + "Family 1950", caption + "travel",
                                              caption + "travel"}));
  app::install_presenter(previous);
  app::data_session().CloseAll();
}

// Start on a show that has no frame to play (none written, all deleted or
// switched off, a frames table of another structure) comes back to the
// panel and says so; a frames table that cannot be read is told with the
// engine's reason, in the box and in the log.
TEST(ViewerTest, AShowWithoutAFrameToPlayIsToldAtStart) {
  struct Case {
    const char* name;
    std::vector<show::FrameRecord> frames;  // of show 1
    bool other_structure;
    const char* logged;
    const char* reason;  // below the box's text; "" for none
  };
  const Case cases[] = {
      {"no frames", {}, false, "show 1 \"Empty\" has no frame to show", ""},
      {"deleted or switched off",
       {{.idshow = 1, .frame = 1, .property = "IFileName=a.png", .deleted = true},
        {.idshow = 1, .frame = 2, .property = "IFileName=a.png\r\nShowOn=No"}},
       false,
       "show 1 \"Empty\" has no frame to show",
       ""},
      {"frames table of another structure",
       {},
       true,
       "exp_shw.dbf: no field idshow or frame",
       "exp_shw.dbf: no field idshow or frame"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::SettingsFixture settings;
    app::gclogfile = settings.folder() + "/OrvSS.log";
    const std::string folder = settings.folder() + "/set/";
    {
      show::ShowSetWriter w;
      ASSERT_TRUE(w.Create(folder).ok());
      ASSERT_TRUE(w.AddShow({.idshow = 1, .name = "Empty"}).ok());
      ASSERT_TRUE(w.AddShow({.idshow = 2, .name = "Full"}).ok());
      for (const show::FrameRecord& f : c.frames) ASSERT_TRUE(w.AddFrame(f).ok());
      ASSERT_TRUE(w.AddFrame({.idshow = 2, .frame = 1, .property = "IFileName=a.png"}).ok());
      ASSERT_TRUE(w.AddMediaFile("a.png", "picture").ok());
      ASSERT_TRUE(w.Finish().ok());
    }
    if (c.other_structure) {
      for (const char* ext : {".dbf", ".fpt", ".cdx"})
        std::remove((folder + "exp_shw" + ext).c_str());
      table::TableSpec spec;
      spec.fields = {{.name = "TT", .type = table::FieldType::kCharacter, .width = 1}};
      ASSERT_TRUE(table::CreateTable(folder + "exp_shw.dbf", spec).ok());
    }
    app::ScriptedPresenter presenter;
    app::Presenter* const previous = app::install_presenter(&presenter);
    OpenAsAtStartUp(folder);
    bool start_enabled = false, in_panel = false;
    QTimer::singleShot(100, [&] {
      ASSERT_NE(goslideshow, nullptr);
      consetshow& panel = *goslideshow->ConSetShow;
      start_enabled = panel.cmdStart->isEnabled();
      panel.cmdStart->click();
      in_panel = goslideshow->seq().state().rnmodeshow == playback::WindowMode::kPanel;
      panel.CmdCancel->click();
    });
    EXPECT_EQ(RunViewer(), 0);
    EXPECT_TRUE(start_enabled);
    EXPECT_TRUE(in_panel);
    ASSERT_EQ(presenter.messages.size(), 1u);
    const std::string& text = presenter.messages[0].text;
    if (*c.reason == '\0') {
      EXPECT_EQ(text, "The slideshow has no frame to show.");
      EXPECT_EQ(presenter.messages[0].type & 0xF0, app::mb::kIconInformation);
    } else {
      EXPECT_EQ(text.rfind("The slideshow has no frame to show.\n\n", 0), 0u) << text;
      EXPECT_NE(text.find(c.reason), std::string::npos) << text;
      EXPECT_EQ(presenter.messages[0].type & 0xF0, app::mb::kIconStop);
    }
    std::ifstream in(app::gclogfile);
    const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(log.find(c.logged), std::string::npos) << log;
    app::install_presenter(previous);
    app::data_session().CloseAll();
  }
}

// A frames table that the engine cannot read once the set is open: its
// records cut short (the list of a show fails) or its memo file cut short
// (no frame of the show can be read). Start comes back to the panel, and
// the box and the log say the engine's reason, naming the file.
TEST(ViewerTest, AFramesTableThatCannotBeReadIsToldInThePanelAndTheLog) {
  struct Case {
    const char* name;
    const char* file;   // of the set, cut short after start-up opened it
    uintmax_t keep;     // bytes kept
    const char* named;  // in the box and the log
  };
  const Case cases[] = {
      {"records cut short", "exp_shw.dbf", 0, "exp_shw.dbf"},
      {"memo cut short", "exp_shw.fpt", 600, "exp_shw.fpt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::SettingsFixture settings;
    app::gclogfile = settings.folder() + "/OrvSS.log";
    const std::string folder = settings.folder() + "/set/";
    {
      show::ShowSetWriter w;
      ASSERT_TRUE(w.Create(folder).ok());
      ASSERT_TRUE(w.AddShow({.idshow = 1, .name = "Summer"}).ok());
      for (int i = 1; i <= 3; ++i)
        ASSERT_TRUE(w.AddFrame({.idshow = 1,
                                .frame = i,
                                .property = "IFileName=a.png\r\nDescription=" +
                                            std::string(300, static_cast<char>('a' + i))})
                        .ok());
      ASSERT_TRUE(w.AddMediaFile("a.png", "picture").ok());
      ASSERT_TRUE(w.Finish().ok());
    }
    app::ScriptedPresenter presenter;
    orv::testing::PresenterGuard installed(&presenter);
    OpenAsAtStartUp(folder);
    const std::string cut = folder + c.file;
    const uintmax_t size = std::filesystem::file_size(cut);
    // The records' part of the table: only its header stays.
    const uintmax_t keep = c.keep != 0 ? c.keep : size - 3 * 20;
    bool in_panel = false;
    QTimer::singleShot(100, [&] {
      ASSERT_NE(goslideshow, nullptr);
      std::filesystem::resize_file(cut, keep);
      goslideshow->ConSetShow->cmdStart->click();
      in_panel = QTest::qWaitFor(
          [&] { return goslideshow->seq().state().rnmodeshow == playback::WindowMode::kPanel; },
          5000);
      goslideshow->ConSetShow->CmdCancel->click();
    });
    EXPECT_EQ(RunViewer(), 0);
    EXPECT_TRUE(in_panel);
    ASSERT_EQ(presenter.messages.size(), 1u);
    const std::string& text = presenter.messages[0].text;
    EXPECT_EQ(text.rfind("The slideshow has no frame to show.\n\n", 0), 0u) << text;
    EXPECT_NE(text.find(c.named), std::string::npos) << text;
    EXPECT_EQ(presenter.messages[0].type & 0xF0, app::mb::kIconStop);
    std::ifstream in(app::gclogfile);
    const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The reason the box gives is the log's.
    const std::string reason = text.substr(text.find("\n\n") + 2);
    EXPECT_NE(log.find(reason), std::string::npos) << log << "\n---\n" << reason;
    app::data_session().CloseAll();
  }
}

// A show that misses more files than the log's list takes: the line counts
// them all, the log lists a bounded number and says so.
TEST(ViewerTest, AShowMissingManyFilesListsABoundedNumberInTheLog) {
  testing::SettingsFixture settings;
  app::gclogfile = settings.folder() + "/OrvSS.log";
  const std::string folder = settings.folder() + "/set/";
  {
    show::ShowSetWriter w;
    ASSERT_TRUE(w.Create(folder).ok());
    ASSERT_TRUE(w.AddShow({.idshow = 1, .name = "Lost"}).ok());
    for (int i = 1; i <= 250; ++i)
      ASSERT_TRUE(
          w.AddFrame(
               {.idshow = 1, .frame = i, .property = "IFileName=p" + std::to_string(i) + ".png"})
              .ok());
    ASSERT_TRUE(w.AddMediaFile("other.png", "picture").ok());
    ASSERT_TRUE(w.Finish().ok());
  }
  OpenAsAtStartUp(folder);
  std::string line;
  QTimer::singleShot(100, [&] {
    ASSERT_NE(goslideshow, nullptr);
    consetshow& panel = *goslideshow->ConSetShow;
    (void)QTest::qWaitFor([&] { return !panel.lblMedia->text().isEmpty(); }, 5000);
    line = panel.lblMedia->text().toStdString();
    panel.CmdCancel->click();
  });
  EXPECT_EQ(RunViewer(), 0);
  EXPECT_EQ(line, "250 of 250 media files are missing");
  std::ifstream in(app::gclogfile);
  const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  size_t listed = 0;
  for (size_t at = log.find("Cannot show the picture"); at != std::string::npos;
       at = log.find("Cannot show the picture", at + 1))
    ++listed;
  EXPECT_EQ(listed, 200u);
  EXPECT_NE(log.find("the first 200 of them follow"), std::string::npos) << log.substr(0, 400);
  EXPECT_NE(log.find("p200.png"), std::string::npos);
  EXPECT_EQ(log.find("p201.png"), std::string::npos);
  app::data_session().CloseAll();
}

#ifndef _WIN32
// A set whose frames table cannot be opened (a FIFO, a link to a device, or
// no file at all) lists no show and offers no Start: the panel tells the
// engine's reason, naming the file.
TEST(ViewerTest, ASetWhoseFramesTableDoesNotOpenIsToldAndOffersNoStart) {
  struct Case {
    const char* name;
    int (*replace)(const char* path);  // puts something else in place of the table
    const char* reason;
  };
  const Case cases[] = {
      {"fifo", [](const char* path) { return mkfifo(path, 0600); }, "not a regular file"},
      {"link to /dev/zero", [](const char* path) { return symlink("/dev/zero", path); },
       "not a regular file"},
      {"absent", [](const char*) { return 0; }, "file not found"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::SettingsFixture settings;
    const std::string folder = settings.folder() + "/set/";
    show::ShowSetWriter w;
    ASSERT_TRUE(w.Create(folder).ok());
    ASSERT_TRUE(w.AddShow({.idshow = 1, .name = "Summer", .descript = "By the sea"}).ok());
    ASSERT_TRUE(w.AddFrame({.idshow = 1, .frame = 1, .property = "IFileName=a.png"}).ok());
    ASSERT_TRUE(w.AddMediaFile("a.png", "picture").ok());
    ASSERT_TRUE(w.Finish().ok());
    const std::string frames = folder + std::string(show::kFramesTableFile);
    ASSERT_EQ(std::remove(frames.c_str()), 0);
    ASSERT_EQ(c.replace(frames.c_str()), 0);

    // As start-up opens the set of the home folder.
    OpenAsAtStartUp(folder);
    app::ScriptedPresenter presenter;
    orv::testing::PresenterGuard installed(&presenter);
    presenter.file_answers.push_back(folder + "slideshow.ssv");
    bool start_enabled = true, list_enabled = true, in_panel = false;
    bool start_enabled_after_open = true;
    int listed = -1, listed_after_open = -1;
    std::string told;
    QTimer::singleShot(200, [&] {
      ASSERT_NE(goslideshow, nullptr);
      consetshow& panel = *goslideshow->ConSetShow;
      start_enabled = panel.cmdStart->isEnabled();
      list_enabled = panel.cboNameShow->isEnabled();
      listed = panel.cboNameShow->count();
      told = panel.edtDescription->toPlainText().toStdString();
      panel.cmdStart->click();
      in_panel = goslideshow->seq().state().rnmodeshow == playback::WindowMode::kPanel;
      // Chosen with Open, the same set is refused with a message.
      panel.cmdOpen->click();
      listed_after_open = panel.cboNameShow->count();
      start_enabled_after_open = panel.cmdStart->isEnabled();
      panel.CmdCancel->click();
    });
    EXPECT_EQ(RunViewer(), 0);
    EXPECT_FALSE(start_enabled);
    EXPECT_FALSE(list_enabled);
    EXPECT_EQ(listed, 0);
    EXPECT_NE(told.find(frames), std::string::npos) << told;
    EXPECT_NE(told.find(c.reason), std::string::npos) << told;
    EXPECT_TRUE(in_panel);
    ASSERT_EQ(presenter.messages.size(), 1u);
    EXPECT_EQ(presenter.messages[0].type & 0xF0, app::mb::kIconStop);
    if (std::string(c.reason) == "not a regular file") {
      EXPECT_NE(presenter.messages[0].text.find(frames), std::string::npos)
          << presenter.messages[0].text;
      EXPECT_NE(presenter.messages[0].text.find(c.reason), std::string::npos)
          << presenter.messages[0].text;
    } else {
      EXPECT_EQ(presenter.messages[0].text, "Tables of show not found");
    }
    EXPECT_EQ(listed_after_open, 0);
    EXPECT_FALSE(start_enabled_after_open);
    app::data_session().CloseAll();
  }
}
#endif

}  // namespace
}  // namespace orv::player
