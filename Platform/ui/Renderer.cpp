#include "Platform/ui/Renderer.hpp"

#include "Platform/ui/GraphicsContext.hpp"
#include "Platform/ui/ImageContext.hpp"
#include "Platform/ui/View.hpp"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <vector>

namespace ui {

namespace {

bool finite(const Rect& r) {
  return std::isfinite(r.x()) && std::isfinite(r.y()) && std::isfinite(r.width()) && std::isfinite(r.height());
}

void roundedRectPath(cairo_t* cr, const Rect& r, double radius) {
  radius = std::max(0.0, std::min({radius, r.width() / 2, r.height() / 2}));
  if (radius <= 0) {
    cairo_rectangle(cr, r.x(), r.y(), r.width(), r.height());
    return;
  }
  cairo_new_sub_path(cr);
  cairo_arc(cr, r.maxX() - radius, r.minY() + radius, radius, -M_PI / 2, 0);
  cairo_arc(cr, r.maxX() - radius, r.maxY() - radius, radius, 0, M_PI / 2);
  cairo_arc(cr, r.minX() + radius, r.maxY() - radius, radius, M_PI / 2, M_PI);
  cairo_arc(cr, r.minX() + radius, r.minY() + radius, radius, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

// Paints `source` through an image's alpha stretched over `rect`.
void maskWithImage(cairo_t* cr, const Image& mask, const Rect& rect) {
  cairo_pattern_t* pattern = cairo_pattern_create_for_surface(mask.surface());
  cairo_matrix_t matrix;
  double sx = rect.width() > 0 ? mask.pixelWidth() / rect.width() : 1;
  double sy = rect.height() > 0 ? mask.pixelHeight() / rect.height() : 1;
  cairo_matrix_init_scale(&matrix, sx, sy);
  cairo_matrix_translate(&matrix, -rect.x(), -rect.y());
  cairo_pattern_set_matrix(pattern, &matrix);
  cairo_mask(cr, pattern);
  cairo_pattern_destroy(pattern);
}

// The shadow of what `shape` paints: its alpha in the shadow colour, moved by the
// offset and blurred by averaging it over a square as wide as the radius.
void paintShadow(cairo_t* cr, cairo_pattern_t* shape, const Layer& layer) {
  double opacity = std::clamp(layer.shadowOpacity(), 0.0, 1.0);
  Size offset = layer.shadowOffset();
  double radius = std::max(0.0, layer.shadowRadius());
  int steps = radius < 0.5 ? 1 : 4;
  double share = 1.0 / (steps * steps);
  cairo_save(cr);
  cairo_push_group(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_ADD);
  for (int i = 0; i < steps; ++i) {
    for (int j = 0; j < steps; ++j) {
      double dx = steps == 1 ? 0 : -radius + 2 * radius * i / (steps - 1);
      double dy = steps == 1 ? 0 : -radius + 2 * radius * j / (steps - 1);
      cairo_save(cr);
      cairo_translate(cr, offset.width + dx, offset.height + dy);
      layer.shadowColor().setSource(cr, share);
      cairo_mask(cr, shape);
      cairo_restore(cr);
    }
  }
  cairo_pop_group_to_source(cr);
  cairo_paint_with_alpha(cr, opacity);
  cairo_restore(cr);
}

void drawTree(ImageContext& context, const View& view, bool root);

// Views that show one picture on whole device pixels (map pins by the thousand, most of
// them under others) are left out where pictures drawn above them already cover every
// pixel they would change. Found front to back with a bitmap of the device pixels made
// opaque so far; only where the result is the same pixel for pixel.

// A picture's pixels as bit rows (bit k of word j: column 64 j + k): those it changes at
// all, and those it makes opaque.
struct PictureMask {
  const Image* picture = nullptr;
  int width = 0;
  int height = 0;
  int words = 0;
  std::vector<std::uint64_t> inked;
  std::vector<std::uint64_t> opaque;
};

bool makeMask(const Image& picture, PictureMask& mask) {
  cairo_surface_t* surface = picture.surface();
  if (!surface || cairo_image_surface_get_format(surface) != CAIRO_FORMAT_ARGB32) { return false; }
  const unsigned char* data = cairo_image_surface_get_data(surface);
  if (!data) { return false; }
  const int stride = cairo_image_surface_get_stride(surface);
  mask.picture = &picture;
  mask.width = cairo_image_surface_get_width(surface);
  mask.height = cairo_image_surface_get_height(surface);
  mask.words = (mask.width + 63) / 64;
  const size_t size = static_cast<size_t>(mask.words) * static_cast<size_t>(mask.height);
  mask.inked.assign(size, 0);
  mask.opaque.assign(size, 0);
  for (int y = 0; y < mask.height; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<size_t>(y) * stride);
    for (int x = 0; x < mask.width; ++x) {
      const std::uint32_t alpha = row[x] >> 24;
      const size_t word = static_cast<size_t>(y) * mask.words + x / 64;
      const std::uint64_t bit = std::uint64_t{1} << (x % 64);
      if (alpha > 0) { mask.inked[word] |= bit; }
      if (alpha == 255) { mask.opaque[word] |= bit; }
    }
  }
  return true;
}

// Device pixels of a clip rectangle made opaque so far, as bit rows. Columns and rows
// outside it read as covered: nothing drawn there shows. Each row ends in a word of ones,
// so a picture inside the columns reads and writes two neighbouring words unchecked.
// Once pins pile up most of a pin lies on ground covered already, so each band of
// kBand whole rows also records which of its words are all ones: a pin's rows there
// need no reading.
class Coverage {
 public:
  Coverage(int left, int top, int width, int height)
      : left_(left), top_(top), height_(height), words_((width + 63) / 64), stride_(words_ + 1) {
    bits_.assign(static_cast<size_t>(stride_) * static_cast<size_t>(height), 0);
    const std::uint64_t beyond = width % 64 == 0 ? 0 : ~std::uint64_t{0} << (width % 64);
    for (int y = 0; y < height; ++y) {
      std::uint64_t* row = &bits_[static_cast<size_t>(y) * stride_];
      row[words_ - 1] |= beyond;
      row[words_] = ~std::uint64_t{0};
    }
    full_.assign(static_cast<size_t>(stride_) * static_cast<size_t>(height / kBand), 0);
    for (int band = 0; band < height / kBand; ++band) {
      for (int word = 0; word < stride_; ++word) { updateFull(band, word); }
    }
  }

  // Whether every pixel the mask changes, with its top left at device pixel (x, y), is
  // covered already.
  bool covers(const PictureMask& mask, int x, int y) const {
    const long start = static_cast<long>(x) - left_;
    const long word = start >> 6;
    const int shift = static_cast<int>(start & 63);
    const int first = firstRow(y), end = endRow(mask, y);
    if (first >= end) { return true; }
    const std::uint64_t* inked = mask.inked.data() + static_cast<size_t>(first) * mask.words;
    const std::uint64_t* bits = bits_.data() + static_cast<size_t>(y + first - top_) * stride_;
    if (start >= 0 && word + mask.words <= words_) {
      // The common case, kept tight: thousands of pins a frame, most of them covered.
      bits += word;
      const int read = mask.words + (shift != 0 ? 1 : 0);  // words of a row the pin reads
      int row = y + first - top_;
      for (int r = first; r < end;) {
        if (row % kBand == 0 && r + kBand <= end && bandFull(row / kBand, static_cast<int>(word), read)) {
          r += kBand, row += kBand, bits += static_cast<size_t>(kBand) * stride_, inked += kBand * mask.words;
          continue;
        }
        for (int j = 0; j < mask.words; ++j) {
          if ((inked[j] & ~joined(bits + j, shift)) != 0) { return false; }
        }
        ++r, ++row, bits += stride_, inked += mask.words;
      }
      return true;
    }
    for (int r = first; r < end; ++r, bits += stride_, inked += mask.words) {
      for (int j = 0; j < mask.words; ++j) {
        if ((inked[j] & ~bitsAt(bits, start + 64L * j)) != 0) { return false; }
      }
    }
    return true;
  }

  void add(const PictureMask& mask, int x, int y) {
    const long start = static_cast<long>(x) - left_;
    const int first = firstRow(y), end = endRow(mask, y);
    if (first >= end) { return; }
    const std::uint64_t* opaque = mask.opaque.data() + static_cast<size_t>(first) * mask.words;
    std::uint64_t* bits = bits_.data() + static_cast<size_t>(y + first - top_) * stride_;
    for (int r = first; r < end; ++r, bits += stride_, opaque += mask.words) {
      for (int j = 0; j < mask.words; ++j) {
        if (opaque[j] == 0) { continue; }
        const long at = start + 64L * j;
        const long word = at >> 6;
        const int shift = static_cast<int>(at & 63);
        if (word >= 0 && word < words_) { bits[word] |= opaque[j] << shift; }
        if (shift != 0 && word + 1 >= 0 && word + 1 < words_) { bits[word + 1] |= opaque[j] >> (64 - shift); }
      }
    }
    const int firstBand = (y + first - top_) / kBand,
              endBand = std::min(height_ / kBand, (y + end - top_ - 1) / kBand + 1);
    const long firstWord = std::max(0L, start >> 6), endWord = std::min<long>(words_, (start >> 6) + mask.words + 1);
    for (int band = firstBand; band < endBand; ++band) {
      for (long word = firstWord; word < endWord; ++word) { updateFull(band, static_cast<int>(word)); }
    }
  }

 private:
  static constexpr int kBand = 8;

  void updateFull(int band, int word) {
    const std::uint64_t* bits = bits_.data() + static_cast<size_t>(band) * kBand * stride_ + word;
    std::uint64_t all = ~std::uint64_t{0};
    for (int r = 0; r < kBand; ++r, bits += stride_) { all &= *bits; }
    full_[static_cast<size_t>(band) * stride_ + word] = all == ~std::uint64_t{0} ? 1 : 0;
  }
  // Whether the `count` words from `word` on are all ones in every row of the band.
  bool bandFull(int band, int word, int count) const {
    const unsigned char* full = full_.data() + static_cast<size_t>(band) * stride_ + word;
    for (int k = 0; k < count; ++k) {
      if (!full[k]) { return false; }
    }
    return true;
  }
  int firstRow(int y) const { return std::max(0, top_ - y); }
  int endRow(const PictureMask& mask, int y) const {
    return static_cast<int>(std::clamp(static_cast<long>(top_) + height_ - y, 0L, static_cast<long>(mask.height)));
  }
  // The 64 bits from bit `shift` of `*bits` on; the next word must be there.
  static std::uint64_t joined(const std::uint64_t* bits, int shift) {
    return shift == 0 ? bits[0] : (bits[0] >> shift) | (bits[1] << (64 - shift));
  }
  // The same from any column, those outside reading as set.
  std::uint64_t bitsAt(const std::uint64_t* bits, long start) const {
    const long word = start >> 6;
    const int shift = static_cast<int>(start & 63);
    auto at = [&](long i) { return i < 0 || i >= words_ ? ~std::uint64_t{0} : bits[i]; };
    if (shift == 0) { return at(word); }
    return (at(word) >> shift) | (at(word + 1) << (64 - shift));
  }

  int left_;
  int top_;
  int height_;
  int words_;
  int stride_;
  std::vector<std::uint64_t> bits_;
  std::vector<unsigned char> full_;  // per band of kBand rows, per word: all ones
};

// Whether a subview draws nothing but its picture, untouched by the view's own state.
bool drawsOnlyPicture(const View& view) {
  const Layer& layer = view.layer();
  return !view.isHidden() && view.alpha() >= 1 && view.transform().isIdentity() && view.subviews().empty() &&
         view.backgroundColor().isClear() && !layer.contents() && !view.drawnContents() && !layer.masksToBounds() &&
         (layer.borderWidth() <= 0 || layer.borderColor().isClear()) &&
         (layer.shadowOpacity() <= 0 || layer.shadowColor().isClear()) && !layer.mask();
}

// Which of `subviews`, drawn into the context as it is now, need not be drawn at all;
// empty when none can be left out here.
std::vector<bool> coveredSubviews(ImageContext& context, const std::vector<std::shared_ptr<View>>& subviews) {
  if (subviews.size() < 2) { return {}; }
  size_t candidates = 0;
  for (const auto& subview : subviews) { candidates += subview->pixelAlignedPicture() ? 1 : 0; }
  if (candidates < 2 || !context.drawsAsIs()) { return {}; }
  cairo_t* cr = context.cairo();
  // Pixels of the bitmap drawn into: user space through the matrix, then the bitmap's
  // own scale and offset (a group's bitmap starts elsewhere).
  cairo_surface_t* target = cairo_get_group_target(cr);
  double scaleX = 1, scaleY = 1, offsetX = 0, offsetY = 0;
  cairo_surface_get_device_scale(target, &scaleX, &scaleY);
  cairo_surface_get_device_offset(target, &offsetX, &offsetY);
  auto toPixels = [&](double& x, double& y) {
    cairo_user_to_device(cr, &x, &y);
    x = x * scaleX + offsetX;
    y = y * scaleY + offsetY;
  };
  // Pixels follow user space without turning: axes along the pixels' edges.
  double xx = 1, yx = 0, xy = 0, yy = 1;
  cairo_user_to_device_distance(cr, &xx, &yx);
  cairo_user_to_device_distance(cr, &xy, &yy);
  if (yx != 0 || xy != 0 || !(xx > 0) || !(yy > 0)) { return {}; }
  xx *= scaleX;
  yy *= scaleY;
  // The clip must be whole pixels: a pixel cut by an edge mixes both layers.
  cairo_rectangle_list_t* clip = cairo_copy_clip_rectangle_list(cr);
  bool whole = clip->status == CAIRO_STATUS_SUCCESS && clip->num_rectangles > 0;
  double left = INFINITY, top = INFINITY, right = -INFINITY, bottom = -INFINITY;
  for (int i = 0; whole && i < clip->num_rectangles; ++i) {
    const cairo_rectangle_t& r = clip->rectangles[i];
    double x0 = r.x, y0 = r.y, x1 = r.x + r.width, y1 = r.y + r.height;
    toPixels(x0, y0);
    toPixels(x1, y1);
    left = std::min(left, std::floor(x0));
    top = std::min(top, std::floor(y0));
    right = std::max(right, std::ceil(x1));
    bottom = std::max(bottom, std::ceil(y1));
  }
  cairo_rectangle_list_destroy(clip);
  constexpr double kLimit = 1 << 20;
  if (!whole || !(right > left) || !(bottom > top) || left < -kLimit || top < -kLimit || right > kLimit ||
      bottom > kLimit) {
    return {};
  }

  struct Placed {
    const PictureMask* mask = nullptr;
    int x = 0;
    int y = 0;
  };
  std::vector<PictureMask> masks;
  masks.reserve(candidates);
  std::vector<Placed> placed(subviews.size());
  cairo_matrix_t matrix;
  cairo_get_matrix(cr, &matrix);
  for (size_t i = 0; i < subviews.size(); ++i) {
    const View& view = *subviews[i];
    const Image* picture = view.pixelAlignedPicture();
    if (!picture || picture->isResizable() || picture->imageOrientation() != Image::Orientation::up ||
        !drawsOnlyPicture(view)) {
      continue;
    }
    Rect b = view.bounds();
    Point c = view.center();
    if (!finite(b) || !std::isfinite(c.x) || !std::isfinite(c.y) ||
        std::abs(b.width() * xx - picture->pixelWidth()) > 1e-9 ||
        std::abs(b.height() * yy - picture->pixelHeight()) > 1e-9) {
      continue;
    }
    // Where the view puts the picture's top left: the same steps as drawing it, rounded
    // where the view rounds it; it must land on a whole pixel.
    cairo_translate(cr, c.x, c.y);
    cairo_translate(cr, -b.midX(), -b.midY());
    double x = b.minX(), y = b.minY();
    cairo_user_to_device(cr, &x, &y);
    cairo_set_matrix(cr, &matrix);
    x = std::round(x) * scaleX + offsetX;
    y = std::round(y) * scaleY + offsetY;
    if (!(std::abs(x) < kLimit) || !(std::abs(y) < kLimit) || std::abs(x - std::round(x)) > 1e-9 ||
        std::abs(y - std::round(y)) > 1e-9) {
      continue;
    }
    x = std::round(x);
    y = std::round(y);
    auto known = std::find_if(masks.begin(), masks.end(), [&](const PictureMask& m) { return m.picture == picture; });
    if (known == masks.end()) {
      PictureMask mask;
      if (!makeMask(*picture, mask)) { continue; }
      masks.push_back(std::move(mask));
      known = masks.end() - 1;
    }
    placed[i] = {&*known, static_cast<int>(x), static_cast<int>(y)};
  }

  const int x0 = static_cast<int>(left), y0 = static_cast<int>(top);
  Coverage coverage(x0, y0, static_cast<int>(right) - x0, static_cast<int>(bottom) - y0);
  std::vector<bool> covered(subviews.size(), false);
  for (size_t i = subviews.size(); i-- > 0;) {
    const Placed& p = placed[i];
    if (!p.mask) { continue; }
    if (coverage.covers(*p.mask, p.x, p.y)) {
      covered[i] = true;
    } else {
      coverage.add(*p.mask, p.x, p.y);
    }
  }
  return covered;
}

void drawBody(ImageContext& context, const View& view) {
  cairo_t* cr = context.cairo();
  const Layer& layer = view.layer();
  Rect b = view.bounds();
  double radius = layer.cornerRadius();

  if (!view.backgroundColor().isClear()) {
    cairo_save(cr);
    roundedRectPath(cr, b, radius);
    view.backgroundColor().setSource(cr);
    cairo_fill(cr);
    cairo_restore(cr);
  }

  bool clip = layer.masksToBounds();
  if (clip) {
    cairo_save(cr);
    roundedRectPath(cr, b, radius);
    cairo_clip(cr);
  }
  if (layer.contents()) { context.drawImage(layer.contents(), b); }
  if (view.drawnContents()) { context.drawImage(view.drawnContents(), b); }
  cairo_save(cr);
  view.renderContent(context);
  cairo_restore(cr);
  const auto& subviews = view.subviews();
  std::vector<bool> covered = coveredSubviews(context, subviews);
  for (size_t i = 0; i < subviews.size(); ++i) {
    if (covered.empty() || !covered[i]) { drawTree(context, *subviews[i], /*root=*/false); }
  }
  if (clip) { cairo_restore(cr); }

  double border = layer.borderWidth();
  if (border > 0 && !layer.borderColor().isClear()) {
    cairo_save(cr);
    roundedRectPath(cr, b.insetBy(border / 2, border / 2), std::max(0.0, radius - border / 2));
    layer.borderColor().setSource(cr);
    cairo_set_line_width(cr, border);
    cairo_stroke(cr);
    cairo_restore(cr);
  }
}

void drawTree(ImageContext& context, const View& view, bool root) {
  if (view.isHidden() || view.alpha() <= 0) { return; }
  Rect b = view.bounds();
  Point c = view.center();
  AffineTransform t = view.transform();
  // A non-finite number would put the cairo context into its sticky error state and
  // blank the rest of the picture; such a view is skipped instead.
  if (!finite(b) || !std::isfinite(c.x) || !std::isfinite(c.y) || !std::isfinite(t.a + t.b + t.c + t.d + t.tx + t.ty)) {
    return;
  }
  cairo_t* cr = context.cairo();
  cairo_save(cr);
  if (root) {
    cairo_translate(cr, -b.x(), -b.y());
  } else {
    if (std::abs(t.a * t.d - t.b * t.c) < 1e-12) {  // collapsed to a line: nothing shows
      cairo_restore(cr);
      return;
    }
    cairo_translate(cr, c.x, c.y);
    if (!t.isIdentity()) {
      cairo_matrix_t m;
      cairo_matrix_init(&m, t.a, t.b, t.c, t.d, t.tx, t.ty);
      cairo_transform(cr, &m);
    }
    cairo_translate(cr, -b.midX(), -b.midY());
  }

  const Layer& layer = view.layer();
  bool shadow = layer.shadowOpacity() > 0 && !layer.shadowColor().isClear();
  double alpha = std::min(1.0, view.alpha());
  bool group = alpha < 1 || shadow || layer.mask();
  if (!group) {
    drawBody(context, view);
    cairo_restore(cr);
    return;
  }
  cairo_push_group(cr);
  drawBody(context, view);
  cairo_pattern_t* body = cairo_pop_group(cr);
  if (layer.mask()) {
    cairo_push_group(cr);
    cairo_set_source(cr, body);
    maskWithImage(cr, *layer.mask(), b);
    cairo_pattern_destroy(body);
    body = cairo_pop_group(cr);
  }
  if (shadow) { paintShadow(cr, body, layer); }
  cairo_set_source(cr, body);
  cairo_paint_with_alpha(cr, alpha);
  cairo_pattern_destroy(body);
  cairo_restore(cr);
}

}  // namespace

void Renderer::renderInContext(View& view, ImageContext& context) {
  view.layoutIfNeeded();
  view.displayIfNeeded();
  ScopedCurrentContext current(context);
  cairo_t* cr = context.cairo();
  cairo_save(cr);
  drawTree(context, view, /*root=*/true);
  cairo_restore(cr);
}

ImagePtr Renderer::render(View& view, double scale, const Color& background) {
  view.layoutIfNeeded();
  view.displayIfNeeded();
  Rect b = view.bounds();
  // Always an alpha context: taking the image out of an opaque one is many times slower,
  // and a solid background makes the result opaque anyway.
  ImageContext context(b.size, /*opaque=*/false, scale);
  if (!background.isClear()) { context.fillRect(Rect(0, 0, b.width(), b.height()), background); }
  renderInContext(view, context);
  return takeImage(context);
}

bool Renderer::writePng(View& view, const std::filesystem::path& path, double scale, const Color& background) {
  ImagePtr image = render(view, scale, background);
  return image && image->writePngFile(path);
}

}  // namespace ui
