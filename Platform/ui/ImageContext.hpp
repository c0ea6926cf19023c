#pragma once

#include "Platform/ui/Color.hpp"
#include "Platform/ui/Geometry.hpp"
#include "Platform/ui/Image.hpp"

#include <memory>
#include <optional>

namespace ui {

/// How drawn pixels combine with those already there (Porter-Duff and separable modes).
enum class BlendMode {
  normal,
  multiply,
  screen,
  overlay,
  darken,
  lighten,
  colorDodge,
  colorBurn,
  softLight,
  hardLight,
  difference,
  exclusion,
  hue,
  saturation,
  color,
  luminosity,
  clear,
  copy,
  sourceIn,
  sourceOut,
  sourceAtop,
  destinationOver,
  destinationIn,
  destinationOut,
  destinationAtop,
  xorMode,
  plusLighter,
};

/// An off-screen bitmap to draw into: user space in points with the origin at the top
/// left, device pixels = points × scale. Keeps a current path, fill and stroke colours,
/// line width, blend mode, alpha and shadow, saved and restored together. Main thread
/// or one worker; not shared.
class ImageContext {
 public:
  // A context of `size` points at `scale` pixels per point (a scale of 0 or less is 1).
  // An opaque context starts black, as a bitmap without alpha does; otherwise clear.
  // A size under one pixel still gives a usable 1×1 bitmap; sides are capped at 16384
  // pixels.
  ImageContext(Size size, bool opaque, double scale);
  ~ImageContext();
  ImageContext(ImageContext&&) noexcept;
  ImageContext& operator=(ImageContext&&) noexcept;
  ImageContext(const ImageContext&) = delete;
  ImageContext& operator=(const ImageContext&) = delete;

  Size size() const { return size_; }
  double scale() const { return scale_; }
  bool isOpaque() const { return opaque_; }

  // The cairo context, in points. The renderer draws views through it; state set here
  // directly is shared with the calls below (save/restore pairs must match).
  cairo_t* cairo() const { return cr_; }

  void saveState();
  void restoreState();
  // Transform user space (later drawing only). Singular or non-finite steps are ignored.
  void translate(double tx, double ty);
  void scaleBy(double sx, double sy);
  void rotate(double radians);
  void concat(const AffineTransform& transform);

  void setFillColor(const Color& color);
  void setStrokeColor(const Color& color);
  void setLineWidth(double width);
  void setBlendMode(BlendMode mode);
  // Multiplies everything drawn afterwards (0..1).
  void setAlpha(double alpha);
  // A shadow under everything drawn afterwards until cleared: offset in points (positive
  // height is downwards), blur radius in points, colour (black at one third alpha if
  // none). Approximated by a box blur.
  void setShadow(Size offset, double blur, std::optional<Color> color = std::nullopt);
  void clearShadow();
  // Whether what is drawn lands as it is: alpha 1, the normal blend mode, no shadow.
  bool drawsAsIs() const;

  // Paths: the current path is used up by fill, stroke and clip.
  void beginPath();
  void moveTo(Point p);
  void addLineTo(Point p);
  void addRect(const Rect& rect);
  void addEllipseInRect(const Rect& rect);
  // An arc round `center`; angles in radians from the +x axis; `clockwise` as seen on
  // screen (y down), so 0 → π/2 clockwise passes through the bottom.
  void addArc(Point center, double radius, double startAngle, double endAngle, bool clockwise);
  void closePath();
  void fillPath();
  void strokePath();
  // Intersects the clip with the current path (until the state is restored).
  void clip();

  // Fills with the fill colour or with `color`, with the blend mode and shadow.
  void fillRect(const Rect& rect);
  void fillRect(const Rect& rect, const Color& color);
  // Rounded corners, the radius limited to half the shorter side; nothing for an empty rect.
  void fillRoundedRect(const Rect& rect, double radius, const Color& color);
  void strokeRect(const Rect& rect);
  // Draws the image into `rect` with the blend mode, alpha and shadow; a resizable image
  // keeps its corners and stretches or tiles the rest. A null image draws nothing.
  void drawImage(const ImagePtr& image, const Rect& rect);
  // Paints into `rect` a blur (gaussian-like, sigma about `radius` points) of what the
  // context's bitmap holds under `rect`: what was drawn beneath so far, outside any
  // transparency group still open. Only axis-aligned transforms are followed; others,
  // an empty rect or a radius below one pixel paint the unblurred backdrop or nothing.
  void drawBlurredBackdrop(const Rect& rect, double radius);

  // The bitmap as it is now, at this context's scale; the context stays usable.
  ImagePtr image() const;

 private:
  struct Style;
  template <class Draw>
  void paint(Draw&& draw);

  Size size_;
  double scale_ = 1;
  bool opaque_ = false;
  cairo_surface_t* surface_ = nullptr;
  cairo_t* cr_ = nullptr;
  std::unique_ptr<Style> style_;  // colours, blend, alpha, shadow; a stack for save/restore
};

}  // namespace ui
