// Qt's own texts (the standard buttons of message boxes, the file and colour
// dialogs) in the language the strings table selects, from Qt's translation
// catalogues (Debian's qt6-translations-l10n).
#pragma once

#include <QString>
#include <QTranslator>

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace orv::locale {

// The locale names of Qt's catalogues for a language key of the strings
// table ("German", "Norwegia2", "Original"), best first; empty for English
// and the untranslated original, and for a language Qt has no catalogue for.
std::vector<std::string> QtLocalesForLanguage(std::string_view language);

class QtTranslations {
 public:
  // `folder`: where the catalogues lie; empty: Qt's own translations folder.
  explicit QtTranslations(QString folder = QString());
  ~QtTranslations();

  // Installs Qt's catalogue for `language` on the application in place of
  // the one installed before; English and unknown languages remove it.
  // Returns the locale name installed, empty when none.
  std::string Apply(const std::string& language);

 private:
  QTranslator* Load(const std::string& locale);

  QString folder_;
  std::map<std::string, std::unique_ptr<QTranslator>> loaded_;  // by locale; null: none
  QTranslator* installed_ = nullptr;
};

// Applies the application language through `translations` whenever it
// changes (SetApplicationLanguage), and once now; nullptr stops it.
void FollowApplicationLanguage(QtTranslations* translations);

}  // namespace orv::locale
