/*
 * Lets the user add, copy, edit, delete, export and import the languages of the strings table, and
 * keeps the manager's lists, the list box and the menu in step with its columns. Add, Delete,
 * Export and Import hold the table exclusively through a StringsAccess while they work; Edit opens
 * its own form without one. Row i of the list box stands for entry i of raccurrentlanglist, so a
 * row is added to or removed from both. ImportLanguage also serves start-up, where it asks
 * nothing, opens no message box and leaves the lists alone.
 */
#include "studio/forms/language_forms.h"

#include <QApplication>
#include <QFocusEvent>

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "app/forgery_app.h"
#include "app/globals.h"
#include "app/presenter.h"
#include "app/routines.h"
#include "locale/language_keys.h"
#include "locale/lookup.h"
#include "studio/forms/table_routines.h"
#include "platform/table/table.h"
#include "ui/file_picker.h"
#include "ui/message_box.h"
#include "studio/forms/translation_forms.h"

namespace orv::ui {
namespace {

using locale::I;
using locale::I2;

QString Q(const std::string& s) { return QString::fromStdString(s); }

std::string Upper(std::string s) {
  // toupper is undefined for negative values, so each byte goes through unsigned char first.
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// Only blanks and tabs are cut, so line ends stay; text made of nothing else gives an empty
// string.
std::string Trim(const std::string& s) {
  const size_t b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

// The busy pointer for the life of the object.
class BusyPointer {
 public:
  // Qt stacks override cursors, so each one set must be restored once. Tying the pair to a scope
  // covers early returns, and copying is barred because a copy would restore twice.
  BusyPointer() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~BusyPointer() { QApplication::restoreOverrideCursor(); }
  BusyPointer(const BusyPointer&) = delete;
  BusyPointer& operator=(const BusyPointer&) = delete;
};

constexpr const char* kNoExclusiveAccess =
    "Cannot perform selected operation. Exclusive access to the language database is required.";

// Reports a failure of the table engine during an operation.
void ReportFailure(const table::Status& s) {
  MessageBox2(I2(Value::text("Cannot perform selected operation. %##%"), Value::text(s.text())),
              app::mb::kIconStop);
}

}  // namespace

// ---- frmAskName ----

frmAskName::frmAskName(table::Session& session, QWidget* parent)
    : myformsecondary(parent), session_(session) {
  setObjectName("frmAskName");
  setWindowTitle(Q(I("Add Language")));
  HelpContextID = 1520;
  rlfakemodal = true;
  setModal(true);
  setWindowFlag(Qt::WindowMaximizeButtonHint, false);
  resize(300, 130);
  Label1 = new mylabel(this);
  Label1->setObjectName("Label1");
  Label1->caption_assign(Q(I("Name of  new language")));
  Label1->setGeometry(kDialogMargin, 14, 150, 20);
  Text1 = new mytextbox(this);
  Text1->setObjectName("Text1");
  Text1->setGeometry(165, 12, 120, 24);
  Text1->installEventFilter(this);
}

// The limit of 128 is needed because isLetterOrNumber alone also accepts accented and non-Latin
// letters. "My Lang-2" becomes "MyLang2".
QString frmAskName::LettersAndDigits(const QString& text) {
  QString out;
  for (QChar c : text) {
    if (c.unicode() < 128 && (c.isLetterOrNumber())) out += c;
  }
  return out;
}

// The event is only watched here; whether it is consumed is left to the base class.
bool frmAskName::eventFilter(QObject* watched, QEvent* e) {
  if (watched == Text1 && e->type() == QEvent::FocusOut)
    Text1->setText(LettersAndDigits(Text1->text()));
  // With the leading "c" the column name then has at most ten characters, the most a DBF field
  // name can hold.
  if (watched == Text1 && e->type() == QEvent::Show) Text1->setMaxLength(9);
  return myformsecondary::eventFilter(watched, e);
}

void frmAskName::OkClicked() {
  // Leaving the box for OK drops the characters a column name cannot hold.
  Text1->setText(LettersAndDigits(Text1->text()));
  const std::string name = Trim(Text1->text().toStdString());
  if (name.empty()) {
    MessageBox2(I("Name of new language cannot be empty."), 0);
    Text1->setFocus();
    return;
  }
  // Checked while the dialog is still open, so that another name can be typed at once. The column
  // is the name with a "c" in front: "Welsh" is looked up as "cWelsh".
  if (locale::HasCharacterColumn(session_, "c" + name)) {
    MessageBox2(I("This language already exist in strings table."), 0);
    Text1->setFocus();
    return;
  }
  // Set only after both checks pass, so an empty rcname tells the caller that no name was
  // accepted. Hiding the dialog then ends its exec().
  rcname = name;
  hide();
}

bool frmAskName::mcancel() {
  rcname.clear();
  hide();
  return false;  // the caller reads rcname, then releases the dialog
}

std::string AskLanguageName(table::Session& session, QWidget* parent) {
  // The dialog can be destroyed while its event loop runs, for instance together with its parent.
  // The guarded pointer is then null and the returned name stays empty.
  QPointer<frmAskName> dialog = new frmAskName(session, parent);
  if (!dialog->Init()) {
    dialog->Release();
    return {};
  }
  dialog->Text1->setMaxLength(9);
  // exec() would delete a window that deletes itself on close as soon as it
  // is hidden; the name is read first, then the dialog is released.
  const bool delete_on_close = dialog->testAttribute(Qt::WA_DeleteOnClose);
  dialog->setAttribute(Qt::WA_DeleteOnClose, false);
  dialog->exec();
  if (dialog) dialog->setAttribute(Qt::WA_DeleteOnClose, delete_on_close);
  std::string name;
  if (dialog) {
    name = dialog->rcname;
    dialog->Release();
  }
  return name;
}

// ---- ImportLanguage ----

bool ImportLanguage(table::Session& session, locale::cuslocalemanager& manager,
                    const std::string& path, bool startup, frmModifyLang* form,
                    locale::StringsAccess* access) {
  // The language is decided by the name of the file's second column, which InspectLanguageFile
  // returns here, and not by the name of the file.
  std::string column;
  table::Status s = locale::InspectLanguageFile(session, path, &column);
  if (!s.ok()) {
    if (!startup) MessageBox2(I("The selected language file is not valid."), 0);
    return false;
  }
  const bool exists = locale::HasCharacterColumn(session, column);
  if (exists && !startup) {
    // The leading "c" of the column is dropped for the question: cFrench is shown as FRENCH.
    const int answer = MessageBox2(
        I2(Value::text(
               "The language %##% is already defined in Strings.dbf. Are you sure that you want to "
               "update it?"),
           Value::text(Upper(column.substr(1)))),
        36);
    if (answer != app::mb::kIdYes) return false;
  }
  // During start-up the routine holds the table itself.
  locale::StringsAccess own(session);
  // `own` takes the table only when the caller passed no hold of its own, and its destructor then
  // hands it back on each return below. With a caller's hold `own` stays idle, and the caller
  // remains responsible for handing back.
  if (access == nullptr) {
    if (!own.Take()) return false;
    access = &own;
  }
  BusyPointer busy;
  app::presenter().ShowTransient(I("Working..."), 0);
  s = locale::MergeLanguageFile(*access, path, column, !exists);
  app::presenter().ClearTransient();
  if (!s.ok()) {
    if (!startup) ReportFailure(s);
    return false;
  }
  // An update leaves the set of languages as it was, so only a new column needs a row. With the
  // form open the list box must grow as well, which AppendLanguageRow does together with the lists
  // and the menu.
  if (!exists && !startup) {
    const std::string name = locale::ProperCase(column.substr(1));
    if (form) {
      form->AppendLanguageRow(name);
    } else {
      manager.AppendLanguage(name);
      manager.mupdatemenu();
    }
  }
  return true;
}

// ---- frmModifyLang ----

frmModifyLang::frmModifyLang(table::Session& session, locale::cuslocalemanager& manager,
                             QWidget* parent)
    : myformsecondary(parent), session_(session), manager_(manager) {
  setObjectName("frmModifyLang");
  setWindowTitle(Q(I("Languages")));
  HelpContextID = 1510;
  rlmodal = true;
  rlfakemodal = true;
  // The buttons beside the list act at once, so there is nothing left to confirm and the cancel
  // button serves as Close.
  cmdOK->hide();
  cmdOK->setEnabled(false);
  cmdCancel->setText(Q(I("Close")));
  resize(420, 330);

  lstLanguage = new mylistbox(this);
  lstLanguage->setObjectName("lstLanguage");
  lstLanguage->setGeometry(kDialogMargin, kDialogMargin, 260, 220);
  struct ButtonDef {
    mycommandbutton** member;
    const char* name;
    const char* caption;
  };
  // Each entry holds the address of a member pointer, so one loop can create the button and store
  // it in its member. The order here is the order on the form from top to bottom.
  const ButtonDef buttons[] = {
      {&cmdAdd, "cmdAdd", "Add "},         {&cmdEdit, "cmdEdit", "Edit"},
      {&cmdDelete, "cmdDelete", "Delete"}, {&cmdCopy, "cmdCopy", "Copy"},
      {&cmdExport, "cmdExport", "Export"}, {&cmdImport, "cmdImport", "Import"}};
  int y = kDialogMargin;
  for (const ButtonDef& b : buttons) {
    *b.member = new mycommandbutton(this);
    (*b.member)->setObjectName(b.name);
    (*b.member)->setText(Q(I(b.caption)));
    (*b.member)->setGeometry(290, y, 110, kButtonHeight);
    y += kButtonHeight + 8;
  }
  lblComment = new lblwocolon(this);
  lblComment->setObjectName("lblComment");
  lblComment->setWordWrap(true);
  lblComment->setGeometry(kDialogMargin, 236, 390, 34);
  lblComment->caption_assign(Q(I("The English column cannot be modified in any way.")));

  // Also fires when code moves the row, so setCurrentRow applies the button rules too.
  connect(lstLanguage, &QListWidget::currentRowChanged, this, [this] { mupdatebuttons(); });
  connect(cmdAdd, &QPushButton::clicked, this, [this] { Add(false); });
  connect(cmdCopy, &QPushButton::clicked, this, [this] { Add(true); });
  connect(cmdEdit, &QPushButton::clicked, this, [this] { Edit(); });
  connect(cmdDelete, &QPushButton::clicked, this, [this] { Delete(); });
  connect(cmdExport, &QPushButton::clicked, this, [this] { Export(); });
  connect(cmdImport, &QPushButton::clicked, this, [this] { Import(); });
}

bool frmModifyLang::Init() {
  if (!myformsecondary::Init()) return false;
  // Items are added in the order of raccurrentlanglist; the other methods use a list box row
  // directly as an index into it.
  for (const locale::LanguageRow& row : manager_.raccurrentlanglist)
    lstLanguage->addItem(Q(row.display));
  if (lstLanguage->count() > 0) lstLanguage->setCurrentRow(0);
  if (app::goini && app::goapp) {
    std::string value;
    app::goini->GetIniEntry(value, "Advanced", "LocalVersion", app::goapp->rcini);
    rclocalversion = Trim(value.substr(0, 50));
  }
  // Selecting row 0 above already ran the rules, but before rclocalversion was read; this run
  // applies the one that depends on it.
  mupdatebuttons();
  lstLanguage->setFocus();
  return true;
}

// With 5 languages, row 7 gives 4 and no selection gives 0. With no languages at all n - 1 is -1,
// so a negative result means there is nothing to work on.
int frmModifyLang::SelectedRow() const {
  const int n = static_cast<int>(manager_.raccurrentlanglist.size());
  int row = lstLanguage->currentRow();
  if (row < 0) row = 0;
  if (row >= n) row = n - 1;
  return row;
}

void frmModifyLang::mupdatebuttons() {
  const auto& list = manager_.raccurrentlanglist;
  const int row = SelectedRow();
  // The first matching rule below wins, so their order matters: when English is also the language
  // in use, the English rule applies and Edit and Export are barred as well as Delete. Add, Copy
  // and Import are not touched, since they leave the selected language as it is or do not depend
  // on it.
  const std::string key = row >= 0 ? Upper(list[row].key) : std::string();
  const std::string current = app::goapp ? Upper(app::goapp->rclanguage) : std::string();
  bool edit = true, del = true, exp = true;
  std::string comment;
  if (key == "ORIGINAL" || key == "ENGLISH") {
    // The key "English" names the English texts too: they are never changed.
    edit = del = exp = false;
    comment = "The language English cannot be modified in any way.";
  } else if (key == current) {
    del = false;
    comment = "This language cannot be deleted because it is currently in use.";
  } else if (key == "ENGLISHUK" && Upper(rclocalversion) == "UK EDITION") {
    del = false;
    comment = "The language English (U.K.) cannot be deleted.";
  } else if (key == "ENGLISH2") {
    del = false;
    comment = "The language English2 cannot be deleted.";
  }
  cmdEdit->setEnabled(edit);
  cmdDelete->setEnabled(del);
  cmdExport->setEnabled(exp);
  lblComment->caption_assign(comment.empty() ? QString() : Q(I(comment)));
}

// The manager's entry is made first because the list box shows the translated text stored there.
// The menu comes last, as it is rebuilt from the finished list.
void frmModifyLang::AppendLanguageRow(const std::string& proper_name) {
  manager_.AppendLanguage(proper_name);
  lstLanguage->addItem(Q(manager_.raccurrentlanglist.back().display));
  lstLanguage->setCurrentRow(lstLanguage->count() - 1);
  mupdatebuttons();
  manager_.mupdatemenu();
}

bool frmModifyLang::TakeExclusive(locale::StringsAccess& access) {
  if (access.Take()) return true;
  MessageBox2(I(kNoExclusiveAccess), 0);
  return false;
}

// The table is taken before the name is asked, so nobody types a name for an operation that cannot
// run. An early return hands the table back through the destructor of `access`.
void frmModifyLang::Add(bool copy) {
  locale::StringsAccess access(session_);
  if (!TakeExclusive(access)) return;
  const int row = SelectedRow();
  const std::string source =
      row >= 0 ? locale::ColumnForLanguage(manager_.raccurrentlanglist[row].key) : "";
  const std::string name = AskLanguageName(session_, this);
  if (name.empty()) return;
  const std::string column = "c" + name;
  if (locale::HasCharacterColumn(session_, column)) {
    MessageBox2(I("Cannot perform selected operation. Selected name of language is already used."),
                0);
    return;
  }
  table::Status s;
  {
    BusyPointer busy;
    // An empty source column makes AddLanguageColumn stop once the column exists, which is the
    // whole difference between Add and Copy.
    s = locale::AddLanguageColumn(access, column, copy ? source : std::string());
    // Handed back, and the busy pointer dropped, before a failure is reported, so the table is not
    // held while a message box waits.
    access.HandBack();
  }
  if (!s.ok()) {
    ReportFailure(s);
    return;
  }
  // The column keeps the name as typed up to here, while the row shows it in one form: "tagalog"
  // and "TAGALOG" both appear as "Tagalog".
  AppendLanguageRow(locale::ProperCase(name));
}

void frmModifyLang::Edit() {
  const int row = SelectedRow();
  if (row < 0) return;
  const std::string name = locale::EditLanguageName(manager_.raccurrentlanglist[row].key);
  // One edit form is kept at a time. The guarded pointer is null when the earlier form is already
  // gone, so only a living one is released.
  if (rotmpobj1) rotmpobj1->Release();
  rotmpobj1 = new frmEditLang(session_);
  if (!rotmpobj1->Init()) {
    rotmpobj1->Release();
    return;
  }
  rotmpobj1->rclanguage_assign(name);
  rotmpobj1->show();
}

void frmModifyLang::Delete() {
  const int row = SelectedRow();
  if (row < 0) return;
  if (MessageBox2(I("Are you sure that you want to delete PERMANENTLY selected language?"), 36) !=
      app::mb::kIdYes) {
    return;
  }
  locale::StringsAccess access(session_);
  if (!TakeExclusive(access)) return;
  table::Status s;
  {
    BusyPointer busy;
    s = locale::DropLanguageColumn(access,
                                   locale::ColumnForLanguage(manager_.raccurrentlanglist[row].key));
    access.HandBack();
  }
  if (!s.ok()) {
    ReportFailure(s);
    return;
  }
  // The manager's entry goes first: taking the item out can change the current row and so run
  // mupdatebuttons, which reads the manager's list.
  manager_.RemoveLanguage(row);
  // takeItem only detaches the item and leaves its ownership to the caller, hence the delete.
  delete lstLanguage->takeItem(row);
  lstLanguage->setCurrentRow(lstLanguage->count() - 1);
  mupdatebuttons();
  manager_.mupdatemenu();
}

void frmModifyLang::Export() {
  locale::StringsAccess access(session_);
  if (!TakeExclusive(access)) return;
  BusyPointer busy;
  const int row = SelectedRow();
  const std::string column = locale::ColumnForLanguage(manager_.raccurrentlanglist[row].key);
  GetFileArgs args;
  args.extensions = "dbf";
  args.descriptions = I("Language table") + ":";
  args.open_caption = I("Export");
  args.button_type = 0;
  args.start_folder = gcPathGEDCOMoutput;
  args.default_name = column;
  args.save = true;
  const std::string chosen = getfileX(args);
  // Run on each way out after the file picker, so the home folder is the current one again whether
  // the export succeeded, failed or was given up.
  auto finish = [] {
    if (app::goapp && !app::goapp->chomepath.empty())
      (void)app::goapp->os().SetCurrentFolder(app::goapp->chomepath);
  };
  if (chosen.empty()) return finish();
  const std::filesystem::path chosen_path(chosen);
  const std::string folder =
      chosen_path.has_parent_path() ? chosen_path.parent_path().string() + "/" : std::string();
  // Whatever extension was chosen is replaced: "out/cFrench.txt" gives "out/cFrench.dbf". A bare
  // file name has no folder part, and the folder check below is then skipped.
  const std::string target = folder + chosen_path.stem().string() + ".dbf";
  if (!folder.empty()) {
    const std::string objection = app::IsValidPathUAC(folder, "0");
    if (!objection.empty()) {
      MessageBox2(objection, 16);
      return finish();
    }
  }
  // Asked before anything is written, so declining leaves the earlier export untouched.
  if (!locale::ExistingTableFile(locale::StemOf(target), ".dbf").empty() &&
      MessageBox2(
          I("Selected language is already exported. Are you sure that you want to overwrite it?"),
          36) != app::mb::kIdYes) {
    return finish();
  }
  uint32_t written = 0;
  const table::Status s = locale::ExportLanguage(session_, column, target, &written);
  access.HandBack();
  if (!s.ok()) {
    ReportFailure(s);
  } else if (written > 0 && std::filesystem::exists(target)) {
    // Reported only when at least one record was written and the file is there; an export of no
    // records ends without a message.
    MessageBox2(I2(Value::text("Successfully exported to \"%##%\"."), Value::text(target)), 0);
  }
  finish();
}

void frmModifyLang::Import() {
  locale::StringsAccess access(session_);
  if (!TakeExclusive(access)) return;
  BusyPointer busy;
  GetFileArgs args;
  args.extensions = "DBF";
  args.descriptions = I("Language file") + ":";
  args.open_caption = I("Select");
  args.title = I("Select a Language file to import");
  args.start_folder = gcPathGEDCOMoutput;
  const std::string chosen = getfileX(args);
  // The hold taken above is passed on so that ImportLanguage does not take the table itself, and
  // `this` lets a new language appear in the list box.
  if (!chosen.empty()) ImportLanguage(session_, manager_, chosen, false, this, &access);
  access.HandBack();
}

}  // namespace orv::ui
