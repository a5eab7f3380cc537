/*
 * Keeps macro texts by key code and box kind and inserts the matching one into a line or
 * plain-text edit.
 */
#include "ui/text_macros.h"

#include <QLineEdit>
#include <QPlainTextEdit>

namespace orv::ui {

void TextMacros::Define(int key_code, int kind, const QString& text) {
  if (text.isEmpty())
    macros_.erase({key_code, kind});
  else
    macros_[{key_code, kind}] = text;
}

QString TextMacros::Find(int key_code, int kind) const {
  auto it = macros_.find({key_code, kind});
  return it == macros_.end() ? QString() : it->second;
}

bool TextMacros::Expand(int key_code, int kind, QWidget* box) const {
  const QString text = Find(key_code, kind);
  // Define never stores an empty text, so empty here can only mean that no macro exists.
  if (text.isEmpty()) return false;
  if (auto* line = qobject_cast<QLineEdit*>(box)) {
    if (line->isReadOnly()) return false;
    line->insert(text);
    return true;
  }
  if (auto* edit = qobject_cast<QPlainTextEdit*>(box)) {
    if (edit->isReadOnly()) return false;
    edit->insertPlainText(text);
    return true;
  }
  // A widget of another class, or a null box, leaves the key unused.
  return false;
}

}  // namespace orv::ui
