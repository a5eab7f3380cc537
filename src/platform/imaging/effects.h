// Transition effect codes of the image surface.
//
// A frame names its transition by one integer. The thousands select the
// family, the rest selects the variant within it; 1000 paints at once. Every
// code this table does not list paints a fade. The table lives here and only
// here (docs/effects.md repeats it for show authors).
#pragma once

#include <string_view>

namespace orv::imaging {

enum class EffectFamily {
  kNone,          // 1000: plain paint, no transition
  kWipe,          // 2000: an edge sweeps across
  kCentreWipe,    // 3000: two edges move from or to the centre line
  kRectangle,     // 4000: a rectangle grows from or shrinks to the centre
  kCircle,        // 5000: a circle grows from or shrinks to the centre
  kPush,          // 6000: the new picture pushes the old one out
  kSlide,         // 7000: the new picture slides in over the old one
  kBlinds,        // 8000: slats open in parallel
  kCheckerboard,  // 9000: alternate cells fill, then the others
  kBlocks,        // 10000: square blocks appear in random order
  kDissolve,      // 11000: single pixels appear in random order
  kFade,          // 12000: cross-fade
};

// Direction of travel for the families that move along an axis.
enum class EffectDirection { kLeftToRight, kRightToLeft, kTopToBottom, kBottomToTop };

struct EffectSpec {
  EffectFamily family = EffectFamily::kFade;
  int variant = 0;  // row of the table within its family
  EffectDirection direction = EffectDirection::kLeftToRight;
  bool outward = true;  // centre wipes, rectangles, circles: from (true) or to (false) the centre
  bool horizontal = true;  // centre wipes, blinds, checkerboard: axis of the edges
  std::string_view name;   // short English name, for logs and docs
  int code = 0;            // the code as given
  bool known = false;      // false when the code fell back to a fade
};

inline constexpr int kEffectNone = 1000;

// Looks up an effect code; an unknown code gives the fade with known = false.
EffectSpec ParseEffect(int code);

// Every listed code in ascending order (for docs, tests and benchmarks).
struct EffectTableRow {
  int code;
  EffectFamily family;
  int variant;
  std::string_view name;
};
const EffectTableRow* EffectTable(int* count);

}  // namespace orv::imaging
