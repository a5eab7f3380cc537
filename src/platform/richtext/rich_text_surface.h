// The rich-text surface: a read-only text view that shows a text exhibit
// (RTF, HTML or plain text) in the colours and font size the show window sets.
#pragma once

#include <QColor>
#include <QString>
#include <QTextEdit>

#include "platform/richtext/text_exhibit.h"

namespace orv::richtext {

class RichTextSurface : public QTextEdit {
  Q_OBJECT

 public:
  explicit RichTextSurface(QWidget* parent = nullptr);

  // Loads the file (the control's FileName). A missing, unreadable or empty
  // file leaves the shown text as it was; the result says which it was.
  TextLoadResult SetFileName(const QString& path);
  QString FileName() const { return file_name_; }

  // Default size in points of text that names none (Font.Size).
  void SetFontSize(int points);
  int FontSize() const { return font_size_; }

  // Background and default text colour.
  void SetColors(const QColor& background, const QColor& text);

 signals:
  // The window gives its focus back on each of these.
  void Clicked();
  void DoubleClicked();
  void KeyPressed();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QString file_name_;
  int font_size_ = 8;
  QTextDocument* loaded_ = nullptr;  // the document of the last file, a child of this
};

}  // namespace orv::richtext
