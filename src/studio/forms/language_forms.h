// The Languages form `frmModifyLang`, which adds, copies, edits, deletes,
// exports and imports the languages of the translation table, and the Add
// Language dialog `frmAskName`.
#pragma once

#include <QPointer>

#include <string>

#include "studio/forms/language_manager.h"
#include "ui/controls.h"
#include "ui/myformsecondary.h"
#include "ui/textboxes.h"

namespace orv::table {
class Session;
}

namespace orv::ui {

class frmEditLang;
class frmModifyLang;

// `frmAskName` ("Add Language"): asks for the name of a new language.
class frmAskName : public myformsecondary {
  Q_OBJECT
 public:
  explicit frmAskName(table::Session& session, QWidget* parent = nullptr);

  std::string rcname;  // the result; empty when cancelled
  mylabel* Label1;
  mytextbox* Text1;

  // Only ASCII letters and digits of a name.
  static QString LettersAndDigits(const QString& text);

  void OkClicked() override;
  bool mcancel() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  table::Session& session_;
};

// Shows frmAskName modally and returns its name (empty when cancelled).
std::string AskLanguageName(table::Session& session, QWidget* parent = nullptr);

// Merges the language file `path` into the strings table held through
// `access` (ImportLanguage). During start-up nothing is asked or shown and the
// table is taken and handed back here; otherwise the form's list, buttons and
// menu follow. True when the table was changed.
bool ImportLanguage(table::Session& session, locale::cuslocalemanager& manager,
                    const std::string& path, bool startup, frmModifyLang* form,
                    locale::StringsAccess* access = nullptr);

// `frmModifyLang` ("Languages").
class frmModifyLang : public myformsecondary {
  Q_OBJECT
 public:
  frmModifyLang(table::Session& session, locale::cuslocalemanager& manager,
                QWidget* parent = nullptr);
  bool Init() override;

  std::string rclocalversion;  // "LocalVersion" of section "Advanced"
  // Where export and import start (the per-user export folder).
  std::string gcPathGEDCOMoutput;

  mylistbox* lstLanguage;
  mycommandbutton* cmdAdd;
  mycommandbutton* cmdEdit;
  mycommandbutton* cmdDelete;
  mycommandbutton* cmdCopy;
  mycommandbutton* cmdExport;
  mycommandbutton* cmdImport;
  lblwocolon* lblComment;
  // The Edit language form while it is open.
  QPointer<frmEditLang> rotmpobj1;

  // Applies the button rules to the selected row.
  void mupdatebuttons();
  // The selected row (from 0): row 0 when none, the last beyond the list.
  int SelectedRow() const;
  // Appends a row added by Add, Copy or Import and selects it.
  void AppendLanguageRow(const std::string& proper_name);

  void Add(bool copy);
  void Edit();
  void Delete();
  void Export();
  void Import();

  locale::cuslocalemanager& manager() { return manager_; }

 private:
  // Takes exclusive use of the table or reports why not.
  bool TakeExclusive(locale::StringsAccess& access);
  table::Session& session_;
  locale::cuslocalemanager& manager_;
};

}  // namespace orv::ui
