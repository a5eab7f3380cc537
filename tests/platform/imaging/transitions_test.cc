#include "platform/imaging/transitions.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace orv::imaging {
namespace {

constexpr int kW = 200;
constexpr int kH = 100;

// Red and green tell which pixel of its picture is shown; blue tells which
// picture (0 old, 255 new). Red is exact to the pixel: x + 20 (the width
// keeps it below 256).
QImage Gradient(int blue) {
  QImage image(kW, kH, QImage::Format_RGB32);
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) image.setPixel(x, y, qRgb(x + 20, y * 2, blue));
  }
  return image;
}

QImage Render(int code, int step, int steps, quint32 seed = 7, bool old_is_background = false) {
  static const QImage from = Gradient(0);
  static const QImage to = Gradient(255);
  QImage out(kW, kH, QImage::Format_RGB32);
  out.fill(Qt::magenta);
  QPainter painter(&out);
  PaintTransitionStep(painter, out.rect(), old_is_background ? QImage() : from, to,
                      QColor(10, 200, 0), ParseEffect(code), step, steps, seed);
  return out;
}

bool IsNew(const QImage& image, int x, int y) { return qBlue(image.pixel(x, y)) > 128; }
int SourceX(const QImage& image, int x, int y) { return qRed(image.pixel(x, y)) - 20; }

double NewFraction(const QImage& image) {
  int n = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) n += IsNew(image, x, y);
  return static_cast<double>(n) / (kW * kH);
}

int AllCodes(std::vector<int>* codes) {
  int count = 0;
  const EffectTableRow* rows = EffectTable(&count);
  for (int i = 0; i < count; ++i) codes->push_back(rows[i].code);
  return count;
}

TEST(TransitionStep, FirstStepShowsOldAndLastShowsNewForEveryCode) {
  std::vector<int> codes;
  AllCodes(&codes);
  codes.push_back(4242);  // unknown: a fade
  const QImage from = Gradient(0);
  const QImage to = Gradient(255);
  for (int code : codes) {
    SCOPED_TRACE(code);
    const QImage first = Render(code, 0, 10);
    const QImage last = Render(code, 10, 10);
    EXPECT_EQ(last, to);
    if (code == kEffectNone) {
      EXPECT_EQ(first, to) << "a plain paint shows the new picture at once";
    } else {
      EXPECT_EQ(first, from);
    }
  }
}

TEST(TransitionStep, WithoutOldPictureStartsFromBackground) {
  const QImage first = Render(2000, 0, 10, 7, /*old_is_background=*/true);
  EXPECT_EQ(first.pixel(0, 0), qRgb(10, 200, 0));
  EXPECT_EQ(first.pixel(kW - 1, kH - 1), qRgb(10, 200, 0));
  const QImage middle = Render(2000, 5, 10, 7, true);
  EXPECT_TRUE(IsNew(middle, 10, 50));
  EXPECT_EQ(middle.pixel(190, 50), qRgb(10, 200, 0));
}

// A middle step shows the mix in the family's shape: some points already show
// the new picture, others still the old one.
TEST(TransitionStep, MiddleStepHasTheFamilysShape) {
  struct Probe {
    int x, y;
    bool is_new;
  };
  struct Case {
    int code;
    int step, steps;
    std::vector<Probe> probes;
  };
  const int c = std::max(8, std::min(kW, kH) / 16);  // checkerboard cell
  const std::vector<Case> cases = {
      {2000, 1, 2, {{10, 50, true}, {90, 50, true}, {110, 50, false}, {190, 50, false}}},
      {2001, 1, 2, {{10, 50, false}, {190, 50, true}}},
      {2002, 1, 2, {{100, 10, true}, {100, 90, false}}},
      {2003, 1, 2, {{100, 10, false}, {100, 90, true}}},
      {3000, 1, 2, {{100, 50, true}, {5, 50, false}, {195, 50, false}, {100, 2, true}}},
      {3001, 1, 2, {{100, 50, false}, {5, 50, true}, {195, 50, true}}},
      {3002, 1, 2, {{100, 50, true}, {100, 5, false}, {100, 95, false}, {2, 50, true}}},
      {3003, 1, 2, {{100, 50, false}, {100, 5, true}, {100, 95, true}}},
      {4000, 1, 2, {{100, 50, true}, {2, 2, false}, {197, 97, false}, {2, 50, false}}},
      {4001, 1, 2, {{100, 50, false}, {2, 2, true}, {197, 97, true}}},
      // Circle of half the half-diagonal (about 56 px): in at the centre and 40 px
      // right of it, out at 40 px right and 40 down.
      {5000, 1, 2, {{100, 50, true}, {140, 50, true}, {140, 90, false}, {2, 2, false}}},
      {5001, 1, 2, {{100, 50, false}, {140, 90, true}, {2, 2, true}}},
      {8000, 1, 2, {{100, 2, true}, {100, 8, false}, {100, 52, true}, {100, 58, false}}},
      {8001, 1, 2, {{2, 50, true}, {18, 50, false}, {102, 50, true}, {118, 50, false}}},
      // Checkerboard at a quarter: the first cells are half filled, the others empty.
      {9000,
       1,
       4,
       {{c / 4, c / 2, true},
        {3 * c / 4, c / 2, false},
        {c + c / 4, c / 2, false},
        {c + c / 4, c + c / 2, true}}},
      {9001, 1, 4, {{c / 2, c / 4, true}, {c / 2, 3 * c / 4, false}, {c + c / 2, c / 4, false}}},
      // At the half the first cells are full and the others untouched.
      {9000, 2, 4, {{c / 2, c / 2, true}, {c + c / 2, c / 2, false}, {c + c / 2, c + c / 2, true}}},
  };
  for (const Case& cs : cases) {
    SCOPED_TRACE(cs.code);
    const QImage image = Render(cs.code, cs.step, cs.steps);
    for (const Probe& p : cs.probes) {
      EXPECT_EQ(IsNew(image, p.x, p.y), p.is_new) << "at " << p.x << "," << p.y;
      // Wipe-like families reveal in place: every pixel shows its own position.
      EXPECT_EQ(SourceX(image, p.x, p.y), p.x) << "at " << p.x << "," << p.y;
    }
  }
}

TEST(TransitionStep, PushMovesTheOldPictureSlideKeepsIt) {
  struct Case {
    int code;
    int probe_old_x, old_source_x;  // where the old picture shows which of its columns
    int probe_new_x, new_source_x;
    bool vertical;
  };
  const Case cases[] = {
      // Halfway, the new picture's right half has entered from the left.
      {6000, 150, 50, 50, 150, false},
      {7000, 150, 150, 50, 150, false},
      {6001, 50, 150, 150, 50, false},
      {7001, 50, 50, 150, 50, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    const QImage image = Render(c.code, 1, 2);
    EXPECT_FALSE(IsNew(image, c.probe_old_x, 50));
    EXPECT_EQ(SourceX(image, c.probe_old_x, 50), c.old_source_x);
    EXPECT_TRUE(IsNew(image, c.probe_new_x, 50));
    EXPECT_EQ(SourceX(image, c.probe_new_x, 50), c.new_source_x);
  }
  // Vertical push from the top: the old picture's row 25 is at 75.
  const QImage down = Render(6002, 1, 2);
  EXPECT_FALSE(IsNew(down, 100, 75));
  EXPECT_EQ(qGreen(down.pixel(100, 75)), 25 * 2);
  EXPECT_TRUE(IsNew(down, 100, 25));
  EXPECT_EQ(qGreen(down.pixel(100, 25)), 75 * 2);
  const QImage up = Render(7003, 1, 2);
  EXPECT_FALSE(IsNew(up, 100, 25));
  EXPECT_EQ(qGreen(up.pixel(100, 25)), 25 * 2);
  EXPECT_TRUE(IsNew(up, 100, 75));
  EXPECT_EQ(qGreen(up.pixel(100, 75)), 25 * 2);
}

TEST(TransitionStep, RandomFamiliesGrowMonotonicallyAndStayInTheirCells) {
  for (int code : {10000, 11000}) {
    SCOPED_TRACE(code);
    double previous = 0.0;
    QImage before = Render(code, 0, 8);
    for (int step = 1; step <= 8; ++step) {
      const QImage image = Render(code, step, 8);
      const double f = NewFraction(image);
      EXPECT_GE(f, previous);
      // What one step revealed stays revealed.
      for (int y = 0; y < kH; y += 3) {
        for (int x = 0; x < kW; x += 3) {
          if (IsNew(before, x, y)) {
            ASSERT_TRUE(IsNew(image, x, y)) << x << "," << y;
          }
        }
      }
      if (step == 4) {
        EXPECT_NEAR(f, 0.5, 0.12);
      }
      previous = f;
      before = image;
    }
  }
  // Blocks are whole cells: every pixel of a cell switches together.
  const QImage blocks = Render(10000, 3, 8);
  const int c = std::max(8, std::min(kW, kH) / 16);
  for (int by = 0; by + c <= kH; by += c)
    for (int bx = 0; bx + c <= kW; bx += c)
      for (int y = by; y < by + c; y += 2)
        for (int x = bx; x < bx + c; x += 2)
          ASSERT_EQ(IsNew(blocks, x, y), IsNew(blocks, bx, by)) << x << "," << y;
  // A dissolve is scattered, not a wipe: both halves are half done.
  const QImage dissolve = Render(11000, 4, 8);
  int left = 0, right = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) (x < kW / 2 ? left : right) += IsNew(dissolve, x, y);
  EXPECT_NEAR(left, right, kW * kH / 20);
}

TEST(TransitionStep, FadeBlendsEveryPixel) {
  for (int code : {12000, 777}) {
    const QImage image = Render(code, 1, 2);
    for (QPoint p : {QPoint(0, 0), QPoint(100, 50), QPoint(199, 99)}) {
      EXPECT_NEAR(qBlue(image.pixel(p)), 128, 4) << code;
      EXPECT_EQ(SourceX(image, p.x(), p.y()), p.x());
    }
  }
}

TEST(TransitionTiming, StepsFollowGrainAndDistance) {
  struct Case {
    int code;
    QSize size;
    int grain;
    int steps;
  };
  const Case cases[] = {
      {1000, {640, 480}, 20, 1},      {2000, {640, 480}, 20, 32},
      {2000, {640, 480}, 21, 31},  // 640 / 21 = 30.5: the last step is short
      {2002, {640, 480}, 20, 24},  // a vertical wipe travels the height
      {2000, {640, 480}, 0, 640},  // grain below 1 counts as 1
      {3000, {640, 480}, 20, 16},  // from the centre: half the width
      {5000, {640, 480}, 20, 20},  // circle: half the diagonal, 400
      {12000, {1920, 1080}, 135, 15}, {4242, {1920, 1080}, 135, 15},  // unknown code: fade
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    const EffectSpec e = ParseEffect(c.code);
    EXPECT_EQ(TransitionStepCount(e, c.size, c.grain), c.steps);
    EXPECT_EQ(TransitionDurationMs(e, c.size, c.grain, 5), c.steps * 5);
  }
  EXPECT_EQ(TransitionDurationMs(ParseEffect(2000), {640, 480}, 20, 0), 32)
      << "a delay below 1 ms counts as 1";
}

}  // namespace
}  // namespace orv::imaging
