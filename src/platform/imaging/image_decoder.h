// Decoding pictures at display size, off the UI thread, with a small cache.
//
// The surface asks for a picture as a DecodeKey: the file, the region of it to
// show, whether to turn it upright by its EXIF orientation, and the logical
// size and device pixel ratio it will be painted at. A worker decodes it at
// exactly that device size (QImageReader::setScaledSize lets JPEG decode at a
// fraction of its stored size) and the result comes back to the UI thread by
// a queued signal. The cache keeps a few such display-size pictures, never the
// originals, bounded in count and bytes, so a show looping for hours stays
// flat in memory. Prefetching the next and the previous frame makes a step
// find its picture ready.
#pragma once

#include <QColor>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QRect>
#include <QSet>
#include <QSize>
#include <QString>

#include <list>

class QThreadPool;

namespace orv::imaging {

// What one decoded picture is: the cache key and the decode order in one.
struct DecodeKey {
  QString file;
  QRect region;          // part of the stored picture, in its stored pixels; null = all
  bool upright = false;  // apply the EXIF orientation (only without region)
  QSize size;            // logical size to paint at (the picture is fitted into it)
  qreal dpr = 1.0;       // device pixel ratio of the screen
  bool stretch = false;  // fill the whole size instead of keeping the aspect ratio

  // Device-pixel size the picture is decoded to.
  QSize DeviceSize() const;
  bool operator==(const DecodeKey& other) const = default;
};
size_t qHash(const DecodeKey& key, size_t seed = 0);

// The most pixels a stored picture may have. Its size is read from the
// header and a larger one is refused before any decoding: a 30000 x 30000
// PNG of a few kilobytes would take seconds and gigabytes to decode, only
// to be shown at screen size. 2^27 pixels leave room for any camera's and
// most panoramas' pictures.
inline constexpr qint64 kMaxPicturePixels = qint64{1} << 27;
// Empty when a picture of `size` (read from the header of `file`) may be
// decoded; otherwise the refusal, naming the file and its size.
QString PictureCeilingError(const QString& file, const QSize& size);

// Size of a picture without decoding it (the imaging control's GetFileInfo).
struct ImageFileInfo {
  bool ok = false;
  QSize size;           // stored size, or the upright size when asked
  int orientation = 1;  // EXIF orientation 1 ... 8 (1 = as stored)
  QString error;        // why it cannot be read, when !ok
};
ImageFileInfo ReadImageFileInfo(const QString& file, bool upright);

// Decodes `key` synchronously (thread-safe; the worker's and the benchmark's
// entry point). The result is the content (region or whole picture) fitted into
// key.DeviceSize() keeping its aspect ratio (a fit within one percent of the
// box fills it), in device pixels with ratio 1. A null image with `error` set
// on failure (also for a picture over kMaxPicturePixels, and for anything that
// is not a regular file: every picture is opened through the file layer's
// routine, so a FIFO in the media folder never blocks a worker).
QImage DecodeForDisplay(const DecodeKey& key, QString* error);

class ImageDecoder : public QObject {
  Q_OBJECT

 public:
  // Keeps at most `max_entries` pictures and `max_bytes` bytes of them.
  explicit ImageDecoder(QObject* parent = nullptr, int max_entries = 6,
                        qint64 max_bytes = 192ll << 20);
  ~ImageDecoder() override;

  // The cached picture for `key`, or a null image. Never decodes.
  QImage Cached(const DecodeKey& key);

  // Asks for `key`: emits Decoded (or Failed) once it is ready. When the cache
  // holds it, returns it at once and emits nothing. A key already being decoded
  // is not decoded twice.
  QImage Request(const DecodeKey& key);

  // Decodes `key` into the cache in the background; no signal.
  void Prefetch(const DecodeKey& key);

  // Blocks until no decode is running, then delivers their results (tests,
  // benchmarks, the offscreen renderer).
  void WaitForIdle();

  // Drops every cached picture.
  void Clear();

  int decode_count() const { return decode_count_; }  // decodes started
  int hit_count() const { return hit_count_; }        // requests served from the cache
  qint64 cached_bytes() const { return cached_bytes_; }
  int cached_entries() const { return static_cast<int>(lru_.size()); }

 signals:
  void Decoded(const orv::imaging::DecodeKey& key, const QImage& image);
  // `first_report` is true the first time a file fails (the caller logs it once).
  void Failed(const orv::imaging::DecodeKey& key, const QString& error, bool first_report);

 private:
  void Start(const DecodeKey& key, bool notify);
  void Finished(const DecodeKey& key, const QImage& image, const QString& error);
  void Insert(const DecodeKey& key, const QImage& image, quint64 asked);

  // Recency is the order in which pictures were asked for, not the order in
  // which their decodes end: a slow decode asked for long ago must not push
  // out the picture asked for just now.
  struct Entry {
    DecodeKey key;
    QImage image;
    quint64 asked = 0;  // the last time it was asked for (a tick of asked_)
  };
  struct Pending {
    bool notify = false;
    quint64 asked = 0;
  };

  QThreadPool* pool_;
  int max_entries_;
  qint64 max_bytes_;
  std::list<Entry> lru_;  // most recently asked for first
  QHash<DecodeKey, Pending> pending_;
  quint64 asked_ = 0;  // ticks once for every picture asked for
  QSet<QString> failed_files_;
  qint64 cached_bytes_ = 0;
  int decode_count_ = 0;
  int hit_count_ = 0;
};

}  // namespace orv::imaging

Q_DECLARE_METATYPE(orv::imaging::DecodeKey)
