// Helpers of the widget tests: a temporary folder, an application object with
// a settings file in it, a scripted presenter, and an OS layer whose folder
// facts a test sets.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFont>
#include <QThread>

#include <filesystem>
#include <memory>
#include <random>
#include <set>
#include <string>

#include "app/forgery_app.h"
#include "app/globals.h"
#include "app/presenter.h"
#include "platform/ini/oldinireg.h"
#include "platform/os/os.h"
#include "../support/scoped_globals.h"
#include "../support/temp_folder.h"

namespace orv::ui::testing {

// Lets events run until `done()` holds or `ms` milliseconds have passed (a
// loaded machine delivers timers late); returns done().
template <typename Pred>
bool WaitUntil(Pred done, int ms = 3000) {
  QElapsedTimer clock;
  clock.start();
  while (!done() && clock.elapsed() < ms) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QThread::msleep(1);
  }
  return done();
}

using TempDir = orv::testing::TempFolder;

// The widget tests share one application object: a test that changes its
// font puts it back when it ends (an assertion that ends it early included),
// or every test after it in the process sees the changed font.
class ApplicationFontGuard {
 public:
  ApplicationFontGuard() : saved_(QApplication::font()) {}
  ApplicationFontGuard(const ApplicationFontGuard&) = delete;
  ApplicationFontGuard& operator=(const ApplicationFontGuard&) = delete;
  ~ApplicationFontGuard() { QApplication::setFont(saved_); }

 private:
  QFont saved_;
};

using orv::testing::PresenterGuard;

// Folder facts set by the test; everything else answers as an empty system.
class FolderOs : public os::Os {
 public:
  std::set<std::string> folders;  // existing folders, with a separator at the end
  std::string current;
  std::string set_current_to;  // the last SetCurrentFolder

  std::string SystemDescription() override { return "test"; }
  int MajorVersion() override { return 6; }
  std::string SystemFolder() override { return {}; }
  std::string TempFolder() override { return {}; }
  std::string SystemDriveRoot() override { return "/"; }
  bool FreeSpace(const std::string&, uint64_t*) override { return false; }
  uint64_t MemoryAvailable() override { return 0; }
  std::string CurrentFolder() override { return current; }
  bool SetCurrentFolder(const std::string& folder) override {
    set_current_to = folder;
    current = os::WithSeparator(folder);
    return true;
  }
  bool FolderExists(const std::string& path) override {
    return folders.count(os::WithSeparator(path)) > 0;
  }
  bool FileExists(const std::string&) override { return false; }
  std::vector<std::string> ListFiles(const std::string&) override { return {}; }
  os::CopyResult CopyFileNoOverwrite(const std::string&, const std::string&) override {
    return os::CopyResult::kFailed;
  }
  bool CanCreateControl(const std::string&) override { return true; }
  os::RegisterResult RegisterControlLibrary(const std::string&) override { return {}; }
};

// The application object and the settings reader over a settings file in a
// temporary folder, with a scripted presenter installed.
class AppFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    app::goapp = std::make_unique<app::cusForgeryApp>(os_);
    app::goapp->rcini = dir_ / "orvShow.ini";
    app::goapp->rclanguage = "Original";
    app::goini = std::make_unique<ini::oldinireg>();
    app::glmodal = false;
    previous_ = app::install_presenter(&presenter_);
  }
  void TearDown() override {
    app::install_presenter(previous_);
    app::goini.reset();
    app::goapp.reset();
    // Some tests set a double-click interval of their own.
    QApplication::setDoubleClickInterval(double_click_interval_);
  }
  std::string Ini(const std::string& section, const std::string& key) {
    std::string v;
    app::goini->GetIniEntry(v, section, key, app::goapp->rcini);
    return v;
  }
  bool HasIni(const std::string& section, const std::string& key) {
    std::string v;
    return app::goini->GetIniEntry(v, section, key, app::goapp->rcini);
  }
  void SetIni(const std::string& section, const std::string& key, const std::string& value) {
    app::goini->WriteIniEntry(value, section, key, app::goapp->rcini);
  }

  TempDir dir_;
  FolderOs os_;
  app::ScriptedPresenter presenter_;
  app::Presenter* previous_ = nullptr;
  int double_click_interval_ = QApplication::doubleClickInterval();
};

}  // namespace orv::ui::testing
