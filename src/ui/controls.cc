/*
 * Adapts the basic Qt widgets to the application: constructors set the designed look, and
 * ControlInit later applies the application's font and, for several controls, the advanced-mode
 * rule. Properties that ControlInit reads must be set before it runs. Right-clicks travel outwards
 * from a control to an enclosing grid or to the form. The grid also ties its current row to a
 * table cursor and keeps its column widths in the form's settings. Without an application object
 * the font helpers leave widgets as they are.
 */
#include "ui/controls.h"

#include <QCoreApplication>
#include <QContextMenuEvent>
#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QTimer>

#include <cmath>

#include "app/forgery_app.h"
#include "app/globals.h"
#include "app/presenter.h"
#include "locale/lookup.h"
#include "ui/cursor_model.h"
#include "ui/form_set.h"
#include "ui/keycodes.h"
#include "ui/myform.h"
#include "ui/str2arr.h"

namespace orv::ui {

// Null for a null widget and for one whose top-level window is not a myform, so callers test the
// result.
myform* FormOf(const QWidget* w) { return w ? qobject_cast<myform*>(w->window()) : nullptr; }

// The search starts at the parent, so a grid between the control and its window takes the click
// before the form does. The grid gets a made-up event at its top left corner, not at the mouse
// position. sendEvent delivers at once, which is why the event can live on the stack.
void ForwardRightClick(QWidget* from) {
  for (QWidget* p = from ? from->parentWidget() : nullptr; p; p = p->parentWidget()) {
    if (auto* grid = qobject_cast<QTableView*>(p)) {
      QContextMenuEvent e(QContextMenuEvent::Other, QPoint(0, 0), grid->mapToGlobal(QPoint(0, 0)));
      QCoreApplication::sendEvent(grid, &e);
      return;
    }
  }
  if (myform* f = FormOf(from)) f->RightClick();
}

// The result, dots included, never exceeds a limit of 3 or more: with 10, a text of 12 characters
// keeps 7 and gains "...". A text exactly as long as the limit is shortened too.
QString LimitedToolTip(const QString& text, int limit) {
  if (text.size() < limit) return text;
  return text.left(limit - 3).trimmed() + QStringLiteral("...");
}

// "Name" becomes "Name :", while blank captions and those already ending in a colon come back
// unchanged. The test ignores outer spaces, but the caption returned keeps them.
QString WithColon(const QString& caption) {
  const QString trimmed = caption.trimmed();
  if (trimmed.isEmpty() || trimmed.endsWith(QLatin1Char(':'))) return caption;
  return caption + QStringLiteral(" :");
}

// An empty name or a size of 0 or less stands for the application's own value. Starting from the
// widget's present font keeps bold, italic and the like.
void ApplyApplicationFont(QWidget* w, const QString& name, int size) {
  const app::cusForgeryApp* a = app::goapp.get();
  if (a == nullptr) return;
  QFont f = w->font();
  f.setFamily(name.isEmpty() ? QString::fromStdString(a->rcsystemfontname) : name);
  f.setPointSize(size > 0 ? size : a->rnsystemfontsize);
  w->setFont(f);
}

// Works one way only: true leaves the widget as it is and does not show or enable it again. The
// flag must be right before ControlInit runs.
void ApplyAdvancedMode(QWidget* w, bool rladvanced) {
  // The application object has no advanced mode: marked controls stay away.
  if (!rladvanced) {
    w->setEnabled(false);
    w->hide();
  }
}

// ---- Labels ----

mylabel::mylabel(QWidget* parent, const QString& font_name, int font_size)
    : QLabel("Label for input", parent), font_name_(font_name), font_size_(font_size) {}

// The colon is added only on this path; a plain setText bypasses it. rlcolon is read at the moment
// of the call, so set it first.
void mylabel::caption_assign(const QString& caption) {
  setText(rlcolon ? WithColon(caption) : caption);
}

void mylabel::ControlInit() {
  ApplyApplicationFont(this, font_name_, font_size_);
  ApplyAdvancedMode(this, rladvanced);
}

void mylabel::contextMenuEvent(QContextMenuEvent* e) {
  ForwardRightClick(this);
  // Accepting stops Qt from offering the event to the parent widget, which could answer the same
  // click a second time.
  e->accept();
}

// ---- Command buttons ----

mycommandbutton::mycommandbutton(QWidget* parent, const QString& font_name, int font_size)
    : QPushButton("Help", parent), font_name_(font_name), font_size_(font_size) {
  setAutoDefault(true);
  // clicked also fires for the keyboard and for click(), so a list box that presses its button by
  // program ends up in Click() as well.
  connect(this, &QPushButton::clicked, this, [this] { Click(); });
}

void mycommandbutton::ControlInit() {
  ApplyApplicationFont(this, font_name_, font_size_);
  ApplyAdvancedMode(this, rladvanced);
  // Debug buttons need the application's debug mode, which this program's
  // application object does not have: they keep their designed state.
}

void mycommandbutton::contextMenuEvent(QContextMenuEvent* e) {
  QPushButton::contextMenuEvent(e);
  ForwardRightClick(this);
  // QWidget's handler marks the event as ignored, so it has to be accepted after the base call.
  e->accept();
}

myokbutton::myokbutton(QWidget* parent) : mycommandbutton(parent) {
  setObjectName("cmdOK");
  setText("OK");
  setDefault(true);
}

mycancelbutton::mycancelbutton(QWidget* parent) : mycommandbutton(parent) {
  setObjectName("cmdCancel");
  setText("Cancel");
}

void mycancelbutton::Click() {
  // A window of a form set takes the whole set with it.
  if (myformset* set = FormSetOf(this)) {
    set->Release();
    return;
  }
  if (myform* f = FormOf(this)) {
    if (f->mcancel()) f->Release();
  }
}

myhelpbutton::myhelpbutton(QWidget* parent) : mycommandbutton(parent) {
  setObjectName("cmdHelp");
  setText("Help");
}

void myhelpbutton::contextMenuEvent(QContextMenuEvent* e) {
  // The click is announced as a signal and not forwarded, so neither a grid nor the form reacts to
  // it from here.
  emit rightClicked();
  e->accept();
}

mytoolbarbuttons::mytoolbarbuttons(QWidget* parent) : mycommandbutton(parent) {
  setText("R");
  setToolTip(" ");
}

// Keeps the flag, picture_ and the icon in step; setting rlon alone would leave the old picture
// showing.
void mytoolbarbuttons::rlon_assign(bool on) {
  rlon = on;
  picture_ = on ? rcpictureon : rcpictureoff;
  setIcon(QIcon(picture_));
}

void mytoolbarbuttons::ControlInit() {
  mycommandbutton::ControlInit();
  // Type 2 shows a picture in place of text and starts switched off, whatever rlon was before.
  // Both picture names must be set by now, since the icon is loaded here.
  if (rntype == 2) {
    setText(QString());
    rlon_assign(false);
  }
}

// ---- Check boxes, combo and list boxes ----

mycheckbox::mycheckbox(QWidget* parent) : QCheckBox("Check1", parent) { setChecked(false); }

void mycheckbox::ControlInit() {
  ApplyApplicationFont(this);
  ApplyAdvancedMode(this, rladvanced);
}

void mycheckbox::contextMenuEvent(QContextMenuEvent* e) {
  ForwardRightClick(this);
  e->accept();
}

mybasecheckbox::mybasecheckbox(QWidget* parent) : QCheckBox("Check1", parent) {}

mycombobox::mycombobox(QWidget* parent) : QComboBox(parent) { setMaxVisibleItems(15); }

void mycombobox::ControlInit() {
  if (rowsourcetype == 3) {
    const QString statement = rowsource.trimmed();
    // Takes the last word as the cursor's name: "select name from people into cursor curnames"
    // gives "curnames". A statement without a space is taken whole, as lastIndexOf then returns -1
    // and the cut starts at 0. Nothing may follow the name in the statement.
    ccursorname = statement.mid(statement.lastIndexOf(QLatin1Char(' ')) + 1).trimmed();
  }
  ApplyApplicationFont(this);
  ApplyAdvancedMode(this, rladvanced);
}

void mycombobox::contextMenuEvent(QContextMenuEvent* e) {
  ForwardRightClick(this);
  e->accept();
}

namespace {

// A row of a sorted value list: the order a reader expects, not code points.
class SortedRow : public QListWidgetItem {
 public:
  using QListWidgetItem::QListWidgetItem;
  bool operator<(const QListWidgetItem& other) const override {
    const int c = QString::localeAwareCompare(text().toCaseFolded(), other.text().toCaseFolded());
    // Rows that differ only in case compare as equal above. The plain comparison settles them,
    // "Anna" before "anna", so the order does not depend on the input.
    return c != 0 ? c < 0 : text() < other.text();
  }
};

}  // namespace

mylistbox::mylistbox(QWidget* parent) : QListWidget(parent) {}

// Row numbers given to disableitem and enableitem count the sorted rows, not the order of `rows`.
void mylistbox::SetValueList(const QStringList& rows) {
  clear();
  for (const QString& row : rows) addItem(new SortedRow(row));
  // Sorted once: a row whose text changes later (the disabled marker) keeps its place.
  sortItems(Qt::AscendingOrder);
  // Starts with no row chosen.
  setCurrentRow(-1);
}

// `n` counts from 1, and a number outside the list returns false with nothing changed. Disabling a
// row twice adds no second backslash, so one enableitem call undoes it.
bool mylistbox::disableitem(int n) {
  if (n < 1 || n > count()) return false;
  QListWidgetItem* row = item(n - 1);
  if (!row->text().startsWith(QLatin1Char('\\'))) row->setText(QLatin1Char('\\') + row->text());
  row->setFlags(row->flags() & ~(Qt::ItemIsEnabled | Qt::ItemIsSelectable));
  return true;
}

bool mylistbox::enableitem(int n) {
  if (n < 1 || n > count()) return false;
  QListWidgetItem* row = item(n - 1);
  // The disabled-row marker must go, or the row stays unselectable.
  QString text = row->text();
  if (text.startsWith(QLatin1Char('\\'))) text.remove(0, 1);
  row->setText(text);
  row->setFlags(row->flags() | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
  return true;
}

// Enter presses the button named by rcobj, looked up anew in the window at each press. The key is
// used up even when no such button exists; with rcobj empty it goes to the list as usual.
void mylistbox::keyPressEvent(QKeyEvent* e) {
  if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && !rcobj.isEmpty()) {
    if (QWidget* w = window()->findChild<QWidget*>(rcobj)) {
      if (auto* b = qobject_cast<QAbstractButton*>(w)) b->click();
    }
    e->accept();
    return;
  }
  QListWidget::keyPressEvent(e);
}

// ---- Spinner ----

myspinner::myspinner(QWidget* parent) : QSpinBox(parent) { setRange(-2147483647, 2147483647); }

// The tooltip is built from the bounds as they stand now; later changes to them do not show until
// this runs again.
void myspinner::ControlInit() {
  noldvalue = value();
  tooltiptext_assign(QString::fromStdString(
      locale::I2(Value::text("The value must be between %##% and %^^%"),
                 Value::number(keyboardlowvalue), Value::number(keyboardhighvalue))));
  ApplyApplicationFont(this);
}

// interpretText turns typed text into the value first, or the test would see the old number. A
// value out of bounds falls back to the low bound, not the nearest one: with bounds 1 to 10,
// typing 25 gives 1.
bool myspinner::CheckRange(bool with_message) {
  interpretText();
  if (value() >= keyboardlowvalue && value() <= keyboardhighvalue) return true;
  if (with_message) {
    app::presenter().ShowTransient(
        locale::I2(Value::text("The value must be between %##% and %^^%"),
                   Value::number(keyboardlowvalue), Value::number(keyboardhighvalue)),
        0);
  }
  setValue(keyboardlowvalue);
  return false;
}

void myspinner::keyPressEvent(QKeyEvent* e) {
  const KeyStroke k = KeyStrokeFrom(*e);
  // Esc corrects the value silently, while the keys that confirm or leave also show the message.
  // Other keys go unchecked, so a number may be out of bounds while it is half typed.
  if (k.code == key::kEsc)
    CheckRange(false);
  else if (k.code == key::kEnter || k.code == key::kTab || k.code == key::kShiftTab)
    CheckRange(true);
  QSpinBox::keyPressEvent(e);
}

bool myspinner::focusNextPrevChild(bool next) {
  // Tab and Shift+Tab leave through here before a key event reaches the box.
  CheckRange(true);
  return QSpinBox::focusNextPrevChild(next);
}

void myspinner::focusInEvent(QFocusEvent* e) {
  QSpinBox::focusInEvent(e);
  // Waits until the current event is over, because a mouse press that brings the focus would
  // otherwise clear the selection by placing the cursor.
  QTimer::singleShot(0, this, [this] { selectAll(); });
}

void myspinner::contextMenuEvent(QContextMenuEvent* e) {
  ForwardRightClick(this);
  e->accept();
}

// ---- Grid ----

mygrid::mygrid(QWidget* parent) : QTableView(parent) {
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  verticalHeader()->hide();
}

// Can be called again to change the source. The view gets the new model before the old one is
// released, so it never points at a deleted model. setModel also installs a new selection model,
// which is why the row connection must be made after it each time.
void mygrid::SetRecordSource(table::Session& session, const std::string& alias,
                             const QStringList& fields) {
  auto* model = new CursorTableModel(session, alias, fields, this);
  setModel(model);
  if (source_) source_->deleteLater();
  source_ = model;
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  // Moving in the grid moves the work area's current record.
  connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& now) {
            if (source_ && now.isValid()) source_->GoToRow(now.row());
          });
  SyncToCursor();
}

// Brings the grid to the cursor's current record and stays in the present column, or takes the
// first one if no cell is current. A negative row means there is no record to show, and the grid
// stays where it is.
void mygrid::SyncToCursor() {
  if (source_ == nullptr) return;
  const int row = source_->CurrentRow();
  if (row < 0) return;
  const int column = currentIndex().isValid() ? currentIndex().column() : 0;
  setCurrentIndex(source_->index(row, column));
}

// The size asked for is ignored; the application's is always used.
void mygrid::fontsize_assign(int) {
  if (!app::goapp) return;
  QFont f = font();
  f.setPointSize(app::goapp->rnsystemfontsize);
  setFont(f);
}

void mygrid::changeEvent(QEvent* e) {
  QTableView::changeEvent(e);
  // Whatever size is assigned (the resizer scales fonts), the grid keeps the
  // application's.
  if (e->type() == QEvent::FontChange && !fixing_font_ && app::goapp &&
      font().pointSize() != app::goapp->rnsystemfontsize) {
    // setFont raises another FontChange while this one is being handled, and the flag keeps that
    // from coming back in here.
    fixing_font_ = true;
    fontsize_assign(0);
    fixing_font_ = false;
  }
}

void mygrid::ControlInit() { ApplyApplicationFont(this); }

// Columns are numbered from 1 in the keys, so the first column of a grid "people" goes under
// "peopleColumnWidth1". With rlsaveprc the grid width divided by the column width is stored: 600
// and 150 give "4.000000". A form without a section has nowhere to store, and nothing happens.
void mygrid::msavecolumns() {
  myform* f = FormOf(this);
  if (f == nullptr || f->rcsection.empty() || model() == nullptr) return;
  const std::string base = objectName().trimmed().toStdString() + "ColumnWidth";
  for (int c = 0; c < model()->columnCount(); ++c) {
    const int w = columnWidth(c);
    std::string value;
    if (rlsaveprc) {
      // A column of width 0 has no ratio; its earlier setting stays as it was.
      if (w <= 0) continue;
      char buf[32];
      std::snprintf(buf, sizeof buf, "%.6f", static_cast<double>(width()) / w);
      value = buf;
    } else {
      value = std::to_string(w);
    }
    f->WriteSetting(base + std::to_string(c + 1), value);
  }
}

// The ratio adapts to the grid's present size: a stored 4 gives 200 in a grid 800 wide. rlsaveprc
// must be as it was when saving, since a pixel width of 150 read as a ratio gives 5 there and is
// dropped as too narrow. Run it after the model is set and the grid has its size.
void mygrid::mrestorecolumns() {
  myform* f = FormOf(this);
  if (f == nullptr || f->rcsection.empty() || model() == nullptr) return;
  const std::string base = objectName().trimmed().toStdString() + "ColumnWidth";
  for (int c = 0; c < model()->columnCount(); ++c) {
    const std::string stored = f->ReadSetting(base + std::to_string(c + 1));
    if (stored.empty()) continue;
    const double v = NumericValue(stored);
    if (rlsaveprc) {
      // A ratio of 0 (or no number) would divide by zero: the width stays.
      if (v <= 0) continue;
      const double w = width() / v;
      if (w < 6) continue;
      setColumnWidth(c, static_cast<int>(std::lround(w)));
    } else {
      setColumnWidth(c, static_cast<int>(v));
    }
  }
}

// ---- Containers, images, shapes, lines ----

mycontainer::mycontainer(QWidget* parent) : QFrame(parent) {
  // Derived classes may store another name here, since their constructors run later.
  setProperty("baseclass", "Container");
}

void mycontainer::contextMenuEvent(QContextMenuEvent* e) {
  // Goes straight to the form, without the search for an enclosing grid that ForwardRightClick
  // makes.
  if (myform* f = FormOf(this)) f->RightClick();
  e->accept();
}

myimage::myimage(QWidget* parent) : QLabel(parent) { setProperty("baseclass", "Image"); }

void myimage::contextMenuEvent(QContextMenuEvent* e) {
  if (myform* f = FormOf(this)) f->RightClick();
  e->accept();
}

myshape::myshape(QWidget* parent) : QFrame(parent) { setProperty("baseclass", "Shape"); }

void myshape::contextMenuEvent(QContextMenuEvent* e) {
  if (myform* f = FormOf(this)) f->RightClick();
  e->accept();
}

myline::myline(QWidget* parent, Qt::Orientation o) : QFrame(parent) {
  setFrameShape(o == Qt::Horizontal ? QFrame::HLine : QFrame::VLine);
  // Plain draws a flat line in the text colour, without the etched look of Sunken.
  setFrameShadow(QFrame::Plain);
  setProperty("baseclass", "Line");
}

formdivider::formdivider(QWidget* parent) : myshape(parent) {
  setObjectName("FORMDIVIDER1");
  setFrameShape(QFrame::HLine);
  setFrameShadow(QFrame::Sunken);
  setProperty("Noresizev", true);
  // Holds against later geometry calls: asking for a height of 10 still gives 2.
  setFixedHeight(2);
}

myseparator::myseparator(QWidget* parent) : QFrame(parent) {
  setObjectName("Separator");
  setProperty("baseclass", "Separator");
  setFrameShape(QFrame::VLine);
  setFrameShadow(QFrame::Sunken);
  setEnabled(true);
}

mytoolbar::mytoolbar(QWidget* parent) : QToolBar(parent) {
  // QMainWindow tells toolbars apart by object name when it saves their layout, so a window with
  // two of these must rename one.
  setObjectName("Toolbar1");
  setWindowTitle("Toolbar1");
}

}  // namespace orv::ui
