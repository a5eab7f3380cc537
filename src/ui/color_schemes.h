// Window colour schemes: a window's background colour painted through all
// its containers, lists and grids in the list colour, the user's choice of a
// window's colour, and the split of a colour number into its parts.
//
// Colour numbers are red + 256 * green + 65536 * blue (0 to 16777215).
#pragma once

#include <QColor>
#include <QWidget>

#include <optional>
#include <string>

namespace orv::ui {

// System colours by their Windows index, read from the application palette.
inline constexpr int kColorWindow = 5;  // window background: lists and grids
inline constexpr int kColorWindowText = 8;
inline constexpr int kColorHighlight = 13;
inline constexpr int kColorHighlightText = 14;
inline constexpr int kColorButtonFace = 15;  // button face: window backgrounds
inline constexpr int kColorButtonShadow = 16;
inline constexpr int kColorButtonText = 18;

// The colour number of a system colour (GetSysColor); unknown indexes give
// the button face.
int SystemColorNumber(int index);

int ColorNumberOf(const QColor& c);
QColor ColorOfNumber(int number);

// The red, green and blue parts in decimal joined by commas: 65535 gives "255,255,0".
std::string color2RGB(int color);

// Each part reduced by `step`, never below 0.
QColor Darkened(const QColor& c, int step = 20);

// The application's colour settings. The viewer's application object defines
// none of them: windows then take their stored colour or the button face,
// lists the system window colour, and the chooser refuses.
struct ColorSchemeSettings {
  int rnbackgroundcolormode = 0;  // 1 button face, 2 rnbackgroundcolor, 3 each window its own
  int rnbackgroundcolor = 0;
  int rnlistcolormode = 0;  // 2: lists in rnlistcolor
  int rnlistcolor = 0;
  bool rllistcolorlayoutonly = false;  // list colours only on the person windows
};

// The background colour `window` gets (first match): mode 1 the button face,
// mode 2 the application's colour, a given new colour, the stored
// name + "SchemeBack" of the window's section, else the button face.
int SchemeBackgroundColor(const QWidget* window, const std::string& new_color,
                          const ColorSchemeSettings& s);
// The colour of lists and grids.
int SchemeListColor(const ColorSchemeSettings& s);

// Paints `window` and everything in it breadth first: containers take the
// colour, darkened where they hold a page frame that shows tabs (its pages
// take it undarkened); labels, option and check boxes and shapes take it
// (a shape named SHPSHADOW keeps its own); grids and list boxes take the list
// colour. Text boxes, edit boxes, combo boxes and buttons keep theirs.
void setpagecolor(QWidget* window, const std::string& new_color = {},
                  const ColorSchemeSettings& s = {});

// Lets the user choose `window`'s background colour, starting from `old_color`
// (the window's present one when nullopt). Refuses with a message unless
// each window keeps its own colour (mode 3; `settings` is null when the
// application defines no colour settings). True when a colour was chosen
// and painted; it is then in `chosen` when given.
bool getpagecolor(QWidget* window, std::optional<int> old_color, ColorSchemeSettings* settings,
                  int* chosen = nullptr);

// The settings key of a window's own colour: its key base (a base form's
// rcnl when set, else the object name) + "SchemeBack".
std::string SchemeBackKey(const QWidget* window);

}  // namespace orv::ui
