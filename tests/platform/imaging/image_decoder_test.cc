/*
 * Checks how a picture file becomes a display image, first through the plain functions and then
 * through the caching decoder. ReadImageFileInfo and DecodeForDisplay are called directly with a
 * DecodeKey, and their size, orientation, colours and error text are compared with known test
 * pictures. The later tests send the same keys through ImageDecoder with Request or Prefetch, call
 * WaitForIdle, and only then read its counters, cache and signal spies. That order matters because
 * decoding runs on workers and a first Request returns a null image. Broken, oversized and
 * non-regular files go through the same entry points and must end as failures with a message.
 */
#include "platform/imaging/image_decoder.h"

#include <QBuffer>
#include <QFile>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "../../support/png_claiming.h"
#include "test_images.h"

namespace orv::imaging {
namespace {

using testing::Near;
using testing::Quadrants;
using testing::Save;

// Each test gets a fresh fixture and so its own temporary folder, which QTemporaryDir removes with
// everything written into it. No picture file carries over from one test to the next.
class DecoderTest : public ::testing::Test {
 protected:
  QTemporaryDir dir_;
  QString Png(int w, int h, QRect yellow = QRect()) {
    // The name is built from the size alone (400 by 300 gives q400x300.png), so two calls with the
    // same size name the same path even if their yellow rectangles differ.
    return Save(dir_.path(), QString("q%1x%2.png").arg(w).arg(h), Quadrants(w, h, yellow), "PNG");
  }
  // Fills in the file, box, region and ratio only. Tests that depend on stretch or upright set
  // those on the returned key themselves.
  static DecodeKey Key(const QString& file, QSize size, QRect region = QRect(), qreal dpr = 1.0) {
    DecodeKey key;
    key.file = file;
    key.size = size;
    key.region = region;
    key.dpr = dpr;
    return key;
  }
};

TEST_F(DecoderTest, DecodesTheContentFittedIntoTheDeviceSize) {
  const QString png = Png(400, 300);
  const QString jpg = Save(dir_.path(), "q.jpg", Quadrants(400, 300), "JPG");
  struct Case {
    QString file;
    QSize size;
    QRect region;
    qreal dpr;
    bool stretch;
    QSize expected;
  };
  // The stored pictures are 400 x 300. A 623 x 366 box allows scales of 1.55 and 1.22; the smaller
  // one wins and gives 488 x 366. For 150 x 100 the height allows a third, so the width becomes
  // 133. The box is multiplied by the ratio first: 244 x 183 at 2.0 is fitted into 488 x 366
  // device pixels.
  const Case cases[] = {
      {png, {488, 366}, {}, 1.0, false, {488, 366}},
      {png, {623, 366}, {}, 1.0, false, {488, 366}},  // height limits
      {png, {400, 400}, {}, 1.0, false, {400, 300}},  // width limits
      {jpg, {100, 75}, {}, 1.0, false, {100, 75}},    // JPEG reduced while decoding
      {jpg, {150, 100}, {}, 1.0, false, {133, 100}},  // JPEG at a half, then scaled
      {png, {244, 183}, {}, 2.0, false, {488, 366}},  // device pixels at 200 %
      {png, {300, 300}, {}, 1.0, true, {300, 300}},   // stretched
      {png, {489, 366}, {}, 1.0, false, {489, 366}},  // within a percent: fills the box
      {png, {200, 100}, {10, 20, 100, 50}, 1.0, false, {200, 100}},
      {png, {200, 100}, {5000, 5000, 10, 10}, 1.0, false, {133, 100}},  // outside: all of it
  };
  for (const Case& c : cases) {
    DecodeKey key = Key(c.file, c.size, c.region, c.dpr);
    key.stretch = c.stretch;
    QString error;
    const QImage image = DecodeForDisplay(key, &error);
    SCOPED_TRACE(c.size.width());
    ASSERT_FALSE(image.isNull()) << error.toStdString();
    EXPECT_EQ(image.size(), c.expected);
    // Holds for the 2.0 case too: the image comes back as plain device pixels and does not carry
    // the key's ratio.
    EXPECT_EQ(image.devicePixelRatio(), 1.0);
  }
}

TEST_F(DecoderTest, RegionIsCutFromStoredPixelsInPngAndJpeg) {
  // The region straddles the centre, so its quarters show the four colours.
  const QImage source = Quadrants(400, 300);
  for (const char* format : {"PNG", "JPG"}) {
    SCOPED_TRACE(format);
    const QString file = Save(dir_.path(), QString("r.") + format, source, format);
    // The region spans x 150 to 250 and y 100 to 200 around the centre at (200, 150), and is
    // doubled to 200 x 200. Output pixel (50, 50) therefore comes from about stored (175, 125), in
    // the red quarter.
    const QImage image = DecodeForDisplay(Key(file, {200, 200}, {150, 100, 100, 100}), nullptr);
    ASSERT_EQ(image.size(), QSize(200, 200));
    // The samples sit in the middle of each quarter, away from the edges where scaling blends
    // colours, and Near leaves room for JPEG loss.
    EXPECT_TRUE(Near(image.pixel(50, 50), Qt::red));
    EXPECT_TRUE(Near(image.pixel(150, 50), Qt::green));
    EXPECT_TRUE(Near(image.pixel(50, 150), Qt::blue));
    EXPECT_TRUE(Near(image.pixel(150, 150), Qt::white));
  }
}

TEST_F(DecoderTest, ExifOrientationAppliesOnlyWithoutRegion) {
  QByteArray jpeg;
  QBuffer buffer(&jpeg);
  buffer.open(QIODevice::WriteOnly);
  Quadrants(200, 100).save(&buffer, "JPG", 95);
  // 6: the camera was turned a quarter to the right; shown turned back upright.
  const QString file =
      testing::WriteBytes(dir_.path(), "exif6.jpg", testing::WithExifOrientation(jpeg, 6));

  const ImageFileInfo upright = ReadImageFileInfo(file, true);
  ASSERT_TRUE(upright.ok);
  EXPECT_EQ(upright.orientation, 6);
  // A quarter turn swaps the sides, so 200 x 100 as stored is reported as 100 x 200.
  EXPECT_EQ(upright.size, QSize(100, 200));
  EXPECT_EQ(ReadImageFileInfo(file, false).size, QSize(200, 100));

  DecodeKey key = Key(file, {100, 200});
  key.upright = true;
  const QImage turned = DecodeForDisplay(key, nullptr);
  ASSERT_EQ(turned.size(), QSize(100, 200));
  EXPECT_TRUE(Near(turned.pixel(25, 50), Qt::blue));    // stored bottom left
  EXPECT_TRUE(Near(turned.pixel(75, 50), Qt::red));     // stored top left
  EXPECT_TRUE(Near(turned.pixel(75, 150), Qt::green));  // stored top right

  // A region is in stored pixels: the picture stays as stored.
  key.region = QRect(0, 0, 200, 100);
  const QImage stored = DecodeForDisplay(key, nullptr);
  // upright is still set here, yet the region wins: 200 x 100 stored pixels fitted into the 100 x
  // 200 box are limited by the width and give 100 x 50.
  ASSERT_EQ(stored.size(), QSize(100, 50));
  EXPECT_TRUE(Near(stored.pixel(10, 10), Qt::red));
  EXPECT_TRUE(Near(stored.pixel(90, 10), Qt::green));

  // Asked not to turn it, the picture stays as stored too.
  key.region = QRect();
  key.upright = false;
  // Red in this corner tells the two cases apart, since the turned picture has blue at its top
  // left.
  EXPECT_TRUE(Near(DecodeForDisplay(key, nullptr).pixel(5, 5), Qt::red));
}

TEST_F(DecoderTest, CacheDecodesEachFileSizeRegionAndRatioOnce) {
  ImageDecoder decoder;
  QSignalSpy decoded(&decoder, &ImageDecoder::Decoded);
  const QString file = Png(400, 300);
  const DecodeKey a = Key(file, {200, 150});

  EXPECT_TRUE(decoder.Request(a).isNull());
  EXPECT_TRUE(decoder.Request(a).isNull()) << "still decoding";
  decoder.WaitForIdle();
  EXPECT_EQ(decoder.decode_count(), 1) << "a key being decoded is not decoded twice";
  ASSERT_EQ(decoded.count(), 1);
  EXPECT_EQ(decoded.at(0).at(1).value<QImage>().size(), QSize(200, 150));

  EXPECT_FALSE(decoder.Request(a).isNull());
  EXPECT_FALSE(decoder.Request(a).isNull());
  EXPECT_EQ(decoder.decode_count(), 1);
  // Only the two requests answered from the cache count as hits; the two made before the decode
  // finished do not.
  EXPECT_EQ(decoder.hit_count(), 2);
  EXPECT_EQ(decoded.count(), 1) << "a cache hit is returned, not signalled";

  // Each part of the key is its own picture.
  const DecodeKey others[] = {Key(file, {100, 75}), Key(file, {200, 150}, {0, 0, 10, 10}),
                              Key(file, {200, 150}, {}, 2.0), Key(Png(40, 30), {200, 150})};
  // Each key differs from the first in one part: box, region, ratio or file. One decode so far
  // plus these four makes five.
  for (const DecodeKey& k : others) decoder.Request(k);
  decoder.WaitForIdle();
  EXPECT_EQ(decoder.decode_count(), 5);
  EXPECT_EQ(decoded.count(), 5);

  // A prefetched picture is there when asked for.
  const DecodeKey next = Key(file, {300, 300});
  decoder.Prefetch(next);
  decoder.WaitForIdle();
  EXPECT_EQ(decoded.count(), 5) << "a prefetch is silent";
  EXPECT_FALSE(decoder.Request(next).isNull());
  // The prefetch accounts for the sixth decode, and the request after it adds none.
  EXPECT_EQ(decoder.decode_count(), 6);
}

TEST_F(DecoderTest, CacheStaysWithinItsCountAndBytes) {
  const QString file = Png(400, 300);
  {
    // The byte limit of 1 GiB is far beyond these thumbnails (the largest is 80 x 60), so the
    // count of three is what evicts.
    ImageDecoder decoder(nullptr, 3, 1ll << 30);
    for (int i = 1; i <= 8; ++i) decoder.Prefetch(Key(file, {10 * i, 10 * i}));
    decoder.WaitForIdle();
    EXPECT_EQ(decoder.cached_entries(), 3);
    // The most recent stay.
    EXPECT_FALSE(decoder.Cached(Key(file, {80, 80})).isNull());
    EXPECT_TRUE(decoder.Cached(Key(file, {10, 10})).isNull());
  }
  {
    const qint64 one = 200 * 150 * 4;
    // Here the count of 100 is out of reach and the bytes decide. One picture takes at most 200 *
    // 150 * 4 = 120000 bytes, so the limit is 240000.
    ImageDecoder decoder(nullptr, 100, 2 * one);
    // Shifting the left edge of the region makes six different keys from one file, so none is
    // answered by another's entry.
    for (int i = 0; i < 6; ++i) decoder.Prefetch(Key(file, {200, 150}, {i, 0, 400 - i, 300}));
    decoder.WaitForIdle();
    EXPECT_LE(decoder.cached_bytes(), 2 * one);
    EXPECT_GE(decoder.cached_entries(), 1);
  }
  {
    // Recency is when a picture was asked for: a large one asked for first
    // ends its decode last (the other worker does the small ones meanwhile)
    // and is still the first to go.
    const QString large = Save(dir_.path(), "large.png", Quadrants(2000, 1500), "PNG");
    ImageDecoder decoder(nullptr, 3, 1ll << 30);
    decoder.Prefetch(Key(large, {1000, 750}));
    for (int i = 1; i <= 3; ++i) decoder.Prefetch(Key(file, {10 * i, 10 * i}));
    decoder.WaitForIdle();
    EXPECT_EQ(decoder.cached_entries(), 3);
    // If recency followed the end of decoding, the 10 pixel entry would be evicted in place of the
    // large one and this loop would fail.
    for (int i = 1; i <= 3; ++i)
      EXPECT_FALSE(decoder.Cached(Key(file, {10 * i, 10 * i})).isNull()) << 10 * i;
    EXPECT_TRUE(decoder.Cached(Key(large, {1000, 750})).isNull());
  }
}

TEST_F(DecoderTest, UnreadableFilesAreFailuresReportedOncePerFile) {
  // A PNG whose header is sound and whose pixel data is broken.
  QImage noise(64, 64, QImage::Format_RGB32);
  auto* rng = QRandomGenerator::global();
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) noise.setPixel(x, y, rng->generate());
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  noise.save(&buffer, "PNG");
  const int idat = png.indexOf("IDAT");
  // Without the chunk indexOf returns -1, and the loop below would damage the signature and header
  // instead of the pixel data.
  ASSERT_GT(idat, 0);
  // Random noise hardly compresses, so the data is far longer than the 200 bytes reached here. XOR
  // with a nonzero value changes every byte it touches.
  for (int i = idat + 8; i < idat + 200; ++i) png[i] = char(png[i] ^ 0x5a);
  const QString broken = testing::WriteBytes(dir_.path(), "broken.png", png);
  const QString garbage = testing::WriteBytes(dir_.path(), "garbage.jpg", QByteArray(300, 'x'));

  EXPECT_TRUE(ReadImageFileInfo(broken, true).ok) << "its size is still readable";
  EXPECT_FALSE(ReadImageFileInfo(garbage, true).ok);
  EXPECT_FALSE(ReadImageFileInfo(dir_.path() + "/missing.png", true).ok);
  EXPECT_FALSE(ReadImageFileInfo(garbage, true).error.isEmpty());

  ImageDecoder decoder;
  QSignalSpy failed(&decoder, &ImageDecoder::Failed);
  QSignalSpy decoded(&decoder, &ImageDecoder::Decoded);
  decoder.Request(Key(broken, {64, 64}));
  decoder.Request(Key(garbage, {64, 64}));
  decoder.WaitForIdle();
  // A different box makes a new key for a file that has already failed, which shows that the
  // reporting flag follows the file and not the key. Waiting first makes this the third failure;
  // the first two may arrive in either order, as both carry true.
  decoder.Request(Key(broken, {32, 32}));
  decoder.WaitForIdle();
  ASSERT_EQ(failed.count(), 3);
  EXPECT_EQ(decoded.count(), 0);
  EXPECT_TRUE(failed.at(0).at(2).toBool());
  EXPECT_TRUE(failed.at(1).at(2).toBool());
  EXPECT_FALSE(failed.at(2).at(2).toBool()) << "the same file again: not reported again";
  EXPECT_FALSE(failed.at(0).at(1).toString().isEmpty());
  // Failed decodes take no place in the cache.
  EXPECT_EQ(decoder.cached_entries(), 0);
}

using orv::testing::PngClaiming;

TEST_F(DecoderTest, PicturesOverThePixelCeilingAreRefusedFromTheHeader) {
  // The header claims 900 million pixels, so the refusal has to come from the claimed size, before
  // pixels are decoded. The message must name both that size and the ceiling.
  const QString bomb = testing::WriteBytes(dir_.path(), "bomb.png", PngClaiming(30000, 30000));
  ASSERT_EQ(ReadImageFileInfo(bomb, false).size, QSize(30000, 30000));
  QString error;
  EXPECT_TRUE(DecodeForDisplay(Key(bomb, QSize(800, 600)), &error).isNull());
  EXPECT_TRUE(error.contains("30000 x 30000 pixels")) << error.toStdString();
  EXPECT_TRUE(error.contains(QString::number(kMaxPicturePixels))) << error.toStdString();

  // Through the decoder the refusal is a failure the caller logs once.
  ImageDecoder decoder;
  QSignalSpy failed(&decoder, &ImageDecoder::Failed);
  decoder.Request(Key(bomb, QSize(800, 600)));
  decoder.WaitForIdle();
  ASSERT_EQ(failed.count(), 1);
  EXPECT_TRUE(failed[0][1].toString().contains("pixels"));
  EXPECT_TRUE(failed[0][2].toBool());

  // Just under the ceiling is not refused for its size (it fails later, on
  // the pixel data this small file does not hold).
  const QString big = testing::WriteBytes(dir_.path(), "big.png", PngClaiming(8192, 8192));
  // The string still holds the refusal from above, which must not be mistaken for a message from
  // the next call.
  error.clear();
  (void)DecodeForDisplay(Key(big, QSize(80, 60)), &error);
  EXPECT_FALSE(error.contains("pixels a picture may have")) << error.toStdString();
}

#ifndef _WIN32
// Opening a FIFO for reading normally waits for a writer, and none ever comes here. Both entry
// points must therefore turn it down by its file type, whatever its name ends in; otherwise the
// test would hang rather than fail.
TEST_F(DecoderTest, AFifoNamedLikeAPictureNeverBlocksTheDecoder) {
  const QString pipe = dir_.path() + "/pipe.jpg";
  ASSERT_EQ(mkfifo(pipe.toLocal8Bit().constData(), 0644), 0);
  EXPECT_FALSE(ReadImageFileInfo(pipe, true).ok);
  QString error;
  EXPECT_TRUE(DecodeForDisplay(Key(pipe, QSize(80, 60)), &error).isNull());
  EXPECT_TRUE(error.contains("not a regular file")) << error.toStdString();
}
#endif

}  // namespace
}  // namespace orv::imaging
