// The Languages form and the Add Language dialog over strings tables made
// with the engine; the modal dialog is answered with real key events.
#include "studio/forms/language_forms.h"

#include <QApplication>
#include <QFocusEvent>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <functional>

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "locale/language_keys.h"
#include "platform/table/index.h"
#include "platform/table/table.h"
#include "studio/forms/translation_forms.h"
#include "ui_test_support.h"

namespace orv::ui {
namespace {

namespace fs = std::filesystem;
using table::FieldType;
using testing::AppFixture;

// Fixture with a strings table in a session, a language manager reading it and the form working on
// both. Tests call MakeStrings() first and then Open(), because the manager builds its language
// list from the table.
class LanguageFormsTest : public AppFixture {
 protected:
  void TearDown() override {
    // The form holds on to the manager and the session, so it goes first. The pending deletions
    // are carried out before those two are taken down. form_ is null here if the form has already
    // been destroyed.
    if (form_) form_->Release();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    manager_.reset();
    session_.CloseAll();
    AppFixture::TearDown();
  }
  // Creates strings.dbf with cOriginal followed by the language columns and leaves it open in
  // session_ under the alias the forms look for. A row lists its values in that same column order.
  void MakeStrings(const std::vector<std::string>& languages,
                   const std::vector<std::vector<std::string>>& rows) {
    table::TableSpec spec;
    spec.fields = {{"cOriginal", FieldType::kCharacter, 120}};
    for (const std::string& l : languages) spec.fields.push_back({l, FieldType::kCharacter, 240});
    const std::string path = dir_ / "strings.dbf";
    ASSERT_TRUE(table::CreateTable(path, spec).ok());
    table::Cursor* c = nullptr;
    ASSERT_TRUE(session_.Use(path, locale::kStringsAlias, table::OpenOptions{}, &c).ok());
    for (const auto& row : rows) {
      std::vector<std::pair<std::string, Value>> values;
      // A row may be shorter than the list of columns but not longer, as its index is also used to
      // look up the field name.
      for (size_t i = 0; i < row.size(); ++i)
        values.push_back({spec.fields[i].name, Value::text(row[i])});
      ASSERT_TRUE(c->Append(values).ok());
    }
    // Added after the rows, so the index is built over all of them.
    table::TagSpec tag{"cOriginal", table::LookupKeyExpression("cOriginal", 240)};
    ASSERT_TRUE(table::AddTag(c->file(), tag).ok());
  }
  void Open() {
    manager_ = std::make_unique<locale::cuslocalemanager>(session_);
    form_ = new frmModifyLang(session_, *manager_);
    ASSERT_TRUE(form_->Init());
    form_->show();
  }
  QStringList Items() const {
    QStringList items;
    for (int i = 0; i < form_->lstLanguage->count(); ++i)
      items << form_->lstLanguage->item(i)->text();
    return items;
  }
  // Exactly one item must carry the display name, so a language listed twice fails here as well as
  // a missing one.
  void Select(const QString& display) {
    const auto found = form_->lstLanguage->findItems(display, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1) << display.toStdString();
    form_->lstLanguage->setCurrentItem(found[0]);
  }
  // Runs `script` on the Add Language dialog once it is shown modally.
  void OnAskName(std::function<void(frmAskName*)> script) {
    // Has to be called before the click that opens the dialog, since that click does not return
    // until the dialog is closed. The zero timer fires inside the dialog's own event loop, where
    // the dialog is the active modal widget.
    QTimer::singleShot(0, [script] {
      auto* d = qobject_cast<frmAskName*>(QApplication::activeModalWidget());
      ASSERT_NE(d, nullptr) << "the Add Language dialog is not up";
      script(d);
    });
  }
  // Replaces the field's text with typed keys and then sends the focus-out event directly, so that
  // the field's handling of being left runs without another widget taking the focus.
  static void TypeName(frmAskName* d, const QString& text) {
    d->Text1->setFocus();
    d->Text1->selectAll();
    QTest::keyClicks(d->Text1, text);
    QFocusEvent leave(QEvent::FocusOut);
    QApplication::sendEvent(d->Text1, &leave);
  }
  table::Cursor* Strings() { return session_.Find(locale::kStringsAlias); }
  // Reads a cell by record number, counted from 1. Character fields are padded with blanks to
  // their full width, so the trailing ones are cut; a null reads as empty.
  std::string Cell(uint32_t recno, const char* column) {
    Value v;
    EXPECT_TRUE(Strings()->file().Read(recno, Strings()->file().FieldIndex(column), &v).ok());
    std::string s = v.is_null() ? "" : v.text_or_bytes();
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
  }
  // The operations take the strings table exclusively and change the mouse pointer while they
  // work. Both must be undone afterwards, whether the operation succeeded, was cancelled or was
  // refused.
  void ExpectSharedAndPointerNormal() {
    ASSERT_NE(Strings(), nullptr);
    EXPECT_FALSE(Strings()->file().exclusive());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  }

  table::Session session_;
  std::unique_ptr<locale::cuslocalemanager> manager_;
  QPointer<frmModifyLang> form_;
};

// Checks which buttons the selection enables. French can be edited and exported but not deleted
// while it is the current language. English (U.K.) can be deleted under "US Edition" but not under
// "UK Edition", and the U.S. texts allow none of the three.
TEST_F(LanguageFormsTest, ButtonRulesFollowTheSelectedLanguage) {
  MakeStrings({"cFrench", "cEnglishUK", "cEnglish2", "cGerman"}, {});
  struct Case {
    const char* display;
    const char* local_version;
    bool edit, del, exp;
    const char* comment;
  } cases[] = {
      {"English (U.S.)", "", false, false, false,
       "The language English cannot be modified in any way."},
      {"French", "", true, false, true,
       "This language cannot be deleted because it is currently in use."},
      {"English (U.K.)", "UK Edition", true, false, true,
       "The language English (U.K.) cannot be deleted."},
      {"English (U.K.)", "US Edition", true, true, true, ""},
      {"English2", "", true, false, true, "The language English2 cannot be deleted."},
      {"German", "UK Edition", true, true, true, ""},
  };
  // Written in lower case while the column is cFrench, so the check for the language in use must
  // ignore case.
  app::goapp->rclanguage = "french";
  for (const Case& c : cases) {
    // The setting is in place before the form opens, and each case gets a new form.
    SetIni("Advanced", "LocalVersion", c.local_version);
    Open();
    // The list is sorted by display name, not in table order, where French comes first.
    EXPECT_EQ(Items(),
              (QStringList{"English (U.K.)", "English (U.S.)", "English2", "French", "German"}));
    EXPECT_EQ(form_->lstLanguage->currentRow(), 0) << "the first item is selected";
    Select(c.display);
    EXPECT_EQ(form_->cmdEdit->isEnabled(), c.edit) << c.display << " " << c.local_version;
    EXPECT_EQ(form_->cmdDelete->isEnabled(), c.del) << c.display << " " << c.local_version;
    EXPECT_EQ(form_->cmdExport->isEnabled(), c.exp) << c.display << " " << c.local_version;
    EXPECT_EQ(form_->lblComment->text(), c.comment) << c.display;
    // These three do not depend on which language is selected.
    EXPECT_TRUE(form_->cmdAdd->isEnabled() && form_->cmdCopy->isEnabled() &&
                form_->cmdImport->isEnabled());
    form_->Release();
  }
}

// Leaving the field drops what is neither letter nor digit: "Sw e-d!1" becomes "Swed1". With the
// leading "c" of the column, nine characters make up the ten a DBF field name can have.
TEST_F(LanguageFormsTest, AddLanguageDialogKeepsLettersAndDigitsAndNineCharacters) {
  MakeStrings({"cFrench"}, {});
  // Shown without being modal, so the test can go on driving it from here.
  frmAskName dialog(session_);
  ASSERT_TRUE(dialog.Init());
  dialog.show();
  TypeName(&dialog, "Sw e-d!1");
  EXPECT_EQ(dialog.Text1->text(), "Swed1");
  TypeName(&dialog, "abcdefghijk");
  EXPECT_EQ(dialog.Text1->text(), "abcdefghi") << "a tenth character cannot be typed";
  const std::pair<const char*, const char*> messages[] = {
      {"", "Name of new language cannot be empty."},
      {"french", "This language already exist in strings table."},
  };
  for (const auto& [name, message] : messages) {
    // "french" differs from the column cFrench in case alone and still counts as existing.
    dialog.Text1->setText(name);
    QTest::mouseClick(dialog.cmdOK, Qt::LeftButton);
    ASSERT_FALSE(presenter_.messages.empty());
    EXPECT_EQ(presenter_.messages.back().text, message);
    EXPECT_TRUE(dialog.isVisible()) << "stays open";
  }
  dialog.Text1->setText("Swedish");
  QTest::mouseClick(dialog.cmdOK, Qt::LeftButton);
  EXPECT_EQ(dialog.rcname, "Swedish");
  EXPECT_FALSE(dialog.isVisible());
}

// The name is typed in lower case and comes back as "Swedish". A new language is put at the end of
// the list and selected there, unlike the sorted order seen when the form opens.
TEST_F(LanguageFormsTest, CopyFrenchToSwedishAddsAFilledColumnAtTheEndOfTheList) {
  MakeStrings({"cFrench", "cGerman"}, {{"Yes", "Oui", "Ja"}, {"No", "Non", "Nein"}});
  Open();
  Select("French");
  // Set up before the click on Copy, which returns once the dialog has been answered.
  OnAskName([](frmAskName* d) {
    TypeName(d, "swedish");
    QTest::mouseClick(d->cmdOK, Qt::LeftButton);
  });
  QTest::mouseClick(form_->cmdCopy, Qt::LeftButton);
  EXPECT_EQ(Cell(1, "cSwedish"), "Oui");
  EXPECT_EQ(Cell(2, "cSwedish"), "Non");
  EXPECT_EQ(Items().back(), "Swedish");
  EXPECT_EQ(form_->lstLanguage->currentRow(), form_->lstLanguage->count() - 1);
  EXPECT_EQ(manager_->raccurrentlanglist.back().key, "Swedish");
  EXPECT_TRUE(form_->cmdDelete->isEnabled());
  ExpectSharedAndPointerNormal();

  // Add leaves the new column empty.
  OnAskName([](frmAskName* d) {
    TypeName(d, "Danish");
    QTest::mouseClick(d->cmdOK, Qt::LeftButton);
  });
  QTest::mouseClick(form_->cmdAdd, Qt::LeftButton);
  EXPECT_EQ(Cell(1, "cDanish"), "");
  EXPECT_EQ(Items().back(), "Danish");

  // Cancel changes nothing.
  const size_t columns = Strings()->file().fields().size();
  OnAskName([](frmAskName* d) { QTest::mouseClick(d->cmdCancel, Qt::LeftButton); });
  QTest::mouseClick(form_->cmdAdd, Qt::LeftButton);
  EXPECT_EQ(Strings()->file().fields().size(), columns);
  ExpectSharedAndPointerNormal();
}

// Answers No first, which must leave the column in place, and then Yes.
TEST_F(LanguageFormsTest, DeleteAsksAndThenSelectsTheNewLastItem) {
  MakeStrings({"cFrench", "cGerman", "cItalian"}, {{"Yes", "Oui", "Ja", "Si"}});
  Open();
  Select("Italian");
  presenter_.message_answers = {app::mb::kIdNo};
  QTest::mouseClick(form_->cmdDelete, Qt::LeftButton);
  EXPECT_EQ(presenter_.messages.back().text,
            "Are you sure that you want to delete PERMANENTLY selected language?");
  EXPECT_EQ(presenter_.messages.back().type, 36);
  EXPECT_GE(Strings()->file().FieldIndex("cItalian"), 0);

  presenter_.message_answers = {app::mb::kIdYes};
  QTest::mouseClick(form_->cmdDelete, Qt::LeftButton);
  EXPECT_LT(Strings()->file().FieldIndex("cItalian"), 0);
  // With no U.K. column in the table the original texts are listed as plain "English", not
  // "English (U.S.)".
  EXPECT_EQ(Items(), (QStringList{"English", "French", "German"}));
  EXPECT_EQ(form_->lstLanguage->currentRow(), 2);
  // The neighbouring column keeps its texts when another one is dropped.
  EXPECT_EQ(Cell(1, "cGerman"), "Ja");
  ExpectSharedAndPointerNormal();
}

// Goes through a first export, a second one answered No, and an import of the exported file, also
// answered No.
TEST_F(LanguageFormsTest, ExportOverAnExistingFileAnsweredNoWritesNothing) {
  MakeStrings({"cFrench"}, {{"Yes", "Oui"}, {"No", "Non"}});
  Open();
  Select("French");
  const std::string target = dir_ / "cFrench.dbf";
  presenter_.file_answers = {dir_ / "cFrench.txt"};  // any extension becomes .dbf
  QTest::mouseClick(form_->cmdExport, Qt::LeftButton);
  ASSERT_TRUE(fs::exists(target));
  EXPECT_EQ(presenter_.messages.back().text, "Successfully exported to \"" + target + "\".");
  EXPECT_EQ(presenter_.file_requests.back().default_name, "cFRENCH")
      << "the column name as the key gives it";
  EXPECT_TRUE(presenter_.file_requests.back().save);
  ExpectSharedAndPointerNormal();

  // Write time and message count are taken before the second export. Exactly one more message may
  // follow, the question itself, and no report of success.
  const auto written = fs::last_write_time(target);
  const size_t shown = presenter_.messages.size();
  presenter_.file_answers = {target};
  presenter_.message_answers = {app::mb::kIdNo};
  QTest::mouseClick(form_->cmdExport, Qt::LeftButton);
  ASSERT_EQ(presenter_.messages.size(), shown + 1);
  EXPECT_EQ(presenter_.messages.back().text,
            "Selected language is already exported. Are you sure that you want to overwrite it?");
  EXPECT_EQ(fs::last_write_time(target), written);
  ExpectSharedAndPointerNormal();

  // Exported, the file imports back as the same language.
  presenter_.file_answers = {target};
  presenter_.message_answers = {app::mb::kIdNo};
  QTest::mouseClick(form_->cmdImport, Qt::LeftButton);
  EXPECT_EQ(presenter_.messages.back().text,
            "The language FRENCH is already defined in Strings.dbf. Are you sure that you want to "
            "update it?");
  EXPECT_TRUE(fs::exists(target)) << "the file stays in place";
  ExpectSharedAndPointerNormal();
}

// The imported file shares the text "Yes" with the strings table and brings "New text" besides, so
// one record is updated and one appended.
TEST_F(LanguageFormsTest, ImportOfANewLanguageAppendsItAndUpdatesTheTexts) {
  MakeStrings({"cFrench"}, {{"Yes", "Oui"}});
  {
    table::TableSpec spec;
    spec.fields = {{"cOriginal", FieldType::kCharacter, 120},
                   {"cGerman", FieldType::kCharacter, 240}};
    ASSERT_TRUE(table::CreateTable(dir_ / "german.dbf", spec).ok());
    // A session of its own, limited to this block, so that the file is closed again before the
    // form imports it.
    table::Session s;
    table::Cursor* c = nullptr;
    ASSERT_TRUE(s.Use(dir_ / "german.dbf", "g", table::OpenOptions{}, &c).ok());
    ASSERT_TRUE(
        c->Append({{"cOriginal", Value::text("Yes")}, {"cGerman", Value::text("Ja")}}).ok());
    ASSERT_TRUE(
        c->Append({{"cOriginal", Value::text("New text")}, {"cGerman", Value::text("Neu")}}).ok());
  }
  Open();
  // A table without cOriginal is refused with a message.
  presenter_.file_answers = {dir_ / "strings.cdx"};
  QTest::mouseClick(form_->cmdImport, Qt::LeftButton);
  ASSERT_FALSE(presenter_.messages.empty());
  EXPECT_EQ(presenter_.messages.back().text, "The selected language file is not valid.");
  // The refused import has left the table with its single record.
  EXPECT_EQ(Strings()->record_count(), 1u);
  ExpectSharedAndPointerNormal();

  presenter_.file_answers = {dir_ / "german.dbf"};
  QTest::mouseClick(form_->cmdImport, Qt::LeftButton);
  EXPECT_EQ(presenter_.file_requests.back().title, "Select a Language file to import");
  EXPECT_EQ(Items().back(), "German");
  EXPECT_EQ(Cell(1, "cGerman"), "Ja");
  // "New text" had no counterpart, so it became record 2 with its German value.
  EXPECT_EQ(Cell(2, "cOriginal"), "New text");
  EXPECT_EQ(Cell(2, "cGerman"), "Neu");
  EXPECT_EQ(presenter_.transients.back(), "Working...");
  ExpectSharedAndPointerNormal();
}

// Calls the import directly, without a form. During start-up it asks and reports nothing, and the
// caller learns of a failure from the return value alone.
TEST_F(LanguageFormsTest, ImportDuringStartUpAsksNothingAndHandsTheTableBack) {
  MakeStrings({"cFrench"}, {{"Yes", "Oui"}});
  {
    table::TableSpec spec;
    spec.fields = {{"cOriginal", FieldType::kCharacter, 120},
                   {"cFrench", FieldType::kCharacter, 240}};
    ASSERT_TRUE(table::CreateTable(dir_ / "french.dbf", spec).ok());
    table::Session s;
    table::Cursor* c = nullptr;
    ASSERT_TRUE(s.Use(dir_ / "french.dbf", "f", table::OpenOptions{}, &c).ok());
    ASSERT_TRUE(
        c->Append({{"cOriginal", Value::text("Yes")}, {"cFrench", Value::text("Ouais")}}).ok());
  }
  locale::cuslocalemanager manager(session_);
  EXPECT_TRUE(ImportLanguage(session_, manager, dir_ / "french.dbf", /*startup=*/true, nullptr));
  EXPECT_TRUE(presenter_.messages.empty()) << "the existing language is updated without asking";
  // The existing "Oui" has been overwritten without a question.
  EXPECT_EQ(Cell(1, "cFrench"), "Ouais");
  ExpectSharedAndPointerNormal();
  // Not valid: nothing is said during start-up either.
  EXPECT_FALSE(ImportLanguage(session_, manager, dir_ / "strings.dbf.missing", true, nullptr));
  EXPECT_TRUE(presenter_.messages.empty());
  ExpectSharedAndPointerNormal();
}

// The column cNORWEGIA2 is listed as "Norwegian2", while the edit form is opened with the name
// "Norwegia2".
TEST_F(LanguageFormsTest, EditOpensTheEditLanguageFormOnTheSelectedColumn) {
  MakeStrings({"cFrench", "cNORWEGIA2"}, {{"Yes", "Oui", "Ja"}});
  Open();
  Select("Norwegian2");
  QTest::mouseClick(form_->cmdEdit, Qt::LeftButton);
  ASSERT_FALSE(form_->rotmpobj1.isNull());
  EXPECT_EQ(form_->rotmpobj1->rclanguage(), "Norwegia2");
  EXPECT_TRUE(form_->rotmpobj1->isVisible());
  // "Ja" comes from the second language column; an edit form on the wrong column would show "Oui".
  EXPECT_EQ(form_->rotmpobj1->grdEditLang->model()->index(0, 1).data().toString(), "Ja");
  // The edit form is a window of its own and is released apart from the Languages form.
  form_->rotmpobj1->Release();
}

#ifndef _WIN32
// Another program holds strings.dbf open: every operation reports that it
// needs exclusive access and changes nothing.
TEST_F(LanguageFormsTest, WithoutExclusiveAccessNothingChanges) {
  MakeStrings({"cFrench", "cGerman"}, {{"Yes", "Oui", "Ja"}});
  Open();
  const std::string path = dir_ / "strings.dbf";
  // Two pipes keep the processes in step: over ready the child reports that it has the table open,
  // over done the parent lets it go.
  int ready[2], done[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(done), 0);
  const pid_t pid = fork();
  if (pid == 0) {
    // The other user: opens the table shared and keeps it until told.
    std::unique_ptr<table::TableFile> held;
    const bool ok = table::TableFile::Open(path, table::OpenOptions{}, &held).ok();
    char c = ok ? 'y' : 'n';
    (void)!write(ready[1], &c, 1);
    (void)!read(done[0], &c, 1);
    // Leaves at once, so that the child does not run on into the rest of the test program or its
    // exit handlers.
    _exit(0);
  }
  char c = 0;
  // Blocks until the child has tried to open the table. Anything but 'y' means that it does not
  // hold it, and the test would prove nothing.
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  ASSERT_EQ(c, 'y');
  const size_t columns = Strings()->file().fields().size();
  // German may be deleted, so the Delete button is enabled too; a click on a disabled button would
  // have no effect.
  Select("German");
  presenter_.message_answers = {app::mb::kIdYes};
  for (mycommandbutton* b :
       {form_->cmdAdd, form_->cmdCopy, form_->cmdDelete, form_->cmdExport, form_->cmdImport}) {
    const size_t before = presenter_.messages.size();
    // Renewed for each button, so that a question on the way is answered Yes and does not end the
    // operation early.
    presenter_.message_answers = {app::mb::kIdYes};
    QTest::mouseClick(b, Qt::LeftButton);
    ASSERT_GT(presenter_.messages.size(), before) << b->objectName().toStdString();
    EXPECT_EQ(presenter_.messages.back().text,
              "Cannot perform selected operation. Exclusive access to the language database is "
              "required.");
    EXPECT_EQ(presenter_.messages.back().type, 0);
    ExpectSharedAndPointerNormal();
  }
  EXPECT_EQ(Strings()->file().fields().size(), columns);
  // Export and import check for exclusive access before they ask for a file.
  EXPECT_TRUE(presenter_.file_requests.empty()) << "no file was asked for";
  EXPECT_EQ(Items().size(), 3);
  (void)!write(done[1], &c, 1);
  int status = 0;
  // Collects the child, which ends once it has read the byte just sent.
  waitpid(pid, &status, 0);
  for (int fd : {ready[0], ready[1], done[0], done[1]}) close(fd);
}
#endif

}  // namespace
}  // namespace orv::ui
