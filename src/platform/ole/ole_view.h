// The surface of an embedded document: shows what the decoder found in a
// general field, stretched to the widget, or the placeholder picture with the
// object's class name.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QWidget>

#include "platform/ole/ole_object.h"

namespace orv::ole {

// The picture of a decoded object, or a null image when it has none or the
// bytes do not decode.
QImage PictureOf(const OleObject& object);

class OleView : public QWidget {
  Q_OBJECT

 public:
  // What the view shows now.
  enum class Shown { kNothing, kPicture, kText, kPlaceholder };

  explicit OleView(QWidget* parent = nullptr);

  // The placeholder picture's file name in the media folder.
  static constexpr const char* kPlaceholderFileName = "OLE0.bmp";

  // The placeholder picture; a missing or unreadable file leaves a drawn frame
  // in its place.
  void setPlaceholderFile(const QString& path);
  // The placeholder picture "OLE0.bmp" of `folder`, its name matched without
  // regard to case (show sets come from Windows). Returns the file used, or an
  // empty text when the folder has none.
  QString setPlaceholderFolder(const QString& folder);

  // Shows the object in a general field's bytes (the memo block's payload).
  // Malformed bytes show the placeholder. Returns what is shown.
  Shown setFieldData(const QByteArray& bytes);
  // Shows nothing.
  void clear();

  Shown shown() const { return shown_; }
  const OleObject& object() const { return object_; }
  // The class name under the placeholder ("Word.Document.8"); empty if unknown.
  QString className() const { return QString::fromLatin1(object_.class_name); }
  QString caption() const { return caption_; }
  const QImage& picture() const { return picture_; }
  QString text() const { return text_; }
  // Status of the last decoding; not ok for malformed bytes.
  const Status& decodeStatus() const { return status_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void paintPlaceholder(QPainter& painter);

  OleObject object_;
  Status status_;
  Shown shown_ = Shown::kNothing;
  QImage picture_;
  QImage placeholder_;
  QImage drawing_cache_;  // the drawing rendered at the view's size
  QString text_;
  QString caption_;  // the text under the placeholder
};

}  // namespace orv::ole
