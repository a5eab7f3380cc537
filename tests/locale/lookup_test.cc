/*
 * Checks how interface texts are looked up and shown in another language, using a translation
 * table held in memory instead of a file. A test fills the table and calls Speak, which builds a
 * toolkit over that table, installs it for the whole program and sets the application's language
 * to match. The free functions I, I2, IR and Itag then find that installed toolkit on their own,
 * so its installation is shared state that must be undone after each test. Cases that call them
 * before Speak show what happens with no toolkit at all.
 */
#include "locale/lookup.h"

#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QWidget>

#include <map>
#include <memory>

#include <gtest/gtest.h>

#include "app/forgery_app.h"
#include "app/globals.h"
#include "locale/language_keys.h"
#include "locale/toolkit.h"

namespace orv::locale {
namespace {

// An in-memory translation table: English text -> column -> content.
class FakeSource : public TranslationSource {
 public:
  // Sorted by English text, so if two rows reduce to the same lookup key, Translation answers from
  // the one that sorts first.
  std::map<std::string, std::map<std::string, std::string>> rows;
  bool open = true;
  int order_calls = 0;

  // Without a German text the row still has the German column, with empty content. Lookups thus
  // return an empty string there, while an unknown column gives nullopt; the tests rely on both
  // cases.
  void Add(const std::string& english, const std::string& french, const std::string& german = "") {
    rows[english] = {{"cFrench", french}, {"cGerman", german}};
  }
  bool IsOpen() override { return open; }
  void OrderByOriginal() override { ++order_calls; }
  // Compares lookup keys, not raw texts: a row "Name:" is found under "Name". Trailing blanks are
  // cut from the row's key only, so the caller must pass a key that has none.
  std::optional<std::string> Translation(const std::string& key,
                                         const std::string& column) override {
    for (const auto& [english, cols] : rows) {
      std::string k = LookupKey(english);
      while (!k.empty() && k.back() == ' ') k.pop_back();
      if (k != key) continue;
      for (const auto& [name, text] : cols) {
        if (SameColumn(name, column)) return text;
      }
      return std::nullopt;
    }
    return std::nullopt;
  }
  // Needs the exact English text, marks and punctuation included, unlike Translation, which
  // reduces each row to its key first.
  std::optional<std::string> SeekColumn(const std::string& text,
                                        const std::string& column) override {
    auto it = rows.find(text);
    if (it == rows.end()) return std::nullopt;
    for (const auto& [name, content] : it->second) {
      if (SameColumn(name, column)) return content;
    }
    return std::nullopt;
  }
  bool HasTag(const std::string& tag) override { return SameColumn(tag, "cOriginal"); }
};

class LookupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    app::goapp = std::make_unique<app::cusForgeryApp>();
    app::goapp->rclanguage = "Original";
  }
  // The installed toolkit is a bare pointer to an object kit_ owns, so it is withdrawn here,
  // before the fixture's members are destroyed.
  void TearDown() override {
    install_toolkit(nullptr);
    app::goapp.reset();
  }
  // Installs a toolkit over `source` speaking `language`.
  void Speak(const std::string& language) {
    // A second call in the same test destroys the previous toolkit at this assignment, so the new
    // one has to be installed before the next lookup.
    kit_ = std::make_unique<Toolkit>(&source_);
    kit_->SwitchLanguage(language);
    install_toolkit(kit_.get());
    app::goapp->rclanguage = language;
  }
  // Declared before kit_ so that it is destroyed after it: the toolkit holds a pointer to this
  // source.
  FakeSource source_;
  std::unique_ptr<Toolkit> kit_;
};

// Key making drops marks, colons and equals signs wherever they stand but keeps blanks: "a = b"
// keeps both blanks around the lost sign, and "Time: 10:30" loses both colons. In the case with
// two backslashes before "<x", the second backslash and the "<" form the mark, so one backslash
// stays.
TEST(LanguageKeys, LookupKeysColumnsAndDisplayNames) {
  struct {
    const char* text;
    const char* key;
  } keys[] = {{"\\<Cancel", "Cancel"}, {"\\!\\?OK", "OK"},
              {"Name:", "Name"},       {"a = b", "a  b"},
              {"\\\\<x", "\\x"},       {"Time: 10:30", "Time 1030"},
              {"  Lead:", "  Lead"},   {"", ""}};
  for (const auto& k : keys) EXPECT_EQ(LookupKey(k.text), k.key) << k.text;

  // Both spellings of the second Norwegian lead to the one column whose name lacks the final n;
  // the display name checked below puts that letter back.
  struct {
    const char* key;
    const char* column;
  } columns[] = {{"Original", "cOriginal"},    {"ORIGINAL", "cOriginal"},
                 {"english", "cOriginal"},     {"Norwegia2", "cNORWEGIA2"},
                 {"norwegian2", "cNORWEGIA2"}, {"French", "cFrench"},
                 {"EnglishUK", "cEnglishUK"}};
  for (const auto& c : columns) EXPECT_EQ(ColumnForLanguage(c.key), c.column) << c.key;

  EXPECT_EQ(DisplayNameOfColumn("cOriginal", false), "English");
  EXPECT_EQ(DisplayNameOfColumn("CORIGINAL", true), "English (U.S.)");
  EXPECT_EQ(DisplayNameOfColumn("cEnglishUK", true), "English (U.K.)");
  EXPECT_EQ(DisplayNameOfColumn("cNORWEGIA2", false), "Norwegian2");
  EXPECT_EQ(DisplayNameOfColumn("CFRENCH", false), "French");
  // A column that is not a language gives an empty name. "context" shows that a leading c is not
  // enough to count as one.
  EXPECT_EQ(DisplayNameOfColumn("cWhere", false), "");
  EXPECT_EQ(DisplayNameOfColumn("context", false), "");
}

TEST_F(LookupTest, WithoutToolkitEverythingComesBackUnchanged) {
  EXPECT_EQ(I("Cancel"), "Cancel");
  const Value n = I(Value::number(42.5));
  ASSERT_EQ(n.kind(), Value::Kind::Number);
  EXPECT_EQ(n.to_double(), 42.5);
  EXPECT_EQ(I(Value::logical(true)), Value::logical(true));
  // Placeholders are filled even with no toolkit; only the translation step drops out.
  EXPECT_EQ(I2(Value::text("between %##% and %^^%"), Value::number(1), Value::number(10)),
            "between 1 and 10");
}

TEST_F(LookupTest, OriginalLanguageInAnyCaseReturnsInputAndOrdersByOriginal) {
  source_.Add("Cancel", "Annuler");
  for (const char* original : {"Original", "ORIGINAL", "original"}) {
    Speak("French");
    app::goapp->rclanguage = original;
    // Read after Speak, so that only calls made by the lookup itself are counted.
    const int before = source_.order_calls;
    EXPECT_EQ(I("Cancel"), "Cancel") << original;
    EXPECT_EQ(source_.order_calls, before + 1) << original;
  }
  // A closed table: the text as it is, and the order is not touched.
  Speak("French");
  source_.open = false;
  const int before = source_.order_calls;
  EXPECT_EQ(I("Cancel"), "Cancel");
  EXPECT_EQ(source_.order_calls, before);
}

// The stored text supplies the words and the English text the dressing. An access key needs both
// sides: it is dropped if English has none and not invented if the translation has none. For
// "Total =" with "Somme:", the stored colon goes and " =" is added, giving "Somme =".
TEST_F(LookupTest, TranslationFollowsTheMarksOfTheEnglishText) {
  struct {
    const char* english;
    const char* stored;
    const char* shown;
  } cases[] = {
      {"Cancel", "Annuler", "Annuler"},
      {"\\<Close", "\\<Fermer", "\\<Fermer"},     // its own access key kept
      {"Open", "\\<Ouvrir", "Ouvrir"},            // no access key in English: dropped
      {"\\<Save", "Enregistrer", "Enregistrer"},  // none given: none invented
      {"\\!OK", "Valider", "\\!Valider"},         // button marks exactly as in English
      {"Apply", "\\!\\?Appliquer", "Appliquer"},
      {"\\?\\<Quit", "\\<Quitter", "\\?\\<Quitter"},
      {"Name:", "Nom", "Nom:"},  // final colon as in English
      {"Size", "Taille :", "Taille"},
      {"Colour :", "Couleur", "Couleur :"},
      {"Total =", "Somme:", "Somme ="},
      {"  Title  ", "Titre", "  Titre  "},  // outer blanks of the English text
      {"   From", " Du ", "   Du"},
      {"Missing", "", "Missing"},  // empty entry: English
      {"Not in table", nullptr, "Not in table"},
      {"", nullptr, ""},
  };
  for (const auto& c : cases) {
    // A null entry adds no row, while an empty one adds a row without content; both must end in
    // the English text.
    if (c.stored) source_.Add(c.english, c.stored);
  }
  Speak("French");
  for (const auto& c : cases) EXPECT_EQ(I(c.english), c.shown) << c.english;
}

TEST_F(LookupTest, LanguageSwitchAndNumbersPassThrough) {
  source_.Add("Yes", "Oui", "Ja");
  Speak("German");
  EXPECT_EQ(I("Yes"), "Ja");
  // Only the toolkit is switched here and the application's language remains German, so the
  // toolkit alone chooses the column.
  kit_->SwitchLanguage("French");
  EXPECT_EQ(I("Yes"), "Oui");
  kit_->SwitchLanguage("English");
  EXPECT_EQ(I("Yes"), "Yes");
  EXPECT_EQ(I(Value::number(7)), Value::number(7));
}

// Each placeholder belongs to a position in the argument list, not to its place in the text: in
// "%**% %##%" with a and b, the first value fills %##%, b has no %^^% to fill, and %**% waits for
// a third value.
TEST_F(LookupTest, I2Placeholders) {
  const std::string range = "The value must be between %##% and %^^%";
  struct {
    std::string text;
    std::vector<Value> values;
    std::string expected;
  } cases[] = {
      {range, {Value::number(1), Value::number(10)}, "The value must be between 1 and 10"},
      {range, {Value::text("  1 "), Value::text(" 10")}, "The value must be between 1 and 10"},
      {range, {}, range},                                  // text alone: untouched
      {"%##%-%##% %^^%", {Value::text("a")}, "a-a %^^%"},  // two args leave %^^%
      {"%##%/%^^%/%**%", {Value::number(1.5), Value::number(-2), Value::text("x")}, "1.5/-2/x"},
      {"%**% %##%", {Value::text("a"), Value::text("b")}, "%**% a"},
      {"on %##%", {Value::logical(true)}, "on .T."},
  };
  for (const auto& c : cases) {
    std::string got;
    // The number of arguments passed matters, so each case makes a call with exactly as many as it
    // lists.
    switch (c.values.size()) {
      case 0:
        got = I2(Value::text(c.text));
        break;
      case 1:
        got = I2(Value::text(c.text), c.values[0]);
        break;
      case 2:
        got = I2(Value::text(c.text), c.values[0], c.values[1]);
        break;
      default:
        got = I2(Value::text(c.text), c.values[0], c.values[1], c.values[2]);
        break;
    }
    EXPECT_EQ(got, c.expected) << c.text;
  }
  // A number as the text is looked up as its digits.
  EXPECT_EQ(I2(Value::number(12)), "12");
  // Substitution follows translation.
  source_.Add("Page %##% of %^^%", "Page %##% sur %^^%");
  // The cases above ran without a toolkit. From here the text is looked up with its placeholders
  // still in it, as the table stores it.
  Speak("French");
  EXPECT_EQ(I2(Value::text("Page %##% of %^^%"), Value::number(2), Value::number(5)),
            "Page 2 sur 5");
}

TEST_F(LookupTest, IRWithoutAndWithAnInterfaceLanguagePutAside) {
  // No gcOldLanguage: like I2, the lone-argument rule removes "%##%", blanks kept.
  EXPECT_EQ(IR(Value::text("Copying %##% files")), "Copying  files");
  EXPECT_EQ(IR(Value::text("Copying %##% files"), Value::number(3)), "Copying 3 files");
  EXPECT_EQ(app::goapp->rclanguage, "Original");

  source_.Add("Cancel", "Annuler", "Abbrechen");
  Speak("German");  // the report language
  // The first argument is the interface language, which wins over the German report language for
  // this one call. The checks below make sure that nothing of the change stays behind.
  EXPECT_EQ(IRWith(std::string("French"), Value::text("Cancel"), nullptr, 0), "Annuler");
  EXPECT_EQ(app::goapp->rclanguage, "German");
  EXPECT_FALSE(kit_->HasReportInterfaceOverride());
  EXPECT_EQ(I("Cancel"), "Abbrechen");
  EXPECT_EQ(IRWith(std::nullopt, Value::text("Cancel"), nullptr, 0), "Abbrechen");
}

TEST_F(LookupTest, ItagReadsOneColumn) {
  source_.Add("Open", "  Ouvrir ", "");
  EXPECT_EQ(Itag(Value::text("Open"), Value::text("French")), Value::text("Open"));  // no toolkit
  // The current language differs from the column asked for next, which proves that Itag goes by
  // its second argument. The stored blanks around "Ouvrir" are trimmed.
  Speak("German");
  EXPECT_EQ(Itag(Value::text("Open"), Value::text("French")), Value::text("Ouvrir"));
  EXPECT_EQ(Itag(Value::text("Open"), Value::text("German")),
            Value::text("Open"));  // empty content
  EXPECT_EQ(Itag(Value::text("Open"), Value::text("Klingon")), Value::text("Open"));  // no column
  EXPECT_EQ(Itag(Value::text("Open")), Value::text("Open"));                          // text alone
  EXPECT_EQ(Itag(Value::text("Open"), Value::number(1)), Value::text("Open"));  // key not a text
  EXPECT_TRUE(kit_->HasTag("CORIGINAL", "strings"));
  EXPECT_FALSE(kit_->HasTag("cFrench", "strings"));
}

TEST_F(LookupTest, LocalizeFormTranslatesTextsExceptSkippedControls) {
  source_.Add("\\<Cancel", "\\<Annuler", "\\<Abbrechen");
  source_.Add("Name:", "Nom", "Name");
  source_.Add("Settings", "Réglages", "Einstellungen");
  source_.Add("Closes the window", "Ferme la fenêtre", "");
  source_.Add("Column", "Colonne", "Spalte");
  Speak("French");

  QWidget form;
  form.setWindowTitle("Settings");
  // Qt writes the access key as "&", the table as a backslash and "<"; the form's text must match
  // across the two and come back in Qt's style.
  auto* cancel = new QPushButton("&Cancel", &form);
  cancel->setToolTip("Closes the window");
  cancel->setStatusTip("Closes the window");
  auto* name = new QLabel("Name:", &form);
  auto* kept = new QLabel("Settings", &form);
  // The marker works anywhere inside the comment, so this label keeps a text that the window
  // title, with the same wording, has translated.
  kept->setProperty("comment", QString("keep *NOLOC*"));
  auto* grid = new QTableWidget(1, 1, &form);
  grid->setHorizontalHeaderItem(0, new QTableWidgetItem("Column"));
  // The marker on a grid does not hold back its column headers: "Column" is still expected to
  // become "Colonne".
  grid->setProperty("comment", QString(kSkipLocalizationMarker));

  kit_->LocalizeForm(&form);
  EXPECT_EQ(form.windowTitle(), QString::fromUtf8("Réglages"));
  EXPECT_EQ(cancel->text(), "&Annuler");
  EXPECT_EQ(cancel->toolTip(), QString::fromUtf8("Ferme la fenêtre"));
  EXPECT_EQ(cancel->statusTip(), QString::fromUtf8("Ferme la fenêtre"));
  EXPECT_EQ(name->text(), "Nom:");
  EXPECT_EQ(kept->text(), "Settings");
  EXPECT_EQ(grid->horizontalHeaderItem(0)->text(), "Colonne");
}

}  // namespace
}  // namespace orv::locale
