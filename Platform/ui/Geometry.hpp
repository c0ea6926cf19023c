#pragma once

namespace ui {

// Coordinates are points with the origin at the top left and y growing downwards. A
// point is one pixel at scale 1 and two at scale 2.

struct Point {
  double x = 0;
  double y = 0;

  friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
  double width = 0;
  double height = 0;

  friend bool operator==(const Size&, const Size&) = default;
};

/// Insets of a rectangle's four edges; positive values shrink it.
struct EdgeInsets {
  double top = 0;
  double left = 0;
  double bottom = 0;
  double right = 0;

  friend bool operator==(const EdgeInsets&, const EdgeInsets&) = default;
};

/// A rectangle by origin and size. A negative width or height is allowed and read as
/// the same area with its origin on the other side (min/max functions standardize).
struct Rect {
  Point origin;
  Size size;

  constexpr Rect() = default;
  constexpr Rect(Point o, Size s) : origin(o), size(s) {}
  constexpr Rect(double x, double y, double width, double height) : origin{x, y}, size{width, height} {}

  double x() const { return origin.x; }
  double y() const { return origin.y; }
  double width() const { return size.width; }
  double height() const { return size.height; }

  double minX() const;
  double midX() const;
  double maxX() const;
  double minY() const;
  double midY() const;
  double maxY() const;
  Point center() const { return {midX(), midY()}; }

  // Same area, non-negative size.
  Rect standardized() const;
  // True for a zero (or NaN) width or height; a negative size is an area like any other.
  bool isEmpty() const;

  // Half-open: the min edges are inside, the max edges are not. Empty rects contain nothing.
  bool contains(Point p) const;
  // True when `other` lies wholly inside (empty `other` never does).
  bool contains(const Rect& other) const;
  // True when the two share an area of positive size.
  bool intersects(const Rect& other) const;
  // The shared area; the zero rect when they do not intersect.
  Rect intersection(const Rect& other) const;
  // The smallest rect holding both; an empty operand is ignored.
  Rect unionWith(const Rect& other) const;

  // Each edge moved inwards by dx or dy (negative values grow the rect).
  Rect insetBy(double dx, double dy) const;
  // Edges moved inwards by the insets (origin + left/top, size minus both sides).
  Rect inset(const EdgeInsets& insets) const;
  Rect offsetBy(double dx, double dy) const;
  // The smallest rect with whole-number edges that holds this one.
  Rect integral() const;

  friend bool operator==(const Rect&, const Rect&) = default;
};

/// A 2-D affine transform: x' = a·x + c·y + tx, y' = b·x + d·y + ty. With y pointing
/// down, a positive rotation angle turns clockwise on screen.
struct AffineTransform {
  double a = 1;
  double b = 0;
  double c = 0;
  double d = 1;
  double tx = 0;
  double ty = 0;

  static AffineTransform identity() { return {}; }
  static AffineTransform makeScale(double sx, double sy);
  static AffineTransform makeRotation(double radians);
  static AffineTransform makeTranslation(double tx, double ty);

  bool isIdentity() const;

  // `*this` followed by `then`: concat(t).apply(p) == t.apply(this->apply(p)).
  AffineTransform concat(const AffineTransform& then) const;
  // The step applied first, then *this (as nested drawing transforms compose):
  // scaled(2, 2).apply(p) == apply({2 * p.x, 2 * p.y}).
  AffineTransform scaled(double sx, double sy) const;
  AffineTransform rotated(double radians) const;
  AffineTransform translated(double tx, double ty) const;
  // The inverse; a singular transform is returned unchanged.
  AffineTransform inverted() const;

  Point apply(Point p) const;
  // Sizes are vectors: the translation does not apply.
  Size apply(Size s) const;
  // The bounding box of the transformed corners.
  Rect apply(const Rect& r) const;

  friend bool operator==(const AffineTransform&, const AffineTransform&) = default;
};

}  // namespace ui
