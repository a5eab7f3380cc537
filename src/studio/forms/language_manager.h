// The language manager: the list of languages of the translation table, the
// language menu built from it, and the operations on language columns that
// the Languages form runs (add, copy, delete, export, import).
//
// The operations work on the table open under the alias "strings" and need
// exclusive use of it for one operation (StringsAccess); they return a
// status with a text and show nothing themselves.
#pragma once

#include <QMenu>
#include <QPointer>

#include <string>
#include <vector>

#include "platform/table/status.h"

namespace orv::table {
class Session;
}

namespace orv::locale {

// One row of a language list: the name shown and the language key.
struct LanguageRow {
  std::string display;
  std::string key;
};
using LanguageList = std::vector<LanguageRow>;

// The languages of the table open under "strings", untranslated and in table
// order; the single disabled row "\English" / "Original" without the table.
LanguageList ReadTableLanguages(table::Session& session);
// The list as shown: display names through I, sorted by display name.
LanguageList TranslatedSorted(const LanguageList& custom);

// The application's menu object (goMenu): what the language bars call.
class LanguageMenuHandler {
 public:
  virtual ~LanguageMenuHandler() = default;
  virtual void mSetLanguage(const std::string& key) = 0;
  virtual void mCustomizeLanguage() = 0;
};

// `cuslocalemanager`: the lists and the language popup.
class cuslocalemanager {
 public:
  // Reads the lists at once (Init). `popup` is the menu's "language" popup
  // and `go_menu` what its bars call (both may be null); `path_root` is the
  // per-user data root where "Customize..." looks for strings.dbf.
  cuslocalemanager(table::Session& session, QMenu* popup = nullptr,
                   LanguageMenuHandler* go_menu = nullptr, std::string path_root = {});

  LanguageList raccustomlang;
  LanguageList raccurrentlanglist;

  void mreadlang();
  void mupdatemenu();
  // Defines bar `bar` (from 1) with `prompt` through I when the table has a
  // character column `column`; the bar calls mSetLanguage with the prompt.
  bool mdefinelangbar(int bar, const std::string& prompt, const std::string& column);
  // Appends a language added while the Languages form is open (not sorted).
  void AppendLanguage(const std::string& proper_name);
  // Removes row `index` (from 0) of the current list.
  void RemoveLanguage(int index);

  QMenu* popup() const { return popup_; }
  table::Session& session() { return session_; }

 private:
  table::Session& session_;
  QPointer<QMenu> popup_;
  LanguageMenuHandler* go_menu_;
  std::string path_root_;
};

// Puts the check mark on the bar of `language` ("Norwegia2" and "Norwegian2"
// are one language); nothing without a manager or a matching row.
void MarkLanguage(cuslocalemanager* manager, const std::string& language);

// "French" -> "French", "fRENCH" -> "French".
std::string ProperCase(const std::string& s);
// The name the Edit form takes for a key: "Norwegian2" (and "Norwegia2") give
// "Norwegia2", any other key its proper case.
std::string EditLanguageName(const std::string& key);

// Exclusive use of the strings table for one operation. Take() closes the
// alias and reopens the file exclusively (on failure it reopens it shared);
// HandBack() reopens it shared without a controlling index. The destructor
// hands the table back on every way out.
class StringsAccess {
 public:
  explicit StringsAccess(table::Session& session);
  ~StringsAccess();
  StringsAccess(const StringsAccess&) = delete;
  StringsAccess& operator=(const StringsAccess&) = delete;

  bool Take();
  void HandBack();
  bool exclusive() const { return exclusive_; }
  const std::string& path() const { return path_; }
  table::Session& session() { return session_; }

  // Closes the table for a structure change and opens it again exclusively.
  void CloseForChange();
  table::Status ReopenExclusive();

 private:
  table::Session& session_;
  std::string path_;
  bool exclusive_ = false;
};

// True when the strings table has a character column of that name.
bool HasCharacterColumn(table::Session& session, const std::string& column);

// Adds `column` (character, 240 wide) with its lookup-key tag of 119
// characters; with `source_column` the new column takes its values (Copy).
table::Status AddLanguageColumn(StringsAccess& access, const std::string& column,
                                const std::string& source_column = {});
// Deletes the tag of `column` when there is one, then the column. cOriginal
// is never dropped.
table::Status DropLanguageColumn(StringsAccess& access, const std::string& column);
// Writes `target` (a ".dbf") with cOriginal and `column`, one record for each
// record of the strings table. An existing target is replaced only once the
// new file is complete. *written receives the number of records.
table::Status ExportLanguage(table::Session& session, const std::string& column,
                             const std::string& target, uint32_t* written);

// Alias under which a language file is read.
inline constexpr const char* kLanguagePackAlias = "langpack";

// What a language file holds: its language column (the second column).
// Fails with a text when the file has no character column cOriginal.
table::Status InspectLanguageFile(table::Session& session, const std::string& path,
                                  std::string* column);

// Merges the language file into the strings table: each text found by its
// lookup key (compared whole) takes the file's value, also an empty one; a
// text the table lacks is appended. With `add_column` the column is created
// first. The merge runs on a copy of the table's files that replaces them
// only when it has succeeded, so a failure leaves strings.dbf as it was.
table::Status MergeLanguageFile(StringsAccess& access, const std::string& path,
                                const std::string& column, bool add_column);

}  // namespace orv::locale
