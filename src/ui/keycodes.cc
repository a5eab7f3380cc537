#include "ui/keycodes.h"

#include <QKeyEvent>
#include <QString>

namespace orv::ui {
namespace {

// Codes of a non-printing key: alone, with Shift, with Ctrl, with Alt.
// 0 in a column means the combination has no code of its own and falls back to
// the key alone.
struct KeyRow {
  int qt_key;
  int alone, shift, ctrl, alt;
};

// The runtime's table for the named keys. The Shift codes of the cursor keys are
// those of the numeric keypad digits; several Ctrl codes coincide with
// Ctrl + letter codes.
constexpr KeyRow kKeyTable[] = {
    {Qt::Key_F1, 28, 84, 94, 104},      {Qt::Key_F2, -1, 85, 95, 105},
    {Qt::Key_F3, -2, 86, 96, 106},      {Qt::Key_F4, -3, 87, 97, 107},
    {Qt::Key_F5, -4, 88, 98, 108},      {Qt::Key_F6, -5, 89, 99, 109},
    {Qt::Key_F7, -6, 90, 100, 110},     {Qt::Key_F8, -7, 91, 101, 111},
    {Qt::Key_F9, -8, 92, 102, 112},     {Qt::Key_F10, -9, 93, 103, 113},
    {Qt::Key_F11, 133, 135, 137, 139},  {Qt::Key_F12, 134, 136, 138, 140},
    {Qt::Key_Insert, 22, 22, 146, 162}, {Qt::Key_Home, 1, 55, 29, 151},
    {Qt::Key_Delete, 7, 7, 147, 163},   {Qt::Key_End, 6, 49, 23, 159},
    {Qt::Key_PageUp, 18, 57, 31, 153},  {Qt::Key_PageDown, 3, 51, 30, 161},
    {Qt::Key_Up, 5, 56, 141, 152},      {Qt::Key_Down, 24, 50, 145, 160},
    {Qt::Key_Right, 4, 54, 2, 157},     {Qt::Key_Left, 19, 52, 26, 155},
    {Qt::Key_Escape, 27, 27, 27, 1},    {Qt::Key_Return, 13, 13, 10, 166},
    {Qt::Key_Enter, 13, 13, 10, 166},   {Qt::Key_Backspace, 127, 127, 127, 14},
    {Qt::Key_Tab, 9, 15, 148, 0},       {Qt::Key_Backtab, 15, 15, 148, 0},
    {Qt::Key_Space, 32, 32, 32, 57},
};

// Alt + letter: the keyboard scan code of the letter.
constexpr int kAltLetter[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
// Alt + digit 0..9.
constexpr int kAltDigit[10] = {129, 120, 121, 122, 123, 124, 125, 126, 127, 128};

int ModifierOf(Qt::KeyboardModifiers m) {
  int v = 0;
  if (m & Qt::ShiftModifier) v |= kShiftBit;
  if (m & Qt::ControlModifier) v |= kCtrlBit;
  if (m & Qt::AltModifier) v |= kAltBit;
  return v;
}

bool IsLoneModifier(int k) {
  switch (k) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_ScrollLock:
      return true;
    default:
      return false;
  }
}

}  // namespace

KeyStroke KeyStrokeFrom(int qt_key, Qt::KeyboardModifiers modifiers, const QString& text) {
  if (IsLoneModifier(qt_key)) return {};
  const int mod = ModifierOf(modifiers);
  const bool shift = mod & kShiftBit, ctrl = mod & kCtrlBit, alt = mod & kAltBit;

  for (const KeyRow& row : kKeyTable) {
    if (row.qt_key != qt_key) continue;
    // Ctrl wins over Alt, Alt over Shift (Ctrl+Shift+F5 is Ctrl+F5: 98).
    int code = row.alone;
    if (ctrl && row.ctrl)
      code = row.ctrl;
    else if (alt && row.alt)
      code = row.alt;
    else if (shift && row.shift)
      code = row.shift;
    return {code, mod};
  }

  // Ctrl together with Alt is AltGr on many layouts: what it types is the key.
  const bool altgr_char = ctrl && alt && text.size() == 1 && text.at(0).isPrint();

  if (qt_key >= Qt::Key_A && qt_key <= Qt::Key_Z && !altgr_char) {
    const int index = qt_key - Qt::Key_A;
    if (ctrl) return {index == 'H' - 'A' ? 127 : index + 1, mod};
    if (alt) return {kAltLetter[index], mod};
  }
  if (qt_key >= Qt::Key_0 && qt_key <= Qt::Key_9 && alt && !ctrl) {
    return {kAltDigit[qt_key - Qt::Key_0], mod};
  }
  if (alt && !ctrl && qt_key == Qt::Key_Minus) return {130, mod};
  if (alt && !ctrl && qt_key == Qt::Key_Equal) return {131, mod};

  // Printable keys give the character they type.
  if (!text.isEmpty()) {
    const char32_t c = text.toUcs4().value(0);
    if (c >= 32 && c != 127) return {static_cast<int>(c), mod};
  }
  // Printable key without text (Ctrl held): the key's own character.
  if (qt_key >= 32 && qt_key < 127) {
    int c = qt_key;
    if (c >= 'A' && c <= 'Z' && !shift) c += 'a' - 'A';
    return {c, mod};
  }
  if (qt_key >= 0xa0 && qt_key <= 0xff) return {qt_key, mod};
  return {0, mod};
}

KeyStroke KeyStrokeFrom(const QKeyEvent& event) {
  return KeyStrokeFrom(event.key(), event.modifiers(), event.text());
}

int VirtualKeyFrom(int k) {
  if (k >= Qt::Key_A && k <= Qt::Key_Z) return 'A' + (k - Qt::Key_A);
  if (k >= Qt::Key_0 && k <= Qt::Key_9) return '0' + (k - Qt::Key_0);
  if (k >= Qt::Key_F1 && k <= Qt::Key_F24) return 0x70 + (k - Qt::Key_F1);
  switch (k) {
    case Qt::Key_Backspace:
      return 0x08;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
      return 0x09;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return 0x0D;
    case Qt::Key_Shift:
      return 0x10;
    case Qt::Key_Control:
      return 0x11;
    case Qt::Key_Alt:
      return 0x12;
    case Qt::Key_Pause:
      return 0x13;
    case Qt::Key_CapsLock:
      return 0x14;
    case Qt::Key_Escape:
      return 0x1B;
    case Qt::Key_Space:
      return 0x20;
    case Qt::Key_PageUp:
      return 0x21;
    case Qt::Key_PageDown:
      return 0x22;
    case Qt::Key_End:
      return 0x23;
    case Qt::Key_Home:
      return 0x24;
    case Qt::Key_Left:
      return 0x25;
    case Qt::Key_Up:
      return 0x26;
    case Qt::Key_Right:
      return 0x27;
    case Qt::Key_Down:
      return 0x28;
    case Qt::Key_Insert:
      return 0x2D;
    case Qt::Key_Delete:
      return 0x2E;
    default:
      return 0;
  }
}

KeyStroke VirtualKeyStrokeFrom(const QKeyEvent& event) {
  return {VirtualKeyFrom(event.key()), ModifierOf(event.modifiers())};
}

}  // namespace orv::ui
