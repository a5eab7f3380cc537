// The settings-file routines the rest of the program calls, and the rules
// by which stored texts read as flags, colours, the effect grain and hint
// positions. Every read asks the settings-file reader `goini` again, on the
// file `goapp->rcini`.
#pragma once

#include <string>
#include <string_view>

#include "platform/table/value.h"

namespace orv::app {

// Sections and keys of "orvShow.ini" that this layer touches.
inline constexpr std::string_view kSectionSlideShow = "SlideShow";
inline constexpr std::string_view kSectionExhibits = "Exhibits";
inline constexpr std::string_view kKeyDefaultGrain = "DefaultGrain";
inline constexpr std::string_view kSettingsFileName = "orvShow.ini";

// Colour numbers are red + 256 * green + 65536 * blue.
inline constexpr int kMaxColor = 16777215;
inline constexpr int kBackColorFallback = 0;      // a stored BackColor out of range
inline constexpr int kForeColorFallback = 65535;  // a stored ForeColor out of range (yellow)
inline constexpr int kDefaultGrain = 20;

// A flag is true exactly when its stored text begins with an upper-case Y.
bool IsFlagTrue(std::string_view stored);
// FoxPro's VAL(): leading blanks, a sign, digits and one decimal point, up to
// the first other character; 0 when there is no number.
double NumericValue(std::string_view text);
// A stored colour; a number outside 0 to 16777215 gives `out_of_range`.
int ColorFromSetting(std::string_view stored, int out_of_range);
// The effect grain from a stored DefaultGrain: its integer part, `fallback`
// when that lies outside 1 to 100 (a text without digits reads as 0).
int GrainFromSetting(std::string_view stored, int fallback);

// Position, size and colour of a window's hint, stored as "top,left,height,width,colour".
struct HintPlacement {
  int top = 0, left = 0, height = 0, width = 0, color = 0;
};
// False (and *out untouched) unless the text holds exactly four commas.
bool ParseHintTLHW(std::string_view stored, HintPlacement* out);

// Keys of section SlideShow this program reads beyond the ones the settings
// file has always held. They are read, and kept where a file has them, but
// never added to a file that lacks them.
inline constexpr std::string_view kAddedShowSettings[] = {"QuickResponse", "BackgroundMusic"};
// True for a key of kAddedShowSettings in section SlideShow (names in any case).
bool IsAddedSetting(std::string_view section, std::string_view key);
// True when the settings file holds `key` in `section`, blank or not.
bool HasSetting(std::string_view section, std::string_view key);
// False when writing `key` would add an added setting to a file that lacks it.
bool SettingMayBeWritten(std::string_view section, std::string_view key);

// A flag of section SlideShow. When it is blank or absent, "Yes" or "No"
// (after `default_value`) is written under the key and the default returned;
// an added setting is written only where the file already has the key.
bool GetShowLProperty(std::string_view key, bool default_value = true);
// A text of section Exhibits, blanks trimmed; when blank or absent the
// default is written under the key and returned.
std::string GetPropertyEL(std::string_view key, const std::string& default_value);
// Writes under a key of section Exhibits; a value that is not text is
// written in its printed form. Nothing happens without a settings reader.
void SetPropertyEL(std::string_view key, const orv::Value& value);
void SetPropertyEL(std::string_view key, std::string_view value);

// A lookup outside the settings-file reader's two operations (the cue cards
// use it): the stored text of `key` converted to `type` ("C" text, "N"
// number, "L" flag), or `default_value` when the key is absent or blank.
orv::Value GetIniSetting(const std::string& file, std::string_view section, std::string_view key,
                         std::string_view type, const orv::Value& default_value);

// The printed form of a value, as SetPropertyEL writes it.
std::string PrintedValue(const orv::Value& value);

// The settings file of the show set in `set_folder`: its own "orvShow.ini"
// when that may be written in place (a writable regular file inside the set,
// or none yet and the set's folder writable). Otherwise the set's per-user
// file, which starts as a copy of the set's file when that is a regular file
// inside the set; one line in `log` then names the set's file, why it is not
// written and where the settings go. Empty when no settings file can be had.
std::string SettingsFileForSet(const std::string& set_folder, const std::string& log);

// The DefaultGrain setting applied as the show window's creation does: its
// integer part when present, goapp->rngrain when out of range; stored in
// goapp->rngrain and returned. Absent: goapp->rngrain stays.
int ApplyDefaultGrain();

}  // namespace orv::app
