#include "platform/richtext/rich_text_surface.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPalette>
#include <QTextDocument>

namespace orv::richtext {

RichTextSurface::RichTextSurface(QWidget* parent) : QTextEdit(parent) {
  setReadOnly(true);
  setUndoRedoEnabled(false);
  setAcceptRichText(true);
  // No tab stop: the show window keeps the keyboard on its focus button.
  setFocusPolicy(Qt::ClickFocus);
  SetFontSize(font_size_);
}

TextLoadResult RichTextSurface::SetFileName(const QString& path) {
  // Read into a fresh document first, so a file that cannot be shown leaves
  // the current text on screen.
  auto* doc = new QTextDocument(this);
  doc->setDefaultFont(document()->defaultFont());
  TextLoadResult result = LoadTextFile(path, doc);
  if (!result.ok) {
    delete doc;
    return result;
  }
  file_name_ = path;
  // The editor deletes only its own first document; the ones set here are ours.
  QTextDocument* previous = loaded_;
  setDocument(doc);
  loaded_ = doc;
  delete previous;
  return result;
}

void RichTextSurface::SetFontSize(int points) {
  font_size_ = points > 0 ? points : 8;
  QFont f = font();
  f.setPointSize(font_size_);
  setFont(f);
  QFont d = document()->defaultFont();
  d.setPointSize(font_size_);
  document()->setDefaultFont(d);
}

void RichTextSurface::SetColors(const QColor& background, const QColor& text) {
  QPalette p = palette();
  p.setColor(QPalette::Base, background);
  p.setColor(QPalette::Window, background);
  p.setColor(QPalette::Text, text);
  setPalette(p);
}

void RichTextSurface::mousePressEvent(QMouseEvent* event) {
  QTextEdit::mousePressEvent(event);
  emit Clicked();
}

void RichTextSurface::mouseDoubleClickEvent(QMouseEvent* event) {
  QTextEdit::mouseDoubleClickEvent(event);
  emit DoubleClicked();
}

void RichTextSurface::keyPressEvent(QKeyEvent* event) {
  QTextEdit::keyPressEvent(event);
  emit KeyPressed();
}

}  // namespace orv::richtext
