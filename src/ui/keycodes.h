// Key codes as the key handlers compare them.
//
// A key press is turned into a code and a modifier value once, here, and every
// handler compares those numbers instead of Qt key values. The codes follow the
// FoxPro INKEY()/KeyPress convention: letters and printable keys give their
// character code, control keys and Ctrl/Alt combinations give the runtime's
// fixed codes (Right arrow 4, Left arrow 19, F1 28, Ctrl+F 6, Shift+Right 54,
// Ctrl+F5 98 ...). The modifier is the sum of 1 Shift, 2 Ctrl, 4 Alt.
#pragma once

#include <Qt>

class QKeyEvent;
class QString;

namespace orv::ui {

// Modifier bits of KeyStroke::modifier.
inline constexpr int kShiftBit = 1;
inline constexpr int kCtrlBit = 2;
inline constexpr int kAltBit = 4;

// Codes of the keys that handlers name.
namespace key {
inline constexpr int kHome = 1;
inline constexpr int kPageDown = 3;
inline constexpr int kRightArrow = 4;
inline constexpr int kUpArrow = 5;
inline constexpr int kEnd = 6;
inline constexpr int kDel = 7;
inline constexpr int kTab = 9;
inline constexpr int kCtrlEnter = 10;
inline constexpr int kEnter = 13;
inline constexpr int kShiftTab = 15;
inline constexpr int kPageUp = 18;
inline constexpr int kLeftArrow = 19;
inline constexpr int kIns = 22;
inline constexpr int kDownArrow = 24;
inline constexpr int kEsc = 27;
inline constexpr int kF1 = 28;
inline constexpr int kSpace = 32;
inline constexpr int kShiftLeftArrow = 52;
inline constexpr int kShiftRightArrow = 54;
inline constexpr int kBackspace = 127;
// F2..F10 alone are -1..-9; F11 133, F12 134.
inline constexpr int kF9 = -8;
}  // namespace key

struct KeyStroke {
  int code = 0;      // 0: the key has no code (a lone modifier, an unknown key)
  int modifier = 0;  // 1 Shift + 2 Ctrl + 4 Alt

  bool valid() const { return code != 0; }
  bool operator==(const KeyStroke&) const = default;
};

// The code and modifier of a key press. `text` is what the key types (QKeyEvent::text()).
KeyStroke KeyStrokeFrom(int qt_key, Qt::KeyboardModifiers modifiers, const QString& text);
KeyStroke KeyStrokeFrom(const QKeyEvent& event);

// Windows virtual-key code of a Qt key (letters upper case 65-90, digits 48-57,
// Space 32, Esc 27, Tab 9, Enter 13, arrows 37-40, F1-F12 112-123, ...); 0 when
// the key has none. Embedded media players report keys in this form.
int VirtualKeyFrom(int qt_key);

// A key press as a media player reports it: the virtual-key code and the modifier.
KeyStroke VirtualKeyStrokeFrom(const QKeyEvent& event);

}  // namespace orv::ui
