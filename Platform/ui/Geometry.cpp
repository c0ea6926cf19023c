/*
 * Does the arithmetic of rectangles and 2-D affine transforms on plain values, without changing
 * its operands. Rectangle queries read negative sizes through the min and max edges or a
 * standardized copy, so either sign gives the same area. Transforms are built by the make
 * functions and joined by concat, on which scaled, rotated and translated rest.
 */
#include "Platform/ui/Geometry.hpp"

#include <algorithm>
#include <cmath>

namespace ui {

// An origin of 10 with width -4 spans 6 to 10, so the minimum is 6.
double Rect::minX() const {
  return std::min(origin.x, origin.x + size.width);
}
double Rect::maxX() const {
  return std::max(origin.x, origin.x + size.width);
}
double Rect::midX() const {
  return origin.x + size.width / 2;
}
double Rect::minY() const {
  return std::min(origin.y, origin.y + size.height);
}
double Rect::maxY() const {
  return std::max(origin.y, origin.y + size.height);
}
double Rect::midY() const {
  return origin.y + size.height / 2;
}

Rect Rect::standardized() const {
  return {minX(), minY(), std::abs(size.width), std::abs(size.height)};
}

bool Rect::isEmpty() const {
  // Written as a negated comparison so that NaN, which is never greater than 0, counts as empty.
  return !(std::abs(size.width) > 0) || !(std::abs(size.height) > 0);
}

bool Rect::contains(Point p) const {
  Rect r = standardized();
  return !r.isEmpty() && p.x >= r.minX() && p.x < r.maxX() && p.y >= r.minY() && p.y < r.maxY();
}

bool Rect::contains(const Rect& other) const {
  Rect r = standardized();
  Rect o = other.standardized();
  return !r.isEmpty() && !o.isEmpty() && o.minX() >= r.minX() && o.maxX() <= r.maxX() && o.minY() >= r.minY() &&
         o.maxY() <= r.maxY();
}

bool Rect::intersects(const Rect& other) const {
  return !intersection(other).isEmpty();
}

Rect Rect::intersection(const Rect& other) const {
  Rect a = standardized();
  Rect b = other.standardized();
  double x0 = std::max(a.minX(), b.minX());
  double y0 = std::max(a.minY(), b.minY());
  double x1 = std::min(a.maxX(), b.maxX());
  double y1 = std::min(a.maxY(), b.maxY());
  // Rects that only touch, such as 0 to 10 and 10 to 20, give x1 == x0 and so the zero rect, which
  // intersects reads as no overlap.
  if (a.isEmpty() || b.isEmpty() || x1 <= x0 || y1 <= y0) { return {}; }
  return {x0, y0, x1 - x0, y1 - y0};
}

Rect Rect::unionWith(const Rect& other) const {
  Rect a = standardized();
  Rect b = other.standardized();
  // An empty rect still has an origin, which would otherwise stretch the union towards it.
  if (a.isEmpty()) { return b; }
  if (b.isEmpty()) { return a; }
  double x0 = std::min(a.minX(), b.minX());
  double y0 = std::min(a.minY(), b.minY());
  return {x0, y0, std::max(a.maxX(), b.maxX()) - x0, std::max(a.maxY(), b.maxY()) - y0};
}

Rect Rect::insetBy(double dx, double dy) const {
  Rect r = standardized();
  return {r.origin.x + dx, r.origin.y + dy, r.size.width - 2 * dx, r.size.height - 2 * dy};
}

Rect Rect::inset(const EdgeInsets& e) const {
  return {origin.x + e.left, origin.y + e.top, size.width - e.left - e.right, size.height - e.top - e.bottom};
}

Rect Rect::offsetBy(double dx, double dy) const {
  return {origin.x + dx, origin.y + dy, size.width, size.height};
}

Rect Rect::integral() const {
  Rect r = standardized();
  double x0 = std::floor(r.minX());
  double y0 = std::floor(r.minY());
  // Rounds the edges, not the size: x 0.5 with width 1 spans 0.5 to 1.5 and becomes 0 to 2.
  return {x0, y0, std::ceil(r.maxX()) - x0, std::ceil(r.maxY()) - y0};
}

AffineTransform AffineTransform::makeScale(double sx, double sy) {
  return {sx, 0, 0, sy, 0, 0};
}

AffineTransform AffineTransform::makeRotation(double radians) {
  double c = std::cos(radians);
  double s = std::sin(radians);
  return {c, s, -s, c, 0, 0};
}

AffineTransform AffineTransform::makeTranslation(double tx, double ty) {
  return {1, 0, 0, 1, tx, ty};
}

bool AffineTransform::isIdentity() const {
  return *this == identity();
}

AffineTransform AffineTransform::concat(const AffineTransform& t) const {
  // Row-vector convention: p' = p · this · t.
  return {a * t.a + b * t.c, a * t.b + b * t.d,          c * t.a + d * t.c,
          c * t.b + d * t.d, tx * t.a + ty * t.c + t.tx, tx * t.b + ty * t.d + t.ty};
}

AffineTransform AffineTransform::scaled(double sx, double sy) const {
  return makeScale(sx, sy).concat(*this);
}

AffineTransform AffineTransform::rotated(double radians) const {
  return makeRotation(radians).concat(*this);
}

AffineTransform AffineTransform::translated(double dx, double dy) const {
  // The new step comes first, so its offset passes through this transform: translated(10, 0) on a
  // scale of 2 gives tx 20, and x = 3 becomes 13, then 26.
  return makeTranslation(dx, dy).concat(*this);
}

AffineTransform AffineTransform::inverted() const {
  double det = a * d - b * c;
  if (det == 0 || !std::isfinite(det)) { return *this; }
  // A scale of 2 with tx 10 has det 4 and gives a scale of 0.5 with tx -5, which takes 16 back to
  // 3.
  return {d / det, -b / det, -c / det, a / det, (c * ty - d * tx) / det, (b * tx - a * ty) / det};
}

Point AffineTransform::apply(Point p) const {
  return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty};
}

Size AffineTransform::apply(Size s) const {
  return {a * s.width + c * s.height, b * s.width + d * s.height};
}

Rect AffineTransform::apply(const Rect& r) const {
  Rect s = r.standardized();
  // All four corners are needed, as a rotation can make any of them the extreme: a quarter turn
  // takes (0, 0, 4, 2) to (-2, 0, 2, 4), up to rounding.
  Point corners[] = {apply(Point{s.minX(), s.minY()}), apply(Point{s.maxX(), s.minY()}),
                     apply(Point{s.minX(), s.maxY()}), apply(Point{s.maxX(), s.maxY()})};
  double x0 = corners[0].x, x1 = corners[0].x, y0 = corners[0].y, y1 = corners[0].y;
  for (const Point& p : corners) {
    x0 = std::min(x0, p.x);
    x1 = std::max(x1, p.x);
    y0 = std::min(y0, p.y);
    y1 = std::max(y1, p.y);
  }
  return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace ui
