/*
 * Gives text boxes, edit boxes and grid-cell boxes their keyboard, focus and right-click
 * behaviour. In the plain text and edit boxes a key press goes first to SharedKeys, which handles
 * Escape, clipboard, host and search keys; what is left goes to the Qt widget, whose edits mark
 * the window and the box as changed. Macros, value lists and the memo editor are reached through
 * the installed TextBoxHost. The grid-cell boxes put IncrementalSeek in front, which gathers typed
 * characters into a search text and moves the table cursor. Boxes start read-only, and ControlInit
 * decides whether that is lifted.
 */
#include "ui/textboxes.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QInputDialog>
#include <QKeyEvent>
#include <QTime>

#include "app/forgery_app.h"
#include "app/globals.h"
#include "app/presenter.h"
#include "locale/lookup.h"
#include "platform/table/expr.h"
#include "platform/table/table.h"
#include "ui/keycodes.h"
#include "ui/myformsecondary.h"
#include "ui/text_box_host.h"

namespace orv::ui {
namespace {

// Keys that would change the text: a digit, a lower-case letter, Shift+Insert, Shift+Delete.
bool WouldEdit(const KeyStroke& k) {
  // The Shift bit is masked out, so it does not matter here, while a Ctrl bit makes the key a
  // command that is let through.
  if ((k.code >= '0' && k.code <= '9') || (k.code >= 'a' && k.code <= 'z'))
    return (k.modifier & ~kShiftBit) == 0;
  return (k.code == key::kIns || k.code == key::kDel) && k.modifier == kShiftBit;
}

// The disabled colours follow the normal ones, so a disabled box looks enabled.
void DisabledLikeNormal(QWidget* w) {
  QPalette p = w->palette();
  for (QPalette::ColorRole role :
       {QPalette::Base, QPalette::Text, QPalette::Window, QPalette::WindowText}) {
    // Copies the active colours as they are now; after a later palette change the disabled ones
    // follow only if this runs again.
    p.setColor(QPalette::Disabled, role, p.color(QPalette::Active, role));
  }
  w->setPalette(p);
}

// The fields of a table as a key expression reads them.
class FileAccess : public table::RecordAccess {
 public:
  // Holds only a reference, so the table file must outlive this object; keyseek builds one for the
  // length of a single scan.
  explicit FileAccess(table::TableFile& f) : f_(f) {}
  const std::vector<table::FieldDef>& Fields() const override { return f_.fields(); }
  int FieldIndex(std::string_view name) const override { return f_.FieldIndex(name); }
  table::Status Read(uint32_t recno, int field, Value* out) const override {
    return f_.Read(recno, field, out);
  }
  table::Status IsDeleted(uint32_t recno, bool* deleted) const override {
    return f_.IsDeleted(recno, deleted);
  }

 private:
  table::TableFile& f_;
};

}  // namespace

void MarkFormChanged(QWidget* box) {
  // In a window of another class the cast gives null and the call does nothing.
  if (auto* dialog = qobject_cast<myformsecondary*>(box->window())) dialog->rlchanged_assign(true);
}

bool ClickFormCancel(QWidget* box) {
  // findChild searches the whole window, nested containers included, so the button need not be a
  // sibling of the box.
  auto* cancel = box->window()->findChild<QAbstractButton*>("cmdCancel");
  if (cancel == nullptr) return false;
  cancel->click();
  return true;
}

void ShowReadOnlyNotice() {
  app::presenter().ShowTransient(locale::I("This box is read-only."), 0);
}

// ---- Application hooks of the boxes (the operations of TextBoxHost) ----

namespace {

// Ctrl+F3 arrives under a code of its own, not as the F3 code plus a modifier, so RepeatKeys tests
// two separate pairs.
constexpr int kF3Code = -2, kCtrlF3Code = 96;

std::string NameOf(const QObject* o) { return o ? o->objectName().toStdString() : std::string(); }
std::string FormNameOf(const QWidget* box) { return NameOf(box->window()); }
std::string ContainerNameOf(const QWidget* box) { return NameOf(box->parentWidget()); }
// The name a text box files its values under: rcname unless blank.
std::string ListName(const QWidget* box, const QString& rcname) {
  // Trimming only decides whether the name is blank; a name that is used keeps its surrounding
  // blanks.
  return rcname.trimmed().isEmpty() ? NameOf(box) : rcname.toStdString();
}
QString TextOf(const Value& v) { return QString::fromStdString(locale::TextOfValue(v)); }

// The right-click of a box: the application's right-click editor, else the grid or form.
void BoxRightClick(QWidget* box) {
  TextBoxHost* host = text_box_host();
  if (host && host->meditdata(box)) return;
  ForwardRightClick(box);
}

// The shortcuts of the host for a key in a box; true when the key is used up.
bool HostShortcuts(QWidget* box, const KeyStroke& k, int macro_kind) {
  TextBoxHost* host = text_box_host();
  if (host == nullptr) return false;
  // While the menu key is down, whatever key arrives becomes a right-click and is used up, before
  // a macro is looked for.
  if (host->mismenukeyon()) {
    BoxRightClick(box);
    return true;
  }
  // Shift+Insert and Shift+Delete are kept out of the macro lookup because SharedKeys treats them
  // as paste and cut. If no macro takes the key the answer is false, so Shift with a letter still
  // types that letter.
  if ((k.modifier & kShiftBit) && !(k.code == key::kIns || k.code == key::kDel)) {
    return host->mtextmacro(k.code, macro_kind, box);
  }
  return false;
}

// F3 takes the next value of the box's repeat-value list, Ctrl+F3 one chosen
// from the whole list; both only where the application keeps the lists.
template <typename Box>
bool RepeatKeys(Box* box, const KeyStroke& k) {
  if (text_box_host() == nullptr) return false;
  if (k.code == kF3Code && k.modifier == 0) {
    box->mf3process();
    return true;
  }
  if (k.code == kCtrlF3Code && k.modifier == kCtrlBit) {
    box->mctrlf3process();
    return true;
  }
  return false;
}

}  // namespace

void mytextbox::mf3process() {
  TextBoxHost* host = text_box_host();
  if (host == nullptr) return;
  const Value answer = host->repeat(Value::text(text().toStdString()), ListName(this, rcname),
                                    ContainerNameOf(this), FormNameOf(this));
  const QString value = TextOf(answer);
  // A null or empty answer leaves both the text and the changed flags as they were.
  if (answer.is_null() || value.isEmpty()) return;
  // setText does not emit textEdited, so the handler connected in the constructor stays silent and
  // the flags are set here by hand. rlchanged also makes focusOutEvent file the new value.
  setText(value);
  MarkFormChanged(this);
  rlchanged = true;
}

void mytextbox::mctrlf3process() {
  TextBoxHost* host = text_box_host();
  if (host == nullptr) return;
  const Value answer = host->replist(Value::text(text().toStdString()), ListName(this, rcname),
                                     ContainerNameOf(this), FormNameOf(this));
  const QString value = TextOf(answer);
  if (answer.is_null() || value.isEmpty()) return;
  setText(value);
  rlchanged = true;
}

void myeditbox::mf3process() {
  TextBoxHost* host = text_box_host();
  if (host == nullptr) return;
  // The list is addressed by the object name, the same name focusOutEvent files under; the two
  // must stay equal for F3 to ask for the list that was filed.
  const Value answer = host->repeat(Value::text(toPlainText().toStdString()), NameOf(this),
                                    ContainerNameOf(this), FormNameOf(this));
  const QString value = TextOf(answer);
  if (answer.is_null() || value.isEmpty()) return;
  setPlainText(value);
  MarkFormChanged(this);
}

void myeditbox::mctrlf3process() {
  TextBoxHost* host = text_box_host();
  if (host == nullptr) return;
  const Value answer = host->replist(Value::text(toPlainText().toStdString()), NameOf(this),
                                     ContainerNameOf(this), FormNameOf(this));
  const QString value = TextOf(answer);
  if (answer.is_null() || value.isEmpty()) return;
  setPlainText(value);
}

void myeditbox::mopenmemo() {
  TextBoxHost* host = text_box_host();
  if (host == nullptr) return;
  MemoRequest r;
  r.value = toPlainText();
  r.title = rltitle && !rctitle.isEmpty() ? rctitle : QString();
  r.box = this;
  r.rcrco = rcrco;
  r.rcname = objectName();
  r.rcparentcont = parentWidget() ? parentWidget()->objectName() : QString();
  r.rcformname = window()->objectName();
  host->openmemo(r);
}

// ---- mytextbox ----

mytextbox::mytextbox(QWidget* parent, const QString& font_name, int font_size)
    : QLineEdit(parent), font_name_(font_name), font_size_(font_size) {
  setMaxLength(254);
  setReadOnly(true);
  // textEdited reports the user's edits but not setText, so loading a value from code does not
  // mark the window as changed.
  connect(this, &QLineEdit::textEdited, this, [this] {
    if (last_key_ == key::kEsc) return;
    MarkFormChanged(this);
    rlchanged = true;
    rnseltext = selectedText();
  });
}

void mytextbox::ControlInit() {
  if (app::goapp) {
    // The application object has no control font: the system font serves.
    ApplyApplicationFont(this, font_name_, font_size_);
    ApplyAdvancedMode(this, rladvanced);
    // The data set is never locked in this program.
    setReadOnly(false);
    if (!rlkeepdisabledcolor) DisabledLikeNormal(this);
    return;
  }
  // Without an application object the box keeps the read-only state from its constructor, and only
  // the colours may change.
  if (rldisabledback && !rlkeepdisabledcolor) DisabledLikeNormal(this);
}

// Returns true when the key is used up. The order matters: last_key_ is set first because the
// textEdited handler reads it during the paste and cut below. The read-only test precedes the
// clipboard keys, so a read-only box answers Shift+Insert with the notice, and the menu key
// precedes clipboard, macros and value lists.
bool mytextbox::SharedKeys(QKeyEvent* e) {
  const KeyStroke k = KeyStrokeFrom(*e);
  last_key_ = k.code;
  if (isReadOnly() && WouldEdit(k)) {
    if (!rlnomessage) ShowReadOnlyNotice();
    return true;
  }
  // Escape is used up even when the window has no cmdCancel button, so it never reaches the line
  // edit.
  if (k.code == key::kEsc) {
    ClickFormCancel(this);
    return true;
  }
  rnseltext = selectedText();
  if (text_box_host() && text_box_host()->mismenukeyon())
    return HostShortcuts(this, k, kMacroTextBox);
  if (k.code == key::kIns && k.modifier == kShiftBit) {
    if (!isReadOnly()) paste();
    if (TextBoxHost* host = text_box_host()) host->mtriggerins();
    return true;
  }
  if (k.code == key::kDel && k.modifier == kShiftBit) {
    if (!isReadOnly()) cut();
    return true;
  }
  // Copying changes nothing, so WouldEdit does not list this key and it works in a read-only box
  // too.
  if (k.code == 146 && k.modifier == kCtrlBit) {  // Ctrl+Insert
    copy();
    if (TextBoxHost* host = text_box_host()) host->mtriggerins();
    return true;
  }
  if (HostShortcuts(this, k, kMacroTextBox)) return true;
  if (RepeatKeys(this, k)) return true;
  if (k.code == -1 && k.modifier == 0 && rlf2) {  // F2
    mf2process();
    return true;
  }
  return false;
}

void mytextbox::keyPressEvent(QKeyEvent* e) {
  if (SharedKeys(e)) {
    e->accept();
    return;
  }
  QLineEdit::keyPressEvent(e);
}

void mytextbox::focusInEvent(QFocusEvent* e) {
  QLineEdit::focusInEvent(e);
  // On entry this is the whole text, whatever is selected; a mouse release or a later key press
  // replaces it with the real selection.
  rnseltext = text();
}

void mytextbox::focusOutEvent(QFocusEvent* e) {
  QLineEdit::focusOutEvent(e);
  // A changed value goes to the repeat-value list.
  if (rlchanged) {
    if (TextBoxHost* host = text_box_host()) {
      // reppush takes the window's name before the container's, the reverse of repeat and replist.
      // All are strings, so the compiler does not notice a swap.
      host->reppush(ListName(this, rcname), Value::text(text().toStdString()), FormNameOf(this),
                    ContainerNameOf(this));
    }
  }
  rnseltext.clear();
}

void mytextbox::mouseReleaseEvent(QMouseEvent* e) {
  QLineEdit::mouseReleaseEvent(e);
  rnseltext = selectedText();
}

void mytextbox::contextMenuEvent(QContextMenuEvent* e) {
  // The base handler is not called, so Qt's standard context menu does not appear.
  BoxRightClick(this);
  e->accept();
}

// ---- myeditbox ----

myeditbox::myeditbox(QWidget* parent) : QPlainTextEdit(parent) {
  setReadOnly(true);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  // Kept as a replaceable function, so a search can run without the modal dialog. The old text is
  // offered trimmed because mfind pads it with blanks for whole-word searches. Cancel gives
  // nullopt, and mfind then keeps the previous search.
  ask_search_text = [this]() -> std::optional<QString> {
    bool ok = false;
    const QString text = QInputDialog::getText(this, QString::fromStdString(locale::I("Find")),
                                               QString::fromStdString(locale::I("Find what:")),
                                               QLineEdit::Normal, rcsearch.trimmed(), &ok);
    if (!ok) return std::nullopt;
    return text;
  };
}

void myeditbox::ControlInit() {
  if (app::goapp) {
    ApplyApplicationFont(this);
    ApplyAdvancedMode(this, rladvanced);
    setReadOnly(false);
    DisabledLikeNormal(this);
    return;
  }
  if (rldisabledback) DisabledLikeNormal(this);
}

bool myeditbox::SearchStep() {
  const QString value = toPlainText();
  // rnpos counts from 1 while QString counts from 0, hence the minus one below; an rnpos under 1
  // means there is no search to continue.
  if (rcsearch.isEmpty() || rnpos < 1) return false;
  const Qt::CaseSensitivity cs = rlcasesensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
  const int at = value.indexOf(rcsearch, rnpos - 1, cs);
  if (at < 0) return false;
  QTextCursor c = textCursor();
  c.setPosition(at);
  c.setPosition(at + static_cast<int>(rcsearch.size()), QTextCursor::KeepAnchor);
  setTextCursor(c);
  // The next search starts just after this match. For "bc" in "abcabc" the first match at 1 sets
  // rnpos to 4; the second at 4 sets it to 7, which is past the 6 characters, so it returns to 1
  // and the search starts over.
  rnpos = at + 1 + static_cast<int>(rcsearch.size());
  if (rnpos > value.size()) rnpos = 1;
  return true;
}

void myeditbox::mfind() {
  const std::optional<QString> answer = ask_search_text ? ask_search_text() : std::nullopt;
  if (!answer || answer->isEmpty()) return;
  // For a whole word the blanks are part of the search text: "cat" becomes " cat ", and the match
  // selected includes both blanks.
  rcsearch = rlmatchword ? QLatin1Char(' ') + *answer + QLatin1Char(' ') : *answer;
  rnpos = 1;
  SearchStep();
}

void myeditbox::mfindagain() {
  if (!rcsearch.isEmpty()) SearchStep();
}

bool myeditbox::SharedKeys(QKeyEvent* e) {
  const KeyStroke k = KeyStrokeFrom(*e);
  last_key_ = k.code;
  if (isReadOnly() && WouldEdit(k)) {
    if (!rlnomessage) ShowReadOnlyNotice();
    return true;
  }
  if (k.code == key::kEsc) {
    ClickFormCancel(this);
    return true;
  }
  // QTextCursor gives line breaks in a selection as U+2029, not as "\n", so rnseltext differs here
  // from the same piece of toPlainText.
  rnseltext = textCursor().selectedText();
  if (text_box_host() && text_box_host()->mismenukeyon())
    return HostShortcuts(this, k, kMacroEditBox);
  if (k.code == key::kIns && k.modifier == kShiftBit) {
    if (!isReadOnly()) paste();
    return true;
  }
  if (k.code == key::kDel && k.modifier == kShiftBit) {
    if (!isReadOnly()) cut();
    return true;
  }
  if (k.code == 146 && k.modifier == kCtrlBit) {
    copy();
    return true;
  }
  if (HostShortcuts(this, k, kMacroEditBox)) return true;
  if (RepeatKeys(this, k)) return true;
  if (k.code == -6 && k.modifier == 0 && rlopenform) {  // F7: the memo editor
    mopenmemo();
    return true;
  }
  if (k.code == 6 && k.modifier == kCtrlBit) {  // Ctrl+F
    mfind();
    return true;
  }
  if (k.code == 7 && k.modifier == kCtrlBit) {  // Ctrl+G
    mfindagain();
    return true;
  }
  return false;
}

void myeditbox::keyPressEvent(QKeyEvent* e) {
  if (SharedKeys(e)) {
    e->accept();
    return;
  }
  // QPlainTextEdit has no signal for user edits alone, since textChanged also fires for
  // setPlainText. Comparing the text around the base handler tells whether this key changed
  // anything; arrow keys leave the flags alone.
  const QString before = toPlainText();
  QPlainTextEdit::keyPressEvent(e);
  if (toPlainText() != before && last_key_ != key::kEsc) {
    MarkFormChanged(this);
    rlchanged = true;
    rnseltext = textCursor().selectedText();
  }
}

void myeditbox::focusInEvent(QFocusEvent* e) {
  QPlainTextEdit::focusInEvent(e);
  rnseltext = toPlainText();
}

void myeditbox::focusOutEvent(QFocusEvent* e) {
  QPlainTextEdit::focusOutEvent(e);
  if (rlchanged) {
    if (TextBoxHost* host = text_box_host()) {
      host->reppush(NameOf(this), Value::text(toPlainText().toStdString()), FormNameOf(this),
                    ContainerNameOf(this));
    }
  }
  rnseltext.clear();
}

void myeditbox::mouseReleaseEvent(QMouseEvent* e) {
  QPlainTextEdit::mouseReleaseEvent(e);
  rnseltext = textCursor().selectedText();
}

void myeditbox::contextMenuEvent(QContextMenuEvent* e) {
  BoxRightClick(this);
  e->accept();
}

// ---- myenchancededitbox ----

myenchancededitbox::myenchancededitbox(QWidget* parent) : myeditbox(parent) {}

void myenchancededitbox::ControlInit() {
  // Remembers the designed Tab behaviour once, because OnChange later turns Tab into a focus key
  // and focusInEvent restores it from here.
  lallowtabs = !tabChangesFocus();
  if (lenhanced && inputformat.contains(QLatin1Char('!'))) luppercase = true;
  ApplyApplicationFont(this);
  // It keeps its read-only state: an instance that takes input lifts it itself.
}

void myenchancededitbox::focusInEvent(QFocusEvent* e) {
  myeditbox::focusInEvent(e);
  // Zero means that no key has been pressed since entry, which lets a first Enter finish the input
  // at once.
  nnewkeycode = 0;
  setTabChangesFocus(!lallowtabs);
}

void myenchancededitbox::keyPressEvent(QKeyEvent* e) {
  const KeyStroke k = KeyStrokeFrom(*e);
  if (k.code == key::kEsc) {
    nnewkeycode = 0;
  } else if (k.valid()) {
    // The last two codes are kept as a pair, shifted before the key is handled, so OnChange can
    // see what came before an Enter.
    noldkeycode = nnewkeycode;
    nnewkeycode = k.code;
  }
  // The letter is inserted directly as its capital: 'b' is 98, less 97 plus 65 gives 66, 'B'. In a
  // read-only box the key goes on to the base handler, which shows the notice.
  if (luppercase && k.code >= 'a' && k.code <= 'z' && !isReadOnly()) {
    insertPlainText(QString(QChar(k.code - 'a' + 'A')));
    e->accept();
    return;
  }
  // The change is judged once the key's whole edit is done.
  const QString before = toPlainText();
  myeditbox::keyPressEvent(e);
  if (toPlainText() != before) OnChange();
}

// Ends the input on Enter. As the first key after entry one Enter is enough; otherwise the text
// must end in two line breaks. Typing "abc", Enter gives "abc\n" and returns, and a second Enter
// gives "abc\n\n", which is trimmed to "abc" before the focus moves on.
void myenchancededitbox::OnChange() {
  if (!lenhanced || nnewkeycode != key::kEnter) return;
  QString value = toPlainText();
  if (noldkeycode != 0 && !value.endsWith(QStringLiteral("\n\n"))) return;
  // Line breaks are "\n" in the widget (carriage return and line feed in the value).
  while (value.startsWith(QLatin1Char('\n'))) value.remove(0, 1);
  while (value.endsWith(QLatin1Char('\n'))) value.chop(1);
  // Cleared so that the next Enter is judged as a first key again.
  nnewkeycode = 0;
  setPlainText(value);
  // setPlainText puts the cursor at the start, so it is moved back behind the text.
  moveCursor(QTextCursor::End);
  setTabChangesFocus(true);
  // The move waits for the event loop, so the key event finishes while the box still has the
  // focus. With this as context, the call is dropped if the box is destroyed first.
  QTimer::singleShot(0, this, [this] { focusNextChild(); });
}

// ---- Incremental seek ----

double IncrementalSeek::Now() const {
  // A replacement clock must also count in seconds, because Key compares the difference with an
  // interval in seconds.
  if (clock) return clock();
  return QTime::currentTime().msecsSinceStartOfDay() / 1000.0;
}

void IncrementalSeek::SetHeader(const QString& caption) {
  if (target.header_model)
    target.header_model->setHeaderData(target.column, Qt::Horizontal, caption);
}

QString IncrementalSeek::Header() const {
  if (!target.header_model) return {};
  return target.header_model->headerData(target.column, Qt::Horizontal).toString();
}

// Handles one key of the incremental search and returns true when the box must not see it.
// pause_factor sets how many double-click intervals may pass between characters of one search
// text, and a factor of 3 also selects prefix comparison in keyseek.
bool IncrementalSeek::Key(int code, int pause_factor, bool (*is_search_char)(int)) {
  if (!lingridactive) return false;
  table::Cursor* c = target.session ? target.session->Find(target.alias) : nullptr;
  // Taken before the search moves the cursor; keyseek returns to this record on a miss and
  // compares with it on a hit.
  if (c) nholdrecord = c->recno();
  const double now = Now();
  const double elapsed = now - nlastpress;
  const double interval = QApplication::doubleClickInterval() / 1000.0;
  bool swallowed = true;
  if (is_search_char(code)) {
    const QString ch = QString(QChar(code)).toUpper();
    // With an interval of 0.5 s and a factor of 3 the limit is 1.5 s: "s" then "m" within it
    // searches "SM", after a longer pause just "M".
    if (elapsed > pause_factor * interval)
      csearchstring = ch;
    else
      csearchstring += ch;
    keyseek(pause_factor == 3);
  } else if (code == key::kBackspace) {
    // Backspace allows only one interval, without the factor. After that, or with nothing typed,
    // it drops the search text and beeps, and the cursor stays where it is.
    if (csearchstring.isEmpty() || elapsed > interval) {
      csearchstring.clear();
      QApplication::beep();
    } else {
      csearchstring.chop(1);
      keyseek(pause_factor == 3);
    }
  } else if (code == key::kDel) {
    // swallowed, nothing else
  } else {
    // Another key, such as an arrow, ends the preview: the column gets its own caption back and
    // the key goes on to the box.
    if (lsearchpreview) SetHeader(choldcaption);
    swallowed = false;
  }
  // Keys that are not swallowed restart the pause as well.
  nlastpress = now;
  return swallowed;
}

// Moves the cursor of the target alias to a record matching csearchstring, either by scanning with
// clocateexpression or by an index seek, then updates the grid and the header. The previously
// selected alias is selected again at the end. prefix_match affects the scan only.
void IncrementalSeek::keyseek(bool prefix_match) {
  if (target.session == nullptr) return;
  table::Session& s = *target.session;
  table::Cursor* c = s.Find(target.alias);
  if (c == nullptr) return;
  table::Cursor* before = s.Selected();
  // The alias is kept rather than the cursor pointer, and it is looked up again before it is
  // reselected.
  const std::string remembered_alias = before ? before->alias() : std::string();
  (void)s.Select(target.alias);

  const std::string text = csearchstring.toStdString();
  bool found = false;
  if (!clocateexpression.isEmpty()) {
    FileAccess access(c->file());
    table::Expression expr;
    // An expression that does not compile counts as a miss, so the cursor goes back to the held
    // record.
    if (table::Expression::Compile(clocateexpression.toStdString(), access, &expr).ok()) {
      for (table::Status st = c->GoTop(); st.ok() && !c->eof(); st = c->Skip(1)) {
        Value v;
        // A record whose expression fails is passed over; continue still runs the Skip in the loop
        // header.
        if (!expr.Evaluate(access, c->recno(), &v).ok()) continue;
        const std::string got = v.text_or_bytes();
        // Prefix comparison as with exact comparison off; the typed text is only compared.
        const bool equal = prefix_match ? got.compare(0, text.size(), text) == 0 : got == text;
        if (equal) {
          found = true;
          break;
        }
      }
    }
  } else {
    // The order is switched just for the seek and put back whether or not a record is found, so
    // the grid keeps its sorting.
    const std::string old_order = c->order();
    const bool switch_tag = !cseektag.isEmpty();
    if (switch_tag) (void)c->SetOrder(cseektag.toStdString());
    (void)c->Seek(Value::text(text), &found, /*exact=*/false);
    if (switch_tag) (void)c->SetOrder(old_order);
  }
  if (found) {
    // Set before the grid is synchronized, so a focus change caused by that already counts as part
    // of the search. A hit on the same record needs no flag.
    if (c->recno() != nholdrecord) lseekmode = true;
  } else if (nholdrecord != 0) {
    (void)c->GoTo(nholdrecord);
  }
  if (target.grid) target.grid->SyncToCursor();
  if (lsearchpreview) SetHeader(csearchstring);
  if (!remembered_alias.empty() && s.Find(remembered_alias)) (void)s.Select(remembered_alias);
}

void IncrementalSeek::FocusIn() {
  if (!lingridactive) return;
  // The focus came back through a search. The flag is used up and the rest skipped, because the
  // header may now show the typed text, which would otherwise be saved as the old caption.
  if (lseekmode) {
    lseekmode = false;
    return;
  }
  if (lsearchpreview) choldcaption = Header();
  // With a locate expression the order is left alone, since keyseek then scans and uses no index.
  if (clocateexpression.isEmpty() && !cordertag.isEmpty() && target.session) {
    if (table::Cursor* c = target.session->Find(target.alias))
      (void)c->SetOrder(cordertag.toStdString());
  }
}

void IncrementalSeek::FocusOut() {
  if (!lingridactive) return;
  // When a search moved the record the preview stays, so the typed text remains visible in the
  // next cell.
  if (!lseekmode && lsearchpreview) SetHeader(choldcaption);
}

// ---- ingrid, ingrideb ----

ingrid::ingrid(QWidget* parent) : mytextbox(parent) { setToolTip(QString()); }

void ingrid::ControlInit() {
  ApplyApplicationFont(this);  // the system font, and it stays read-only
}

bool ingrid::IsSearchChar(int code) {
  return (code >= 32 && code <= 126) || (code >= 192 && code <= 255);
}

void ingrid::keyPressEvent(QKeyEvent* e) {
  const KeyStroke k = KeyStrokeFrom(*e);
  // The search sees the key first. While lingridactive is set, printable characters end here and
  // do not edit or reach the shared shortcuts; when it is not set, Key returns false and the box
  // behaves as a mytextbox.
  if (k.valid() && Key(k.code, 3, &ingrid::IsSearchChar)) {
    e->accept();
    return;
  }
  mytextbox::keyPressEvent(e);
}

void ingrid::focusInEvent(QFocusEvent* e) {
  // Calls QLineEdit directly, past mytextbox, so rnseltext is not filled here; focusOutEvent does
  // the same and files no value in the repeat lists.
  QLineEdit::focusInEvent(e);
  FocusIn();
}

void ingrid::focusOutEvent(QFocusEvent* e) {
  QLineEdit::focusOutEvent(e);
  FocusOut();
}

ingrideb::ingrideb(QWidget* parent) : myeditbox(parent) {
  setToolTip(QString());
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void ingrideb::ControlInit() { ApplyApplicationFont(this); }

bool ingrideb::IsSearchChar(int code) {
  return (code >= 49 && code <= 126) || (code >= 192 && code <= 255) || code == ' ' || code == '.';
}

void ingrideb::keyPressEvent(QKeyEvent* e) {
  const KeyStroke k = KeyStrokeFrom(*e);
  // A factor of 5 allows a longer pause, 2.5 s at a 0.5 s interval, and makes the scan in keyseek
  // ask for equality instead of a prefix.
  if (k.valid() && Key(k.code, 5, &ingrideb::IsSearchChar)) {
    e->accept();
    return;
  }
  myeditbox::keyPressEvent(e);
}

void ingrideb::focusInEvent(QFocusEvent* e) {
  QPlainTextEdit::focusInEvent(e);
  FocusIn();
}

void ingrideb::focusOutEvent(QFocusEvent* e) {
  // Skips myeditbox's handler, so leaving a grid cell files nothing in the repeat lists.
  QPlainTextEdit::focusOutEvent(e);
  FocusOut();
}

}  // namespace orv::ui
