#include "platform/ole/ole_view.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>
#include <cstdlib>

#include "ole_test_util.h"

namespace orv::ole {
namespace {

using namespace orv::ole::testing;

QByteArray Field(const std::string& s) {
  return QByteArray(s.data(), static_cast<qsizetype>(s.size()));
}

// A general field holding a bitmap shows the bitmap, stretched to the view.
TEST(OleView, FixtureBitmapIsShownStretched) {
  const std::string dir = std::string(ORV_FIXTURES_DIR) + "/tt-employee/";
  const auto fields = GeneralFields(dir + "employee.dbf", dir + "employee.fpt", "PHOTO");
  if (!fields) GTEST_SKIP() << "fixture tables not found under " ORV_FIXTURES_DIR;
  OleView view;
  view.resize(500, 300);  // wider and lower than the 192 x 223 bitmap
  ASSERT_EQ(view.setFieldData(Field(fields->at(0))), OleView::Shown::kPicture);
  EXPECT_EQ(view.picture().size(), QSize(192, 223));
  EXPECT_TRUE(view.decodeStatus().ok());
  const QImage shown = view.grab().toImage();
  ASSERT_EQ(shown.size(), QSize(500, 300));
  // The whole view is the bitmap scaled to it (no bars, no offset): it matches
  // the bitmap scaled by Qt within a small blending difference.
  const QImage expected =
      view.picture()
          .convertToFormat(QImage::Format_RGB32)
          .scaled(shown.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  double difference = 0;
  for (int y = 0; y < shown.height(); y += 3) {
    for (int x = 0; x < shown.width(); x += 3) {
      const QColor a = shown.pixelColor(x, y), b = expected.pixelColor(x, y);
      difference += std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
                    std::abs(a.blue() - b.blue());
    }
  }
  const double per_channel =
      difference / ((shown.width() / 3 + 1) * (shown.height() / 3 + 1) * 3.0);
  EXPECT_LT(per_channel, 6.0);
}

TEST(OleView, HandMadeBitmapKeepsItsPixels) {
  const std::string dib =
      Dib24(4, 2, [](int x, int y) { return x == 0 && y == 0 ? 0xFF0000u : 0x0000FFu; });
  OleView view;
  ASSERT_EQ(
      view.setFieldData(Field(FoxWrap("Bitmap Image", "Paint.Picture", Embedded("PBrush", dib)))),
      OleView::Shown::kPicture);
  ASSERT_EQ(view.picture().size(), QSize(4, 2));
  EXPECT_EQ(view.picture().pixelColor(0, 0),
            QColor(255, 0, 0));  // rows stored bottom-up come out top-down
  EXPECT_EQ(view.picture().pixelColor(3, 1), QColor(0, 0, 255));
}

// An unknown object, or malformed bytes, show the placeholder picture with the class name.
TEST(OleView, UnknownOrMalformedShowsThePlaceholder) {
  QTemporaryDir media;
  ASSERT_TRUE(media.isValid());
  QImage ole0(40, 40, QImage::Format_RGB32);
  ole0.fill(QColor(0, 128, 0));
  // Written as a Windows show set may hold it; found in the folder all the same.
  const QString placeholder = media.filePath(QStringLiteral("ole0.BMP"));
  ASSERT_TRUE(ole0.save(placeholder, "BMP"));

  struct Case {
    const char* what;
    std::string field;
    const char* class_name;
    bool corrupt;
  };
  const Case cases[] = {
      {"unknown class",
       FoxWrap("Worksheet", "Excel.Sheet.8", Embedded("Excel.Sheet.8", "private data")),
       "Excel.Sheet.8", false},
      {"malformed stream", FoxWrap("Worksheet", "Excel.Sheet.8", "\x01\x05\0\0\x02\0\0\0\xFF\xFF"),
       "Excel.Sheet.8", true},
      {"not an object at all", "random bytes", "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OleView view;
    view.resize(200, 120);
    EXPECT_EQ(view.setPlaceholderFolder(media.path()), placeholder);
    ASSERT_EQ(view.setFieldData(Field(c.field)), OleView::Shown::kPlaceholder);
    EXPECT_EQ(view.className(), QString::fromLatin1(c.class_name));
    EXPECT_EQ(view.caption(), QString::fromLatin1(c.class_name));
    EXPECT_EQ(!view.decodeStatus().ok(), c.corrupt);
    const QImage shown = view.grab().toImage();
    // The placeholder picture sits in the middle of the view.
    EXPECT_EQ(shown.pixelColor(100, 50), QColor(0, 128, 0));
  }
}

// A metafile presentation without a bitmap is drawn: a red rectangle over
// the left half of its window fills the left half of the view.
TEST(OleView, MetafileDrawingIsRendered) {
  const std::string drawing = Wmf()
                                  .window(0, 0, 100, 100)
                                  .pen(5, 0, 0)        // no outline
                                  .brush(0, 0x0000FF)  // red (COLORREF is 0x00BBGGRR)
                                  .select(0)
                                  .select(1)
                                  .rectangle(0, 0, 50, 100)
                                  .pict(2540, 2540);
  OleView view;
  view.resize(200, 100);
  ASSERT_EQ(view.setFieldData(Field(FoxWrap(
                "Drawing", "Draw.1", Embedded("Draw.1", "private", "METAFILEPICT", drawing)))),
            OleView::Shown::kPicture);
  // Rendered at the presentation's size, 2000 x 1500 HIMETRIC at 96 dpi, then stretched.
  EXPECT_EQ(view.picture().size(), QSize(76, 57));
  const QImage shown = view.grab().toImage();
  EXPECT_EQ(shown.pixelColor(20, 50), QColor(255, 0, 0));
  EXPECT_EQ(shown.pixelColor(180, 50), QColor(255, 255, 255));
}

// Damaged copies of each kind of object go through the decoder and the
// painting (which the fuzz target does not reach) without a fault; each shows
// something or the placeholder.
TEST(OleView, DamagedFieldsNeverBreakTheView) {
  const std::string dib =
      Dib24(6, 5, [](int x, int y) { return static_cast<uint32_t>(x * 0x102030 + y); });
  const std::string drawing = Wmf()
                                  .window(0, 0, 64, 48)
                                  .pen(0, 2, 0xFF)
                                  .brush(0, 0xFF00)
                                  .select(0)
                                  .select(1)
                                  .rectangle(2, 2, 40, 30)
                                  .rec(0x0418, {40, 60, 10, 20})
                                  .rec(0x0538, {1, 3, 0, 0, 30, 40, 60, 0})
                                  .rec(0x081A, {0, 32, 24, 64, 48, 64, 0, 0})
                                  .text(4, 4, "Kari")
                                  .pict(1000, 800);
  const std::string originals[] = {
      FoxWrap("Bitmap Image", "Paint.Picture", Embedded("PBrush", BitmapFile(dib))),
      FoxWrap("Drawing", "Draw.1", Embedded("Draw.1", "x", "METAFILEPICT", drawing)),
      FoxWrap("Document", "Word.Document.8", Embedded("Word.Document.8", "x", "DIB", dib)),
      FoxWrap("Package", "Package", Embedded("Package", Package("p.txt", "p.txt", "Per"))),
  };
  uint32_t state = 12345;
  auto next = [&state] {
    state = state * 1103515245u + 12345u;
    return state >> 8;
  };
  OleView view;
  view.resize(120, 90);
  int shown = 0;
  for (const std::string& original : originals) {
    for (int round = 0; round < 150; ++round) {
      std::string damaged = original;
      const int flips = 1 + static_cast<int>(next() % 4);
      for (int i = 0; i < flips; ++i) damaged[next() % damaged.size()] = static_cast<char>(next());
      if (next() % 5 == 0) damaged.resize(next() % damaged.size());
      const OleView::Shown result = view.setFieldData(Field(damaged));
      EXPECT_NE(result, OleView::Shown::kNothing);
      shown += result != OleView::Shown::kPlaceholder;
      (void)view.grab();
    }
  }
  EXPECT_GT(shown, 0);
}

// A pie from 3 o'clock to 12 o'clock fills the top right quarter, counter-clockwise
// on the picture whichever way the window's y axis points.
TEST(OleView, PieRunsCounterClockwiseOnThePicture) {
  struct Case {
    const char* what;
    int origin_y, extent_y;
    int end_y;  // logical y of 12 o'clock
  };
  const Case cases[] = {{"y down", 0, 100, 0}, {"y up", 100, -100, 100}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string drawing =
        Wmf()
            .window(0, c.origin_y, 100, c.extent_y)
            .pen(5, 0, 0)
            .brush(0, 0x0000FF)
            .select(0)
            .select(1)
            .rec(0x081A, {c.end_y, 50, 50, 100, c.origin_y + c.extent_y, 100, c.origin_y, 0})
            .pict(2540, 2540);
    OleView view;
    view.resize(100, 100);
    ASSERT_EQ(view.setFieldData(
                  Field(FoxWrap("Chart", "MSGraph.Chart.8",
                                Embedded("MSGraph.Chart.8", "x", "METAFILEPICT", drawing)))),
              OleView::Shown::kPicture);
    const QImage shown = view.grab().toImage();
    EXPECT_EQ(shown.pixelColor(70, 30), QColor(255, 0, 0));      // top right: inside
    EXPECT_EQ(shown.pixelColor(30, 30), QColor(255, 255, 255));  // top left
    EXPECT_EQ(shown.pixelColor(70, 70), QColor(255, 255, 255));  // bottom right
  }
}

TEST(OleView, EnhancedMetafileDrawingIsRendered) {
  const std::string emf =
      Emf(100, 100).brush(1, 0x0000FF).select(1).select(0x80000008).rectangle(0, 0, 50, 100).str();
  OleView view;
  view.resize(200, 100);
  ASSERT_EQ(view.setFieldData(Field(FoxWrap("Drawing", "Visio.Drawing",
                                            Embedded("Visio.Drawing", "x", "ENHMETAFILE", emf)))),
            OleView::Shown::kPicture);
  EXPECT_EQ(view.object().content, Content::kDrawing);
  const QImage shown = view.grab().toImage();
  EXPECT_EQ(shown.pixelColor(30, 50), QColor(255, 0, 0));
  EXPECT_EQ(shown.pixelColor(180, 50), QColor(255, 255, 255));
}

TEST(OleView, PackagedTextIsShownAsText) {
  OleView view;
  const std::string field =
      FoxWrap("Package", "Package",
              Embedded("Package", Package("n.txt", "C:\\notes\\n.txt", "Married in 1921")));
  ASSERT_EQ(view.setFieldData(Field(field)), OleView::Shown::kText);
  EXPECT_EQ(view.text(), QStringLiteral("Married in 1921"));
  view.clear();
  EXPECT_EQ(view.shown(), OleView::Shown::kNothing);
}

}  // namespace
}  // namespace orv::ole
