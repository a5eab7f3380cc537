// The UI string lookup: every text the user interface shows passes through I.
//
//   I      the text in the application's language (unchanged without a toolkit)
//   I2     I, then the values put into the placeholders "%##%", "%^^%", "%**%"
//   IR     I2 in the user's interface language while a report language is on
//   Itag   one language column of the translation table, read directly
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/table/value.h"

namespace orv::locale {

// Any value goes in; a text comes back translated, every other value unchanged.
Value I(const Value& text, const Value& extra = {});
std::string I(std::string_view text);
inline std::string I(const char* text) { return I(std::string_view(text ? text : "")); }
inline std::string I(const std::string& text) { return I(std::string_view(text)); }

// The text of a value as the placeholders and I2 take it: a number as its
// digits without leading blanks, a logical as ".T."/".F.", a date as MM/DD/YYYY.
std::string TextOfValue(const Value& v);

// Placeholder substitution for `given` values (0 to 3): "%##%" by the first,
// "%^^%" by the second, "%**%" by the third; each value trimmed.
std::string FillPlaceholders(std::string text, const Value* values, int given);

std::string I2(const Value& text);
std::string I2(const Value& text, const Value& v1);
std::string I2(const Value& text, const Value& v1, const Value& v2);
std::string I2(const Value& text, const Value& v1, const Value& v2, const Value& v3);

std::string IR(const Value& text);
std::string IR(const Value& text, const Value& v1);
std::string IR(const Value& text, const Value& v1, const Value& v2);
std::string IR(const Value& text, const Value& v1, const Value& v2, const Value& v3);

// The column of `language_key` in the record found for `text`, trimmed; the
// text itself when there is none (or `language_key` is not a text).
Value Itag(const Value& text);
Value Itag(const Value& text, const Value& language_key);

// IR with the interface language a report language put aside given
// explicitly (nullopt: none is defined, as in the viewer); `values` holds
// `given` (0 to 3) values.
std::string IRWith(const std::optional<std::string>& old_language, const Value& text,
                   const Value* values, int given);

// The application's language (rclanguage of goapp; "ORIGINAL" without one).
std::string ApplicationLanguage();
// Also tells the language listener when the language changes.
void SetApplicationLanguage(const std::string& language);
// Called with the new language each time SetApplicationLanguage changes it
// (Qt's own translations follow it so); an empty function removes it.
void SetLanguageListener(std::function<void(const std::string&)> listener);

}  // namespace orv::locale
