/*
 * Turns interface texts into the application's language and puts values into them. A lookup passes
 * through I, which hands the text to the installed toolkit when its table is open and the language
 * is not "ORIGINAL", and otherwise returns it unchanged. I2 and IR fill placeholders on top of
 * that; IRWith can switch the language around one lookup and then puts it back. The language
 * itself lives in goapp, and a single listener hears of its changes. Itag bypasses the toolkit's
 * translation and reads a column directly.
 */
#include "locale/lookup.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

#include "locale/language_keys.h"
#include "locale/strings_table.h"
#include "locale/toolkit.h"
#include "platform/table/table.h"
#include "app/forgery_app.h"
#include "app/globals.h"
#include "base/text.h"

namespace orv::locale {
namespace {

// The search resumes behind the inserted text, so a value that itself contains the mark is not
// replaced again and the loop ends.
void ReplaceAll(std::string& s, std::string_view what, const std::string& with) {
  for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + with.size())) {
    s.replace(at, what.size(), with);
  }
}

// Whole numbers below 1e15 go through an integer, because "%.10g" would give 12345678901 as
// 1.23456789e+10; 3.0 becomes "3" and 2.5 stays "2.5".
std::string NumberText(double d) {
  if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 1e15) {
    return std::to_string(static_cast<long long>(d));
  }
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.10g", d);
  return buf;
}

std::string LookedUp(const Value& text) { return I(std::string_view(TextOfValue(text))); }

std::string Substituted(const Value& text, const Value* values, int given) {
  return FillPlaceholders(LookedUp(text), values, given);
}

}  // namespace

std::string TextOfValue(const Value& v) {
  switch (v.kind()) {
    case Value::Kind::Text:
    case Value::Kind::Binary:
      return v.text_or_bytes();
    case Value::Kind::Number:
    case Value::Kind::Integer:
    case Value::Kind::Currency:
      return NumberText(v.to_double());
    case Value::Kind::Logical:
      return v.as_logical() ? ".T." : ".F.";
    case Value::Kind::Date: {
      const Date d = v.as_date();
      if (d.empty()) return "  /  /    ";
      char buf[32];
      std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", d.month, d.day, d.year);
      return buf;
    }
    case Value::Kind::DateTime:
      return TextOfValue(Value::date(v.as_datetime().date));
    case Value::Kind::Null:
      return {};
  }
  return {};
}

std::string FillPlaceholders(std::string text, const Value* values, int given) {
  static constexpr std::string_view kMarks[] = {"%##%", "%^^%", "%**%"};
  // Marks without a value stay in the text, and values past the third are ignored.
  for (int i = 0; i < given && i < 3; ++i)
    ReplaceAll(text, kMarks[i], TrimSpacesAndTabs(TextOfValue(values[i])));
  return text;
}

Value I(const Value& text, const Value& extra) {
  Toolkit* tk = toolkit();
  if (tk == nullptr || tk->source() == nullptr || !tk->source()->IsOpen()) return text;
  // The order is set before the language test, so it changes even when the text is returned as it
  // came; Itag's seek depends on the table's current order.
  tk->source()->OrderByOriginal();
  if (Upper(ApplicationLanguage()) == "ORIGINAL") return text;
  if (!text.is_text()) return text;
  return Value::text(tk->Translate(text.as_text(), extra));
}

std::string I(std::string_view text) {
  Toolkit* tk = toolkit();
  if (tk == nullptr || tk->source() == nullptr || !tk->source()->IsOpen()) return std::string(text);
  tk->source()->OrderByOriginal();
  if (Upper(ApplicationLanguage()) == "ORIGINAL") return std::string(text);
  return tk->Translate(std::string(text));
}

std::string I2(const Value& text) { return LookedUp(text); }
std::string I2(const Value& text, const Value& v1) { return Substituted(text, &v1, 1); }
std::string I2(const Value& text, const Value& v1, const Value& v2) {
  const Value vs[] = {v1, v2};
  return Substituted(text, vs, 2);
}
std::string I2(const Value& text, const Value& v1, const Value& v2, const Value& v3) {
  const Value vs[] = {v1, v2, v3};
  return Substituted(text, vs, 3);
}

std::string IRWith(const std::optional<std::string>& old_language, const Value& text,
                   const Value* values, int given) {
  const std::string remembered = ApplicationLanguage();
  Toolkit* tk = toolkit();
  if (old_language) {
    // The toolkit adopts the override at its next query of its language.
    if (tk) tk->SetReportInterfaceOverride(*old_language);
    SetApplicationLanguage(*old_language);
  }
  std::string result = LookedUp(text);
  // Without values only the first mark is removed; "%^^%" and "%**%" remain.
  if (given == 0) {
    ReplaceAll(result, "%##%", "");
  } else {
    result = FillPlaceholders(result, values, given);
  }
  // Adopting the override replaced the toolkit's column, so it is set again from the remembered
  // language.
  if (tk) tk->SwitchLanguage(remembered);
  if (ApplicationLanguage() != remembered) SetApplicationLanguage(remembered);
  if (tk) tk->ClearReportInterfaceOverride();
  return result;
}

// The viewer defines no report language, so no interface language is put aside.
std::string IR(const Value& text) { return IRWith(std::nullopt, text, nullptr, 0); }
std::string IR(const Value& text, const Value& v1) { return IRWith(std::nullopt, text, &v1, 1); }
std::string IR(const Value& text, const Value& v1, const Value& v2) {
  const Value vs[] = {v1, v2};
  return IRWith(std::nullopt, text, vs, 2);
}
std::string IR(const Value& text, const Value& v1, const Value& v2, const Value& v3) {
  const Value vs[] = {v1, v2, v3};
  return IRWith(std::nullopt, text, vs, 3);
}

std::string ApplicationLanguage() {
  return app::goapp ? app::goapp->rclanguage : std::string("ORIGINAL");
}

namespace {
std::function<void(const std::string&)>& LanguageListener() {
  static std::function<void(const std::string&)> listener;
  return listener;
}
}  // namespace

void SetApplicationLanguage(const std::string& language) {
  if (!app::goapp) return;
  // Compared before the assignment, and the listener runs after it, so a listener that calls
  // ApplicationLanguage already gets the new language.
  const bool changed = app::goapp->rclanguage != language;
  app::goapp->rclanguage = language;
  if (changed && LanguageListener()) LanguageListener()(language);
}

void SetLanguageListener(std::function<void(const std::string&)> listener) {
  LanguageListener() = std::move(listener);
}

Value Itag(const Value& text) { return text; }

Value Itag(const Value& text, const Value& language_key) {
  if (!language_key.is_text() || !text.is_text()) return text;
  // The translation table itself: Itag needs no toolkit object, only the
  // table open under "strings" (a toolkit's own source when it has one).
  Toolkit* tk = toolkit();
  TranslationSource* source = tk ? tk->source() : nullptr;
  table::Session& session = app::data_session();
  StringsTableSource session_source(session);
  if (source == nullptr) source = &session_source;
  if (!source->IsOpen()) return text;
  const int area = session.selected_area();
  if (source == &session_source) (void)session.Select(kStringsAlias);
  // The column name is "c" plus the key, so "German" reads cGerman. The text is sought as it
  // stands, without the lookup key Translate builds.
  const std::optional<std::string> found =
      source->SeekColumn(text.as_text(), "c" + language_key.as_text());
  (void)session.SelectArea(area);
  if (!found) return text;
  const std::string trimmed = TrimSpacesAndTabs(*found);
  if (trimmed.empty()) return text;
  return Value::text(trimmed);
}

}  // namespace orv::locale
