#include "platform/imaging/image_decoder.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QImageIOHandler>
#include <QImageReader>
#include <QMetaObject>
#include <QThreadPool>

#include <algorithm>
#include <cmath>

#include "platform/file/file.h"

namespace orv::imaging {
namespace {

bool SwapsAxes(QImageIOHandler::Transformations t) {
  return t.testFlag(QImageIOHandler::TransformationRotate90);
}

// EXIF orientation number of a reader's transformation.
int OrientationOf(QImageIOHandler::Transformations t) {
  using T = QImageIOHandler;
  switch (static_cast<int>(t)) {
    case T::TransformationNone:
      return 1;
    case T::TransformationMirror:
      return 2;
    case T::TransformationRotate180:
      return 3;
    case T::TransformationFlip:
      return 4;
    case T::TransformationFlipAndRotate90:
      return 5;
    case T::TransformationRotate90:
      return 6;
    case T::TransformationMirrorAndRotate90:
      return 7;
    case T::TransformationRotate270:
      return 8;
  }
  return 1;
}

// `content` fitted into `box` keeping the aspect ratio, at least 1 x 1.
QSize FitInto(const QSize& content, const QSize& box) {
  if (content.isEmpty() || box.isEmpty()) return {};
  const double k = std::min(static_cast<double>(box.width()) / content.width(),
                            static_cast<double>(box.height()) / content.height());
  QSize fit(std::max(1, static_cast<int>(std::lround(content.width() * k))),
            std::max(1, static_cast<int>(std::lround(content.height() * k))));
  // The window rounds its own fit; a box within one percent of ours is the same
  // picture and is filled, so no hairline of background shows at its edge.
  if (std::abs(fit.width() - box.width()) * 100 <= box.width() &&
      std::abs(fit.height() - box.height()) * 100 <= box.height()) {
    fit = box;
  }
  return fit;
}

// JPEG decodes fastest at 1/1, 1/2, 1/4 or 1/8 of its size, where the
// decoder drops detail in the DCT and needs no scaler of its own. The
// smallest of those at least as large as `target` is decoded and then scaled
// smoothly to `target`.
QSize JpegDecodeSize(const QByteArray& format, const QSize& content, const QSize& target) {
  if (format != "jpeg" && format != "jpg") return target;
  for (int k : {8, 4, 2}) {
    const QSize scaled((content.width() + k - 1) / k, (content.height() + k - 1) / k);
    if (scaled.width() >= target.width() && scaled.height() >= target.height()) return scaled;
  }
  return target;
}

// Opens `path` through the file layer's routine (a FIFO or device is refused
// without blocking) and hands the descriptor to *file, which closes it.
bool OpenPicture(const QString& path, QFile* file, QString* error) {
  intptr_t handle = 0;
  const Status s = file::OpenRegularFile(file::PathFromUtf16(path.toStdU16String()),
                                         file::OpenMode::kRead, &handle);
  if (!s.ok()) {
    *error = QString::fromStdString(s.text());
    return false;
  }
#ifdef _WIN32
  // QFile takes a C runtime descriptor on Windows; the check above was the
  // point, so the reader opens the path itself.
  file::CloseRegularFile(handle);
  file->setFileName(path);
  if (file->open(QIODevice::ReadOnly)) return true;
#else
  if (file->open(static_cast<int>(handle), QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
    return true;
  file::CloseRegularFile(handle);
#endif
  *error = file->errorString();
  return false;
}

}  // namespace

QString PictureCeilingError(const QString& file, const QSize& size) {
  if (qint64{size.width()} * size.height() <= kMaxPicturePixels) return {};
  return QStringLiteral("%1: %2 x %3 pixels, more than the %4 pixels a picture may have")
      .arg(file)
      .arg(size.width())
      .arg(size.height())
      .arg(kMaxPicturePixels);
}

QSize DecodeKey::DeviceSize() const {
  return QSize(static_cast<int>(std::lround(size.width() * dpr)),
               static_cast<int>(std::lround(size.height() * dpr)));
}

size_t qHash(const DecodeKey& key, size_t seed) {
  return qHashMulti(seed, key.file, key.region.x(), key.region.y(), key.region.width(),
                    key.region.height(), key.upright, key.size.width(), key.size.height(), key.dpr,
                    key.stretch);
}

ImageFileInfo ReadImageFileInfo(const QString& file, bool upright) {
  ImageFileInfo info;
  QFile device;
  if (!OpenPicture(file, &device, &info.error)) return info;
  QImageReader reader(&device);
  reader.setAutoTransform(false);
  const QSize size = reader.size();
  if (!size.isValid() || size.isEmpty()) {
    info.error = reader.errorString();
    return info;
  }
  info.ok = true;
  info.orientation = OrientationOf(reader.transformation());
  info.size = (upright && SwapsAxes(reader.transformation())) ? size.transposed() : size;
  return info;
}

QImage DecodeForDisplay(const DecodeKey& key, QString* error) {
  QFile device;
  QString open_error;
  if (!OpenPicture(key.file, &device, &open_error)) {
    if (error) *error = open_error;
    return {};
  }
  QImageReader reader(&device);
  reader.setAutoTransform(false);
  const QSize stored = reader.size();
  if (!stored.isValid() || stored.isEmpty()) {
    if (error) *error = reader.errorString();
    return {};
  }
  if (const QString refused = PictureCeilingError(key.file, stored); !refused.isEmpty()) {
    if (error) *error = refused;
    return {};
  }
  const QSize box = key.DeviceSize();
  if (box.isEmpty()) {
    if (error) *error = QStringLiteral("nothing to paint: empty size");
    return {};
  }

  // A region is in stored pixels; one outside the picture shows the whole picture.
  QRect content(QPoint(0, 0), stored);
  const bool has_region = !key.region.isNull();
  if (has_region) {
    const QRect clipped = key.region.intersected(content);
    if (!clipped.isEmpty()) content = clipped;
  }
  const bool turn = key.upright && !has_region;
  const QImageIOHandler::Transformations transform =
      turn ? reader.transformation() : QImageIOHandler::TransformationNone;
  const bool swap = SwapsAxes(transform);

  const QSize shown_content = swap ? content.size().transposed() : content.size();
  const QSize target = key.stretch ? box : FitInto(shown_content, box);
  const QSize decode_size = swap ? target.transposed() : target;

  if (content != QRect(QPoint(0, 0), stored)) reader.setClipRect(content);
  reader.setScaledSize(JpegDecodeSize(reader.format(), content.size(), decode_size));
  reader.setAutoTransform(turn);
  QImage image = reader.read();
  if (image.isNull()) {
    if (error) *error = reader.errorString();
    return {};
  }
  if (image.size() != target) {
    // The JPEG fraction above, or a plugin that ignores the scaled size. The
    // image is upright by now, as `target` is.
    image = image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  }
  const QImage::Format format =
      image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
  if (image.format() != format) image.convertTo(format);
  image.setDevicePixelRatio(1.0);
  return image;
}

ImageDecoder::ImageDecoder(QObject* parent, int max_entries, qint64 max_bytes)
    : QObject(parent),
      pool_(new QThreadPool(this)),
      max_entries_(std::max(1, max_entries)),
      max_bytes_(std::max<qint64>(1, max_bytes)) {
  qRegisterMetaType<DecodeKey>();
  pool_->setMaxThreadCount(2);
}

ImageDecoder::~ImageDecoder() {
  // Workers post back to this object; none may outlive it.
  pool_->waitForDone();
}

QImage ImageDecoder::Cached(const DecodeKey& key) {
  for (auto it = lru_.begin(); it != lru_.end(); ++it) {
    if (it->key == key) {
      lru_.splice(lru_.begin(), lru_, it);
      lru_.front().asked = ++asked_;
      return lru_.front().image;
    }
  }
  return {};
}

QImage ImageDecoder::Request(const DecodeKey& key) {
  QImage cached = Cached(key);
  if (!cached.isNull()) {
    ++hit_count_;
    return cached;
  }
  Start(key, true);
  return {};
}

void ImageDecoder::Prefetch(const DecodeKey& key) {
  if (key.file.isEmpty() || key.DeviceSize().isEmpty()) return;
  if (!Cached(key).isNull()) return;
  Start(key, false);
}

void ImageDecoder::Start(const DecodeKey& key, bool notify) {
  auto it = pending_.find(key);
  if (it != pending_.end()) {
    it->notify = it->notify || notify;
    it->asked = ++asked_;
    return;
  }
  pending_.insert(key, Pending{notify, ++asked_});
  ++decode_count_;
  pool_->start([this, key] {
    QString error;
    QImage image = DecodeForDisplay(key, &error);
    QMetaObject::invokeMethod(
        this, [this, key, image, error] { Finished(key, image, error); }, Qt::QueuedConnection);
  });
}

void ImageDecoder::Finished(const DecodeKey& key, const QImage& image, const QString& error) {
  const Pending pending = pending_.take(key);
  if (image.isNull()) {
    if (pending.notify) {
      const bool first = !failed_files_.contains(key.file);
      failed_files_.insert(key.file);
      emit Failed(key, error, first);
    }
    return;
  }
  Insert(key, image, pending.asked);
  if (pending.notify) emit Decoded(key, image);
}

void ImageDecoder::Insert(const DecodeKey& key, const QImage& image, quint64 asked) {
  for (auto it = lru_.begin(); it != lru_.end(); ++it) {
    if (it->key == key) {
      cached_bytes_ -= it->image.sizeInBytes();
      lru_.erase(it);
      break;
    }
  }
  // Decodes end in any order (two workers, and a thread may start late);
  // the picture takes its place by when it was asked for.
  auto place =
      std::find_if(lru_.begin(), lru_.end(), [asked](const Entry& e) { return e.asked < asked; });
  lru_.insert(place, Entry{key, image, asked});
  cached_bytes_ += image.sizeInBytes();
  while (lru_.size() > 1 &&
         (static_cast<int>(lru_.size()) > max_entries_ || cached_bytes_ > max_bytes_)) {
    cached_bytes_ -= lru_.back().image.sizeInBytes();
    lru_.pop_back();
  }
}

void ImageDecoder::WaitForIdle() {
  pool_->waitForDone();
  // Deliver the results the workers posted, so the caller sees them now.
  QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}

void ImageDecoder::Clear() {
  lru_.clear();
  cached_bytes_ = 0;
}

}  // namespace orv::imaging
