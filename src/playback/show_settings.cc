/*
 * Reads and writes the slide show's section of the settings file and turns the stored text into
 * the choices a start takes. Without the application globals, ReadShowSetting returns an empty
 * string and WriteShowSetting does nothing. The colour readers treat an empty string as "not
 * stored" and pick a default.
 */
#include "playback/show_settings.h"

#include "app/forgery_app.h"
#include "app/globals.h"
#include "app/settings.h"

namespace orv::playback {
namespace {

std::string Trim(std::string s) {
  const size_t b = s.find_first_not_of(' ');
  if (b == std::string::npos) return {};
  const size_t e = s.find_last_not_of(' ');
  return s.substr(b, e - b + 1);
}

}  // namespace

std::string ReadShowSetting(std::string_view key) {
  if (!app::goini || !app::goapp) return {};
  // The buffer starts as 50 blanks; if the lookup leaves it untouched, Trim reduces it to an empty
  // string.
  std::string value(50, ' ');
  app::goini->GetIniEntry(value, app::kSectionSlideShow, key, app::goapp->rcini);
  return Trim(value);
}

void WriteShowSetting(std::string_view key, std::string_view value) {
  if (!app::goini || !app::goapp || !app::SettingMayBeWritten(app::kSectionSlideShow, key)) return;
  app::goini->WriteIniEntry(value, app::kSectionSlideShow, key, app::goapp->rcini);
}

bool BackgroundMusicSetting() { return app::IsFlagTrue(ReadShowSetting(kKeyBackgroundMusic)); }

bool SettingsFileExists() {
  if (!app::goapp || app::goapp->rcini.empty()) return false;
  return app::goapp->os().FileExists(app::goapp->rcini);
}

StoredColors ReadStoredColors(bool yellow_when_black) {
  StoredColors c;
  const std::string back = ReadShowSetting(kKeyBackColor);
  c.back = back.empty() ? kBlack : app::ColorFromSetting(back, kBlack);
  const std::string fore = ReadShowSetting(kKeyForeColor);
  if (fore.empty()) {
    // A missing back colour already counts as black here, so with the flag set and nothing stored
    // the pair is black and yellow; without the flag the fore colour is 0.
    c.fore = (yellow_when_black && c.back == kBlack) ? kYellow : 0;
  } else {
    c.fore = app::ColorFromSetting(fore, kYellow);
  }
  return c;
}

StartChoices StoredStartChoices(const PlaybackOptions& defaults) {
  StartChoices c;
  // Options not read below, such as rngrain, keep the caller's values.
  c.options = defaults;
  c.options.rlloopon = app::GetShowLProperty(kKeyLoop, true);
  c.options.rlautorepeat = app::GetShowLProperty(kKeyAutorepeat, true);
  c.options.rlfullscreen = app::GetShowLProperty(kKeyFullScreen, false);
  c.options.rleffecton = app::GetShowLProperty(kKeyEffect, true);
  c.options.rluseforall = app::GetShowLProperty(kKeyUseForAll, false);
  FrameColors colors;  // black and yellow
  if (c.options.rluseforall) {
    // The colour chooser keeps its colour for a stored one out of range.
    const StoredColors stored = ReadStoredColors(/*yellow_when_black=*/true);
    // Each colour is checked separately: a back colour of kMaxColor + 1 keeps the default while a
    // valid fore colour is still taken.
    if (stored.back >= 0 && stored.back <= app::kMaxColor) colors.back = stored.back;
    if (stored.fore >= 0 && stored.fore <= app::kMaxColor) colors.fore = stored.fore;
  }
  // Set even when rluseforall is off, so Session::Start passes frame defaults either way.
  c.colors = colors;
  return c;
}

}  // namespace orv::playback
