/*
 * Pins the numeric effect codes from two sides. One test walks the whole table and checks its
 * order, its code arithmetic and the families it covers; the other sends chosen codes through
 * ParseEffect and compares the resulting spec, including the fade that stands in for codes without
 * a row.
 */
#include "platform/imaging/effects.h"

#include <gtest/gtest.h>

#include <set>

namespace orv::imaging {
namespace {

TEST(EffectTable, CodesAreUniqueAscendingAndCoverEveryFamily) {
  int count = 0;
  const EffectTableRow* rows = EffectTable(&count);
  // With no rows the loop below would check nothing and still pass its row checks, so the test
  // stops here.
  ASSERT_GT(count, 0);
  std::set<EffectFamily> families;
  for (int i = 0; i < count; ++i) {
    if (i > 0) {
      // Strictly less covers both rules at once: a duplicate code fails just like one out of
      // order.
      EXPECT_LT(rows[i - 1].code, rows[i].code) << rows[i].code;
    }
    // The thousands name the family: all rows of one family share them.
    EXPECT_EQ(rows[i].code / 1000 * 1000 + rows[i].variant, rows[i].code) << rows[i].code;
    families.insert(rows[i].family);
  }
  EXPECT_EQ(families.size(), 12u);
}

TEST(ParseEffect, KnownCodesAndFallback) {
  struct Case {
    int code;
    EffectFamily family;
    bool known;
    EffectDirection direction;
    bool outward;
    bool horizontal;
  };
  using F = EffectFamily;
  using D = EffectDirection;
  // Fields a code does not vary are expected at left to right, outward and horizontal: 6001
  // changes the direction, 3001 the outward flag, 3002 the horizontal one.
  const Case cases[] = {
      {1000, F::kNone, true, D::kLeftToRight, true, true},
      {2000, F::kWipe, true, D::kLeftToRight, true, true},
      {2003, F::kWipe, true, D::kBottomToTop, true, true},
      {3001, F::kCentreWipe, true, D::kLeftToRight, false, true},
      {3002, F::kCentreWipe, true, D::kLeftToRight, true, false},
      {4001, F::kRectangle, true, D::kLeftToRight, false, true},
      {5000, F::kCircle, true, D::kLeftToRight, true, true},
      {6001, F::kPush, true, D::kRightToLeft, true, true},
      {7002, F::kSlide, true, D::kTopToBottom, true, true},
      {8001, F::kBlinds, true, D::kLeftToRight, true, false},
      {9001, F::kCheckerboard, true, D::kLeftToRight, true, false},
      {10000, F::kBlocks, true, D::kLeftToRight, true, true},
      {11000, F::kDissolve, true, D::kLeftToRight, true, true},
      {12000, F::kFade, true, D::kLeftToRight, true, true},
      // Unknown codes (a missing variant, an unknown family, none at all) fade.
      {2004, F::kFade, false, D::kLeftToRight, true, true},
      {0, F::kFade, false, D::kLeftToRight, true, true},
      {-1000, F::kFade, false, D::kLeftToRight, true, true},
      {99000, F::kFade, false, D::kLeftToRight, true, true},
  };
  for (const Case& c : cases) {
    const EffectSpec e = ParseEffect(c.code);
    SCOPED_TRACE(c.code);
    EXPECT_EQ(e.family, c.family);
    EXPECT_EQ(e.known, c.known);
    // The code comes back as given even when unknown: 2004 becomes a fade that still says 2004.
    EXPECT_EQ(e.code, c.code);
    EXPECT_EQ(e.direction, c.direction);
    EXPECT_EQ(e.outward, c.outward);
    EXPECT_EQ(e.horizontal, c.horizontal);
    EXPECT_FALSE(e.name.empty());
  }
}

}  // namespace
}  // namespace orv::imaging
