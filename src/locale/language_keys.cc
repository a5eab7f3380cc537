/*
 * Turns English texts into lookup keys, language keys into column names, and column names back
 * into the names shown. The functions keep no state and compare names in upper case.
 */
#include "locale/language_keys.h"

#include <algorithm>
#include <cctype>

#include "base/text.h"

namespace orv::locale {
namespace {

void EraseAll(std::string& s, std::string_view what) {
  // The search resumes where the last piece was cut out, so adjacent marks go too.
  for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at))
    s.erase(at, what.size());
}

}  // namespace

std::string LookupKey(std::string_view text) {
  std::string key(text);
  EraseAll(key, "\\<");
  EraseAll(key, "\\!");
  EraseAll(key, "\\?");
  std::erase(key, ':');
  std::erase(key, '=');
  return key;
}

std::string ColumnForLanguage(std::string_view key) {
  const std::string k = Upper(key);
  if (k == "ORIGINAL" || k == "ENGLISH") return kOriginalColumn;
  if (k == "NORWEGIA2" || k == "NORWEGIAN2") return "cNORWEGIA2";
  // The key keeps its letter case: "French" gives "cFrench" and "FRENCH" gives "cFRENCH", which
  // SameColumn treats as one.
  return "c" + std::string(key);
}

bool SameColumn(std::string_view a, std::string_view b) { return Upper(a) == Upper(b); }

std::string DisplayNameOfColumn(std::string_view column, bool table_has_english_uk) {
  if (SameColumn(column, kOriginalColumn))
    return table_has_english_uk ? "English (U.S.)" : "English";
  if (SameColumn(column, "cEnglishUK")) return "English (U.K.)";
  if (SameColumn(column, "cNORWEGIA2")) return "Norwegian2";
  if (SameColumn(column, "cWhere") || SameColumn(column, "context")) return {};
  std::string key(column);
  // "cFRENCH" loses its prefix, becomes "french" and ends as "French".
  if (!key.empty() && (key[0] == 'c' || key[0] == 'C')) key.erase(0, 1);
  std::transform(key.begin(), key.end(), key.begin(),
                 [](unsigned char c) { return std::tolower(c); });
  if (!key.empty()) key[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(key[0])));
  return key;
}

}  // namespace orv::locale
