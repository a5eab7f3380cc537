// The translation grids over strings and quick-tip tables made with the
// engine, driven with real key events offscreen.
#include "studio/forms/translation_forms.h"

#include <QApplication>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <algorithm>

#include <gtest/gtest.h>

#include "locale/language_keys.h"
#include "platform/table/index.h"
#include "platform/table/table.h"
#include "ui/cursor_model.h"
#include "ui_test_support.h"

namespace orv::ui {
namespace {

using table::FieldType;
using testing::AppFixture;

// Holds the session that the forms and the tables share. Tests release or close their forms before
// TearDown closes the tables underneath them.
class TranslationFormsTest : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    QApplication::setDoubleClickInterval(300);
  }
  void TearDown() override {
    session_.CloseAll();
    AppFixture::TearDown();
  }

  // The Edit language form on `language`, shown unless asked otherwise;
  // null, with the test failed, when it does not start.
  QPointer<frmEditLang> OpenEditLang(const char* language, bool show = true) {
    // The pointer turns null when the form is destroyed, which is how tests see that closing a
    // form also deleted it.
    QPointer<frmEditLang> form = new frmEditLang(session_);
    if (!form->Init()) {
      ADD_FAILURE() << "frmEditLang did not start";
      return nullptr;
    }
    // The language is set once Init has succeeded and before the form is shown.
    form->rclanguage_assign(language);
    if (show) form->show();
    return form;
  }

  // strings.dbf with cOriginal and `languages`, one row per text, in the
  // cOriginal order of its lookup-key tag.
  void MakeStrings(const std::vector<std::string>& languages,
                   const std::vector<std::string>& texts) {
    // The ASSERTs below return from this helper, not from the test that called it.
    table::TableSpec spec;
    spec.fields = {{"cOriginal", FieldType::kCharacter, 120}};
    for (const std::string& l : languages) spec.fields.push_back({l, FieldType::kCharacter, 240});
    const std::string path = dir_ / "strings.dbf";
    ASSERT_TRUE(table::CreateTable(path, spec).ok());
    table::Cursor* c = nullptr;
    ASSERT_TRUE(session_.Use(path, locale::kStringsAlias, table::OpenOptions{}, &c).ok());
    for (const std::string& t : texts) ASSERT_TRUE(c->Append({{"cOriginal", Value::text(t)}}).ok());
    // The tag is added after the rows and then set as the order. Record numbers keep the order of
    // `texts`, while the grid follows the tag, so the same row can have different numbers in the
    // two.
    table::TagSpec tag{"cOriginal", table::LookupKeyExpression("cOriginal", 240)};
    ASSERT_TRUE(table::AddTag(c->file(), tag).ok());
    ASSERT_TRUE(c->SetOrder("cOriginal").ok());
  }
  std::string Current(const char* field) {
    // Reads the record the shared cursor stands on, so it shows where the form has moved it.
    // Trailing blanks come from the fixed field width and are cut; leading ones belong to the text
    // and stay.
    Value v;
    EXPECT_TRUE(session_.Find(locale::kStringsAlias)->Get(field, &v).ok());
    std::string s = v.is_null() ? "" : v.text_or_bytes();
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
  }
  // Types `text` into the editor of the cell and leaves it with Tab.
  static void EditCell(mygrid* grid, int row, int column, const QString& text) {
    grid->setFocus();
    grid->setCurrentIndex(grid->model()->index(row, column));
    grid->edit(grid->currentIndex());
    // An opened editor takes the focus from the grid. In a cell that opens none the focus stays
    // where it was, which the second check below catches.
    QWidget* editor = grid->window()->focusWidget();
    ASSERT_NE(editor, nullptr);
    ASSERT_NE(editor, grid) << "no editor opened";
    // With the old text selected, the typed text replaces it instead of being added to it.
    if (auto* line = qobject_cast<QLineEdit*>(editor)) line->selectAll();
    if (auto* box = qobject_cast<QPlainTextEdit*>(editor)) box->selectAll();
    QTest::keyClicks(editor, text);
    QTest::keyClick(editor, Qt::Key_Tab);
  }

  table::Session session_;
};

TEST_F(TranslationFormsTest, EditLanguageBindsTheColumnAndSearchesTheEnglishTextsAsTyped) {
  MakeStrings({"cFrench"}, {"Close", "add picture", "  Adjust", "Delete", "Accept", "Done"});
  QPointer<frmEditLang> form = OpenEditLang("French");
  ASSERT_TRUE(form);
  double now = 100;
  // The search takes its time from this variable, so the pauses between keys are exact and the
  // test need not wait.
  form->seek.clock = [&] { return now; };
  mygrid* grid = form->grdEditLang;
  EXPECT_EQ(grid->model()->headerData(0, Qt::Horizontal).toString(), "English (Read only)");
  EXPECT_EQ(grid->model()->headerData(1, Qt::Horizontal).toString(), "French");
  EXPECT_EQ(form->windowTitle(), "Edit language");
  EXPECT_FALSE(form->cmdOK->isVisibleTo(form));
  EXPECT_EQ(form->cmdCancel->text(), "Close");

  auto type = [&](char c, double after) {
    // The clock moves before the key is sent, so `after` is the pause since the previous key.
    now += after;
    QTest::keyClick(grid, c);
  };
  type('a', 0);
  type('D', 0.2);  // quickly: the prefix "AD", blanks trimmed, first in cOriginal order
  EXPECT_EQ(Current("cOriginal"), "  Adjust");
  EXPECT_EQ(grid->model()->headerData(0, Qt::Horizontal).toString(), "AD");
  type('d', 0.1);  // "ADD": any case
  EXPECT_EQ(Current("cOriginal"), "add picture");
  // "Delete" and "Done" both begin with "D"; the first in cOriginal order is taken.
  type('d', 1.0);  // after a pause of more than 0.9 s: a new search
  EXPECT_EQ(form->seek.csearchstring, "D");
  EXPECT_EQ(Current("cOriginal"), "Delete");
  EXPECT_EQ(grid->model()->data(grid->currentIndex()).toString(), "Delete") << "the grid follows";
  type('x', 0.1);  // no text begins with "DX": stays
  EXPECT_EQ(Current("cOriginal"), "Delete");
  form->Release();
}

TEST_F(TranslationFormsTest, EditLanguageWritesTheCellWhenLeftAndKeepsEnglishReadOnly) {
  MakeStrings({"cFrench"}, {"Yes", "No"});
  QPointer<frmEditLang> form = OpenEditLang("French");
  ASSERT_TRUE(form);
  mygrid* grid = form->grdEditLang;
  // Rows in cOriginal order: No, Yes.
  EditCell(grid, 1, 1, "Oui");
  ASSERT_TRUE(grid->model()->index(1, 1).data().toString() == "Oui");
  Value v;
  // Read from the table, not the grid. "Yes" was appended first, so it is record 1, although the
  // grid shows it in row 1 after "No" in row 0. Field 1 is cFrench, counted from 0.
  ASSERT_TRUE(session_.Find(locale::kStringsAlias)->file().Read(1, 1, &v).ok());
  // The field is padded with blanks to its width, so just the beginning is compared.
  EXPECT_EQ(v.text_or_bytes().substr(0, 3), "Oui");

  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // the closed editor
  grid->setFocus();
  grid->setCurrentIndex(grid->model()->index(0, 0));
  grid->edit(grid->currentIndex());
  EXPECT_EQ(qobject_cast<QLineEdit*>(form->focusWidget()), nullptr)
      << "the English column opens no editor";
  // This count relies on the deferred deletion above: the editor of the first cell would otherwise
  // still be a child of the grid.
  EXPECT_EQ(grid->findChildren<QLineEdit*>().size(), 0);
  form->Release();
}

// The two columns fill the grid, the English header shows whole, and the
// columns widen and narrow with the form, the English one never below its
// header's width.
TEST_F(TranslationFormsTest, EditLanguageColumnsFillTheGridAndFollowItsWidth) {
  MakeStrings({"cFrench"}, {"Yes", "No"});
  QPointer<frmEditLang> form = OpenEditLang("French");
  ASSERT_TRUE(form);
  mygrid* grid = form->grdEditLang;
  QHeaderView* header = grid->horizontalHeader();
  const int header_needs = header->sectionSizeHint(0);
  EXPECT_GE(grid->columnWidth(0), header_needs) << "\"English (Read only)\" is not cut";
  // The tolerance of two pixels leaves room for rounding in the column widths.
  EXPECT_NEAR(grid->columnWidth(0) + grid->columnWidth(1), grid->viewport()->width(), 2);
  const int english = grid->columnWidth(0), french = grid->columnWidth(1);

  const int grid_before = grid->width();
  form->resize(form->width() + 300, form->height());
  ASSERT_GT(grid->width(), grid_before);
  // The factor comes from the width the grid really gained, which need not be in proportion to the
  // form's.
  const double factor = static_cast<double>(grid->width()) / grid_before;
  EXPECT_NEAR(grid->columnWidth(0), english * factor, 1);
  EXPECT_NEAR(grid->columnWidth(1), french * factor, 1);

  form->resize(form->width() / 4, form->height());
  // The English column stops at its header's width, so the French one has to give way when the
  // form narrows.
  EXPECT_GE(grid->columnWidth(0), header_needs);
  EXPECT_LT(grid->columnWidth(1), french);
  form->Release();
}

TEST_F(TranslationFormsTest, EditLanguageRestoresTheColumnWidthsSavedAtClose) {
  MakeStrings({"cGerman"}, {"Yes"});
  {
    QPointer<frmEditLang> form = OpenEditLang("German");
    ASSERT_TRUE(form);
    form->grdEditLang->setColumnWidth(0, 173);
    form->grdEditLang->setColumnWidth(1, 211);
    // Closing stores the widths, and the deferred deletion then destroys the form, so the second
    // form can get them from the settings alone.
    QTest::mouseClick(form->cmdCancel, Qt::LeftButton);  // "Close"
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(form.isNull());
  }
  // The entries count columns from 1, the grid from 0.
  EXPECT_EQ(Ini("Otherwindows", "grdEditLangColumnWidth1"), "173");
  EXPECT_EQ(Ini("Otherwindows", "grdEditLangColumnWidth2"), "211");
  // Left hidden, so the restored widths must be in place before the form is shown.
  QPointer<frmEditLang> again = OpenEditLang("German", false);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->grdEditLang->columnWidth(0), 173);
  EXPECT_EQ(again->grdEditLang->columnWidth(1), 211);
  again->Release();
}

TEST_F(TranslationFormsTest, TranslationsFormNeedsItsNineColumnsAndKeepsAChangeAfterEsc) {
  MakeStrings({"cFrench", "cGerman"}, {"Yes"});
  {
    // With two of the eight language columns present, Init fails and missing() gives the absent
    // ones in lower case.
    frmLanguage form(session_);
    EXPECT_FALSE(form.Init());
    EXPECT_TRUE(form.missing().contains("cspanish"));
    EXPECT_FALSE(form.missing().contains("cfrench"));
  }
  session_.CloseAll();
  // The tables are closed before their files go. The index file is removed with the table, so that
  // MakeStrings starts from nothing.
  std::filesystem::remove(dir_ / "strings.dbf");
  std::filesystem::remove(dir_ / "strings.cdx");
  MakeStrings({"cFrench", "cGerman", "cSpanish", "cNorwegian", "cNORWEGIA2", "cDutch", "cFinnish",
               "cItalian"},
              {"Yes", "No"});
  QPointer<frmLanguage> form = new frmLanguage(session_);
  ASSERT_TRUE(form->Init());
  form->show();
  EXPECT_TRUE(form->isModal());
  // The headers are set texts, not field names: cNORWEGIA2 shows as "Norwegian2" and cDutch as
  // "Nederland".
  const QStringList expected = {"English (R/O)", "French",    "German",  "Spanish", "Norwegian",
                                "Norwegian2",    "Nederland", "Finnish", "Italian"};
  for (int i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(form->Mygrid1->model()->headerData(i, Qt::Horizontal).toString(), expected[i]);
  }
  EditCell(form->Mygrid1, 0, 3, "No");  // row "No", column Spanish
  QTest::keyClick(form->Mygrid1, Qt::Key_Escape);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(form.isNull()) << "Esc presses Ok, which closes the form";

  session_.CloseAll();
  // A second session opens the file afresh, so the value found must have reached the table and not
  // just the first session's cursor.
  table::Session reread;
  table::Cursor* c = nullptr;
  ASSERT_TRUE(reread.Use(dir_ / "strings.dbf", "s", table::OpenOptions{}, &c).ok());
  Value v;
  // "No" was appended second, so grid row 0 is record 2 here.
  ASSERT_TRUE(c->file().Read(2, c->file().FieldIndex("cSpanish"), &v).ok());
  EXPECT_EQ(v.text_or_bytes().substr(0, 2), "No");
}

TEST_F(TranslationFormsTest, TheTranslatorsKeyShowsTheFormModallyUntilOk) {
  EXPECT_FALSE(ShowTranslationsForm(session_)) << "no strings table";
  MakeStrings({"cFrench", "cGerman", "cSpanish", "cNorwegian", "cNORWEGIA2", "cDutch", "cFinnish",
               "cItalian"},
              {"Yes"});
  bool was_up = false;
  // Queued before the blocking call below, so that it runs inside the form's modal loop. Its click
  // on Ok is what lets ShowTranslationsForm return.
  QTimer::singleShot(0, [&] {
    auto* form = qobject_cast<frmLanguage*>(QApplication::activeModalWidget());
    was_up = form != nullptr;
    if (form) QTest::mouseClick(form->cmdOk, Qt::LeftButton);
  });
  EXPECT_TRUE(ShowTranslationsForm(session_));
  EXPECT_TRUE(was_up);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  // The function gives back no pointer to the form, so its deletion is checked by searching the
  // remaining top-level windows.
  const QWidgetList windows = QApplication::topLevelWidgets();
  EXPECT_TRUE(std::none_of(windows.begin(), windows.end(), [](QWidget* w) {
    return qobject_cast<frmLanguage*>(w) != nullptr;
  })) << "released once closed";
}

TEST_F(TranslationFormsTest, QuickTipFormEditsMultiLineTextsWithRowsOf100) {
  table::TableSpec spec;
  spec.fields = {{"helpid", FieldType::kInteger, 4}, {"quicktip", FieldType::kMemo, 4}};
  // mid(1) skips quicktip, which the table already has from the line above.
  for (const QString& c : frmLocaleQuickTip::Columns().mid(1)) {
    spec.fields.push_back({c.toStdString(), FieldType::kMemo, 4});
  }
  const std::string path = dir_ / "quicktip.dbf";
  ASSERT_TRUE(table::CreateTable(path, spec).ok());
  table::Cursor* c = nullptr;
  ASSERT_TRUE(session_.Use(path, "quicktip", table::OpenOptions{}, &c).ok());
  ASSERT_TRUE(
      c->Append({{"helpid", Value::integer(700)}, {"quicktip", Value::text("Tip one")}}).ok());

  QPointer<frmLocaleQuickTip> form = new frmLocaleQuickTip(session_);
  ASSERT_TRUE(form->Init());
  form->show();
  EXPECT_EQ(form->Mygrid1->model()->columnCount(), 10);
  EXPECT_EQ(form->Mygrid1->model()->headerData(0, Qt::Horizontal).toString(), "Quicktip (R/O)");
  EXPECT_EQ(form->Mygrid1->model()->headerData(9, Qt::Horizontal).toString(), "Cdanish");
  EXPECT_EQ(form->Mygrid1->rowHeight(0), frmLocaleQuickTip::kRowHeight);
  // Doubling the form would double a scaled row, so an unchanged height shows that the resizer
  // leaves the rows alone.
  form->resize(form->width() * 2, form->height() * 2);
  QCoreApplication::processEvents();
  EXPECT_EQ(form->Mygrid1->rowHeight(0), frmLocaleQuickTip::kRowHeight);

  form->Mygrid1->setCurrentIndex(form->Mygrid1->model()->index(0, 1));
  form->Mygrid1->edit(form->Mygrid1->currentIndex());
  auto* editor = qobject_cast<QPlainTextEdit*>(form->focusWidget());
  ASSERT_NE(editor, nullptr) << "cells are multi-line edit boxes";
  // The text is set directly, line break included, and moving to another cell commits it, where
  // EditCell would type and press Tab.
  editor->setPlainText("Erste Zeile\nZweite Zeile");
  form->Mygrid1->setCurrentIndex(
      form->Mygrid1->model()->index(0, 2));  // leaving the cell writes it
  Value v;
  ASSERT_TRUE(c->file().Read(1, c->file().FieldIndex("cgerman"), &v).ok());
  // A memo is not padded to a width, so the whole value can be compared.
  EXPECT_EQ(v.text_or_bytes(), "Erste Zeile\nZweite Zeile");
  QTest::mouseClick(form->cmdOK, Qt::LeftButton);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(form.isNull());
}

}  // namespace
}  // namespace orv::ui
