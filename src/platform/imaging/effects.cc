/*
 * Turns a transition code into a family, a variant and the direction or axis flags that go with
 * them, all from one constant table. ParseEffect copies the matching row into a fresh EffectSpec
 * and then derives the flags from the variant number. Fields that a family does not use keep their
 * defaults. EffectTable hands out the same rows, so a listing and a lookup cannot disagree.
 */
#include "platform/imaging/effects.h"

#include <iterator>

namespace orv::imaging {
namespace {

using F = EffectFamily;

// The one table of effect codes. docs/effects.md lists the same rows.
constexpr EffectTableRow kTable[] = {
    {1000, F::kNone, 0, "plain"},
    {2000, F::kWipe, 0, "wipe left to right"},
    {2001, F::kWipe, 1, "wipe right to left"},
    {2002, F::kWipe, 2, "wipe top to bottom"},
    {2003, F::kWipe, 3, "wipe bottom to top"},
    {3000, F::kCentreWipe, 0, "wipe from the centre, horizontal"},
    {3001, F::kCentreWipe, 1, "wipe to the centre, horizontal"},
    {3002, F::kCentreWipe, 2, "wipe from the centre, vertical"},
    {3003, F::kCentreWipe, 3, "wipe to the centre, vertical"},
    {4000, F::kRectangle, 0, "rectangle from the centre"},
    {4001, F::kRectangle, 1, "rectangle to the centre"},
    {5000, F::kCircle, 0, "circle from the centre"},
    {5001, F::kCircle, 1, "circle to the centre"},
    {6000, F::kPush, 0, "push left to right"},
    {6001, F::kPush, 1, "push right to left"},
    {6002, F::kPush, 2, "push top to bottom"},
    {6003, F::kPush, 3, "push bottom to top"},
    {7000, F::kSlide, 0, "slide left to right"},
    {7001, F::kSlide, 1, "slide right to left"},
    {7002, F::kSlide, 2, "slide top to bottom"},
    {7003, F::kSlide, 3, "slide bottom to top"},
    {8000, F::kBlinds, 0, "blinds, horizontal slats"},
    {8001, F::kBlinds, 1, "blinds, vertical slats"},
    {9000, F::kCheckerboard, 0, "checkerboard across"},
    {9001, F::kCheckerboard, 1, "checkerboard down"},
    {10000, F::kBlocks, 0, "random blocks"},
    {11000, F::kDissolve, 0, "random dissolve"},
    {12000, F::kFade, 0, "fade"},
};

// The table's variant numbers for wipes, pushes and slides must keep this order; 0 and any
// unlisted number give left to right.
EffectDirection DirectionOf(int variant) {
  switch (variant) {
    case 1:
      return EffectDirection::kRightToLeft;
    case 2:
      return EffectDirection::kTopToBottom;
    case 3:
      return EffectDirection::kBottomToTop;
    default:
      return EffectDirection::kLeftToRight;
  }
}

}  // namespace

// `count` must not be null. The rows are static, so the caller may keep the pointer and must not
// free it.
const EffectTableRow* EffectTable(int* count) {
  *count = static_cast<int>(std::size(kTable));
  return kTable;
}

EffectSpec ParseEffect(int code) {
  EffectSpec spec;
  spec.code = code;
  const EffectTableRow* row = nullptr;
  for (const auto& r : kTable) {
    if (r.code == code) row = &r;
  }
  if (row == nullptr) {
    // Code 2004, for example, gives the same family and name as 12000, but keeps 2004 as its code
    // and has known = false.
    spec.family = F::kFade;
    spec.name = "fade";
    spec.known = false;
    return spec;
  }
  spec.family = row->family;
  spec.variant = row->variant;
  spec.name = row->name;
  spec.known = true;
  switch (row->family) {
    case F::kWipe:
    case F::kPush:
    case F::kSlide:
      spec.direction = DirectionOf(row->variant);
      break;
    case F::kCentreWipe:
      // The lowest bit of the variant gives the sense and the upper half the axis: 3002 is variant
      // 2, which is even (outward) and not below 2 (vertical).
      spec.outward = (row->variant % 2) == 0;
      spec.horizontal = row->variant < 2;
      break;
    case F::kRectangle:
    case F::kCircle:
      spec.outward = row->variant == 0;
      break;
    case F::kBlinds:
    case F::kCheckerboard:
      spec.horizontal = row->variant == 0;
      break;
    // Plain paint, blocks, dissolve and fade have no direction or axis. A new family that needs
    // one must get its own case, or it silently keeps the defaults.
    default:
      break;
  }
  return spec;
}

}  // namespace orv::imaging
