// The grid forms in which a translator types translations straight into the
// translation tables: the Edit language form (English beside one language),
// the Translations form (English beside eight languages) and the Quicktip
// localization form (the cue-card texts beside nine languages).
//
// A cell's edit is written to the table's record when the cell is left; the
// forms have no Save or Undo, and the English column is read-only.
#pragma once

#include <QStringList>
#include <QStyledItemDelegate>

#include <string>

#include "ui/controls.h"
#include "ui/myform.h"
#include "ui/myformsecondary.h"
#include "ui/textboxes.h"

namespace orv::table {
class Session;
}

namespace orv::ui {

// A column no cell of which can be edited.
class ReadOnlyColumnDelegate : public QStyledItemDelegate {
  Q_OBJECT
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  QWidget* createEditor(QWidget*, const QStyleOptionViewItem&, const QModelIndex&) const override {
    return nullptr;
  }
};

// Cells edited in a multi-line edit box.
class MultiLineDelegate : public QStyledItemDelegate {
  Q_OBJECT
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                        const QModelIndex&) const override;
  void setEditorData(QWidget* editor, const QModelIndex& index) const override;
  void setModelData(QWidget* editor, QAbstractItemModel* model,
                    const QModelIndex& index) const override;
};

// `frmEditLang` ("Edit language"): cOriginal beside the column of one language.
class frmEditLang : public myformsecondary {
  Q_OBJECT
 public:
  explicit frmEditLang(table::Session& session, QWidget* parent = nullptr);

  // The language key of the edited column; assigning it binds the grid.
  const std::string& rclanguage() const { return rclanguage_; }
  void rclanguage_assign(const std::string& key);

  mygrid* grdEditLang;
  // The incremental search of the English column.
  IncrementalSeek seek;

  void Activate() override;
  void msavetlhw() override;
  void mrestoretlhw() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  // The two columns share the grid's width, the English one never narrower
  // than its header.
  void FitColumns();
  // Widens or narrows the columns with the grid, keeping their proportions.
  void ScaleColumns(int new_width);
  int EnglishHeaderWidth() const;

  table::Session& session_;
  std::string rclanguage_;
  int fitted_width_ = 0;  // the grid's width the column widths belong to
};

// `frmLanguage` ("Translations"): the English texts beside eight languages.
class frmLanguage : public myform {
  Q_OBJECT
 public:
  explicit frmLanguage(table::Session& session, QWidget* parent = nullptr);
  // The columns it binds, in grid order, and their headers.
  static const QStringList& Columns();
  static const QStringList& Headers();

  // False (the form refuses to open) when the strings table is not open or
  // lacks one of the nine columns; missing() names them.
  bool Init() override;
  const QStringList& missing() const { return missing_; }

  mygrid* Mygrid1;
  mycommandbutton* cmdOk;

 protected:
  void reject() override;  // Esc presses Ok

 private:
  table::Session& session_;
  QStringList missing_;
};

// Opens the Translations form modally (the translator's Ctrl+Shift+F5);
// false when it cannot open.
bool ShowTranslationsForm(table::Session& session, QWidget* parent = nullptr);

// `frmLocaleQuickTip` ("Quicktip localization"): the tips table under the
// alias "quicktip", every cell a multi-line edit box.
class frmLocaleQuickTip : public myform {
  Q_OBJECT
 public:
  explicit frmLocaleQuickTip(table::Session& session, QWidget* parent = nullptr);
  static const QStringList& Columns();
  static const QStringList& Headers();
  // Row height at creation and after every resize (the designed height is 50).
  static constexpr int kRowHeight = 100;

  bool Init() override;
  void Resize() override;
  const QStringList& missing() const { return missing_; }

  mygrid* Mygrid1;
  mycommandbutton* cmdOK;

 private:
  table::Session& session_;
  QStringList missing_;
};

}  // namespace orv::ui
