// The language manager over strings tables made with the engine: the lists,
// the menu and its check mark, the column operations, export and import, and
// the two table routines.
#include "studio/forms/language_manager.h"

#include <QAction>
#include <QMenu>

#include <filesystem>
#include <fstream>
#include <random>

#include <gtest/gtest.h>

#include "app/forgery_app.h"
#include "app/globals.h"
#include "locale/language_keys.h"
#include "studio/forms/table_routines.h"
#include "platform/table/index.h"
#include "platform/table/table.h"

namespace orv::locale {
namespace {

namespace fs = std::filesystem;
using table::FieldType;

// Fixture with a temporary folder, an application object and a session for each test. The tests
// work on strings.dbf inside that folder, opened in session_ under the alias the manager looks
// for.
class LanguageManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A random number in the folder name keeps test programs running at the same time apart.
    std::random_device rd;
    dir_ = fs::temp_directory_path() / ("orv_langman_" + std::to_string(rd()));
    fs::create_directories(dir_);
    app::goapp = std::make_unique<app::cusForgeryApp>();
  }
  void TearDown() override {
    // Closes the tables before their folder is removed, since some platforms refuse to delete open
    // files. The removal reports into ec, so a failure there does not throw.
    session_.CloseAll();
    app::goapp.reset();
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }

  // strings.dbf with the given language columns, the rows (cOriginal first)
  // and the cOriginal lookup-key tag; opened shared under "strings".
  void MakeStrings(const std::vector<std::string>& languages,
                   const std::vector<std::vector<std::string>>& rows) {
    table::TableSpec spec;
    spec.fields = {{"cOriginal", FieldType::kCharacter, 120}};
    for (const std::string& l : languages) spec.fields.push_back({l, FieldType::kCharacter, 240});
    // A memo column that holds no language, put last to check that the language lists pass over
    // it.
    spec.fields.push_back({"cWhere", FieldType::kMemo, 4});
    ASSERT_TRUE(table::CreateTable(Path("strings.dbf"), spec).ok());
    // The rows and the tag are written through a file object outside the session. It is reset
    // below, before the session opens the same table.
    std::unique_ptr<table::TableFile> file;
    ASSERT_TRUE(table::TableFile::Open(Path("strings.dbf"), table::OpenOptions{true}, &file).ok());
    for (const auto& row : rows) {
      std::vector<std::pair<int, Value>> values;
      for (size_t i = 0; i < row.size(); ++i)
        values.push_back({static_cast<int>(i), Value::text(row[i])});
      uint32_t recno = 0;
      ASSERT_TRUE(file->Append(values, &recno).ok());
    }
    table::TagSpec tag{"cOriginal", table::LookupKeyExpression("cOriginal", 240)};
    ASSERT_TRUE(table::AddTag(*file, tag).ok());
    file.reset();
    ASSERT_TRUE(session_.Use(Path("strings.dbf"), kStringsAlias, table::OpenOptions{}).ok());
  }

  // Column `column` of the record whose cOriginal is `original` (trimmed).
  std::string Cell(const std::string& original, const std::string& column) {
    // Goes through the records in table order instead of using the index, so a wrong tag cannot
    // hide or distort the result. A failed lookup returns a text in angle brackets, which cannot
    // be confused with an empty cell.
    table::Cursor* c = session_.Find(kStringsAlias);
    EXPECT_NE(c, nullptr);
    if (c == nullptr) return "<closed>";
    const table::TableFile& f = c->file();
    for (uint32_t r = 1; r <= f.record_count(); ++r) {
      Value v;
      EXPECT_TRUE(f.Read(r, f.FieldIndex("cOriginal"), &v).ok());
      std::string text = v.text_or_bytes();
      while (!text.empty() && text.back() == ' ') text.pop_back();
      if (text != original) continue;
      const int field = f.FieldIndex(column);
      if (field < 0) return "<no column>";
      EXPECT_TRUE(f.Read(r, field, &v).ok());
      text = v.is_null() ? "" : v.text_or_bytes();
      while (!text.empty() && text.back() == ' ') text.pop_back();
      return text;
    }
    return "<no record>";
  }

  fs::path dir_;
  table::Session session_;
};

// The manager keeps two lists: raccustomlang in table order, starting with the original texts, and
// raccurrentlanglist sorted by display name. The column cNORWEGIA2 gets the key "Norwegia2" and is
// displayed as "Norwegian2".
TEST_F(LanguageManagerTest, ListsAreReadFromTheTableAndSortedByDisplayName) {
  MakeStrings({"cFrench", "cEnglishUK", "cNORWEGIA2"}, {});
  cuslocalemanager manager(session_);
  // Table order, untranslated, without cWhere.
  ASSERT_EQ(manager.raccustomlang.size(), 4u);
  EXPECT_EQ(manager.raccustomlang[0].display, "English (U.S.)");
  EXPECT_EQ(manager.raccustomlang[3].key, "Norwegia2");
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"English (U.K.)", "ENGLISHUK"},
      {"English (U.S.)", "ORIGINAL"},
      {"French", "FRENCH"},
      {"Norwegian2", "Norwegia2"}};
  ASSERT_EQ(manager.raccurrentlanglist.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(manager.raccurrentlanglist[i].display, expected[i].first) << i;
    EXPECT_EQ(manager.raccurrentlanglist[i].key, expected[i].second) << i;
  }
}

// Stands in for the application's menu object and records what the menu bars call.
class RecordingMenu : public LanguageMenuHandler {
 public:
  void mSetLanguage(const std::string& key) override { keys.push_back(key); }
  void mCustomizeLanguage() override { ++customize; }
  std::vector<std::string> keys;
  int customize = 0;
};

// With no strings table open, the manager falls back to one built-in entry. Its display text
// starts with a backslash, which makes the bar disabled and does not appear in the menu.
TEST_F(LanguageManagerTest, WithoutTheTableTheMenuHasOneDisabledEnglishBar) {
  QMenu popup;
  RecordingMenu go_menu;
  cuslocalemanager manager(session_, &popup, &go_menu, dir_.string());
  ASSERT_EQ(manager.raccurrentlanglist.size(), 1u);
  EXPECT_EQ(manager.raccurrentlanglist[0].display, "\\English");
  EXPECT_EQ(manager.raccurrentlanglist[0].key, "Original");
  manager.mupdatemenu();
  const QList<QAction*> bars = popup.actions();
  ASSERT_EQ(bars.size(), 3);
  EXPECT_EQ(bars[0]->text(), "English");
  EXPECT_FALSE(bars[0]->isEnabled());
  EXPECT_TRUE(bars[1]->isSeparator());
  EXPECT_EQ(bars[2]->text(), "Customize...");
  EXPECT_FALSE(bars[2]->isEnabled()) << "no strings.dbf in the data root";
}

TEST_F(LanguageManagerTest, MenuBarsCallTheMenuObjectAndTheCurrentLanguageIsChecked) {
  MakeStrings({"cFrench", "cNORWEGIA2"}, {});
  QMenu popup;
  RecordingMenu go_menu;
  // The current language is given by its display name here, not by its key "Norwegia2".
  app::goapp->rclanguage = "Norwegian2";
  cuslocalemanager manager(session_, &popup, &go_menu, dir_.string());
  manager.mupdatemenu();
  QList<QAction*> bars = popup.actions();
  ASSERT_EQ(bars.size(), 5);  // English, French, Norwegian2, separator, Customize...
  EXPECT_EQ(bars[2]->text(), "Norwegian2");
  EXPECT_TRUE(bars[2]->isChecked());
  EXPECT_FALSE(bars[0]->isChecked());
  EXPECT_TRUE(bars[4]->isEnabled()) << "strings.dbf lies in the data root";
  // The toolkit's own spelling of the name counts too.
  session_.CloseAll();
  // The file is renamed while no table is open. Customize... stays enabled, so the look in the
  // data root ignores case.
  fs::rename(dir_ / "strings.dbf", dir_ / "STRINGS.DBF");
  manager.mupdatemenu();
  EXPECT_TRUE(popup.actions().last()->isEnabled());
  // Read again, because mupdatemenu() has run since the first list was taken.
  bars = popup.actions();
  bars[1]->trigger();
  bars[4]->trigger();
  // The French bar hands over its key in upper case, as the sorted list holds it.
  EXPECT_EQ(go_menu.keys, std::vector<std::string>{"FRENCH"});
  EXPECT_EQ(go_menu.customize, 1);

  // French is marked first each time, so the mark has to move to be found on Norwegian2. Key and
  // display name both match, regardless of case and surrounding blanks.
  for (const char* language : {"norwegia2", " NORWEGIAN2 "}) {
    MarkLanguage(&manager, "French");
    MarkLanguage(&manager, language);
    EXPECT_TRUE(bars[2]->isChecked()) << language;
    EXPECT_FALSE(bars[1]->isChecked()) << language;
  }
  MarkLanguage(&manager, "Klingon");  // no such row: marks stay
  EXPECT_TRUE(bars[2]->isChecked());
  MarkLanguage(nullptr, "French");  // no manager: nothing happens

  // A bar defined by prompt and column calls the menu with the prompt.
  session_.CloseAll();
  // Gives the table its old name back and reopens it, since the bars defined next need its
  // columns.
  fs::rename(dir_ / "STRINGS.DBF", dir_ / "strings.dbf");
  ASSERT_TRUE(session_.Use(Path("strings.dbf"), kStringsAlias, table::OpenOptions{}).ok());
  // The table has no such column, so no bar is defined.
  EXPECT_FALSE(manager.mdefinelangbar(1, "Klingon", "cKlingon"));
  ASSERT_TRUE(manager.mdefinelangbar(1, "French", "cFrench"));
  EXPECT_EQ(popup.actions()[0]->text(), "French");
  go_menu.keys.clear();
  popup.actions()[0]->trigger();
  // A bar defined this way passes its prompt "French" on, where the bars from the list pass the
  // key "FRENCH".
  EXPECT_EQ(go_menu.keys, std::vector<std::string>{"French"});
}

// Take() turns the shared strings table into an exclusive one. Whoever holds the access object may
// leave its scope at any point, and the destructor still hands the table back shared.
TEST_F(LanguageManagerTest, ExclusiveAccessIsHandedBackSharedOnEveryWayOut) {
  MakeStrings({"cFrench"}, {{"Yes", "Oui"}});
  // Set so that the check below can show that the order is lost when the table is reopened.
  ASSERT_TRUE(session_.Find(kStringsAlias)->SetOrder("cOriginal").ok());
  {
    StringsAccess access(session_);
    ASSERT_TRUE(access.Take());
    EXPECT_TRUE(session_.Find(kStringsAlias)->file().exclusive());
  }  // no explicit HandBack: the destructor does it
  table::Cursor* c = session_.Find(kStringsAlias);
  ASSERT_NE(c, nullptr);
  EXPECT_FALSE(c->file().exclusive());
  EXPECT_EQ(c->order(), "") << "reopened without a controlling index";

  session_.CloseAll();
  // Take() fails if there is no open table to take over; nothing is opened for the caller.
  StringsAccess none(session_);
  EXPECT_FALSE(none.Take()) << "no strings table open";
}

// With a source column the new one receives its texts record by record, without one it stays
// empty.
TEST_F(LanguageManagerTest, CopyFillsTheNewColumnAddLeavesItEmptyAndBothBuildTheirTag) {
  MakeStrings({"cFrench"}, {{"Yes", "Oui"}, {"No", "Non"}});
  StringsAccess access(session_);
  ASSERT_TRUE(access.Take());
  ASSERT_TRUE(AddLanguageColumn(access, "cSwedish", "cFrench").ok());
  ASSERT_TRUE(AddLanguageColumn(access, "cDanish").ok());
  // A column that already exists is refused with a code of its own.
  EXPECT_EQ(AddLanguageColumn(access, "cFrench").code(), table::Code::kExists);
  // Handed back explicitly, because access lives until the end of the test while the checks below
  // want the table as other users see it.
  access.HandBack();

  EXPECT_EQ(Cell("Yes", "cSwedish"), "Oui");
  EXPECT_EQ(Cell("No", "cSwedish"), "Non");
  EXPECT_EQ(Cell("No", "cDanish"), "");
  table::Cursor* c = session_.Find(kStringsAlias);
  const table::FieldDef& added = c->file().fields()[c->file().FieldIndex("cSwedish")];
  EXPECT_EQ(added.type, FieldType::kCharacter);
  EXPECT_EQ(added.width, 240);
  std::vector<table::TagInfo> tags;
  ASSERT_TRUE(table::ListTags(c->file(), &tags).ok());
  bool found = false;
  for (const auto& t : tags) {
    // SameColumn() compares the names, so the test does not depend on how the index stores their
    // case.
    if (SameColumn(t.name, "cSwedish")) {
      found = true;
      // Language columns are indexed on a key of length 119, unlike cOriginal, whose tag uses 240.
      EXPECT_EQ(t.expression, table::LookupKeyExpression("cSwedish", 119));
    }
  }
  EXPECT_TRUE(found);
  cuslocalemanager manager(session_);
  // The original texts, French, Swedish and Danish.
  EXPECT_EQ(manager.raccurrentlanglist.size(), 4u);
}

// cSwedish is added first, so it has a tag to drop along with the column. cFrench comes from
// MakeStrings(), which builds a tag for cOriginal alone, so dropping must also work without one.
TEST_F(LanguageManagerTest, DeleteDropsTagAndColumnButNeverTheEnglishTexts) {
  MakeStrings({"cFrench", "cGerman"}, {{"Yes", "Oui", "Ja"}});
  {
    StringsAccess access(session_);
    ASSERT_TRUE(access.Take());
    ASSERT_TRUE(AddLanguageColumn(access, "cSwedish", "cGerman").ok());
    ASSERT_TRUE(DropLanguageColumn(access, "cSwedish").ok());
    ASSERT_TRUE(DropLanguageColumn(access, "cFrench").ok());
    // Refused, because the other columns are translations of these texts and are matched by them.
    EXPECT_FALSE(DropLanguageColumn(access, "cOriginal").ok());
    EXPECT_FALSE(DropLanguageColumn(access, "cOriginal").ok());
  }
  table::Cursor* c = session_.Find(kStringsAlias);
  EXPECT_LT(c->file().FieldIndex("cSwedish"), 0);
  EXPECT_LT(c->file().FieldIndex("cFrench"), 0);
  EXPECT_FALSE(table::HasTag(c->file(), "cSwedish"));
  EXPECT_TRUE(table::HasTag(c->file(), "cOriginal"));
  EXPECT_EQ(Cell("Yes", "cGerman"), "Ja");
}

// The count includes "No", whose translation is empty: untranslated records are exported as well.
TEST_F(LanguageManagerTest, ExportWritesEveryRecordAndReplacesAnEarlierFileOnlyWhenDone) {
  MakeStrings({"cFrench"}, {{"Yes", "Oui"}, {"No", ""}, {"Maybe", "Peut-être"}});
  const std::string target = Path("out/cFrench.dbf");
  fs::create_directories(dir_ / "out");
  uint32_t written = 0;
  ASSERT_TRUE(ExportLanguage(session_, "cFrench", target, &written).ok());
  EXPECT_EQ(written, 3u);
  // Again over the existing file.
  ASSERT_TRUE(ExportLanguage(session_, "cFrench", target, &written).ok());
  table::Session read;
  table::Cursor* out = nullptr;
  ASSERT_TRUE(read.Use(target, "x", table::OpenOptions{}, &out).ok());
  ASSERT_EQ(out->record_count(), 3u);
  ASSERT_EQ(out->file().fields().size(), 2u);
  // The exported table spells its field names in upper case.
  EXPECT_EQ(out->file().fields()[0].name, "CORIGINAL");
  EXPECT_EQ(out->file().fields()[1].name, "CFRENCH");
  Value v;
  ASSERT_TRUE(out->file().Read(3, 1, &v).ok());
  // Compares bytes: "Peut-être" has nine letters and signs but ten bytes in UTF-8, where "ê" takes
  // two. The cut drops the blanks that pad the field.
  EXPECT_EQ(v.text_or_bytes().substr(0, 10), "Peut-être");
  // The export is written under a scratch name beside the target, and that file must not remain.
  EXPECT_FALSE(fs::exists(dir_ / "out/cFrench~merge.dbf"));
  EXPECT_EQ(ExportLanguage(session_, "cKlingon", target, &written).code(), table::Code::kNotFound);
}

// A language file: cOriginal and one language column.
void MakeLanguageFile(const std::string& path, const std::string& column,
                      const std::vector<std::pair<std::string, std::string>>& rows,
                      bool with_original = true) {
  // Without with_original the first column is called cText, which makes the file one that the
  // import has to refuse.
  table::TableSpec spec;
  spec.fields = {{with_original ? "cOriginal" : "cText", FieldType::kCharacter, 120},
                 {column, FieldType::kCharacter, 240}};
  ASSERT_TRUE(table::CreateTable(path, spec).ok());
  // Closes at the end of the function, so the import finds the file free.
  std::unique_ptr<table::TableFile> file;
  ASSERT_TRUE(table::TableFile::Open(path, table::OpenOptions{true}, &file).ok());
  for (const auto& [text, value] : rows) {
    uint32_t recno = 0;
    ASSERT_TRUE(file->Append({{0, Value::text(text)}, {1, Value::text(value)}}, &recno).ok());
  }
}

// Texts match when their lookup keys do, even if the access-key mark or the closing ":" or "="
// differs. Three of the four rows update a record and one is appended, which makes 3 + 1 = 4.
TEST_F(LanguageManagerTest, ImportMatchesTextsByLookupKeyAndAppendsTheOnesTheTableLacks) {
  MakeStrings({"cFrench"}, {{"\\<Cancel", "\\<Annuler"}, {"Name:", "Nom"}, {"Yes", "Oui"}});
  MakeLanguageFile(Path("pack.dbf"), "cFrench",
                   {{"Cancel", "Abandonner"},  // differs by the access-key mark only
                    {"Name=", "Le nom"},       // by ":" and "="
                    {"Yes", ""},               // an empty value is taken too
                    {"Brand new", "Tout neuf"}});
  std::string column;
  // InspectLanguageFile() checks the file and reports its language column in upper case. That name
  // is then passed to the merge.
  ASSERT_TRUE(InspectLanguageFile(session_, Path("pack.dbf"), &column).ok());
  EXPECT_EQ(column, "CFRENCH");
  {
    StringsAccess access(session_);
    ASSERT_TRUE(access.Take());
    ASSERT_TRUE(MergeLanguageFile(access, Path("pack.dbf"), column, false).ok());
  }
  // Found under the old spelling, so the import has changed the translation and left the original
  // text alone.
  EXPECT_EQ(Cell("\\<Cancel", "cFrench"), "Abandonner");
  EXPECT_EQ(Cell("Name:", "cFrench"), "Le nom");
  EXPECT_EQ(Cell("Yes", "cFrench"), "");
  EXPECT_EQ(Cell("Brand new", "cFrench"), "Tout neuf");
  EXPECT_EQ(session_.Find(kStringsAlias)->record_count(), 4u);
  // Neither the inspection nor the merge leaves the language file open.
  EXPECT_FALSE(session_.Used(kLanguagePackAlias));
  EXPECT_TRUE(fs::exists(dir_ / "pack.dbf")) << "the file stays in place";
  // The merge works on a scratch copy made of table, memo and index files, and all three must be
  // gone.
  for (const char* scratch : {"strings~merge.dbf", "strings~merge.fpt", "strings~merge.cdx"}) {
    EXPECT_FALSE(fs::exists(dir_ / scratch)) << scratch;
  }
  // The tag follows the appended text.
  table::Cursor* c = session_.Find(kStringsAlias);
  ASSERT_TRUE(c->SetOrder("cOriginal").ok());
  bool found = false;
  // The seek goes through the index, so it finds the appended text only if the tag was built or
  // updated with it.
  ASSERT_TRUE(c->Seek(Value::text("Brand new"), &found).ok());
  EXPECT_TRUE(found);
}

// The last argument of the merge is true because strings.dbf has no cGerman yet. The merge then
// adds the column and its tag before the texts go in.
TEST_F(LanguageManagerTest, ImportOfANewLanguageAddsItsColumnAndTag) {
  MakeStrings({"cFrench"}, {{"Yes", "Oui"}});
  MakeLanguageFile(Path("pack.dbf"), "cGerman", {{"Yes", "Ja"}});
  std::string column;
  ASSERT_TRUE(InspectLanguageFile(session_, Path("pack.dbf"), &column).ok());
  StringsAccess access(session_);
  ASSERT_TRUE(access.Take());
  ASSERT_TRUE(MergeLanguageFile(access, Path("pack.dbf"), column, true).ok());
  access.HandBack();
  EXPECT_EQ(Cell("Yes", "cGerman"), "Ja");
  EXPECT_EQ(Cell("Yes", "cFrench"), "Oui");
  EXPECT_TRUE(table::HasTag(session_.Find(kStringsAlias)->file(), "cGerman"));
}

// Covers two failures: a file turned down on inspection, and a merge that breaks off after it has
// begun.
TEST_F(LanguageManagerTest, AnInvalidOrFailingImportLeavesTheTableAsItWas) {
  MakeStrings({"cFrench"}, {{"Yes", "Oui"}});
  const auto before = fs::file_size(dir_ / "strings.dbf");
  MakeLanguageFile(Path("bad.dbf"), "cFrench", {{"Yes", "Non"}}, /*with_original=*/false);
  std::string column;
  table::Status s = InspectLanguageFile(session_, Path("bad.dbf"), &column);
  EXPECT_EQ(s.text(), "The selected language file is not valid.");
  EXPECT_FALSE(session_.Used(kLanguagePackAlias));

  // A file whose language column the merge cannot find fails half-way
  // through: nothing of it reaches strings.dbf.
  MakeLanguageFile(Path("pack.dbf"), "cGerman", {{"Yes", "Ja"}, {"New", "Neu"}});
  {
    StringsAccess access(session_);
    ASSERT_TRUE(access.Take());
    // The file holds cGerman, but the merge is told to look for cItalian.
    EXPECT_FALSE(MergeLanguageFile(access, Path("pack.dbf"), "cItalian", true).ok());
  }
  // Measured after the block above has ended, when the table has been handed back. Size, record
  // count and columns must all be as before.
  EXPECT_EQ(fs::file_size(dir_ / "strings.dbf"), before);
  EXPECT_EQ(session_.Find(kStringsAlias)->record_count(), 1u);
  EXPECT_LT(session_.Find(kStringsAlias)->file().FieldIndex("cItalian"), 0);
  EXPECT_FALSE(fs::exists(dir_ / "strings~merge.dbf"));
}

// The edit name has a capital first letter and small ones after it. "Norwegian2" and "NORWEGIA2"
// both lead to "Norwegia2"; a plain cut at nine characters would give "Norwegian" and lose the 2.
TEST_F(LanguageManagerTest, ProperCaseAndEditNames) {
  const std::pair<const char*, const char*> edit[] = {{"FRENCH", "French"},
                                                      {"Norwegian2", "Norwegia2"},
                                                      {"NORWEGIA2", "Norwegia2"},
                                                      {"ENGLISHUK", "Englishuk"}};
  for (const auto& [key, name] : edit) EXPECT_EQ(EditLanguageName(key), name) << key;
}

TEST_F(LanguageManagerTest, TblCloseAndEraseTable) {
  table::TableSpec spec;
  spec.fields = {{"name", FieldType::kCharacter, 10}, {"note", FieldType::kMemo, 4}};
  ASSERT_TRUE(table::CreateTable(Path("rep.dbf"), spec).ok());
  // The same table is opened under two aliases, so that one can be closed by name and the other is
  // left for EraseTable() to deal with.
  ASSERT_TRUE(session_.Use(Path("rep.dbf"), "first", table::OpenOptions{}).ok());
  ASSERT_TRUE(session_.Use(Path("rep.dbf"), "second", table::OpenOptions{}).ok());
  ASSERT_TRUE(fs::exists(dir_ / "rep.fpt"));
  EXPECT_TRUE(TblClose(session_, "first"));
  // The alias is already closed, and the return value says so.
  EXPECT_FALSE(TblClose(session_, "first"));
  // Any extension names the stem; the alias still open is closed first.
  EraseTable(session_, Path("rep.bak"));
  EXPECT_FALSE(session_.Used("second"));
  EXPECT_FALSE(fs::exists(dir_ / "rep.dbf"));
  EXPECT_FALSE(fs::exists(dir_ / "rep.fpt"));

  // Without the .dbf only the memo and index files that exist go.
  for (const char* f : {"orphan.fpt", "orphan.idx", "keep.txt"}) {
    // The temporary stream closes the file at the end of the statement, so it is complete before
    // EraseTable() runs.
    std::ofstream(dir_ / f) << "x";
  }
  EraseTable(session_, Path("orphan"));
  EXPECT_FALSE(fs::exists(dir_ / "orphan.fpt"));
  EXPECT_FALSE(fs::exists(dir_ / "orphan.idx"));
  // It has another stem and is left alone.
  EXPECT_TRUE(fs::exists(dir_ / "keep.txt"));
  // The dot belongs to the folder name, so it does not start an extension.
  EXPECT_EQ(StemOf("/a.b/c"), "/a.b/c");
  EXPECT_EQ(StemOf("/a/c.dbf"), "/a/c");
}

}  // namespace
}  // namespace orv::locale
