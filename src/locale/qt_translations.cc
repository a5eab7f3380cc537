/*
 * Keeps Qt's own translations in step with the application language. Apply turns a language key
 * into candidate locales, takes the first whose catalogue loads and swaps it for the installed
 * translator; FollowApplicationLanguage has the language listener call it on each change. Loaded
 * translators stay cached and owned by the object, while the application is only given pointers to
 * them.
 */
#include "locale/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>

#include <algorithm>

#include "locale/lookup.h"

namespace orv::locale {

namespace {

// Only ASCII letters are lowered, independent of the C locale, so " German" and "GERMAN" both give
// "german"; the table below must hold its keys in that form.
std::string Normalized(std::string_view key) {
  while (!key.empty() && key.front() == ' ') key.remove_prefix(1);
  while (!key.empty() && key.back() == ' ') key.remove_suffix(1);
  std::string out(key);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

struct LanguageLocales {
  const char* language;
  std::vector<std::string> locales;
};

// Language keys as the strings table's columns name them (in English and,
// where users write them so, in their own language).
const LanguageLocales kLanguages[] = {
    {"german", {"de"}},
    {"deutsch", {"de"}},
    {"french", {"fr"}},
    {"russian", {"ru"}},
    {"ukrainian", {"uk"}},
    {"dutch", {"nl"}},
    {"norwegian", {"nb", "nn"}},
    {"norwegia2", {"nn", "nb"}},
    {"norwegian2", {"nn", "nb"}},
    {"swedish", {"sv"}},
    {"danish", {"da"}},
    {"finnish", {"fi"}},
    {"polish", {"pl"}},
    {"czech", {"cs"}},
    {"slovak", {"sk"}},
    {"slovenian", {"sl"}},
    {"croatian", {"hr"}},
    {"hungarian", {"hu"}},
    {"italian", {"it"}},
    {"spanish", {"es"}},
    {"catalan", {"ca"}},
    {"portuguese", {"pt_PT", "pt_BR"}},
    {"brazilian", {"pt_BR"}},
    {"bulgarian", {"bg"}},
    {"latvian", {"lv"}},
    {"lithuanian", {"lt"}},
    {"hebrew", {"he"}},
    {"arabic", {"ar"}},
    {"persian", {"fa"}},
    {"turkish", {"tr"}},
    {"japanese", {"ja"}},
    {"korean", {"ko"}},
    {"chinese", {"zh_CN", "zh_TW"}},
    {"galician", {"gl"}},
};

}  // namespace

std::vector<std::string> QtLocalesForLanguage(std::string_view language) {
  const std::string key = Normalized(language);
  for (const LanguageLocales& l : kLanguages)
    if (key == l.language) return l.locales;
  return {};
}

QtTranslations::QtTranslations(QString folder)
    : folder_(folder.isEmpty() ? QLibraryInfo::path(QLibraryInfo::TranslationsPath) : folder) {}

QtTranslations::~QtTranslations() {
  // Taken off the application before loaded_ destroys the translator it points to.
  if (installed_ != nullptr) QCoreApplication::removeTranslator(installed_);
}

QTranslator* QtTranslations::Load(const std::string& locale) {
  auto it = loaded_.find(locale);
  // A null entry counts as a hit, so a locale without a catalogue is not searched for on disk
  // again.
  if (it != loaded_.end()) return it->second.get();
  // "qt_xx" gathers Qt's modules for a language; where a language has only
  // the base module's catalogue, that one.
  auto translator = std::make_unique<QTranslator>();
  const QString name = QString::fromStdString(locale);
  if (!translator->load("qt_" + name, folder_) && !translator->load("qtbase_" + name, folder_))
    translator.reset();
  return loaded_.emplace(locale, std::move(translator)).first->second.get();
}

std::string QtTranslations::Apply(const std::string& language) {
  QTranslator* chosen = nullptr;
  std::string chosen_locale;
  for (const std::string& locale : QtLocalesForLanguage(language)) {
    // A failed load leaves chosen null, so the loop ends either with the first usable locale or
    // with none; "Norwegia2" tries nn, then nb.
    if ((chosen = Load(locale)) != nullptr) {
      chosen_locale = locale;
      break;
    }
  }
  // Keys that share a locale, such as "German" and "Deutsch", yield the same cached pointer, and
  // nothing is reinstalled.
  if (chosen != installed_) {
    if (installed_ != nullptr) QCoreApplication::removeTranslator(installed_);
    installed_ = chosen;
    if (installed_ != nullptr) QCoreApplication::installTranslator(installed_);
  }
  return chosen_locale;
}

void FollowApplicationLanguage(QtTranslations* translations) {
  if (translations == nullptr) {
    SetLanguageListener(nullptr);
    return;
  }
  // The lambda keeps the bare pointer, so translations must outlive the listener or be stopped
  // with nullptr first.
  SetLanguageListener(
      [translations](const std::string& language) { translations->Apply(language); });
  translations->Apply(ApplicationLanguage());
}

}  // namespace orv::locale
