// Text macros: a text typed into a box by Shift and one key. A host that
// offers macros keeps them here and expands them from mtextmacro.
#pragma once

#include <QString>

#include <map>
#include <utility>

class QWidget;

namespace orv::ui {

class TextMacros {
 public:
  // The macro of Shift + the key of `key_code` in boxes of `kind`
  // (kMacroTextBox, kMacroEditBox); an empty text removes it.
  void Define(int key_code, int kind, const QString& text);
  // The macro's text; empty when there is none.
  QString Find(int key_code, int kind) const;
  // Types the macro into `box` (a line or plain-text edit that is not
  // read-only) at its cursor, replacing the selection. False when there is
  // no macro or the box takes no text: the key then goes its ordinary way.
  bool Expand(int key_code, int kind, QWidget* box) const;

 private:
  std::map<std::pair<int, int>, QString> macros_;
};

}  // namespace orv::ui
