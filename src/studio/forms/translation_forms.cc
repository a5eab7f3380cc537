/*
 * Puts editable grids over translation tables that are already open in the session, with delegates
 * deciding which cells get an editor. frmEditLang is built first and has no bound grid until
 * rclanguage_assign() names its language; from then on its event filter drives the search in the
 * English column and the scaling of the columns. The other two forms check their columns in Init()
 * and bind nothing when one is missing. In each form the grid must be bound before its headers are
 * set, because the headers live in the grid's model.
 */
#include "studio/forms/translation_forms.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QResizeEvent>
#include <QStyle>

#include <algorithm>
#include <cmath>

#include "locale/language_keys.h"
#include "locale/lookup.h"
#include "platform/table/table.h"
#include "ui/cursor_model.h"
#include "ui/keycodes.h"

namespace orv::ui {
namespace {

using locale::I;

QString Q(const std::string& s) { return QString::fromStdString(s); }

// The names of `columns` that the table under `alias` lacks (all of them
// when it is not open).
QStringList MissingColumns(table::Session& session, const char* alias, const QStringList& columns) {
  table::Cursor* c = session.Find(alias);
  QStringList missing;
  for (const QString& name : columns) {
    if (c == nullptr || c->file().FieldIndex(name.toStdString()) < 0) missing << name;
  }
  return missing;
}

// Header i goes to model column i, so a form's header list must keep the order of its column list.
// Each text is looked up with I() first.
void SetHeaders(mygrid* grid, const QStringList& headers) {
  for (int i = 0; i < headers.size(); ++i) {
    grid->model()->setHeaderData(i, Qt::Horizontal, Q(I(headers[i].toStdString())));
  }
}

}  // namespace

// ---- Delegates ----

QWidget* MultiLineDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                         const QModelIndex&) const {
  // For a plain text editor Qt's delegate leaves Enter to the editor, so a cell can take several
  // lines; Tab or leaving the cell commits it.
  return new myeditbox(parent);
}

void MultiLineDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
  if (auto* box = qobject_cast<QPlainTextEdit*>(editor))
    box->setPlainText(index.data(Qt::EditRole).toString());
}

void MultiLineDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                     const QModelIndex& index) const {
  // An editor that is not a plain text box fails the cast, and the cell then keeps its old text.
  if (auto* box = qobject_cast<QPlainTextEdit*>(editor))
    model->setData(index, box->toPlainText(), Qt::EditRole);
}

// ---- frmEditLang ----

frmEditLang::frmEditLang(table::Session& session, QWidget* parent)
    : myformsecondary(parent), session_(session) {
  setObjectName("frmEditLang");
  setWindowTitle(Q(I("Edit language")));
  HelpContextID = 1610;
  rlfakemodal = true;
  rcsection = "Otherwindows";
  // Edits reach the table as cells are left, so there is nothing to confirm and Close is the one
  // button needed.
  cmdOK->hide();
  cmdOK->setEnabled(false);
  cmdCancel->setText(Q(I("Close")));
  resize(560, 420);
  grdEditLang = new mygrid(this);
  grdEditLang->setObjectName("grdEditLang");
  // The size is computed from width() and height(), so the form's own resize has to come first.
  // The height leaves room for the button row below.
  grdEditLang->setGeometry(kDialogMargin, kDialogMargin, width() - 2 * kDialogMargin,
                           height() - 3 * kDialogMargin - kButtonHeight - 12);
  grdEditLang->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  // The filter sees a key before the grid does; otherwise a letter typed in the English column
  // would go to the grid's own key handling instead of the search.
  grdEditLang->installEventFilter(this);
  // The English texts are read-only; their cell searches as the user types
  // (first text whose trimmed, upper-case English begins with the letters).
  seek.clocateexpression = "UPPER(ALLTRIM(cOriginal))";
  (void)session_.Select(locale::kStringsAlias);
}

// Binds the grid to the English column and the column named "c" + key; a key of "dutch" gives
// "cdutch". The steps build on each other: the binding supplies the model and selection model, and
// the saved caption is needed to measure the header in FitColumns().
void frmEditLang::rclanguage_assign(const std::string& key) {
  rclanguage_ = key;
  const std::string column = "c" + key;
  (void)session_.Select(locale::kStringsAlias);
  // The grid's current row follows the work area's record, so moving to the top first makes it
  // agree with the first cell chosen at the end.
  if (table::Cursor* c = session_.Find(locale::kStringsAlias)) (void)c->GoTop();
  grdEditLang->SetRecordSource(session_, locale::kStringsAlias,
                               {locale::kOriginalColumn, Q(column)});
  grdEditLang->setItemDelegateForColumn(0, new ReadOnlyColumnDelegate(grdEditLang));
  // Any key may start an edit, but in column 0 the delegate returns no editor, so the English text
  // stays as it is.
  grdEditLang->setEditTriggers(QAbstractItemView::DoubleClicked |
                               QAbstractItemView::EditKeyPressed |
                               QAbstractItemView::AnyKeyPressed);
  grdEditLang->model()->setHeaderData(0, Qt::Horizontal, Q(I("English (Read only)")));
  grdEditLang->model()->setHeaderData(1, Qt::Horizontal, Q(I(key)));
  seek.target = {&session_, locale::kStringsAlias, grdEditLang->model(), 0, grdEditLang};
  // Kept because the search shows its letters in this header; EnglishHeaderWidth() measures this
  // copy.
  seek.choldcaption = grdEditLang->model()->headerData(0, Qt::Horizontal).toString();
  connect(grdEditLang->selectionModel(), &QItemSelectionModel::currentColumnChanged, this,
          [this](const QModelIndex& now, const QModelIndex& before) {
            // An invalid index has column -1, so going from no cell at all into column 0 also
            // counts as entering it and starts the search.
            if (before.column() == 0 && now.column() != 0) seek.FocusOut();
            if (now.column() == 0 && before.column() != 0) seek.FocusIn();
          });
  FitColumns();
  // Stored widths are applied over the fitted ones, so the fit has to run first.
  grdEditLang->mrestorecolumns();
  grdEditLang->setCurrentIndex(grdEditLang->model()->index(0, 0));
  grdEditLang->setFocus();
}

int frmEditLang::EnglishHeaderWidth() const {
  // The caption's own width, not the search text the header shows meanwhile.
  QHeaderView* header = grdEditLang->horizontalHeader();
  QFont bold = header->font();
  bold.setBold(true);  // the style may draw the current column's header bold
  const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
  // With a caption 130 pixels wide and a header margin of 4 this gives 146.
  return QFontMetrics(bold).horizontalAdvance(seek.choldcaption) + 4 * margin;
}

// With 500 pixels of room and an English header of 146, both columns get 250. With 240, English
// gets 146 and the other 94, or its own header's width if that is larger; the sum may then exceed
// the room and the grid scrolls sideways.
void frmEditLang::FitColumns() {
  if (grdEditLang->model() == nullptr || grdEditLang->model()->columnCount() < 2) return;
  const int room = grdEditLang->viewport()->width();
  const int english = std::max(room / 2, EnglishHeaderWidth());
  grdEditLang->setColumnWidth(0, english);
  grdEditLang->setColumnWidth(
      1, std::max(room - english, grdEditLang->horizontalHeader()->sectionSizeHint(1)));
  // This is the grid's full width, not the viewport's, because ScaleColumns() is given the full
  // width too.
  fitted_width_ = grdEditLang->width();
}

void frmEditLang::ScaleColumns(int new_width) {
  // The filter may see one resize more than once: scale from the width the
  // columns were last fitted to.
  const int old_width = fitted_width_;
  // A fitted width of 0 means the columns were never fitted, so there is no proportion to scale
  // from.
  if (old_width <= 0 || new_width <= 0 || new_width == old_width || grdEditLang->model() == nullptr)
    return;
  fitted_width_ = new_width;
  // From 500 to 600 the factor is 1.2, and a column of 250 becomes 300.
  const double factor = static_cast<double>(new_width) / old_width;
  for (int c = 0; c < grdEditLang->model()->columnCount(); ++c) {
    int width = static_cast<int>(std::lround(grdEditLang->columnWidth(c) * factor));
    if (c == 0) width = std::max(width, EnglishHeaderWidth());
    grdEditLang->setColumnWidth(c, width);
  }
}

void frmEditLang::Activate() {
  myformsecondary::Activate();
  // The search works on keys sent to the grid, so the grid takes the focus whenever the form is
  // activated.
  grdEditLang->setFocus();
}

void frmEditLang::msavetlhw() {
  myformsecondary::msavetlhw();
  grdEditLang->msavecolumns();
}

void frmEditLang::mrestoretlhw() {
  myformsecondary::mrestoretlhw();
  // If the base step resizes the grid, ScaleColumns() alters the widths on the way; restoring them
  // last puts the stored ones back.
  grdEditLang->mrestorecolumns();
}

bool frmEditLang::eventFilter(QObject* watched, QEvent* e) {
  if (watched == grdEditLang && e->type() == QEvent::KeyPress && grdEditLang->model() &&
      grdEditLang->currentIndex().column() == 0) {
    const KeyStroke k = KeyStrokeFrom(*static_cast<QKeyEvent*>(e));
    // A key the search takes stops here, so the grid does not act on it as well. Other keys go on
    // to the grid.
    if (k.valid() && seek.Key(k.code, 3, &ingrid::IsSearchChar)) return true;
  }
  if (watched == grdEditLang && e->type() == QEvent::FocusOut) seek.FocusOut();
  if (watched == grdEditLang && e->type() == QEvent::Resize) ScaleColumns(grdEditLang->width());
  return myformsecondary::eventFilter(watched, e);
}

// ---- frmLanguage ----

const QStringList& frmLanguage::Columns() {
  // The order is shared with Headers(), and the first entry must stay the English one, since
  // Init() makes column 0 read-only.
  static const QStringList columns = {"cOriginal",  "cfrench", "cgerman",  "cspanish", "cnorwegian",
                                      "cnorwegia2", "cdutch",  "cfinnish", "cItalian"};
  return columns;
}

const QStringList& frmLanguage::Headers() {
  static const QStringList headers = {"English (R/O)", "French",    "German",
                                      "Spanish",       "Norwegian", "Norwegian2",
                                      "Nederland",     "Finnish",   "Italian"};
  return headers;
}

frmLanguage::frmLanguage(table::Session& session, QWidget* parent)
    : myform(parent), session_(session) {
  setObjectName("frmLanguage");
  setWindowTitle(Q(I("Translations")));
  setModal(true);
  rlmodal = true;
  HelpContextID = 260;
  resize(760, 480);
  Mygrid1 = new mygrid(this);
  Mygrid1->setObjectName("Mygrid1");
  Mygrid1->setGeometry(8, 8, 744, 424);
  Mygrid1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Mygrid1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Mygrid1->setShowGrid(true);
  Mygrid1->horizontalHeader()->setFixedHeight(20);
  cmdOk = new mycommandbutton(this);
  cmdOk->setObjectName("cmdOk");
  cmdOk->setText(Q(I("Ok")));
  cmdOk->setGeometry(340, 444, 80, 26);
  connect(cmdOk, &QPushButton::clicked, this, [this] { Release(); });
}

bool frmLanguage::Init() {
  missing_ = MissingColumns(session_, locale::kStringsAlias, Columns());
  // Returning before the binding leaves the grid empty and the base Init() not run; missing_ tells
  // the caller which columns were lacking.
  if (!missing_.isEmpty()) return false;
  Mygrid1->SetRecordSource(session_, locale::kStringsAlias, Columns());
  Mygrid1->setItemDelegateForColumn(0, new ReadOnlyColumnDelegate(Mygrid1));
  Mygrid1->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                           QAbstractItemView::AnyKeyPressed);
  SetHeaders(Mygrid1, Headers());
  return myform::Init();
}

// Qt calls this for Escape; clicking the button makes both ways out end in the same Release().
void frmLanguage::reject() { cmdOk->click(); }

bool ShowTranslationsForm(table::Session& session, QWidget* parent) {
  auto* form = new frmLanguage(session, parent);
  form->setAttribute(Qt::WA_DeleteOnClose);
  if (!form->Init()) {
    // A form that was never shown is not closed either, so delete-on-close cannot free it and it
    // is deleted here.
    delete form;
    return false;
  }
  // Blocks until the form closes, which also deletes it, so `form` must not be used afterwards.
  form->exec();
  return true;
}

// ---- frmLocaleQuickTip ----

const QStringList& frmLocaleQuickTip::Columns() {
  // Ten columns in grid order, matched by position with Headers(); a language added here needs its
  // header at the same place.
  static const QStringList columns = {"quicktip", "cgerman",    "cfrench",    "cspanish",
                                      "cdutch",   "cnorwegian", "cnorwegia2", "cfinnish",
                                      "citalian", "cdanish"};
  return columns;
}

const QStringList& frmLocaleQuickTip::Headers() {
  static const QStringList headers = {"Quicktip (R/O)", "Cgerman",    "Cfrench",    "Cspanish",
                                      "Cdutch",         "Cnorwegian", "Cnorwegia2", "Cfinnish",
                                      "Citalian",       "Cdanish"};
  return headers;
}

frmLocaleQuickTip::frmLocaleQuickTip(table::Session& session, QWidget* parent)
    : myform(parent), session_(session) {
  setObjectName("frmLocaleQuickTip");
  setWindowTitle(Q(I("Quicktip localization")));
  setModal(true);
  rlmodal = true;
  custResize.lchangefont = false;
  resize(760, 520);
  Mygrid1 = new mygrid(this);
  Mygrid1->setObjectName("Mygrid1");
  Mygrid1->setGeometry(8, 8, 744, 464);
  Mygrid1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Mygrid1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  cmdOK = new mycommandbutton(this);
  cmdOK->setObjectName("cmdOK");
  cmdOK->setText(Q(I("OK")));
  cmdOK->setGeometry(340, 484, 80, 26);
  connect(cmdOK, &QPushButton::clicked, this, [this] { Release(); });
}

bool frmLocaleQuickTip::Init() {
  missing_ = MissingColumns(session_, "quicktip", Columns());
  if (!missing_.isEmpty()) return false;
  Mygrid1->SetRecordSource(session_, "quicktip", Columns());
  Mygrid1->setItemDelegate(new MultiLineDelegate(Mygrid1));
  // Qt prefers a column's delegate to the grid's general one, so column 0 stays read-only while
  // the others get the multi-line box.
  Mygrid1->setItemDelegateForColumn(0, new ReadOnlyColumnDelegate(Mygrid1));
  Mygrid1->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                           QAbstractItemView::AnyKeyPressed);
  SetHeaders(Mygrid1, Headers());
  Mygrid1->verticalHeader()->setDefaultSectionSize(kRowHeight);
  return myform::Init();
}

// The base call comes first because a height set before it would be scaled again.
void frmLocaleQuickTip::Resize() {
  myform::Resize();
  // The resizer scales the rows with the form; they are set back to 100.
  Mygrid1->verticalHeader()->setDefaultSectionSize(kRowHeight);
}

}  // namespace orv::ui
