// The translation table's keys and language columns; no Qt.
//
// strings.dbf holds one record per English text: `cOriginal` is the English
// text as the code passes it, and one column `c<Language>` per language holds
// its translation. Texts are found by their lookup key.
#pragma once

#include <string>
#include <string_view>

namespace orv::locale {

// Name of the key column and of the index tag lookups use.
inline constexpr const char* kOriginalColumn = "cOriginal";
// Alias under which the translation table is open.
inline constexpr const char* kStringsAlias = "strings";

// The text without the access-key and button marks "\<", "\!" and "\?", then
// without any ":" and "=".
std::string LookupKey(std::string_view text);

// Column of a language key: "Original" and "English" give cOriginal,
// "Norwegia2" and "Norwegian2" cNORWEGIA2, any other key "c" + key.
std::string ColumnForLanguage(std::string_view key);

// Name of a language column as the language lists show it (before it passes
// through I): "English" or, with a cEnglishUK column in the table,
// "English (U.S.)" for cOriginal; "English (U.K.)"; "Norwegian2"; otherwise the
// key capitalised. Empty for columns that are no language (cWhere, context).
std::string DisplayNameOfColumn(std::string_view column, bool table_has_english_uk);

// True when two column names are the same (they ignore case).
bool SameColumn(std::string_view a, std::string_view b);

}  // namespace orv::locale
