/*
 * Pins down the arithmetic of rectangles and affine transforms with small numbers that can be
 * checked by hand. The tests share no state, so they can run in any order. Results that pass
 * through a rotation are compared with a tolerance, while the plain rectangle sums are compared
 * exactly.
 */
#include "Platform/ui/Geometry.hpp"

#include <gtest/gtest.h>

#include <numbers>

namespace ui {
namespace {

constexpr double kPi = std::numbers::pi;

// The tolerance absorbs rounding: the sine and cosine of a floating-point pi are not exactly 0 or
// 1.
void expectNear(Point actual, Point expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-9);
  EXPECT_NEAR(actual.y, expected.y, 1e-9);
}

TEST(GeometryTest, RectEdgesAreHalfOpenAndNegativeSizesStandardize) {
  Rect r(10, 20, 30, 40);
  EXPECT_EQ(r.minX(), 10);
  EXPECT_EQ(r.midX(), 25);
  EXPECT_EQ(r.maxX(), 40);
  EXPECT_EQ(r.maxY(), 60);
  EXPECT_TRUE(r.contains(Point{10, 20}));
  EXPECT_FALSE(r.contains(Point{40, 30}));
  EXPECT_FALSE(r.contains(Point{20, 60}));

  // Same area as r, described from the opposite corner: x runs from 40 back to 10 and y from 60
  // back to 20.
  Rect flipped(40, 60, -30, -40);
  EXPECT_EQ(flipped.standardized(), r);
  EXPECT_TRUE(flipped.contains(Point{10, 20}));
  EXPECT_FALSE(flipped.isEmpty());
  EXPECT_TRUE(Rect(5, 5, 0, 10).isEmpty());
  EXPECT_FALSE(Rect(5, 5, 0, 10).contains(Point{5, 5}));
  EXPECT_TRUE(r.contains(Rect(10, 20, 30, 40)));
  EXPECT_FALSE(r.contains(Rect(10, 20, 31, 40)));
}

struct PairCase {
  Rect a;
  Rect b;
  Rect intersection;
  Rect unionRect;
};

TEST(GeometryTest, IntersectionAndUnion) {
  const PairCase cases[] = {
      {{0, 0, 10, 10}, {5, 5, 10, 10}, {5, 5, 5, 5}, {0, 0, 15, 15}},
      {{0, 0, 10, 10}, {2, 3, 4, 5}, {2, 3, 4, 5}, {0, 0, 10, 10}},
      // Touching edges share no area.
      {{0, 0, 10, 10}, {10, 0, 5, 5}, {}, {0, 0, 15, 10}},
      {{0, 0, 10, 10}, {20, 20, 5, 5}, {}, {0, 0, 25, 25}},
      // An empty operand does not grow the union.
      {{0, 0, 10, 10}, {50, 50, 0, 0}, {}, {0, 0, 10, 10}},
  };
  for (const PairCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.b.x() << "," << c.b.y() << " " << c.b.width() << "x" << c.b.height());
    // Intersection is checked in both orders, so neither operand may be favoured.
    EXPECT_EQ(c.a.intersection(c.b), c.intersection);
    EXPECT_EQ(c.b.intersection(c.a), c.intersection);
    EXPECT_EQ(c.a.intersects(c.b), !c.intersection.isEmpty());
    EXPECT_EQ(c.a.unionWith(c.b), c.unionRect);
  }
}

TEST(GeometryTest, InsetOffsetAndIntegral) {
  Rect r(10, 10, 100, 50);
  EXPECT_EQ(r.insetBy(5, 10), Rect(15, 20, 90, 30));
  EXPECT_EQ(r.insetBy(-5, 0), Rect(5, 10, 110, 50));
  // The insets act as top, left, bottom, right: x grows by 2, y by 1, the width loses 2 + 4 and
  // the height 1 + 3.
  EXPECT_EQ(r.inset(EdgeInsets{1, 2, 3, 4}), Rect(12, 11, 94, 46));
  EXPECT_EQ(r.offsetBy(-10, 5), Rect(0, 15, 100, 50));
  // Edges round outwards: x 0.5 to 2.5 becomes 0 to 3, and y 1.2 to 3.7 becomes 1 to 4.
  EXPECT_EQ(Rect(0.5, 1.2, 2, 2.5).integral(), Rect(0, 1, 3, 3));
}

TEST(GeometryTest, RotationIsClockwiseOnScreen) {
  // y points down: a quarter turn takes the +x axis to +y (down).
  expectNear(AffineTransform::makeRotation(kPi / 2).apply(Point{1, 0}), {0, 1});
  expectNear(AffineTransform::makeRotation(kPi).apply(Point{2, 3}), {-2, -3});
}

TEST(GeometryTest, ConcatAppliesTheReceiverFirst) {
  auto scale = AffineTransform::makeScale(2, 3);
  auto move = AffineTransform::makeTranslation(10, 20);
  // Scaling first gives (2, 3), then the move gives (12, 23). The other order moves to (11, 21)
  // and scales to (22, 63).
  expectNear(scale.concat(move).apply(Point{1, 1}), {12, 23});
  expectNear(move.concat(scale).apply(Point{1, 1}), {22, 63});
  // The modifying forms put their step before the receiver, as nested drawing does.
  expectNear(move.scaled(2, 3).apply(Point{1, 1}), {12, 23});
  // The rotation takes (1, 0) to (0, 1) before the move adds (10, 20).
  expectNear(move.rotated(kPi / 2).apply(Point{1, 0}), {10, 21});
  expectNear(scale.translated(1, 1).apply(Point{0, 0}), {2, 3});
  EXPECT_TRUE(AffineTransform::identity().isIdentity());
  EXPECT_FALSE(move.isIdentity());
}

TEST(GeometryTest, InvertUndoesAndSingularStaysUnchanged) {
  auto t = AffineTransform::makeRotation(0.3).concat(AffineTransform::makeScale(2, 0.5)).translated(7, -4);
  Point p{3.5, -8};
  expectNear(t.inverted().apply(t.apply(p)), p);
  // A zero x scale collapses the plane to a line, so no inverse exists and the transform itself
  // comes back.
  auto singular = AffineTransform::makeScale(0, 1);
  EXPECT_EQ(singular.inverted(), singular);
}

TEST(GeometryTest, TransformedRectIsTheBoundingBoxAndSizesIgnoreTranslation) {
  auto t = AffineTransform::makeRotation(kPi / 4);
  // The square turns about its corner at the origin, so its bounds reach equally far left and
  // right and the middle stays at x = 0.
  Rect box = t.apply(Rect(0, 0, 10, 10));
  double diagonal = 10 * std::numbers::sqrt2;
  EXPECT_NEAR(box.width(), diagonal, 1e-9);
  EXPECT_NEAR(box.height(), diagonal, 1e-9);
  EXPECT_NEAR(box.midX(), 0, 1e-9);
  Size s = AffineTransform::makeTranslation(5, 5).scaled(2, 2).apply(Size{3, 4});
  EXPECT_EQ(s, (Size{6, 8}));
}

}  // namespace
}  // namespace ui
