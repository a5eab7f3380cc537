/*
 * Implements the reminder note and the part of the base form that owns it. An owner gets its text
 * through mgethint, creates the note on the first showing and reuses it later, while gaReminders
 * holds a row for each note with its shown flag. Showing or hiding a note updates its row, and
 * creating one hides the others. Position, size and colour travel as one comma-separated text
 * between the owner and its settings. mreleasehint takes the note off the list before deleting it
 * and may bring another one back.
 */
#include "ui/hint_window.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QScreen>
#include <QUuid>

#include <algorithm>
#include <cmath>

#include "app/forgery_app.h"
#include "app/globals.h"
#include "ui/color_schemes.h"
#include "ui/globals.h"
#include "ui/keycodes.h"
#include "ui/str2arr.h"

namespace orv::ui {
namespace {

std::string Trim(const std::string& s) {
  const size_t b = s.find_first_not_of(' ');
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

int OwnerColor(const QWidget* owner) {
  return ColorNumberOf(owner->palette().color(QPalette::Window));
}

ReminderRow* RowOf(const myhint* hint) {
  // A hint without an identity has no row. This holds during construction and again after
  // mreleasehint has cleared rcuc.
  if (!gaReminders || hint->rcuc.empty()) return nullptr;
  for (ReminderRow& row : *gaReminders) {
    if (row.hint == hint && row.rcuc == hint->rcuc) return &row;
  }
  return nullptr;
}

QSize ScreenSizeOf(const QWidget* w) {
  const QScreen* s = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
  return s ? s->geometry().size() : QSize(1024, 768);
}

}  // namespace

int HintFontSize(int width, int start_width, const HintSettings& s) {
  if (s.rnmineditfontsize == s.rnmaxeditfontsize) return s.rnmineditfontsize;
  // With a start width of 220, a width of 330 gives 15; 440 gives 20, cut to the default maximum
  // of 16, and 110 gives 5, raised to the minimum of 8. Without a start width the size begins at
  // 10.
  const int size = start_width > 0 ? static_cast<int>(std::floor(10.0 * width / start_width)) : 10;
  if (size <= s.rnmineditfontsize) return s.rnmineditfontsize;
  if (size >= s.rnmaxeditfontsize) return s.rnmaxeditfontsize;
  return size;
}

bool ParseHintTLHW(const std::string& text, HintGeometry* out) {
  std::string inner = Trim(text);
  // One outer comma at either end is optional, so the form msavehinttlhw writes and the one
  // mrestorehinttlhw builds both parse. ",10,20,140,220,65535," gives top 10, left 20, height 140,
  // width 220 and colour 65535. On failure `out` is left untouched.
  if (!inner.empty() && inner.front() == ',') inner.erase(0, 1);
  if (!inner.empty() && inner.back() == ',') inner.pop_back();
  if (std::count(inner.begin(), inner.end(), ',') != 4) return false;
  int values[5] = {};
  size_t at = 0;
  for (int i = 0; i < 5; ++i) {
    const size_t comma = inner.find(',', at);
    const std::string field =
        inner.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
    values[i] = static_cast<int>(NumericValue(Trim(field)));
    at = comma + 1;
  }
  *out = {values[0], values[1], values[2], values[3], values[4]};
  return true;
}

// ---- The hint window ----

myhint::myhint(const HintSettings& settings, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint),
      settings_(settings) {
  setObjectName("myhint");
  setWindowTitle("Reminder");
  resize(220, 140);
  edt1 = new myeditbox(this);
  edt1->setObjectName("edt1");
  edt1->setReadOnly(true);
  edt1->rlnomessage = true;  // keys in the note do nothing
  edt1->rcrightclickoptions = "reminder";
  edt1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  edt1->setAutoFillBackground(true);
  edt1->installEventFilter(this);
  imgResize = new SizeGripImage(this);
  connect(imgResize, &SizeGripImage::doubleClicked, this, &myhint::imgResize_DblClick);
  if (settings_.rlresizertypeold) {
    // Taken before the owner applies a stored size, so the reference is the 220 set above: a note
    // restored to a width of 330 gets 15 points.
    rnstartwidth = width();
    ScaleFont();
  }
}

myhint::~myhint() {
  // For a note destroyed without mreleasehint: the row stays but no longer points to it, and code
  // walking the list skips null hints.
  if (ReminderRow* row = RowOf(this)) row->hint = nullptr;
}

void myhint::SetColor(int color) {
  const QColor c = ColorOfNumber(color);
  QPalette p = palette();
  p.setColor(QPalette::Window, c);
  setPalette(p);
  setAutoFillBackground(true);
  QPalette e = edt1->palette();
  e.setColor(QPalette::Active, QPalette::Base, c);
  // Without the inactive group the edit box would lose the colour whenever another window is
  // active.
  e.setColor(QPalette::Inactive, QPalette::Base, c);
  e.setColor(QPalette::Disabled, QPalette::Base, c);
  edt1->setPalette(e);
}

// show() and hide() both end here, so callers need not set the flag of a registered hint
// themselves.
void myhint::setVisible(bool visible) {
  QWidget::setVisible(visible);
  if (ReminderRow* row = RowOf(this)) row->shown = visible;
}

void myhint::imgResize_DblClick() {
  ColorSchemeSettings scheme;
  scheme.rnbackgroundcolormode = settings_.rnbackgroundcolormode;
  int chosen = rnubackcolor;
  // Cancelling or picking the same colour leaves rlchangeback alone; mactivatehint later passes
  // that flag on to the owner.
  if (!getpagecolor(this, rnubackcolor, &scheme, &chosen) || chosen == rnubackcolor) return;
  rlchangeback = true;
  rnubackcolor = chosen;
  SetColor(chosen);
}

void myhint::closeEvent(QCloseEvent* e) {
  // The close box only hides the note, and the next automatic showing skips it once.
  rlhintclosed = true;
  hide();
  // Ignoring the event keeps the window alive, so the owner's rohint stays valid and the note can
  // be shown again.
  e->ignore();
}

void myhint::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  edt1->setGeometry(0, 0, width(), height());
  imgResize->resize(imgResize->sizeHint());
  imgResize->move(width() - imgResize->width(), height() - imgResize->height());
  // The edit box fills the whole window, so the grip has to be lifted above it to be seen and
  // clicked.
  imgResize->raise();
  ScaleFont();
}

void myhint::changeEvent(QEvent* e) {
  QWidget::changeEvent(e);
  if (e->type() == QEvent::ActivationChange && isActiveWindow()) ScaleFont();
}

void myhint::ScaleFont() {
  if (!settings_.rlresizertypeold || rnstartwidth <= 0) return;
  const int size = HintFontSize(width(), rnstartwidth, settings_);
  if (edt1->font().pointSize() == size) return;
  QFont f = edt1->font();
  f.setPointSize(size);
  edt1->setFont(f);
}

bool myhint::eventFilter(QObject* watched, QEvent* e) {
  if (watched == edt1) {
    // Unlike the close box, Esc does not set rlhintclosed, so the next activation of the owner may
    // show the note again.
    if (e->type() == QEvent::KeyPress &&
        KeyStrokeFrom(*static_cast<QKeyEvent*>(e)).code == key::kEsc) {
      hide();
      return true;
    }
    // No text cursor while the note has the focus.
    if (e->type() == QEvent::FocusIn) edt1->setCursorWidth(0);
    if (e->type() == QEvent::FocusOut) edt1->setCursorWidth(1);
  }
  return QWidget::eventFilter(watched, e);
}

// ---- The owner's operations (base form) ----

HintSettings myform::HintOptions() const {
  // Only the icon and the font-scaling switch come from the application; the rest keep their
  // defaults, such as automatic showing and no common colour.
  HintSettings s;
  if (app::goapp) {
    s.cicon = app::goapp->cicon;
    s.rlresizertypeold = app::goapp->rlresizertypeold;
  }
  return s;
}

// Showing needs both rlhint and a text that is not empty after mgethint; otherwise rlhintvisible
// ends up false. The window is created here on the first successful showing, and later calls only
// refresh its text and show it.
void myform::rlhintvisible_assign(bool value) {
  if (!value) {
    if (rohint && rohint->isVisible()) rohint->hide();
    rlhintvisible = false;
    return;
  }
  if (!rlhint) {
    rlhintvisible = false;
    return;
  }
  if (rohint) {
    mgethint();
    if (!rchintvalue.empty()) {
      rohint->show();
      rohint->edt1->setPlainText(QString::fromStdString(rchintvalue));
      rlhintvisible = true;
    } else {
      rohint->hide();
      rlhintvisible = false;
    }
    return;
  }
  mgethint();
  if (rchintvalue.empty()) {
    rlhintvisible = false;
    return;
  }
  const HintSettings s = HintOptions();
  auto* hint = new myhint(s, this);
  rohint = hint;
  hint->rcuc = "Rem" + QUuid::createUuid().toString(QUuid::Id128).toStdString();
  const int owner_color = OwnerColor(this);
  HintGeometry g;
  int top = 0, left = 0;
  if (!rchinttlhw.empty() && ParseHintTLHW(rchinttlhw, &g)) {
    top = g.top;
    left = g.left;
    // Both sizes must be positive, otherwise the note keeps its initial 220 by 140. A stored
    // colour of 0 means the owner's colour.
    if (g.height > 0 && g.width > 0) hint->resize(g.width, g.height);
    hint->rnubackcolor = g.color == 0 ? owner_color : g.color;
  } else {
    hint->rnubackcolor = owner_color;
  }
  hint->move(left, top);
  if (!rchintcaption.empty()) hint->setWindowTitle(QString::fromStdString(Trim(rchintcaption)));
  if (!s.cicon.empty()) hint->setWindowIcon(QIcon(QString::fromStdString(s.cicon)));
  // Mode 3 uses the note's own colour. In other modes a common reminder colour within range wins,
  // and the owner's colour is the fallback.
  int color = owner_color;
  if (s.rnbackgroundcolormode == 3)
    color = hint->rnubackcolor;
  else if (s.rnremindercolor >= 0 && s.rnremindercolor <= 16777215)
    color = s.rnremindercolor;
  if (WindowStateNumber() == kStateMaximized) SetWindowStateNumber(kStateNormal);
  // Keep the owner's corner visible when the note opens over it.
  if (top == 0 && left == 0 && y() >= 0 && y() <= 30 && x() >= 0 && x() <= 30)
    move(x() + 60, y() + 60);
  hint->SetColor(color);

  // Registered before it is shown, so that showing it sets its row's flag.
  if (!gaReminders) {
    gaReminders = std::make_unique<std::vector<ReminderRow>>();
    gaReminders->push_back({hint, hint->rcuc, true});
  } else {
    gaReminders->push_back({hint, hint->rcuc, true});
    // Stops before the last row, which is the new note. The owners of the notes hidden here still
    // have rlhintvisible set; mactivatehint corrects that when they are next activated.
    for (size_t i = 0; i + 1 < gaReminders->size(); ++i) {
      ReminderRow& row = (*gaReminders)[i];
      if (!row.shown) continue;
      row.shown = false;
      if (row.hint && row.hint->isVisible()) row.hint->hide();
    }
  }
  hint->show();
  hint->edt1->setPlainText(QString::fromStdString(rchintvalue));
  show();
  rlhintvisible = true;
}

void myform::rchintvalue_assign(const std::string& text) {
  rchintvalue = text;
  // An empty text hides the note, but a new text does not show it: it only replaces what an
  // existing window displays.
  if (text.empty()) {
    rlhintvisible_assign(false);
  } else if (rohint && rohint->edt1->toPlainText().toStdString() != text) {
    rohint->edt1->setPlainText(QString::fromStdString(text));
  }
}

void myform::rchintcaption_assign(const std::string& text) {
  rchintcaption = text;
  // As with the text, an empty caption hides the note, and a new one only retitles an existing
  // window.
  if (text.empty()) {
    rlhintvisible_assign(false);
  } else if (rohint && rohint->windowTitle().toStdString() != text) {
    rohint->setWindowTitle(QString::fromStdString(text));
  }
}

void myform::msavehinttlhw(const std::string& base) {
  if (!rlhint || !rohint) return;
  const QPoint at =
      ApplyPositionRules(rohint->pos(), rohint->size(), ScreenSizeOf(rohint), MultipleDisplays());
  rohint->move(at);
  // The order is top, left, height, width, colour, which is the order ParseHintTLHW reads. It is
  // written after the move, so the corrected position is the one stored.
  rchinttlhw = std::to_string(at.y()) + "," + std::to_string(at.x()) + "," +
               std::to_string(rohint->height()) + "," + std::to_string(rohint->width()) + "," +
               std::to_string(rohint->rnubackcolor);
  WriteSetting(base + "HintTLHW", rchinttlhw);
}

void myform::mrestorehinttlhw(const std::string& base) {
  rchinttlhw.clear();
  if (!rlhint) return;
  const std::string stored = Trim(ReadSetting(base + "HintTLHW"));
  // A stored text without exactly five fields is dropped, and the next note created then opens at
  // the default size in the owner's colour.
  if (!stored.empty() && std::count(stored.begin(), stored.end(), ',') == 4)
    rchinttlhw = "," + stored + ",";
}

void myform::mhidehints() {
  if (!gaReminders) return;
  for (ReminderRow& row : *gaReminders) {
    if (row.hint && row.hint->isVisible()) {
      row.hint->hide();
      row.shown = false;
    }
  }
}

void myform::mautohint() {
  // The note is not shown here; the REMINDER task is started instead, and only if there is a text
  // and no note is showing.
  if (!rlhint || rlcuestarted) return;
  mgethint();
  if (HintOptions().rlreminderauto && !rchintvalue.empty() && !rlhintvisible)
    StartTimerTask("REMINDER", 100);
}

void myform::mactivatehint() {
  if (!rlhint) {
    mhidehints();
    return;
  }
  if (!rohint) return;  // the first showing comes from the automatic showing
  if (rohint->rlchangeback) rlchangeback = true;
  // The note may have been hidden by its close box, by Esc or by another note without the owner
  // knowing. Without this correction the test below would never show it again.
  if (!rohint->isVisible() && rlhintvisible) rlhintvisible = false;
  mgethint();
  if (HintOptions().rlreminderauto && !rchintvalue.empty() && !rlhintvisible) {
    if (rohint->rlhintclosed) {
      rohint->rlhintclosed = false;  // left hidden this once
    } else {
      rlhintvisible_assign(true);
    }
  }
}

void myform::mreleasehint() {
  if (!rohint) return;
  myhint* hint = rohint;
  rohint = nullptr;
  const bool auto_show = HintOptions().rlreminderauto;
  auto& list = gaReminders;
  // A single row can only be this note's, so the whole list goes, and the later steps find it
  // null.
  if (list && list->size() == 1) {
    list.reset();
  } else if (list) {
    auto it = std::find_if(list->begin(), list->end(),
                           [&](const ReminderRow& r) { return r.hint == hint; });
    if (it != list->end()) {
      *it = {};
      // Only a blank row at the end is removed, so the others keep their places: releasing the
      // second of three notes leaves a gap, and releasing the third then removes just its own row.
      if (it + 1 == list->end()) list->pop_back();
    }
    // Rows left empty by hints released out of order keep the list alive
    // only while some hint remains.
    if (std::all_of(list->begin(), list->end(),
                    [](const ReminderRow& r) { return r.hint == nullptr; })) {
      list.reset();
    }
  }
  if (list) {
    // The released note's row is already blank, so this is true only if another note is showing;
    // then none is brought back.
    const bool any_shown =
        std::any_of(list->begin(), list->end(), [](const ReminderRow& r) { return r.shown; });
    if (!any_shown && auto_show) {
      // The most recent other note that is hidden comes back.
      for (auto r = list->rbegin(); r != list->rend(); ++r) {
        if (r->hint == nullptr || r->shown) continue;
        r->shown = true;
        if (!r->hint->isVisible()) {
          r->hint->show();
          break;
        }
      }
    }
  }
  hint->hide();
  // Detached from the list first, so its destruction touches no row.
  hint->rcuc.clear();
  // Deletion waits for the event loop, as the note may still be handling an event.
  hint->deleteLater();
}

}  // namespace orv::ui
