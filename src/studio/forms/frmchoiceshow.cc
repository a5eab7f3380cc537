/*
 * Runs a modal dialog over a borrowed table cursor and keeps the name list, the record numbers in
 * rows_ and the cursor's position in step. The constructor walks the table once to fill the list,
 * then returns the cursor to the current show. Picking a row moves the cursor there; Ok compares
 * the typed name with the cursor's record to decide whether a show must be appended. The outcome
 * is left in rnidshow and in the cursor's position.
 */
#include "studio/forms/frmchoiceshow.h"

#include <algorithm>

#include "locale/lookup.h"
#include "platform/table/table.h"
#include "ui/controls.h"

namespace orv::player {
namespace {

QString Text(const char* caption) { return QString::fromStdString(locale::I(caption)); }

// A field that cannot be read counts as 0. The value passes through double and is cut, not
// rounded: 7.9 gives 7.
int64_t IntegerField(const table::Cursor& c, std::string_view name) {
  Value v;
  return c.Get(name, &v).ok() ? static_cast<int64_t>(v.to_double()) : 0;
}

// Trailing blanks are cut so that a padded field compares equal to typed text: "Demo   " gives
// "Demo". A blank or unreadable field gives an empty string.
std::string TextField(const table::Cursor& c, std::string_view name) {
  Value v;
  if (!c.Get(name, &v).ok()) return {};
  std::string s = v.text_or_bytes();
  const size_t e = s.find_last_not_of(' ');
  return e == std::string::npos ? std::string() : s.substr(0, e + 1);
}

}  // namespace

frmchoiceshow::frmchoiceshow(table::Cursor* source, QWidget* parent)
    : ui::myform(parent), source_(source) {
  // Owned by its creator; closing only closes.
  setAttribute(Qt::WA_DeleteOnClose, false);
  setObjectName("frmchoiceshow");
  setWindowTitle(Text("Choose show or enter new"));
  setModal(true);
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                 Qt::WindowStaysOnTopHint);
  MYLABEL1 = new QLabel(Text("Slideshow name"), this);
  MYLABEL1->setGeometry(10, 8, 280, 18);
  cboNameShow = new QComboBox(this);
  cboNameShow->setEditable(true);
  cboNameShow->setGeometry(10, 28, 280, 24);
  edtDescription = new QPlainTextEdit(this);
  edtDescription->setGeometry(10, 58, 280, 80);
  cmdOk = new QPushButton(Text("Ok"), this);
  cmdOk->setGeometry(120, 146, 80, 26);
  cmdCancel = new ui::mycancelbutton(this);
  cmdCancel->setText(Text("Cancel"));
  cmdCancel->setGeometry(210, 146, 80, 26);
  cmdOk->setDefault(true);
  resize(300, 180);
  Init();
  setMinimumSize(size());
  setMaximumSize(size() * 2);

  if (source_ != nullptr) {
    // The walk below moves the cursor, so the current show's record, name and id are taken first.
    const uint32_t current = source_->recno();
    const std::string current_name = source_->eof() ? std::string() : TextField(*source_, "name");
    rnidshow = source_->eof() ? 0 : static_cast<int>(IntegerField(*source_, "idshow"));
    if (source_->GoTop().ok()) {
      while (!source_->eof()) {
        cboNameShow->addItem(QString::fromStdString(TextField(*source_, "name")));
        // Pushed together with the list item, so rows_[i] is the record behind row i.
        rows_.push_back(source_->recno());
        if (!source_->Skip(1).ok()) break;
      }
    }
    if (current >= 1 && current <= source_->record_count()) (void)source_->GoTo(current);
    // The first item added puts its own name into the edit box, so the current show's name is set
    // last.
    cboNameShow->setEditText(QString::fromStdString(current_name));
  }
  connect(cboNameShow, &QComboBox::activated, this, &frmchoiceshow::ChooseName);
  connect(cmdOk, &QPushButton::clicked, this, &frmchoiceshow::OkClicked);
}

std::string frmchoiceshow::CurrentName() {
  if (source_ == nullptr || source_->eof()) return {};
  return TextField(*source_, "name");
}

void frmchoiceshow::ChooseName(int index) {
  // An editable combo box adds typed text as a new item when Enter is pressed, so the index can
  // lie beyond rows_; such a row has no record yet.
  if (source_ == nullptr || index < 0 || index >= static_cast<int>(rows_.size())) return;
  if (!source_->GoTo(rows_[index]).ok()) return;
  rnidshow = static_cast<int>(IntegerField(*source_, "idshow"));
  edtDescription->setPlainText(QString::fromStdString(TextField(*source_, "descript")));
}

void frmchoiceshow::OkClicked() {
  if (source_ == nullptr) return Release();
  const std::string typed = cboNameShow->currentText().toStdString();
  // After ChooseName the cursor stands on the picked show, so an unchanged pick matches here and
  // appends nothing.
  if (typed != CurrentName()) {
    int64_t max_id = 0, max_order = 0;
    const uint32_t keep = source_->recno();
    if (source_->GoTop().ok()) {
      while (!source_->eof()) {
        // With ids 1, 4 and 3 the new show gets 5; an empty table starts at 1.
        max_id = std::max(max_id, IntegerField(*source_, "idshow"));
        max_order = std::max(max_order, IntegerField(*source_, "order"));
        if (!source_->Skip(1).ok()) break;
      }
    }
    const table::Status s = source_->Append({
        {"idshow", Value::integer(max_id + 1)},
        {"order", Value::integer(max_order + 1)},
        {"descript", Value::text(edtDescription->toPlainText().toStdString())},
        {"name", Value::text(typed)},
    });
    // After a failed append the cursor goes back to the earlier show, whose id is then read below.
    if (!s.ok() && keep >= 1 && keep <= source_->record_count()) (void)source_->GoTo(keep);
  }
  rnidshow = source_->eof() ? 0 : static_cast<int>(IntegerField(*source_, "idshow"));
  setResult(QDialog::Accepted);
  Release();
}

}  // namespace orv::player
