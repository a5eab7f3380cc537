// The show window's stand-ins: the playback fakes (tests/playback), a show
// set in memory and the settings of a test.
#pragma once

#include "playback_fakes.h"

namespace orv::player::testing {
using namespace playback::testing;
}  // namespace orv::player::testing

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "app/forgery_app.h"
#include "app/globals.h"
#include "platform/ini/oldinireg.h"
#include "platform/os/screensaver.h"

namespace orv::player::testing {

// goini and goapp on a settings file in a fresh temporary folder.
class SettingsFixture {
 public:
  SettingsFixture() {
    app::ResetGlobals();
    app::goini = std::make_unique<ini::oldinireg>();
    app::goapp = std::make_unique<app::cusForgeryApp>();
    app::goapp->rcini = ini_path();
  }
  ~SettingsFixture() { app::ResetGlobals(); }
  std::string folder() const { return dir_.path().toStdString(); }
  std::string ini_path() const { return (dir_.path() + "/orvShow.ini").toStdString(); }
  std::string Get(const std::string& key) const {
    std::string v;
    app::goini->GetIniEntry(v, "SlideShow", key, ini_path());
    return v;
  }
  bool Has(const std::string& key) const {
    std::string v;
    return app::goini->GetIniEntry(v, "SlideShow", key, ini_path());
  }
  void Set(const std::string& key, const std::string& value) {
    app::goini->WriteIniEntry(value, "SlideShow", key, ini_path());
  }

 private:
  QTemporaryDir dir_;
};

// Records the screensaver requests.
class RecordingScreenSaver : public os::ScreenSaverInhibitor {
 public:
  // The state is a flag, not a depth: one Release ends it after several requests, while `inhibits`
  // goes on counting each request.
  void Inhibit(const std::string&, const std::string&) override {
    on_ = true;
    ++inhibits;
  }
  void Release() override { on_ = false; }
  bool inhibited() const override { return on_; }
  int inhibits = 0;

 private:
  bool on_ = false;
};

}  // namespace orv::player::testing
