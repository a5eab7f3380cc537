// Qt's own texts follow the application language, from Qt's catalogues.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>

#include <memory>

#include "app/forgery_app.h"
#include "app/globals.h"
#include "locale/lookup.h"
#include "locale/qt_translations.h"

namespace orv::locale {
namespace {

// The text Qt's message boxes put on their Cancel button.
QString CancelButton() { return QCoreApplication::translate("QPlatformTheme", "Cancel"); }

// The locales are listed in order of preference, so the two Norwegian keys give the same pair in
// opposite order. Case and outer blanks do not matter. English in its variants, unknown names and
// an empty name give no locale.
TEST(QtTranslations, LanguageKeysNameQtLocales) {
  struct Case {
    const char* language;
    std::vector<std::string> locales;
  };
  const Case cases[] = {
      {"German", {"de"}},
      {" russian ", {"ru"}},
      {"NORWEGIA2", {"nn", "nb"}},
      {"Norwegian", {"nb", "nn"}},
      {"Portuguese", {"pt_PT", "pt_BR"}},
      {"Original", {}},
      {"English", {}},
      {"EnglishUK", {}},
      {"Klingon", {}},
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(QtLocalesForLanguage(c.language), c.locales) << c.language;
}

class QtTranslationsTest : public ::testing::Test {
 protected:
  // A skip here leaves out the test body, but TearDown still runs, with no application object made
  // by this fixture.
  void SetUp() override {
    if (!QDir(QLibraryInfo::path(QLibraryInfo::TranslationsPath)).exists("qtbase_de.qm"))
      GTEST_SKIP() << "Qt's translations are not installed (qt6-translations-l10n)";
    app::goapp = std::make_unique<app::cusForgeryApp>();
    app::goapp->rclanguage = "Original";
  }
  void TearDown() override {
    FollowApplicationLanguage(nullptr);
    app::ResetGlobals();
  }
};

TEST_F(QtTranslationsTest, QtTextsFollowTheApplicationLanguage) {
  // Makes sure no translator is already active; otherwise the later returns to "Cancel" would
  // prove nothing.
  ASSERT_EQ(CancelButton(), "Cancel");
  {
    // The inner block ends this object's life while German is still set, so the check after it
    // shows that its texts go too.
    QtTranslations translations;
    FollowApplicationLanguage(&translations);
    EXPECT_EQ(CancelButton(), "Cancel");  // the original stays English

    SetApplicationLanguage("German");
    EXPECT_EQ(CancelButton(), "Abbrechen");
    SetApplicationLanguage("Russian");
    EXPECT_EQ(CancelButton(), QString::fromUtf8("Отмена"));
    // A language Qt has no catalogue for, and English, bring Qt's English back.
    SetApplicationLanguage("Klingon");
    EXPECT_EQ(CancelButton(), "Cancel");
    SetApplicationLanguage("German");
    EXPECT_EQ(CancelButton(), "Abbrechen");
    SetApplicationLanguage("Original");
    EXPECT_EQ(CancelButton(), "Cancel");
    SetApplicationLanguage("German");
    // Unhooked while the object still exists, so that no later language change can reach a
    // destroyed one.
    FollowApplicationLanguage(nullptr);
  }
  // Gone with its owner.
  EXPECT_EQ(CancelButton(), "Cancel");
}

TEST_F(QtTranslationsTest, AMissingCatalogueInstallsNothing) {
  QtTranslations translations(QDir::tempPath() + "/no-such-translations-folder");
  EXPECT_EQ(translations.Apply("German"), "");
  EXPECT_EQ(CancelButton(), "Cancel");
  QtTranslations real;
  // Apply returns the locale it installed, or an empty string if it found no catalogue, as in the
  // folder above.
  EXPECT_EQ(real.Apply("German"), "de");
  EXPECT_EQ(real.Apply("Norwegian"), "nn");  // no Bokmål catalogue: Nynorsk
}

}  // namespace
}  // namespace orv::locale
