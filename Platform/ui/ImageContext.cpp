/*
 * Draws paths, rectangles, images, shadows and blurred backdrops in points into a cairo bitmap and
 * hands out finished pictures as immutable images. Cairo's own state holds the matrix, clip, line
 * width and path, while a parallel style stack holds colours, blend mode, alpha and shadow;
 * saveState() and restoreState() move both stacks together. Fills, strokes and image draws go
 * through paint(), which applies the top style and, when a shadow is set, detours through a layer
 * and a blurred mask. The blurred backdrop bypasses paint() and works on the bitmap's bytes.
 * image() copies the pixels out, so drawing may go on afterwards.
 */
#include "Platform/ui/ImageContext.hpp"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <numbers>
#include <utility>
#include <vector>

namespace ui {

namespace {

cairo_operator_t cairoOperator(BlendMode mode) {
  switch (mode) {
    case BlendMode::normal:
      return CAIRO_OPERATOR_OVER;
    case BlendMode::multiply:
      return CAIRO_OPERATOR_MULTIPLY;
    case BlendMode::screen:
      return CAIRO_OPERATOR_SCREEN;
    case BlendMode::overlay:
      return CAIRO_OPERATOR_OVERLAY;
    case BlendMode::darken:
      return CAIRO_OPERATOR_DARKEN;
    case BlendMode::lighten:
      return CAIRO_OPERATOR_LIGHTEN;
    case BlendMode::colorDodge:
      return CAIRO_OPERATOR_COLOR_DODGE;
    case BlendMode::colorBurn:
      return CAIRO_OPERATOR_COLOR_BURN;
    case BlendMode::softLight:
      return CAIRO_OPERATOR_SOFT_LIGHT;
    case BlendMode::hardLight:
      return CAIRO_OPERATOR_HARD_LIGHT;
    case BlendMode::difference:
      return CAIRO_OPERATOR_DIFFERENCE;
    case BlendMode::exclusion:
      return CAIRO_OPERATOR_EXCLUSION;
    case BlendMode::hue:
      return CAIRO_OPERATOR_HSL_HUE;
    case BlendMode::saturation:
      return CAIRO_OPERATOR_HSL_SATURATION;
    case BlendMode::color:
      return CAIRO_OPERATOR_HSL_COLOR;
    case BlendMode::luminosity:
      return CAIRO_OPERATOR_HSL_LUMINOSITY;
    case BlendMode::clear:
      return CAIRO_OPERATOR_CLEAR;
    case BlendMode::copy:
      return CAIRO_OPERATOR_SOURCE;
    case BlendMode::sourceIn:
      return CAIRO_OPERATOR_IN;
    case BlendMode::sourceOut:
      return CAIRO_OPERATOR_OUT;
    case BlendMode::sourceAtop:
      return CAIRO_OPERATOR_ATOP;
    case BlendMode::destinationOver:
      return CAIRO_OPERATOR_DEST_OVER;
    case BlendMode::destinationIn:
      return CAIRO_OPERATOR_DEST_IN;
    case BlendMode::destinationOut:
      return CAIRO_OPERATOR_DEST_OUT;
    case BlendMode::destinationAtop:
      return CAIRO_OPERATOR_DEST_ATOP;
    case BlendMode::xorMode:
      return CAIRO_OPERATOR_XOR;
    case BlendMode::plusLighter:
      return CAIRO_OPERATOR_ADD;
  }
  // Reached only by a value outside the enumerators, which is drawn as normal.
  return CAIRO_OPERATOR_OVER;
}

// Sides are capped so a runaway size cannot ask for gigabytes.
constexpr double kMaxSide = 16384;

// Rounds up to whole pixels and stays within 1 to kMaxSide. The 1e-9 absorbs floating-point noise:
// 300.0000000001 gives 300, not 301, while 10.2 points at scale 2 (20.4) give 21. Zero, negative
// and NaN products fail the comparison and give 1; infinity gives 16384.
int pixels(double points, double scale) {
  double p = std::ceil(points * scale - 1e-9);
  return p >= 1 ? static_cast<int>(std::min(p, kMaxSide)) : 1;
}

bool finite(std::initializer_list<double> values) {
  return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

// One box-blur pass of radius r over n values spaced by `step`.
void boxPass(unsigned char* data, int n, int step, int r, std::vector<int>& tmp) {
  // The values are overwritten in place while later windows still need the old ones, so the pass
  // reads from a copy. The caller's buffer is reused to avoid an allocation per row or column.
  tmp.resize(n);
  for (int i = 0; i < n; ++i) { tmp[i] = data[static_cast<size_t>(i) * step]; }
  // The sum slides: one value enters and one leaves per step, so the cost does not grow with r.
  // Places beyond the ends count as 0 but the divisor stays the full window, so ends fade: 90, 90,
  // 90 with r = 1 gives 180/3, 270/3, 180/3, that is 60, 90, 60.
  int window = 2 * r + 1;
  int sum = 0;
  for (int i = -r; i <= r; ++i) { sum += (i >= 0 && i < n) ? tmp[i] : 0; }
  for (int i = 0; i < n; ++i) {
    data[static_cast<size_t>(i) * step] = static_cast<unsigned char>(sum / window);
    int out = i - r;
    int in = i + r + 1;
    sum += (in < n ? tmp[in] : 0) - (out >= 0 ? tmp[out] : 0);
  }
}

// Three box passes each way come close to a gaussian of sigma ≈ radius. Works on A8 and
// on ARGB32 (each premultiplied channel on its own).
void blurSurface(cairo_surface_t* surface, int radius) {
  if (radius < 1) { return; }
  // Pending drawing must reach memory before the bytes are touched directly; the matching
  // mark_dirty at the end tells cairo that they changed.
  cairo_surface_flush(surface);
  unsigned char* data = cairo_image_surface_get_data(surface);
  int w = cairo_image_surface_get_width(surface);
  int h = cairo_image_surface_get_height(surface);
  int stride = cairo_image_surface_get_stride(surface);
  int channels = cairo_image_surface_get_format(surface) == CAIRO_FORMAT_A8 ? 1 : 4;
  // Radius 10 gives 10 / 1.732 = 5.77, so r = 6 and a window of 13 pixels; the three passes
  // together carry a pixel's influence 18 pixels out.
  int r = std::max(1, static_cast<int>(std::lround(radius / std::sqrt(3.0))));
  std::vector<int> tmp;
  // Rows step by the channel count and columns by the stride, with c choosing the byte within a
  // pixel. As the channels get identical windows and rounding down, a colour channel that was no
  // larger than its alpha stays so, and the pixels remain validly premultiplied.
  for (int pass = 0; pass < 3; ++pass) {
    for (int c = 0; c < channels; ++c) {
      for (int y = 0; y < h; ++y) { boxPass(data + static_cast<size_t>(y) * stride + c, w, channels, r, tmp); }
      for (int x = 0; x < w; ++x) { boxPass(data + static_cast<size_t>(x) * channels + c, h, stride, r, tmp); }
    }
  }
  cairo_surface_mark_dirty(surface);
}

}  // namespace

// The settings that cairo's save and restore do not keep for us: cairo has one source for both
// fill and stroke, and no notion of a shadow or a global alpha. The stack starts with one state
// that is never popped, so top() is valid for as long as the Style exists.
struct ImageContext::Style {
  struct State {
    Color fill = Color::black();
    Color stroke = Color::black();
    BlendMode blend = BlendMode::normal;
    double alpha = 1;
    bool shadow = false;
    Size shadowOffset;
    double shadowBlur = 0;
    Color shadowColor;
  };
  std::vector<State> stack{State{}};
  State& top() { return stack.back(); }
};

// A scale that is zero, negative or NaN becomes 1. The device scale set on the surface lets
// callers draw in points: 100 × 50 points at scale 2 make a 200 × 100 pixel bitmap.
ImageContext::ImageContext(Size size, bool opaque, double scale)
    : size_(size), scale_(scale > 0 ? scale : 1), opaque_(opaque), style_(std::make_unique<Style>()) {
  surface_ = cairo_image_surface_create(opaque ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32, pixels(size.width, scale_),
                                        pixels(size.height, scale_));
  cairo_surface_set_device_scale(surface_, scale_, scale_);
  cr_ = cairo_create(surface_);
  // Cairo's own default width is 2.
  cairo_set_line_width(cr_, 1);
  if (opaque) {
    cairo_set_source_rgb(cr_, 0, 0, 0);
    cairo_paint(cr_);
  }
}

// The handles are null in an object that has been moved from.
ImageContext::~ImageContext() {
  if (cr_) { cairo_destroy(cr_); }
  if (surface_) { cairo_surface_destroy(surface_); }
}

// Leaves `other` without surface, context or style, so it may only be destroyed or assigned to.
ImageContext::ImageContext(ImageContext&& other) noexcept
    : size_(other.size_),
      scale_(other.scale_),
      opaque_(other.opaque_),
      surface_(std::exchange(other.surface_, nullptr)),
      cr_(std::exchange(other.cr_, nullptr)),
      style_(std::move(other.style_)) {}

// Swapping hands this object's old surface and context to `other`, whose destructor releases them.
ImageContext& ImageContext::operator=(ImageContext&& other) noexcept {
  if (this != &other) {
    std::swap(size_, other.size_);
    std::swap(scale_, other.scale_);
    std::swap(opaque_, other.opaque_);
    std::swap(surface_, other.surface_);
    std::swap(cr_, other.cr_);
    std::swap(style_, other.style_);
  }
  return *this;
}

// Both stacks must grow and shrink together. The current path belongs to neither: cairo_save does
// not cover it.
void ImageContext::saveState() {
  cairo_save(cr_);
  style_->stack.push_back(style_->top());
}

void ImageContext::restoreState() {
  // The check comes before either stack is touched, since a cairo_restore without its cairo_save
  // puts the context into a lasting error state.
  if (style_->stack.size() < 2) {
    return;  // unbalanced restore: nothing saved
  }
  style_->stack.pop_back();
  cairo_restore(cr_);
}

// Cairo turns a singular or non-finite matrix into a sticky error that ends all drawing
// on the context: such transforms are ignored instead.
void ImageContext::translate(double tx, double ty) {
  if (finite({tx, ty})) { cairo_translate(cr_, tx, ty); }
}

void ImageContext::scaleBy(double sx, double sy) {
  if (sx != 0 && sy != 0 && finite({sx, sy})) { cairo_scale(cr_, sx, sy); }
}

void ImageContext::rotate(double radians) {
  if (finite({radians})) { cairo_rotate(cr_, radians); }
}

void ImageContext::concat(const AffineTransform& t) {
  // A non-finite a, b, c or d makes the determinant infinite or NaN, so testing it covers those
  // four; the translation has to be tested separately.
  double det = t.a * t.d - t.b * t.c;
  if (det == 0 || !finite({det, t.tx, t.ty})) { return; }
  cairo_matrix_t m;
  cairo_matrix_init(&m, t.a, t.b, t.c, t.d, t.tx, t.ty);
  cairo_transform(cr_, &m);
}

void ImageContext::setFillColor(const Color& color) {
  style_->top().fill = color;
}

void ImageContext::setStrokeColor(const Color& color) {
  style_->top().stroke = color;
}

// Kept in cairo's state rather than in Style, so paint() has to copy it to the shadow layer.
// Negative widths and NaN become 0.
void ImageContext::setLineWidth(double width) {
  cairo_set_line_width(cr_, std::max(0.0, width));
}

void ImageContext::setBlendMode(BlendMode mode) {
  style_->top().blend = mode;
}

void ImageContext::setAlpha(double alpha) {
  style_->top().alpha = std::clamp(alpha, 0.0, 1.0);
}

// Stays in force until clearShadow() or the restoreState() that drops this state; omitting the
// colour picks the default and does not turn the shadow off. Offset and blur are in points,
// unaffected by the current transform. paint() halves the blur and converts it to pixels: 6 at
// scale 2 becomes a radius of 6, and 0 leaves a sharp shadow.
void ImageContext::setShadow(Size offset, double blur, std::optional<Color> color) {
  auto& s = style_->top();
  s.shadow = true;
  s.shadowOffset = offset;
  s.shadowBlur = std::max(0.0, blur);
  s.shadowColor = color.value_or(Color::fromWhite(0, 1.0 / 3));
}

void ImageContext::clearShadow() {
  style_->top().shadow = false;
}

void ImageContext::beginPath() {
  cairo_new_path(cr_);
}

void ImageContext::moveTo(Point p) {
  cairo_move_to(cr_, p.x, p.y);
}

void ImageContext::addLineTo(Point p) {
  if (!cairo_has_current_point(cr_)) {
    cairo_move_to(cr_, p.x, p.y);
    return;
  }
  cairo_line_to(cr_, p.x, p.y);
}

void ImageContext::addRect(const Rect& rect) {
  Rect r = rect.standardized();
  cairo_rectangle(cr_, r.x(), r.y(), r.width(), r.height());
}

// Adds a unit circle under a temporary matrix. For a rect at (10, 20) of 40 × 20 the centre is
// (30, 30) and the scale (20, 10), so the arc starts at (50, 30). Points are transformed as they
// are added, so restoring the matrix keeps the ellipse while a later stroke has an even width. An
// empty rect must return early, as a zero scale would put cairo into its error state.
void ImageContext::addEllipseInRect(const Rect& rect) {
  Rect r = rect.standardized();
  if (r.isEmpty()) { return; }
  cairo_save(cr_);
  cairo_translate(cr_, r.midX(), r.midY());
  cairo_scale(cr_, r.width() / 2, r.height() / 2);
  // Without a new subpath cairo would join the current point to the start of the arc with a line.
  cairo_new_sub_path(cr_);
  cairo_arc(cr_, 0, 0, 1, 0, 2 * std::numbers::pi);
  cairo_close_path(cr_);
  cairo_restore(cr_);
}

// If there is a current point, cairo joins it to the arc's start with a straight line;
// fillRoundedRect() gets its sides this way.
void ImageContext::addArc(Point center, double radius, double startAngle, double endAngle, bool clockwise) {
  // With y down, cairo's increasing angles run clockwise on screen.
  if (clockwise) {
    cairo_arc(cr_, center.x, center.y, std::max(0.0, radius), startAngle, endAngle);
  } else {
    cairo_arc_negative(cr_, center.x, center.y, std::max(0.0, radius), startAngle, endAngle);
  }
}

void ImageContext::closePath() {
  cairo_close_path(cr_);
}

// Tests the same settings that paint() applies besides colour, so a new one added to State must be
// considered in both places.
bool ImageContext::drawsAsIs() const {
  const Style::State& s = style_->stack.back();
  return s.alpha >= 1 && s.blend == BlendMode::normal && !s.shadow;
}

// `draw` must use the context it is given, which is the layer's when there is a shadow, not cr_.
// It must not save or restore state either, because `s` refers into the style stack.
template <class Draw>
void ImageContext::paint(Draw&& draw) {
  const Style::State& s = style_->top();
  if (!s.shadow) {
    // The save keeps the operator and the source set by `draw` from leaking into later drawing.
    cairo_save(cr_);
    cairo_set_operator(cr_, cairoOperator(s.blend));
    draw(cr_, s.alpha);
    cairo_restore(cr_);
    return;
  }
  // The shape is drawn alone into a layer; its alpha, blurred and offset, is the shadow;
  // shadow and shape are then composed onto the bitmap as one, with the blend mode.
  int w = cairo_image_surface_get_width(surface_);
  int h = cairo_image_surface_get_height(surface_);
  // The layer is as large as the whole bitmap, whatever the size of the shape, so a shadow costs
  // far more than a plain draw.
  cairo_surface_t* layer = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_surface_set_device_scale(layer, scale_, scale_);
  cairo_t* lcr = cairo_create(layer);
  cairo_matrix_t ctm;
  // A new context inherits nothing, so matrix, line style and path are carried over; the matrix
  // goes first because the copied path is in user space. The clip is left behind on purpose of the
  // final paint on cr_, which applies it: a shape outside the clip can still cast its shadow
  // inside.
  cairo_get_matrix(cr_, &ctm);
  cairo_set_matrix(lcr, &ctm);
  cairo_set_line_width(lcr, cairo_get_line_width(cr_));
  cairo_set_line_cap(lcr, cairo_get_line_cap(cr_));
  cairo_set_line_join(lcr, cairo_get_line_join(cr_));
  cairo_path_t* path = cairo_copy_path(cr_);
  cairo_append_path(lcr, path);
  cairo_path_destroy(path);
  // `draw` consumes only the layer's copy of the path, so the original is cleared here, as filling
  // or stroking directly would have done.
  cairo_new_path(cr_);
  // Alpha goes into the layer and hence into the mask, so the shadow fades with the shape: an
  // opaque shape at alpha 0.5 with a shadow colour of alpha 1/3 casts a shadow of 1/6.
  draw(lcr, s.alpha);
  cairo_destroy(lcr);
  cairo_surface_flush(layer);

  // An A8 surface keeps only the layer's alpha, so the shape's colours do not reach the shadow.
  cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, w, h);
  cairo_surface_set_device_scale(mask, scale_, scale_);
  cairo_t* mcr = cairo_create(mask);
  cairo_set_source_surface(mcr, layer, 0, 0);
  cairo_set_operator(mcr, CAIRO_OPERATOR_SOURCE);
  cairo_paint(mcr);
  cairo_destroy(mcr);
  // Blur in device pixels; a CG-style blur value is about twice the gaussian's sigma.
  blurSurface(mask, static_cast<int>(std::lround(s.shadowBlur * scale_ / 2)));

  cairo_save(cr_);
  // Layer and mask already have the transform in their pixels, so it must not apply again. The
  // surface's device scale still does: an offset of 3 points at scale 2 moves the shadow 6 pixels.
  cairo_identity_matrix(cr_);
  // Without the group the shape would be blended with its own shadow as well as with the bitmap.
  cairo_push_group(cr_);
  s.shadowColor.setSource(cr_);
  cairo_mask_surface(cr_, mask, s.shadowOffset.width, s.shadowOffset.height);
  cairo_set_source_surface(cr_, layer, 0, 0);
  cairo_paint(cr_);
  cairo_pop_group_to_source(cr_);
  cairo_set_operator(cr_, cairoOperator(s.blend));
  cairo_paint(cr_);
  cairo_restore(cr_);
  cairo_surface_destroy(mask);
  cairo_surface_destroy(layer);
}

void ImageContext::fillPath() {
  Color fill = style_->top().fill;
  paint([&](cairo_t* cr, double alpha) {
    fill.setSource(cr, alpha);
    cairo_fill(cr);
  });
}

void ImageContext::strokePath() {
  Color stroke = style_->top().stroke;
  paint([&](cairo_t* cr, double alpha) {
    stroke.setSource(cr, alpha);
    cairo_stroke(cr);
  });
}

// Narrows the existing clip and consumes the path; only restoring an earlier state widens it
// again.
void ImageContext::clip() {
  cairo_clip(cr_);
}

void ImageContext::fillRect(const Rect& rect) {
  fillRect(rect, style_->top().fill);
}

// Replaces any path under construction, and leaves the stored fill colour alone.
void ImageContext::fillRect(const Rect& rect, const Color& color) {
  beginPath();
  addRect(rect);
  paint([&](cairo_t* cr, double alpha) {
    color.setSource(cr, alpha);
    cairo_fill(cr);
  });
}

void ImageContext::strokeRect(const Rect& rect) {
  beginPath();
  addRect(rect);
  strokePath();
}

void ImageContext::drawImage(const ImagePtr& image, const Rect& rect) {
  if (!image) { return; }
  paint([&](cairo_t* cr, double alpha) { image->draw(cr, rect, alpha); });
}

// Copies the bitmap's pixels around the rect, blurs the copy and paints it back inside the rect,
// under the current clip. The style's alpha, blend mode and shadow play no part.
void ImageContext::drawBlurredBackdrop(const Rect& rect, double radius) {
  if (rect.isEmpty() || !finite({rect.x(), rect.y(), rect.width(), rect.height(), radius})) { return; }
  cairo_matrix_t ctm;
  cairo_get_matrix(cr_, &ctm);
  // Under rotation or skew the rect is no longer upright in the bitmap, so nothing is drawn.
  if (ctm.xy != 0 || ctm.yx != 0) { return; }
  // Device pixels of the rect in the bitmap (the bitmap has no device offset).
  double x0 = rect.minX(), y0 = rect.minY(), x1 = rect.maxX(), y1 = rect.maxY();
  cairo_matrix_transform_point(&ctm, &x0, &y0);
  cairo_matrix_transform_point(&ctm, &x1, &y1);
  const int pixelRadius = static_cast<int>(std::lround(radius * scale_));
  // The margin lets the blur near the rect's edges see what lies beyond them.
  const int margin = 3 * std::max(0, pixelRadius);
  const int surfaceW = cairo_image_surface_get_width(surface_);
  const int surfaceH = cairo_image_surface_get_height(surface_);
  // The matrix does not include the device scale, hence the multiplication; min and max allow for
  // a flip that swaps the corners. With no transform, a rect at (10, 10) of 100 × 50, radius 4 and
  // scale 2, the margin is 24: left is 20 - 24, clamped to 0, right 220 + 24 = 244 and bottom 120
  // + 24 = 144, if the bitmap reaches that far.
  const int left = std::clamp(static_cast<int>(std::floor(std::min(x0, x1) * scale_)) - margin, 0, surfaceW);
  const int top = std::clamp(static_cast<int>(std::floor(std::min(y0, y1) * scale_)) - margin, 0, surfaceH);
  const int right = std::clamp(static_cast<int>(std::ceil(std::max(x0, x1) * scale_)) + margin, 0, surfaceW);
  const int bottom = std::clamp(static_cast<int>(std::ceil(std::max(y0, y1) * scale_)) + margin, 0, surfaceH);
  if (right <= left || bottom <= top) { return; }

  cairo_surface_flush(surface_);
  // A plain copy of the pixels: painting the bitmap through cairo would apply its device
  // scale a second time.
  cairo_surface_t* backdrop = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, right - left, bottom - top);
  cairo_surface_flush(backdrop);
  const unsigned char* from = cairo_image_surface_get_data(surface_);
  unsigned char* to = cairo_image_surface_get_data(backdrop);
  const int fromStride = cairo_image_surface_get_stride(surface_);
  const int toStride = cairo_image_surface_get_stride(backdrop);
  // An RGB24 pixel's top byte is unused and may hold anything, but the ARGB32 copy reads it as
  // alpha, so it is set to opaque before the blur.
  const bool noAlpha = cairo_image_surface_get_format(surface_) != CAIRO_FORMAT_ARGB32;
  for (int y = top; y < bottom; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(to + static_cast<size_t>(y - top) * toStride);
    std::memcpy(row, from + static_cast<size_t>(y) * fromStride + static_cast<size_t>(left) * 4,
                static_cast<size_t>(right - left) * 4);
    if (noAlpha) {
      for (int x = 0; x < right - left; ++x) { row[x] |= 0xFF000000u; }
    }
  }
  cairo_surface_mark_dirty(backdrop);
  blurSurface(backdrop, pixelRadius);
  cairo_surface_set_device_scale(backdrop, scale_, scale_);

  cairo_save(cr_);
  // The order matters: the rectangle is fixed in place under the caller's matrix, and only then is
  // the matrix reset so that the backdrop lands pixel for pixel where it was copied from. A left
  // of 20 pixels at scale 2 is placed at 10 points.
  cairo_rectangle(cr_, rect.x(), rect.y(), rect.width(), rect.height());
  cairo_identity_matrix(cr_);
  cairo_set_source_surface(cr_, backdrop, left / scale_, top / scale_);
  cairo_fill(cr_);
  cairo_restore(cr_);
  cairo_surface_destroy(backdrop);
}

void ImageContext::fillRoundedRect(const Rect& rect, double radius, const Color& color) {
  if (rect.isEmpty()) { return; }
  // Limits the radius to half the shorter side, so the corners cannot overlap: 100 × 20 with
  // radius 30 uses 10 and gets semicircular ends.
  double r = std::min(radius, std::min(rect.width(), rect.height()) / 2);
  // Saved so that the colour lasts for this fill only; the caller's path is still replaced.
  saveState();
  setFillColor(color);
  beginPath();
  moveTo({rect.minX() + r, rect.minY()});
  addArc({rect.maxX() - r, rect.minY() + r}, r, -std::numbers::pi / 2, 0, /*clockwise=*/true);
  addArc({rect.maxX() - r, rect.maxY() - r}, r, 0, std::numbers::pi / 2, true);
  addArc({rect.minX() + r, rect.maxY() - r}, r, std::numbers::pi / 2, std::numbers::pi, true);
  addArc({rect.minX() + r, rect.minY() + r}, r, std::numbers::pi, 1.5 * std::numbers::pi, true);
  closePath();
  fillPath();
  restoreState();
}

// Returns a snapshot: the copy is never drawn into again, as Image::fromSurface() requires. Its
// device scale stays 1 and scale_ is passed separately.
ImagePtr ImageContext::image() const {
  cairo_surface_flush(surface_);
  int w = cairo_image_surface_get_width(surface_);
  int h = cairo_image_surface_get_height(surface_);
  cairo_surface_t* copy = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  // A row copy: both formats are 32 bits a pixel. Painting RGB24 onto ARGB32 takes a slow
  // pixman path (tens of milliseconds a screen); an opaque context only needs its
  // unused alpha byte set.
  const bool opaque = cairo_image_surface_get_format(surface_) == CAIRO_FORMAT_RGB24;
  const unsigned char* src = cairo_image_surface_get_data(surface_);
  unsigned char* dst = cairo_image_surface_get_data(copy);
  const int srcStride = cairo_image_surface_get_stride(surface_);
  const int dstStride = cairo_image_surface_get_stride(copy);
  // Cairo gives null data for a surface in error; the copy is then skipped.
  if (src && dst) {
    for (int y = 0; y < h; ++y) {
      auto* out = reinterpret_cast<std::uint32_t*>(dst + static_cast<size_t>(y) * dstStride);
      std::memcpy(out, src + static_cast<size_t>(y) * srcStride, static_cast<size_t>(w) * 4);
      if (opaque) {
        for (int x = 0; x < w; ++x) { out[x] |= 0xFF000000u; }
      }
    }
  }
  cairo_surface_mark_dirty(copy);
  ImagePtr out = Image::fromSurface(copy, scale_);
  // The image holds its own reference, so this releases only ours.
  cairo_surface_destroy(copy);
  return out;
}

}  // namespace ui
