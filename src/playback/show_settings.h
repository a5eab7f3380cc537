// The keys of section "SlideShow" that the show window, its panel and the
// show settings dialogs read and write, through the settings-file reader.
#pragma once

#include <string>
#include <string_view>

#include "playback/playback_state.h"

namespace orv::playback {

inline constexpr std::string_view kKeyLoop = "Loop";
inline constexpr std::string_view kKeyAutorepeat = "Autorepeat";
inline constexpr std::string_view kKeyFullScreen = "FullScreen";
inline constexpr std::string_view kKeyEffect = "Effect";
inline constexpr std::string_view kKeyUseForAll = "UseForAll";
inline constexpr std::string_view kKeyBackColor = "BackColor";
inline constexpr std::string_view kKeyForeColor = "ForeColor";
// "Yes": the show window's deferrals and pauses drop their idle time.
inline constexpr std::string_view kKeyQuickResponse = "QuickResponse";
// "Yes": a Start plays the show's background music. Absent: it does not.
inline constexpr std::string_view kKeyBackgroundMusic = "BackgroundMusic";

inline constexpr int kBlack = 0;
inline constexpr int kYellow = 65535;

// The stored text of a key of section "SlideShow", blanks trimmed; empty when
// absent or when there is no settings reader.
std::string ReadShowSetting(std::string_view key);
// Writes a key of section "SlideShow" (nothing without a settings reader).
void WriteShowSetting(std::string_view key, std::string_view value);
// True when the settings file exists.
bool SettingsFileExists();
// The setting BackgroundMusic; false when absent. Only read: a file that
// lacks the key never has it added.
bool BackgroundMusicSetting();
inline const char* YesNo(bool on) { return on ? "Yes" : "No"; }

// The colours as the panel and the dialogs read them. `yellow_when_black`:
// a missing "ForeColor" reads as yellow when the background is black (the
// panel's rule); otherwise it reads as 0.
struct StoredColors {
  int back = kBlack;
  int fore = kYellow;
};
StoredColors ReadStoredColors(bool yellow_when_black);

// The choices of a Start as the panel reads them from the settings file
// ("Loop", "Autorepeat", "FullScreen", "Effect", "UseForAll" and the
// colours); `defaults` gives the options the file does not hold. With
// "UseForAll" on, the colours are the stored ones, else black and yellow.
StartChoices StoredStartChoices(const PlaybackOptions& defaults);

}  // namespace orv::playback
