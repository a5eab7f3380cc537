/*
 * Builds Windows metafiles record by record in memory, parses them and checks the resulting list
 * of drawing operations. An operation carries the pen, brush, text settings and transform in force
 * when it was drawn, which is how records that draw nothing themselves become visible here. The
 * parsers for the 16-bit and the enhanced format both fill a WmfDrawing.
 */
#include "platform/ole/metafile.h"

#include <gtest/gtest.h>

#include "ole_test_util.h"

namespace orv::ole {
namespace {

using namespace orv::ole::testing;

// Objects take the lowest free slot of the table; selecting a slot brings in
// whatever was created there last.
TEST(ParseWmf, ObjectSlotsAreReusedLowestFirst) {
  // Pens and brushes share one slot table. The second pen lands in the freed slot 0, so select(0)
  // must give the pen of width 5, not the one of width 3. The hollow brush likewise replaces the
  // green one in slot 1 before the second rectangle.
  const std::string wmf = Wmf()
                              .pen(0, 3, 0x0000FF)  // slot 0
                              .brush(0, 0x00FF00)   // slot 1
                              .remove(0)            // frees slot 0
                              .pen(1, 5, 0xFF0000)  // takes slot 0 again
                              .select(0)
                              .select(1)
                              .rectangle(1, 2, 3, 4)
                              .remove(1)
                              .brush(1, 0)  // hollow brush in slot 1
                              .select(1)
                              .rectangle(5, 6, 7, 8)
                              .str();
  WmfDrawing d;
  ASSERT_TRUE(ParseWmf(wmf, &d));
  ASSERT_EQ(d.ops.size(), 2u);
  EXPECT_EQ(d.ops[0].pen.color, 0xFF0000u);
  EXPECT_EQ(d.ops[0].pen.style, 1);
  EXPECT_EQ(d.ops[0].pen.width, 5);
  EXPECT_EQ(d.ops[0].brush.color, 0x00FF00u);
  EXPECT_EQ(d.ops[1].brush.style, 1);
  EXPECT_EQ(d.ops[1].pen.color, 0xFF0000u);  // the pen stays selected
  // Rectangles are stored bottom, right, top, left.
  ASSERT_EQ(d.ops[0].rings.at(0).size(), 2u);
  // The corners come out as left top, then right bottom: (1, 2) and (3, 4).
  EXPECT_EQ(d.ops[0].rings[0][0].x, 1);
  EXPECT_EQ(d.ops[0].rings[0][0].y, 2);
  EXPECT_EQ(d.ops[0].rings[0][1].x, 3);
  EXPECT_EQ(d.ops[0].rings[0][1].y, 4);
}

TEST(ParseWmf, ReadsShapesTextAndState) {
  // Move and line records give y before x, while point lists give x first. Record 0x0538 holds the
  // ring count, the size of each ring and then all points, so its second ring ends at (6, 6).
  // Restoring with -1 goes back to the latest save.
  const std::string wmf = Wmf()
                              .window(-10, 20, 300, -200)
                              .rec(0x0209, {0x3412, 0x0056})  // text colour 0x563412
                              .rec(0x012E, {24})              // baseline alignment
                              .rec(0x0214, {7, 5})            // move to (5, 7)
                              .rec(0x0213, {9, 8})            // line to (8, 9)
                              .rec(0x0325, {3, 0, 0, 10, 0, 10, 10})
                              .rec(0x0538, {2, 3, 3, 0, 0, 1, 0, 1, 1, 5, 5, 6, 5, 6, 6})
                              .rec(0x001E, {})  // save
                              .rec(0x0209, {0, 0})
                              .rec(0x0127, {-1})  // restore: colour back
                              .text(4, 6, "Bergen")
                              .str();
  WmfDrawing d;
  ASSERT_TRUE(ParseWmf(wmf, &d));
  EXPECT_EQ(d.window_origin.x, -10);
  EXPECT_EQ(d.window_origin.y, 20);
  EXPECT_EQ(d.window_extent.x, 300);
  EXPECT_EQ(d.window_extent.y, -200);
  // The line becomes a polyline from the current position (5, 7) to (8, 9); the move alone adds no
  // operation.
  ASSERT_EQ(d.ops.size(), 4u);
  EXPECT_EQ(d.ops[0].kind, WmfOp::Kind::kPolyline);
  EXPECT_EQ(d.ops[0].rings[0][0].x, 5);
  EXPECT_EQ(d.ops[0].rings[0][1].y, 9);
  EXPECT_EQ(d.ops[1].rings[0].size(), 3u);
  EXPECT_EQ(d.ops[2].kind, WmfOp::Kind::kPolygon);
  ASSERT_EQ(d.ops[2].rings.size(), 2u);
  EXPECT_EQ(d.ops[2].rings[1][2].x, 6);
  EXPECT_EQ(d.ops[3].kind, WmfOp::Kind::kText);
  EXPECT_EQ(d.ops[3].text, "Bergen");
  EXPECT_EQ(d.ops[3].text_color, 0x563412u);
  EXPECT_EQ(d.ops[3].text_align, 24);
  EXPECT_EQ(d.ops[3].rings[0][0].x, 4);
}

TEST(ParseWmf, CutAndOversizedRecordsEndTheDrawing) {
  const std::string good = Wmf().rectangle(0, 0, 5, 5).rectangle(1, 1, 4, 4).str();
  for (size_t cut = 0; cut < good.size(); ++cut) {
    WmfDrawing d;
    const std::string prefix = good.substr(0, cut);
    // A cut file may be refused or give a partial drawing, but it may not gain operations.
    if (ParseWmf(prefix, &d)) {
      EXPECT_LE(d.ops.size(), 2u);
    }
  }
  // A polyline claiming more points than its record holds draws nothing.
  WmfDrawing d;
  // The count says 30000 and a single point follows. The record is passed over, and the rectangle
  // after it still draws.
  ASSERT_TRUE(ParseWmf(Wmf().rec(0x0325, {30000, 1, 2}).rectangle(0, 0, 1, 1).str(), &d));
  ASSERT_EQ(d.ops.size(), 1u);
  EXPECT_EQ(d.ops[0].kind, WmfOp::Kind::kRectangle);
  EXPECT_FALSE(ParseWmf("not a metafile", &d));
}

TEST(ParseEmf, ReadsShapesTextTransformsAndStockObjects) {
  // Here the creating record names the handle itself, and a handle with the top bit set means a
  // stock object. The transform is six floats sent as raw 32-bit words, then a mode. It meets an
  // identity transform, so the text gets scale 2 and x offset 10 unchanged.
  const std::string emf =
      Emf(200, 100)
          .brush(1, 0x0000FF)
          .select(1)
          .select(0x80000008)  // stock NULL_PEN
          .rectangle(0, 0, 99, 99)
          .rec(33, {})                                                       // save
          .rec(24, {0x00FF00})                                               // text colour green
          .rec(36, {FloatBits(2), 0, 0, FloatBits(2), FloatBits(10), 0, 2})  // scale 2, then move
          .text(5, 6, u"\u00C5se")
          .rec(34, {static_cast<uint32_t>(-1)})  // restore
          .text(7, 8, u"Per")
          .str();
  WmfDrawing d;
  ASSERT_TRUE(ParseEmf(emf, &d));
  EXPECT_EQ(d.window_extent.x, 200);  // the header's bounds, inclusive
  EXPECT_EQ(d.window_extent.y, 100);
  ASSERT_EQ(d.ops.size(), 3u);
  EXPECT_EQ(d.ops[0].kind, WmfOp::Kind::kRectangle);
  EXPECT_EQ(d.ops[0].brush.color, 0x0000FFu);
  EXPECT_EQ(d.ops[0].pen.style, 5);  // no outline
  // Text is UTF-16 in the record and UTF-8 in the drawing: U+00C5 becomes the bytes C3 85.
  EXPECT_EQ(d.ops[1].text, "\xC3\x85se");
  EXPECT_TRUE(d.ops[1].text_utf8);
  EXPECT_EQ(d.ops[1].text_color, 0x00FF00u);
  EXPECT_DOUBLE_EQ(d.ops[1].transform[0], 2.0);
  EXPECT_DOUBLE_EQ(d.ops[1].transform[3], 2.0);
  EXPECT_DOUBLE_EQ(d.ops[1].transform[4], 10.0);
  EXPECT_EQ(d.ops[2].text, "Per");
  EXPECT_EQ(d.ops[2].text_color, 0u);  // restored with the state
  EXPECT_DOUBLE_EQ(d.ops[2].transform[0], 1.0);
}

TEST(ParseEmf, RefusesWhatIsNoEnhancedMetafile) {
  WmfDrawing d;
  EXPECT_FALSE(ParseEmf("", &d));
  EXPECT_FALSE(ParseEmf(Wmf().rectangle(0, 0, 1, 1).str(), &d));
  std::string emf = Emf(10, 10).rectangle(0, 0, 5, 5).str();
  std::string unsigned_emf = emf;
  // The signature " EMF" starts at offset 40, so this spoils its first byte.
  unsigned_emf[40] = 'X';
  EXPECT_FALSE(ParseEmf(unsigned_emf, &d));
  for (size_t cut = 0; cut < emf.size(); ++cut) {
    const std::string prefix = emf.substr(0, cut);
    if (ParseEmf(prefix, &d)) {
      EXPECT_LE(d.ops.size(), 1u);
    }
  }
}

}  // namespace
}  // namespace orv::ole
