// The toolkit over a real strings.dbf made by the table engine, with French
// and German columns and the cOriginal lookup-key tag.
#include "locale/strings_table.h"

#include <QLabel>
#include <QPushButton>
#include <QWidget>

#include <filesystem>
#include <random>

#include <gtest/gtest.h>

#include "app/forgery_app.h"
#include "app/globals.h"
#include "locale/lookup.h"
#include "locale/toolkit.h"
#include "platform/table/index.h"
#include "platform/table/table.h"

namespace orv::locale {
namespace {

class StringsTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device rd;
    dir_ = std::filesystem::temp_directory_path() / ("orv_strings_" + std::to_string(rd()));
    std::filesystem::create_directories(dir_);
    const std::string path = (dir_ / "strings.dbf").string();
    table::TableSpec spec;
    spec.fields = {{"cOriginal", table::FieldType::kCharacter, 120},
                   {"cFrench", table::FieldType::kCharacter, 240},
                   {"cGerman", table::FieldType::kCharacter, 240},
                   {"cWhere", table::FieldType::kMemo, 4}};
    ASSERT_TRUE(table::CreateTable(path, spec).ok());
    ASSERT_TRUE(session_.Use(path, "strings", {true, false}, &cursor_).ok());
    const char* rows[][3] = {
        {"\\<Cancel", "\\<Annuler", "\\<Abbrechen"},
        {"Cancel all", "Tout annuler", "Alle abbrechen"},
        {"Name:", "Nom", "Name"},
        {"Show settings", "Réglages du diaporama", "Diashow-Einstellungen"},
        {"Closes the window", "Ferme la fenêtre", ""},
        {"\\!OK", "\\!Valider", "OK"},
    };
    for (const auto& r : rows) {
      ASSERT_TRUE(cursor_
                      ->Append({{"cOriginal", Value::text(r[0])},
                                {"cFrench", Value::text(r[1])},
                                {"cGerman", Value::text(r[2])}})
                      .ok());
    }
    for (const char* column : {"cOriginal", "cFrench"}) {
      table::TagSpec tag;
      tag.name = column;
      tag.expression = table::LookupKeyExpression(column, 240);
      ASSERT_TRUE(table::AddTag(cursor_->file(), tag).ok()) << column;
    }
    ASSERT_TRUE(cursor_->SetOrder("cFrench").ok());

    app::goapp = std::make_unique<app::cusForgeryApp>();
    app::goapp->rclanguage = "French";
    kit_ = std::make_unique<Toolkit>(&source_);
    kit_->SwitchLanguage("French");
    install_toolkit(kit_.get());
  }
  void TearDown() override {
    install_toolkit(nullptr);
    app::goapp.reset();
    session_.CloseAll();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  std::filesystem::path dir_;
  table::Session session_;
  table::Cursor* cursor_ = nullptr;
  StringsTableSource source_{session_};
  std::unique_ptr<Toolkit> kit_;
};

TEST_F(StringsTableTest, TranslatesThroughTheOriginalTagFollowingTheMarks) {
  struct {
    const char* language;
    const char* english;
    const char* shown;
  } cases[] = {
      {"French", "\\<Cancel", "\\<Annuler"},
      {"French", "Cancel", "Annuler"},           // same key, no access key asked for
      {"French", "Cancel all", "Tout annuler"},  // the longer key is its own entry
      {"French", "Name:  ", "Nom:  "},           // colon and trailing blanks of the English text
      {"French", "  Name:", "  Name:"},          // leading blanks are part of the key: no entry
      {"French", "Name =", "Nom ="},
      {"German", "Name:", "Name:"},
      {"German", "Closes the window", "Closes the window"},  // empty in German
      {"German", "\\!OK", "\\!OK"},
      {"French", "Not there", "Not there"},
      {"French", "Canc", "Canc"},  // a prefix of a key is no entry
  };
  for (const auto& c : cases) {
    kit_->SwitchLanguage(c.language);
    app::goapp->rclanguage = c.language;
    EXPECT_EQ(I(c.english), c.shown) << c.language << " " << c.english;
  }
  // Every lookup leaves the table ordered by cOriginal.
  EXPECT_EQ(cursor_->order(), "CORIGINAL");
  EXPECT_TRUE(kit_->HasTag("cfrench", "strings"));
  EXPECT_FALSE(kit_->HasTag("cGerman", "strings"));

  // With the application's language Original the text comes back as it is.
  app::goapp->rclanguage = "original";
  EXPECT_EQ(I("\\<Cancel"), "\\<Cancel");
}

TEST_F(StringsTableTest, LocalizesAFormInFrenchAndGerman) {
  for (const char* language : {"French", "German"}) {
    kit_->SwitchLanguage(language);
    QWidget form;
    form.setWindowTitle("Show settings");
    auto* cancel = new QPushButton("&Cancel", &form);
    cancel->setToolTip("Closes the window");
    auto* name = new QLabel("Name:", &form);
    kit_->LocalizeForm(&form);
    if (std::string(language) == "French") {
      EXPECT_EQ(form.windowTitle(), QString::fromUtf8("Réglages du diaporama"));
      EXPECT_EQ(cancel->text(), "&Annuler");
      EXPECT_EQ(cancel->toolTip(), QString::fromUtf8("Ferme la fenêtre"));
      EXPECT_EQ(name->text(), "Nom:");
    } else {
      EXPECT_EQ(form.windowTitle(), "Diashow-Einstellungen");
      EXPECT_EQ(cancel->text(), "&Abbrechen");
      EXPECT_EQ(cancel->toolTip(), "Closes the window");
      EXPECT_EQ(name->text(), "Name:");
    }
  }
}

TEST_F(StringsTableTest, ItagReadsAColumnOfTheFoundRecord) {
  ASSERT_TRUE(cursor_->SetOrder("cOriginal").ok());
  EXPECT_EQ(Itag(Value::text("Cancel all"), Value::text("German")), Value::text("Alle abbrechen"));
  EXPECT_EQ(Itag(Value::text("Cancel all"), Value::text("Spanish")), Value::text("Cancel all"));
  EXPECT_EQ(Itag(Value::text("Cancel all")), Value::text("Cancel all"));
}

}  // namespace
}  // namespace orv::locale

namespace orv::locale {
namespace {

// Itag reads the table open under "strings" in the program's work areas; it
// needs no toolkit object (the viewer creates none).
TEST_F(StringsTableTest, ItagWorksWithTheTableOpenAndNoToolkit) {
  install_toolkit(nullptr);
  const std::string path = cursor_->file().path();
  session_.CloseAll();
  table::Session& work = app::data_session();
  table::Cursor* strings = nullptr;
  ASSERT_TRUE(work.Use(path, "strings", {}, &strings).ok());
  ASSERT_TRUE(strings->SetOrder("cOriginal").ok());
  table::Cursor* other = nullptr;
  ASSERT_TRUE(work.Use(path, "other", {}, &other).ok());
  const int area = work.selected_area();
  const struct {
    const char* text;
    const char* key;
    const char* expected;
  } cases[] = {
      {"Cancel all", "German", "Alle abbrechen"},
      {"Cancel all", "French", "Tout annuler"},
      {"Closes the window", "German", "Closes the window"},  // empty content
      {"Cancel all", "Spanish", "Cancel all"},               // no such column
      {"Nothing like it", "French", "Nothing like it"},      // no record
  };
  for (const auto& c : cases)
    EXPECT_EQ(Itag(Value::text(c.text), Value::text(c.key)), Value::text(c.expected)) << c.text;
  EXPECT_EQ(work.selected_area(), area);  // the selected work area is kept
  (void)work.Close("other");
  (void)work.Close("strings");
  // Without the table open, the text comes back.
  EXPECT_EQ(Itag(Value::text("Cancel all"), Value::text("German")), Value::text("Cancel all"));
}

}  // namespace
}  // namespace orv::locale
