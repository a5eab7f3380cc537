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
#include "playback/showset_access.h"

namespace orv::player::testing {

// A show set in memory: the shows, their frames and the show-set check.
class FakeShowSet : public playback::ShowSetAccess {
 public:
  void AddShow(playback::ShowEntry show, std::vector<TestFrame> frames) {
    frames_.AddShow(show.idshow, std::move(frames));
    shows_.push_back(std::move(show));
    if (current_ < 0) current_ = 0;
  }
  void SetMusic(int idshow, playback::ShowMusic m) { frames_.SetMusic(idshow, std::move(m)); }

  int FirstFrameShow() override { return frames_.FirstFrameShow(); }
  std::vector<uint32_t> FrameRecords(int idshow, bool include_hidden) override {
    return frames_.FrameRecords(idshow, include_hidden);
  }
  bool LoadFrame(uint32_t recno, playback::LoadedFrame* out) override {
    if (!frames_.LoadFrame(recno, out)) return false;
    out->rnbackcolor = default_back;
    out->rnforecolor = default_fore;
    return true;
  }
  playback::ShowMusic SelectShow(int idshow) override {
    for (size_t i = 0; i < shows_.size(); ++i)
      if (shows_[i].idshow == idshow) current_ = static_cast<int>(i);
    return frames_.SelectShow(idshow);
  }
  bool Usable() override { return usable && !shows_.empty(); }
  std::vector<playback::ShowEntry> Shows() override {
    return Usable() ? shows_ : std::vector<playback::ShowEntry>{};
  }
  bool CurrentShow(playback::ShowEntry* out) override {
    if (!Usable() || current_ < 0) return false;
    *out = shows_[current_];
    return true;
  }
  bool FirstShow(playback::ShowEntry* out) override {
    if (!Usable()) return false;
    current_ = 0;
    *out = shows_[0];
    return true;
  }
  std::string CheckShowSet(const std::string& folder) override {
    checked.push_back(folder);
    return check_error;
  }
  std::string OpenShowSet(const std::string& folder) override {
    opened.push_back(folder);
    usable = open_error.empty();
    return open_error;
  }
  std::string UnusableReason() override { return Usable() ? std::string() : open_error; }
  std::string MediaFolderOf(const std::string& folder) override {
    return show::FindMediaFolder(folder, os::SystemOs());
  }
  show::ResolvedMedia ResolveMedia(const std::string& media_folder,
                                   const std::string& stored) override {
    return frames_.ResolveMedia(media_folder, stored);
  }
  void HideDeleted() override { hide_deleted = true; }
  void SetDefaultColors(int back, int fore) override {
    default_back = back;
    default_fore = fore;
  }

  bool usable = true;
  std::string check_error;
  std::string open_error;  // the engine's message of a failed opening
  std::vector<std::string> checked, opened;
  bool hide_deleted = false;
  int default_back = 0, default_fore = 65535;

 private:
  FakeShows frames_;
  std::vector<playback::ShowEntry> shows_;
  int current_ = -1;
};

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
