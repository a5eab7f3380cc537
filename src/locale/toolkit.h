// The localization toolkit: translates texts and whole forms through the
// translation table.
//
// The viewer creates no toolkit, so its texts stay English; a program that
// installs one (install_toolkit) gets every text passing through I translated
// into the toolkit's current language.
#pragma once

#include <optional>
#include <string>

#include "platform/table/value.h"

class QWidget;

namespace orv::locale {

// Where the toolkit reads translations: the table open under the alias
// "strings" (StringsTableSource) or, in tests, anything that answers the same.
class TranslationSource {
 public:
  virtual ~TranslationSource() = default;
  // True while the translation table is open.
  virtual bool IsOpen() = 0;
  // Makes cOriginal the table's controlling index tag.
  virtual void OrderByOriginal() = 0;
  // Content of `column` in the record whose English text has `key` as its
  // lookup key; nullopt when there is no such record or column.
  virtual std::optional<std::string> Translation(const std::string& key,
                                                 const std::string& column) = 0;
  // Content of `column` in the record the table's current order finds for
  // `text`, seeking it unchanged; nullopt when none or no such column.
  virtual std::optional<std::string> SeekColumn(const std::string& text,
                                                const std::string& column) = 0;
  // True when the table has an index tag `tag` (ignoring case).
  virtual bool HasTag(const std::string& tag) = 0;
};

// Controls whose dynamic property "comment" holds this text keep their texts
// when a form is localized (grid headers are translated regardless).
inline constexpr const char* kSkipLocalizationMarker = "*NOLOC*";

class Toolkit {
 public:
  explicit Toolkit(TranslationSource* source) : source_(source) {}

  TranslationSource* source() const { return source_; }

  // The text in the current language, following the English text's marks: its
  // "\<" only when the English has one, "\!" and "\?" exactly when the English
  // has them, a final ":" or "=" only when the English ends so, and the
  // English leading and trailing blanks. Unchanged when there is no entry or
  // the entry is empty; an empty text stays empty.
  std::string Translate(const std::string& text, const Value& extra = {});

  // The current language becomes the column of `key`.
  void SwitchLanguage(const std::string& key);
  // The column translations come from; a pending report-interface override is
  // adopted (and dropped) first.
  const std::string& CurrentColumn();

  // A language to adopt at the next query of the current language, once.
  void SetReportInterfaceOverride(const std::string& key) { override_ = key; }
  void ClearReportInterfaceOverride() { override_.reset(); }
  bool HasReportInterfaceOverride() const { return override_.has_value(); }

  // Replaces the captions, tool tips and status texts of `form` and its
  // controls by their translations.
  void LocalizeForm(QWidget* form);

  bool HasTag(const std::string& tag, const std::string& alias);

 private:
  TranslationSource* source_;
  std::string column_ = "cOriginal";
  std::optional<std::string> override_;
};

// The application's toolkit: none unless start-up installs one.
Toolkit* toolkit();
// Installs `t` (not owned; nullptr removes it). Returns the previous one.
Toolkit* install_toolkit(Toolkit* t);

}  // namespace orv::locale
