/*
 * Turns the bytes of a general field into something a widget can paint: a picture, a text, or a
 * placeholder with a caption. Setting the data resets the old state, decodes, and records the
 * outcome in one "shown" state; painting only switches on that state and never decodes the field
 * again. A drawing is the exception to painting stored results, since it is rendered afresh
 * whenever the widget's size differs from the cached image. The placeholder image is set
 * separately and survives a change of data.
 */
#include "platform/ole/ole_view.h"

#include <QDir>
#include <QPaintEvent>
#include <QPainter>
#include <cmath>
#include <string_view>

#include "platform/ole/metafile_painter.h"

namespace orv::ole {

namespace {

// Longest side of a rendered drawing; it is stretched to the view afterwards.
constexpr int kMaxDrawingSide = 2048;

// The size a drawing is rendered at: its presentation extent at 96 dpi, else
// its window's extent, kept within bounds.
QSize DrawingSize(const OleObject& object) {
  // HIMETRIC has 2540 units to the inch, so an extent of 5080 x 2540 gives 192 x 96 pixels.
  QSizeF size(object.extent_x * 96.0 / 2540.0, object.extent_y * 96.0 / 2540.0);
  if (size.width() < 1 || size.height() < 1)
    size =
        QSizeF(std::abs(object.drawing.window_extent.x), std::abs(object.drawing.window_extent.y));
  // Last resort when neither the presentation nor the window gives a usable size.
  if (size.width() < 1 || size.height() < 1) size = QSizeF(640, 480);
  if (size.width() > kMaxDrawingSide || size.height() > kMaxDrawingSide)
    size.scale(kMaxDrawingSide, kMaxDrawingSide, Qt::KeepAspectRatio);
  // Scaling a very thin drawing can round a side to 0, as 20000 x 2 becomes 2048 x 0.2; one pixel
  // is the floor.
  return QSize(std::max(1, qRound(size.width())), std::max(1, qRound(size.height())));
}

}  // namespace

QImage PictureOf(const OleObject& object) {
  if (object.content == Content::kDrawing) return RenderWmf(object.drawing, DrawingSize(object));
  if (object.content != Content::kPicture || object.picture.empty()) return {};
  QImage image;
  // Bytes that Qt cannot read leave the image null, which setFieldData turns into the placeholder.
  image.loadFromData(reinterpret_cast<const uchar*>(object.picture.data()),
                     static_cast<int>(object.picture.size()));
  return image;
}

// With this attribute Qt does not erase the background, so paintEvent must fill the whole
// rectangle itself.
OleView::OleView(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }

void OleView::setPlaceholderFile(const QString& path) {
  placeholder_ = QImage(path);
  update();
}

QString OleView::setPlaceholderFolder(const QString& folder) {
  const QDir dir(folder);
  const QString wanted = QString::fromLatin1(kPlaceholderFileName);
  QString path;
  if (dir.exists(wanted)) {
    path = dir.filePath(wanted);
  } else {
    // On a case-sensitive file system the exact name can miss a file that differs only in case, so
    // the folder is searched. Without a match the path stays empty, the image is null and a plain
    // frame is drawn.
    for (const QString& name : dir.entryList(QDir::Files)) {
      if (name.compare(wanted, Qt::CaseInsensitive) == 0) {
        path = dir.filePath(name);
        break;
      }
    }
  }
  setPlaceholderFile(path);
  return path;
}

void OleView::clear() {
  object_ = OleObject();
  status_ = Status::Ok();
  shown_ = Shown::kNothing;
  picture_ = QImage();
  // paintEvent compares only the size of this cache, so a leftover image would be painted for the
  // next object of the same widget size.
  drawing_cache_ = QImage();
  text_.clear();
  caption_.clear();
  update();
}

OleView::Shown OleView::setFieldData(const QByteArray& bytes) {
  clear();
  status_ = DecodeGeneralField(
      std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())), &object_);
  if (status_.ok() &&
      (object_.content == Content::kPicture || object_.content == Content::kDrawing)) {
    picture_ = PictureOf(object_);
    if (!picture_.isNull()) shown_ = Shown::kPicture;
  } else if (status_.ok() && object_.content == Content::kText) {
    // A UTF-8 file says so by its byte-order mark; the others of the era are in
    // the Windows ANSI code page, which Latin-1 shows but for 0x80..0x9F.
    const std::string& t = object_.text;
    if (t.size() >= 3 && t.compare(0, 3, "\xEF\xBB\xBF") == 0)
      text_ = QString::fromUtf8(t.data() + 3, static_cast<qsizetype>(t.size()) - 3);
    else
      text_ = QString::fromLatin1(t.data(), static_cast<qsizetype>(t.size()));
    shown_ = Shown::kText;
  }
  // Reached after a failed decode, for an object with no content, and for a picture that came out
  // null.
  if (shown_ == Shown::kNothing) {
    shown_ = Shown::kPlaceholder;
    caption_ = className();
    if (!object_.file_name.empty())
      caption_ += QStringLiteral("\n") + QString::fromLatin1(object_.file_name);
  }
  update();
  return shown_;
}

void OleView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), palette().color(QPalette::Window));
  switch (shown_) {
    case Shown::kNothing:
      break;
    case Shown::kPicture:
      // The bound control stretches its content to its size. A drawing is
      // rendered at that size, so lines and text stay sharp.
      if (object_.content == Content::kDrawing) {
        // Rendered once per size; repaints at an unchanged size reuse the image.
        if (drawing_cache_.size() != size()) drawing_cache_ = RenderWmf(object_.drawing, size());
        painter.drawImage(0, 0, drawing_cache_);
        break;
      }
      painter.setRenderHint(QPainter::SmoothPixmapTransform);
      painter.drawImage(rect(), picture_);
      break;
    case Shown::kText:
      painter.fillRect(rect(), Qt::white);
      painter.setPen(Qt::black);
      painter.drawText(rect().adjusted(6, 6, -6, -6),
                       Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text_);
      break;
    case Shown::kPlaceholder:
      paintPlaceholder(painter);
      break;
  }
}

void OleView::paintPlaceholder(QPainter& painter) {
  const QFontMetrics metrics(font());
  // Two caption lines at a spacing of 15 reserve 15 * 2 + 4 = 34 pixels at the bottom.
  const int caption_height =
      caption_.isEmpty() ? 0 : metrics.lineSpacing() * (caption_.count('\n') + 1) + 4;
  const QRect area = rect().adjusted(0, 0, 0, -caption_height);
  if (!placeholder_.isNull()) {
    QSize size = placeholder_.size();
    // Only shrinks: 400 x 200 in a 200 x 200 area becomes 200 x 100, while a smaller image keeps
    // its size.
    if (size.width() > area.width() || size.height() > area.height())
      size.scale(area.size(), Qt::KeepAspectRatio);
    const QRect target(area.center().x() - size.width() / 2, area.center().y() - size.height() / 2,
                       size.width(), size.height());
    painter.drawImage(target, placeholder_);
  } else {
    painter.setPen(palette().color(QPalette::Mid));
    // A one-pixel outline reaches one pixel past the rectangle's width and height, so -5 leaves
    // the same margin of 4 as the left and top.
    painter.drawRect(area.adjusted(4, 4, -5, -5));
  }
  if (!caption_.isEmpty()) {
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(QRect(0, area.bottom() + 2, width(), caption_height),
                     Qt::AlignHCenter | Qt::AlignTop, caption_);
  }
}

}  // namespace orv::ole
