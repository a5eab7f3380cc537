/*
 * Colours a window and the controls inside it according to the scheme settings. setpagecolor
 * settles one background and one list colour, then walks the containers from the window inwards;
 * getpagecolor lets the user pick a colour and applies it through setpagecolor. Between these
 * steps colours travel as plain numbers with red in the lowest byte, and ColorNumberOf and
 * ColorOfNumber convert them from and to QColor. The picked colour is handed back to the caller
 * and not stored here.
 */
#include "ui/color_schemes.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QListView>
#include <QPalette>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>

#include <algorithm>
#include <deque>
#include <utility>

#include "app/forgery_app.h"
#include "app/globals.h"
#include "locale/lookup.h"
#include "ui/compound_controls.h"
#include "ui/controls.h"
#include "ui/message_box.h"
#include "ui/myform.h"
#include "ui/str2arr.h"

namespace orv::ui {
namespace {

// The person windows of the larger application, the only ones whose lists
// take the list colour when list colours are for the layout only.
bool IsPersonWindow(const QWidget* window) {
  static const char* const kNames[] = {"FRMDETAILS", "FRMEXPLORER",    "FRMCHILDREN", "FRMSIBLING",
                                       "FRMFOCUS",   "FRMPERSONIMAGE", "FRMFLAGS"};
  // The name is upper-cased before the comparison, so entries of the list must be in upper case.
  const QString name = window->objectName().toUpper();
  return std::any_of(std::begin(kNames), std::end(kNames),
                     [&](const char* n) { return name == n; });
}

// Changes one role in a copy of the palette, which leaves the other roles as they were. Qt does
// not paint a child widget's Window colour by itself, hence `fill` for those that must show it;
// false leaves the present fill setting alone.
void SetBackground(QWidget* w, const QColor& c, bool fill) {
  QPalette p = w->palette();
  p.setColor(QPalette::Window, c);
  w->setPalette(p);
  if (fill) w->setAutoFillBackground(true);
}

// Item views paint their background with the Base role, so setting Window as above would not
// colour the rows.
void SetListBackground(QWidget* w, const QColor& c) {
  QPalette p = w->palette();
  p.setColor(QPalette::Base, c);
  w->setPalette(p);
  w->update();
}

// isHidden reports an explicit hide only, so the answer is also right before the window is first
// shown.
bool ShowsTabs(const QTabWidget* frame) { return frame->tabBar() && !frame->tabBar()->isHidden(); }

// A control that holds other controls and is walked as a container: the
// framework's container (not its option group) or a plain panel.
bool IsContainer(const QWidget* w) {
  // Option groups are ruled out first because setpagecolor colours them and their buttons in its
  // own branch.
  if (qobject_cast<const myoptiongroup*>(w)) return false;
  if (qobject_cast<const mycontainer*>(w) || qobject_cast<const QGroupBox*>(w)) return true;
  // The class name is compared exactly because labels and item views also derive from QFrame; a
  // cast would take them for panels.
  const char* cls = w->metaObject()->className();
  return qstrcmp(cls, "QWidget") == 0 || qstrcmp(cls, "QFrame") == 0;
}

// The direct controls of a container (child widgets that are not windows).
QList<QWidget*> DirectControls(QWidget* container) {
  QList<QWidget*> out;
  for (QObject* o : container->children()) {
    // The children of a widget include layouts and other objects that are not widgets, for which
    // the cast gives null.
    auto* w = qobject_cast<QWidget*>(o);
    if (w && !w->isWindow()) out.push_back(w);
  }
  return out;
}

}  // namespace

// Red 255, green 128, blue 0 gives 255 + 256 * 128 = 33023. Alpha is not part of the number.
int ColorNumberOf(const QColor& c) { return c.red() + 256 * c.green() + 65536 * c.blue(); }

QColor ColorOfNumber(int n) { return QColor(n & 0xFF, (n >> 8) & 0xFF, (n >> 16) & 0xFF); }

int SystemColorNumber(int index) {
  const QPalette p = QApplication::palette();
  QPalette::ColorRole role = QPalette::Button;
  switch (index) {
    case kColorWindow:
      role = QPalette::Base;
      break;
    case kColorWindowText:
      role = QPalette::Text;
      break;
    case kColorHighlight:
      role = QPalette::Highlight;
      break;
    case kColorHighlightText:
      role = QPalette::HighlightedText;
      break;
    case kColorButtonShadow:
      role = QPalette::Dark;
      break;
    case kColorButtonText:
      role = QPalette::ButtonText;
      break;
    default:
      role = QPalette::Button;
      break;
  }
  // The active group is named so that the result does not depend on which window has the focus.
  return ColorNumberOf(p.color(QPalette::Active, role));
}

// Splits the number by division: 33023 gives "255,128,0". The number must not be negative, or the
// remainders would be negative too.
std::string color2RGB(int color) {
  const int red = color % 256;
  const int green = (color % 65536) / 256;
  const int blue = color / 65536;
  return std::to_string(red) + "," + std::to_string(green) + "," + std::to_string(blue);
}

QColor Darkened(const QColor& c, int step) {
  return QColor(std::max(0, c.red() - step), std::max(0, c.green() - step),
                std::max(0, c.blue() - step));
}

std::string SchemeBackKey(const QWidget* window) {
  // The base form writes the colour under its key base; reading it under the
  // same key keeps a window with rcnl from losing its colour.
  if (const auto* f = qobject_cast<const myform*>(window)) return f->KeyBase() + "SchemeBack";
  return window->objectName().trimmed().toStdString() + "SchemeBack";
}

// Modes 1 and 2 settle the colour for all windows and ignore `new_color`. In other modes
// `new_color` wins, then the colour stored for the window, then the button face. Results from text
// or settings are clamped to 16777215, which is white, the largest number of three full bytes.
int SchemeBackgroundColor(const QWidget* window, const std::string& new_color,
                          const ColorSchemeSettings& s) {
  if (s.rnbackgroundcolormode == 1) return SystemColorNumber(kColorButtonFace);
  if (s.rnbackgroundcolormode == 2) return std::clamp(s.rnbackgroundcolor, 0, 16777215);
  if (!new_color.empty()) return std::clamp(static_cast<int>(NumericValue(new_color)), 0, 16777215);
  std::string stored;
  if (const auto* f = qobject_cast<const myform*>(window))
    stored = f->ReadSetting(SchemeBackKey(window));
  if (stored.empty()) return SystemColorNumber(kColorButtonFace);
  return std::clamp(static_cast<int>(NumericValue(stored)), 0, 16777215);
}

int SchemeListColor(const ColorSchemeSettings& s) {
  return s.rnlistcolormode == 2 ? std::clamp(s.rnlistcolor, 0, 16777215)
                                : SystemColorNumber(kColorWindow);
}

void setpagecolor(QWidget* window, const std::string& new_color, const ColorSchemeSettings& s) {
  if (window == nullptr) return;
  const QColor background = ColorOfNumber(SchemeBackgroundColor(window, new_color, s));
  const QColor list = ColorOfNumber(SchemeListColor(s));
  const bool lists_left_alone = s.rllistcolorlayoutonly && !IsPersonWindow(window);

  // A child shows its container's colour unless it has its own: the shadow
  // shapes, which keep theirs, get their present colour as their own first.
  for (myshape* shape : window->findChildren<myshape*>()) {
    if (shape->objectName().toUpper() == "SHPSHADOW")
      SetBackground(shape, shape->palette().color(QPalette::Window), false);
  }

  // Each entry pairs a container with the plain colour, before any darkening.
  std::deque<std::pair<QWidget*, QColor>> work{{window, background}};
  while (!work.empty()) {
    auto [container, colour] = work.front();
    work.pop_front();
    const QList<QWidget*> controls = DirectControls(container);
    const bool darken = std::any_of(controls.begin(), controls.end(), [](QWidget* w) {
      auto* frame = qobject_cast<QTabWidget*>(w);
      return frame && ShowsTabs(frame);
    });
    // A container that directly holds a tab frame with visible tabs is painted darker, which sets
    // the pages off from it. Its children are still given the plain colour, so the shade does not
    // deepen from level to level.
    SetBackground(container, darken ? Darkened(colour) : colour, true);

    for (QWidget* w : controls) {
      if (auto* frame = qobject_cast<QTabWidget*>(w)) {
        // The frame itself is not coloured; its pages are queued and treated as containers of
        // their own.
        for (int i = 0; i < frame->count(); ++i) work.emplace_back(frame->widget(i), colour);
      } else if (auto* group = qobject_cast<myoptiongroup*>(w)) {
        SetBackground(group, colour, true);
        for (QRadioButton* b : group->buttons) SetBackground(b, colour, false);
      } else if (IsContainer(w)) {
        work.emplace_back(w, colour);
      } else if (qobject_cast<myshape*>(w) && w->objectName().toUpper() == "SHPSHADOW") {
        // The shadow shape keeps its own colour.
      } else if (qobject_cast<myshape*>(w) || qobject_cast<QRadioButton*>(w) ||
                 qobject_cast<QCheckBox*>(w) ||
                 (qobject_cast<QLabel*>(w) && !qobject_cast<myimage*>(w))) {
        // Pictures are excluded from the label test and so keep their palette.
        SetBackground(w, colour, false);
      } else if (lists_left_alone) {
        // Lists keep their colours outside the person windows.
      } else if (qobject_cast<QTableView*>(w) || qobject_cast<QListView*>(w)) {
        SetListBackground(w, list);
      }
    }
  }
}

bool getpagecolor(QWidget* window, std::optional<int> old_color, ColorSchemeSettings* settings,
                  int* chosen) {
  if (window == nullptr) return false;
  // Missing settings count as customizing being switched off, so the user gets the explanation and
  // nothing changes.
  if (settings == nullptr || settings->rnbackgroundcolormode < 3) {
    MessageBox2(
        locale::I(
            "In order to customize the background color of individual windows, you must first "
            "enable that feature from File > Preference > Program Options > Colors > Customize "
            "each window."),
        DefaultMessageTitle());
    return false;
  }
  // Modes above 3 are brought down to 3, and this stays so even when the user then cancels.
  settings->rnbackgroundcolormode = 3;
  // Without `old_color` the dialog starts from the window's present palette, which is the darkened
  // shade when the window holds visible tabs.
  const int old = old_color ? *old_color : ColorNumberOf(window->palette().color(QPalette::Window));
  int picked = old;
  if (!app::presenter().ChooseColor(old, &picked) || picked < 0) return false;
  // The number goes over as text, the same form as a stored setting. Mode 3 makes
  // SchemeBackgroundColor accept it.
  setpagecolor(window, std::to_string(picked), *settings);
  if (chosen) *chosen = picked;
  return true;
}

}  // namespace orv::ui
