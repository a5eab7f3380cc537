/*
 * Checks how Qt key presses become pairs of a key code and a modifier number, and how they become
 * virtual-key codes. A table drives the KeyStrokeFrom overload that takes key, modifiers and text
 * apart; the later tests hand whole QKeyEvent objects to the event overloads, so both ways in are
 * covered. The two translations differ on purpose: Ctrl+F is 6 as a key stroke and 70 as a virtual
 * key.
 */
#include "ui/keycodes.h"

#include <QKeyEvent>
#include <QString>

#include <gtest/gtest.h>

namespace orv::ui {
namespace {

// One row holds the three inputs of KeyStrokeFrom, then the expected result. A code of 0 means
// that the stroke must be invalid, and the modifier column of such a row is not compared.
struct KeyCase {
  const char* name;
  int qt_key;
  Qt::KeyboardModifiers mods;
  // UTF-8 bytes: "\xc3\xa9" is one character, U+00E9, so its row expects 0xe9 and not two codes.
  const char* text;
  // May be negative: F2 is -1, F9 is -8 and F10 is -9, so a test for "greater than 0" would lose
  // real keys.
  int code;
  // A sum of 1 for Shift, 2 for Ctrl and 4 for Alt; Ctrl+Alt gives 6.
  int modifier;
};

constexpr auto kNone = Qt::NoModifier;
constexpr auto kShift = Qt::ShiftModifier;
constexpr auto kCtrl = Qt::ControlModifier;
constexpr auto kAlt = Qt::AltModifier;

// The code alone does not identify a key. Left arrow and Ctrl+S both give 19, and just the
// modifier, 0 or 2, tells them apart; up arrow and Ctrl+E share 5 in the same way.
const KeyCase kCases[] = {
    // Keys the show window and the forms compare.
    {"right arrow", Qt::Key_Right, kNone, "", 4, 0},
    {"left arrow", Qt::Key_Left, kNone, "", 19, 0},
    {"up arrow", Qt::Key_Up, kNone, "", 5, 0},
    {"down arrow", Qt::Key_Down, kNone, "", 24, 0},
    {"shift right arrow", Qt::Key_Right, kShift, "", 54, 1},
    {"shift left arrow", Qt::Key_Left, kShift, "", 52, 1},
    {"ctrl right arrow", Qt::Key_Right, kCtrl, "", 2, 2},
    {"keypad left arrow", Qt::Key_Left, Qt::KeypadModifier, "", 19, 0},
    {"F1", Qt::Key_F1, kNone, "", 28, 0},
    {"F2", Qt::Key_F2, kNone, "", -1, 0},
    {"F9", Qt::Key_F9, kNone, "", -8, 0},
    {"F10", Qt::Key_F10, kNone, "", -9, 0},
    {"F11", Qt::Key_F11, kNone, "", 133, 0},
    {"F12", Qt::Key_F12, kNone, "", 134, 0},
    {"shift F1", Qt::Key_F1, kShift, "", 84, 1},
    {"ctrl F5", Qt::Key_F5, kCtrl, "", 98, 2},
    {"ctrl shift F5", Qt::Key_F5, kCtrl | kShift, "", 98, 3},
    {"alt F4", Qt::Key_F4, kAlt, "", 107, 4},
    {"escape", Qt::Key_Escape, kNone, "\x1b", 27, 0},
    {"return", Qt::Key_Return, kNone, "\r", 13, 0},
    {"keypad enter", Qt::Key_Enter, Qt::KeypadModifier, "\r", 13, 0},
    {"ctrl return", Qt::Key_Return, kCtrl, "", 10, 2},
    {"tab", Qt::Key_Tab, kNone, "\t", 9, 0},
    {"shift tab (backtab)", Qt::Key_Backtab, kShift, "", 15, 1},
    {"backspace", Qt::Key_Backspace, kNone, "\b", 127, 0},
    {"space", Qt::Key_Space, kNone, " ", 32, 0},
    {"home", Qt::Key_Home, kNone, "", 1, 0},
    {"end", Qt::Key_End, kNone, "", 6, 0},
    {"page up", Qt::Key_PageUp, kNone, "", 18, 0},
    {"page down", Qt::Key_PageDown, kNone, "", 3, 0},
    {"delete", Qt::Key_Delete, kNone, "", 7, 0},
    {"insert", Qt::Key_Insert, kNone, "", 22, 0},
    {"ctrl page down", Qt::Key_PageDown, kCtrl, "", 30, 2},
    // Letters: the character code, upper or lower case.
    {"s", Qt::Key_S, kNone, "s", 115, 0},
    {"S with shift", Qt::Key_S, kShift, "S", 83, 1},
    {"S with caps lock", Qt::Key_S, kNone, "S", 83, 0},
    {"slash", Qt::Key_Slash, kNone, "/", 47, 0},
    {"digit 5", Qt::Key_5, kNone, "5", 53, 0},
    {"e acute", Qt::Key_Eacute, kNone, "\xc3\xa9", 0xe9, 0},
    // Ctrl + letter: the control character, some coinciding with named keys.
    {"ctrl F", Qt::Key_F, kCtrl, "\x06", 6, 2},
    {"ctrl F without text", Qt::Key_F, kCtrl, "", 6, 2},
    {"ctrl shift F", Qt::Key_F, kCtrl | kShift, "", 6, 3},
    {"ctrl L", Qt::Key_L, kCtrl, "", 12, 2},
    {"ctrl E", Qt::Key_E, kCtrl, "", 5, 2},
    {"ctrl D", Qt::Key_D, kCtrl, "", 4, 2},
    {"ctrl S", Qt::Key_S, kCtrl, "", 19, 2},
    {"ctrl I", Qt::Key_I, kCtrl, "", 9, 2},
    {"ctrl C", Qt::Key_C, kCtrl, "", 3, 2},
    {"ctrl V", Qt::Key_V, kCtrl, "", 22, 2},
    {"ctrl H", Qt::Key_H, kCtrl, "", 127, 2},
    // Alt + letter or digit: the scan-code values.
    {"alt A", Qt::Key_A, kAlt, "a", 30, 4},
    {"alt Q", Qt::Key_Q, kAlt, "q", 16, 4},
    {"alt Z", Qt::Key_Z, kAlt, "z", 44, 4},
    {"alt 1", Qt::Key_1, kAlt, "1", 120, 4},
    {"alt 0", Qt::Key_0, kAlt, "0", 129, 4},
    // AltGr (Ctrl+Alt) typing a character gives that character.
    {"altgr at sign", Qt::Key_Q, kCtrl | kAlt, "@", 64, 6},
    // Lone modifiers have no code.
    {"shift alone", Qt::Key_Shift, kShift, "", 0, 1},
    {"control alone", Qt::Key_Control, kCtrl, "", 0, 2},
};

TEST(KeyCodes, TableOfKeys) {
  for (const KeyCase& c : kCases) {
    const KeyStroke k = KeyStrokeFrom(c.qt_key, c.mods, QString::fromUtf8(c.text));
    if (c.code == 0) {
      EXPECT_FALSE(k.valid()) << c.name;
    } else {
      // EXPECT and not ASSERT, so one wrong row does not hide the rows after it; the name shows
      // which row failed.
      EXPECT_EQ(k.code, c.code) << c.name;
      EXPECT_EQ(k.modifier, c.modifier) << c.name;
    }
  }
}

TEST(KeyCodes, FromRealKeyEvent) {
  // Built without text, so the code has to come from the key: 98 for F5 with Ctrl, and 2 + 1 = 3
  // for the modifiers.
  QKeyEvent ev(QEvent::KeyPress, Qt::Key_F5, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(KeyStrokeFrom(ev), (KeyStroke{98, 3}));
  QKeyEvent letter(QEvent::KeyPress, Qt::Key_G, Qt::NoModifier, "g");
  EXPECT_EQ(KeyStrokeFrom(letter), (KeyStroke{103, 0}));
}

TEST(KeyCodes, VirtualKeysAsMediaPlayersReportThem) {
  // Letters expect their upper-case code, and a key without a virtual-key code, such as e acute,
  // expects 0.
  struct {
    int qt_key;
    int vk;
  } table[] = {{Qt::Key_A, 65},     {Qt::Key_F, 70},      {Qt::Key_Z, 90},   {Qt::Key_0, 48},
               {Qt::Key_Space, 32}, {Qt::Key_Escape, 27}, {Qt::Key_Tab, 9},  {Qt::Key_Return, 13},
               {Qt::Key_Left, 37},  {Qt::Key_Right, 39},  {Qt::Key_F1, 112}, {Qt::Key_F12, 123},
               {Qt::Key_Eacute, 0}};
  for (const auto& row : table) EXPECT_EQ(VirtualKeyFrom(row.qt_key), row.vk) << row.qt_key;

  // A lower-case letter still reports its upper-case code; Ctrl+F is 70 with modifier 2.
  QKeyEvent f(QEvent::KeyPress, Qt::Key_F, Qt::ControlModifier, "\x06");
  EXPECT_EQ(VirtualKeyStrokeFrom(f), (KeyStroke{70, 2}));
  QKeyEvent s(QEvent::KeyPress, Qt::Key_S, Qt::NoModifier, "s");
  // KeyStrokeFrom gives 115 for the same lower-case s, because it follows the text and this
  // function follows the key.
  EXPECT_EQ(VirtualKeyStrokeFrom(s), (KeyStroke{83, 0}));
}

}  // namespace
}  // namespace orv::ui
