#include "platform/ole/metafile.h"

#include <gtest/gtest.h>

#include "ole_test_util.h"

namespace orv::ole {
namespace {

using namespace orv::ole::testing;

// Objects take the lowest free slot of the table; selecting a slot brings in
// whatever was created there last.
TEST(ParseWmf, ObjectSlotsAreReusedLowestFirst) {
  const std::string wmf = Wmf()
                              .pen(0, 3, 0x0000FF)      // slot 0
                              .brush(0, 0x00FF00)       // slot 1
                              .remove(0)                // frees slot 0
                              .pen(1, 5, 0xFF0000)      // takes slot 0 again
                              .select(0)
                              .select(1)
                              .rectangle(1, 2, 3, 4)
                              .remove(1)
                              .brush(1, 0)              // hollow brush in slot 1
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
  EXPECT_EQ(d.ops[0].rings[0][0].x, 1);
  EXPECT_EQ(d.ops[0].rings[0][0].y, 2);
  EXPECT_EQ(d.ops[0].rings[0][1].x, 3);
  EXPECT_EQ(d.ops[0].rings[0][1].y, 4);
}

TEST(ParseWmf, ReadsShapesTextAndState) {
  const std::string wmf = Wmf()
                              .window(-10, 20, 300, -200)
                              .rec(0x0209, {0x3412, 0x0056})  // text colour 0x563412
                              .rec(0x012E, {24})              // baseline alignment
                              .rec(0x0214, {7, 5})            // move to (5, 7)
                              .rec(0x0213, {9, 8})            // line to (8, 9)
                              .rec(0x0325, {3, 0, 0, 10, 0, 10, 10})
                              .rec(0x0538, {2, 3, 3, 0, 0, 1, 0, 1, 1, 5, 5, 6, 5, 6, 6})
                              .rec(0x001E, {})                // save
                              .rec(0x0209, {0, 0})
                              .rec(0x0127, {-1})              // restore: colour back
                              .text(4, 6, "Bergen")
                              .str();
  WmfDrawing d;
  ASSERT_TRUE(ParseWmf(wmf, &d));
  EXPECT_EQ(d.window_origin.x, -10);
  EXPECT_EQ(d.window_origin.y, 20);
  EXPECT_EQ(d.window_extent.x, 300);
  EXPECT_EQ(d.window_extent.y, -200);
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
    if (ParseWmf(prefix, &d)) {
      EXPECT_LE(d.ops.size(), 2u);
    }
  }
  // A polyline claiming more points than its record holds draws nothing.
  WmfDrawing d;
  ASSERT_TRUE(ParseWmf(Wmf().rec(0x0325, {30000, 1, 2}).rectangle(0, 0, 1, 1).str(), &d));
  ASSERT_EQ(d.ops.size(), 1u);
  EXPECT_EQ(d.ops[0].kind, WmfOp::Kind::kRectangle);
  EXPECT_FALSE(ParseWmf("not a metafile", &d));
}

}  // namespace
}  // namespace orv::ole
