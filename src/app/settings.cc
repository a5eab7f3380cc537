/*
 * Reads settings as text, turns that text into flags, numbers, colours and hint positions, and
 * decides which settings file a show set uses. Reads of a show or exhibit property fetch the
 * entry, trim it and, when nothing is left, store the default and hand it back. These paths share
 * the globals goini and goapp, so until both exist reads come back empty and writes are dropped.
 * GetIniSetting and SettingsFileForSet use a reader of their own and take the file or folder as an
 * argument, so they work before then.
 */
#include "app/settings.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

#include "app/forgery_app.h"
#include "app/globals.h"
#include "app/log.h"
#include "platform/ini/oldinireg.h"
#include "platform/os/os.h"
#include "platform/os/settings_place.h"

namespace orv::app {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return std::string(s);
}

// Reads through goini with the callers' customary 50-blank value; empty when absent or blank.
std::string ReadSetting(std::string_view section, std::string_view key) {
  if (!goini || !goapp) return {};
  // The blanks double as the "absent" answer: a buffer that still holds only blanks trims to an
  // empty text, so callers need a single test for absent and blank.
  std::string value(50, ' ');
  goini->GetIniEntry(value, section, key, goapp->rcini);
  return Trim(value);
}

void WriteSetting(std::string_view section, std::string_view key, std::string_view value) {
  // Both property getters and setters write through here, so the rule against adding certain keys
  // is kept in one place.
  if (goini && goapp && SettingMayBeWritten(section, key))
    goini->WriteIniEntry(value, section, key, goapp->rcini);
}

// Folds ASCII letters only, so the result does not depend on the locale; other bytes must match
// exactly.
bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
    if (x != y) return false;
  }
  return true;
}

// The integer part of a number, clamped into int's range first.
int IntegerPart(double d) {
  // The test is negated because NaN compares false with everything. Converting a double outside
  // int's range is undefined, so both ends are dealt with before the cast.
  if (!(d > -2147483648.0)) return INT32_MIN;  // also NaN
  if (d >= 2147483647.0) return INT32_MAX;
  return static_cast<int>(std::trunc(d));
}

}  // namespace

bool IsAddedSetting(std::string_view section, std::string_view key) {
  if (!SameIgnoringCase(section, kSectionSlideShow)) return false;
  for (std::string_view added : kAddedShowSettings)
    if (SameIgnoringCase(key, added)) return true;
  return false;
}

bool HasSetting(std::string_view section, std::string_view key) {
  if (!goini || !goapp) return false;
  std::string value;
  return goini->GetIniEntry(value, section, key, goapp->rcini);
}

bool SettingMayBeWritten(std::string_view section, std::string_view key) {
  // The file is consulted only for an added setting; other keys pass without a read.
  return !IsAddedSetting(section, key) || HasSetting(section, key);
}

// Leading blanks are not skipped, so " Yes" and "yes" are both false; the callers here trim first.
bool IsFlagTrue(std::string_view stored) { return !stored.empty() && stored.front() == 'Y'; }

double NumericValue(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  // A scale of 0 means no decimal point yet; afterwards it is the weight of the last decimal
  // digit. "-2.75" gives 2, then 2 + 7 * 0.1, then + 5 * 0.01, and is negated at the end. A second
  // point finds scale nonzero and ends the number.
  double value = 0, scale = 0;
  for (; i < text.size(); ++i) {
    char c = text[i];
    if (c == '.' && scale == 0) {
      scale = 1;
    } else if (c >= '0' && c <= '9') {
      if (scale == 0) {
        value = value * 10 + (c - '0');
      } else {
        scale /= 10;
        value += (c - '0') * scale;
      }
    } else {
      break;
    }
  }
  return negative ? -value : value;
}

int ColorFromSetting(std::string_view stored, int out_of_range) {
  double n = NumericValue(stored);
  // The range is checked before the fraction is cut off, so "-0.5" and "16777215.5" are both out
  // of range.
  if (n < 0 || n > kMaxColor) return out_of_range;
  return IntegerPart(n);
}

int GrainFromSetting(std::string_view stored, int fallback) {
  // Here the fraction goes first: "100.9" is accepted as 100, while "0.9" becomes 0 and gives the
  // fallback.
  int grain = IntegerPart(NumericValue(stored));
  return grain >= 1 && grain <= 100 ? grain : fallback;
}

bool ParseHintTLHW(std::string_view stored, HintPlacement* out) {
  size_t commas = 0;
  for (char c : stored) commas += c == ',';
  // Four commas guarantee five fields for the loop below. A field may be empty and then reads as
  // 0: "10,,30,40,255" gives a left of 0.
  if (commas != 4) return false;
  int fields[5];
  for (int& field : fields) {
    size_t comma = stored.find(',');
    field = IntegerPart(NumericValue(stored.substr(0, comma)));
    // The last field has no comma after it, so the whole rest is consumed.
    stored.remove_prefix(comma == std::string_view::npos ? stored.size() : comma + 1);
  }
  *out = HintPlacement{fields[0], fields[1], fields[2], fields[3], fields[4]};
  return true;
}

bool GetShowLProperty(std::string_view key, bool default_value) {
  std::string value = ReadSetting(kSectionSlideShow, key);
  if (value.empty()) {
    // Storing the default makes the setting visible in the file for later editing. The default is
    // returned whether or not the write took place.
    WriteSetting(kSectionSlideShow, key, default_value ? "Yes" : "No");
    return default_value;
  }
  return IsFlagTrue(value);
}

std::string GetPropertyEL(std::string_view key, const std::string& default_value) {
  std::string value = ReadSetting(kSectionExhibits, key);
  if (value.empty()) {
    WriteSetting(kSectionExhibits, key, default_value);
    return default_value;
  }
  return value;
}

void SetPropertyEL(std::string_view key, const orv::Value& value) {
  WriteSetting(kSectionExhibits, key, PrintedValue(value));
}

void SetPropertyEL(std::string_view key, std::string_view value) {
  WriteSetting(kSectionExhibits, key, value);
}

orv::Value GetIniSetting(const std::string& file, std::string_view section, std::string_view key,
                         std::string_view type, const orv::Value& default_value) {
  orv::ini::oldinireg reader;
  std::string value;
  reader.GetIniEntry(value, section, key, file);
  value = Trim(value);
  // A blank entry counts as absent for every type, so a number or flag left blank gives the
  // default, not 0 or false.
  if (value.empty()) return default_value;
  if (type == "N") return orv::Value::number(NumericValue(value));
  if (type == "L") return orv::Value::logical(IsFlagTrue(value));
  return orv::Value::text(value);
}

std::string PrintedValue(const orv::Value& value) {
  char buffer[64];
  switch (value.kind()) {
    case orv::Value::Kind::Null:
      return ".NULL.";
    case orv::Value::Kind::Text:
      return value.as_text();
    case orv::Value::Kind::Binary:
      return value.as_bytes();
    case orv::Value::Kind::Logical:
      return value.as_logical() ? ".T." : ".F.";
    case orv::Value::Kind::Integer:
      std::snprintf(buffer, sizeof buffer, "%lld", static_cast<long long>(value.as_integer()));
      return buffer;
    case orv::Value::Kind::Number:
      // Fifteen significant digits keep a decimal such as 0.1 from printing with binary rounding
      // noise.
      std::snprintf(buffer, sizeof buffer, "%.15g", value.to_double());
      return buffer;
    case orv::Value::Kind::Currency:
      std::snprintf(buffer, sizeof buffer, "%.4f", value.to_double());
      return buffer;
    case orv::Value::Kind::Date: {
      orv::Date d = value.as_date();
      if (d.empty()) return "  /  /    ";
      std::snprintf(buffer, sizeof buffer, "%02d/%02d/%04d", d.month, d.day, d.year);
      return buffer;
    }
    case orv::Value::Kind::DateTime: {
      orv::DateTime t = value.as_datetime();
      if (t.empty()) return "  /  /       :  :  ";
      // The time is held as milliseconds since midnight; the fraction of a second is dropped.
      // 45296000 gives 45296 seconds, printed as 12:34:56.
      int seconds = t.millis / 1000;
      std::snprintf(buffer, sizeof buffer, "%02d/%02d/%04d %02d:%02d:%02d", t.date.month,
                    t.date.day, t.date.year, seconds / 3600, seconds / 60 % 60, seconds % 60);
      return buffer;
    }
  }
  return {};
}

int ApplyDefaultGrain() {
  if (!goapp) return kDefaultGrain;
  std::string value(50, ' ');
  if (goini) goini->GetIniEntry(value, kSectionSlideShow, kKeyDefaultGrain, goapp->rcini);
  // Blanks only means the key is absent or blank, and the current grain stays. Without this test
  // the text would read as 0, though the fallback would give the same grain.
  if (value.find_first_not_of(" \t") != std::string::npos) {
    goapp->rngrain = GrainFromSetting(value, goapp->rngrain);
  }
  return goapp->rngrain;
}

std::string SettingsFileForSet(const std::string& set_folder, const std::string& log) {
  const std::string own = orv::os::WithSeparator(set_folder) + std::string(kSettingsFileName);
  const orv::os::SetFileUse use = orv::os::CheckSetSettingsFile(set_folder, kSettingsFileName);
  // The usual case ends here without a log line; everything below concerns a set whose own file
  // must be left alone.
  if (use == orv::os::SetFileUse::kWriteInPlace) return own;
  const std::string why =
      "Settings file " + own + " is not written: it " + std::string(SetFileUseReason(use));
  std::string per_user, error;
  if (!orv::os::PerUserSettingsFile(set_folder, &per_user, &error)) {
    SLog(log, kLogFailure, why + "; the settings are not kept: " + error, /*wait=*/true);
    return {};
  }
  std::string seeded;
  // The copy is made only if the per-user file is missing, so settings already kept there survive
  // later openings. A failed copy is only noted in the log line; the per-user file is still used.
  if (orv::os::SetFileReadable(use) && !orv::ini::oldinireg().CopyIfMissing(own, per_user))
    seeded = " (its settings could not be copied there)";
  SLog(log, kLogInfo, why + "; the settings go to " + per_user + seeded, /*wait=*/true);
  return per_user;
}

}  // namespace orv::app
