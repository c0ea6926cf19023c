#pragma once

#include "Platform/base/Result.hpp"
#include "Platform/ui/Color.hpp"
#include "Platform/ui/Geometry.hpp"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

typedef struct _cairo_surface cairo_surface_t;

namespace ui {

class Image;
// Images are immutable and shared: everything that takes or keeps one uses ImagePtr, and
// a null ImagePtr is "no image". Derived images (resizable, rendering mode) share pixels.
using ImagePtr = std::shared_ptr<const Image>;

/// A decoded bitmap with a scale (pixels per point), plus how to draw it into a larger
/// rect (cap insets) and whether it is a template. Pixels are premultiplied ARGB32 in a
/// cairo image surface, so drawing needs no conversion. Safe to share between threads.
class Image {
 public:
  enum class ResizingMode { tile = 0, stretch = 1 };
  enum class RenderingMode { automatic = 0, alwaysOriginal = 1, alwaysTemplate = 2 };
  // How the bitmap must be turned to stand upright, numbered as the original's (a
  // portrait camera photo is `right`: its bitmap lies on its side).
  enum class Orientation {
    up = 0,
    down = 1,
    left = 2,
    right = 3,
    upMirrored = 4,
    downMirrored = 5,
    leftMirrored = 6,
    rightMirrored = 7,
  };

  // Decoders. PNG (any colour type, by libpng) and JPEG (by TurboJPEG, CMYK too) are
  // recognised by their leading bytes, not the name; any other bytes (GIF and BMP
  // included) are "not a PNG or JPEG image". An error for a missing file, a corrupt
  // image, a truncated PNG or JPEG header, or more than 16384 pixels a side or 64
  // megapixels in all. A JPEG cut off in its body decodes, its missing rows grey.
  // `scale` 0 takes 2 for a file name ending in "@2x" (before the extension), 3 for
  // "@3x", else 1.
  static base::Result<ImagePtr> fromFile(const std::filesystem::path& path, double scale = 0);
  static base::Result<ImagePtr> fromData(std::string_view bytes, double scale = 1);
  // The file decoded for a view of `size` points at `scale` that stretches the whole
  // picture over itself: each side larger than the view's pixels is made that size, at
  // `scale`; so a large photo shown small costs the view's pixels, not the photo's, and
  // looks as it did drawn from the whole. A JPEG is decoded straight at the least of
  // TurboJPEG's reductions that keeps twice the view's size. A file no larger than the
  // view, or an empty size, decodes as fromFile(path) does.
  static base::Result<ImagePtr> fromFile(const std::filesystem::path& path, Size size, double scale);
  // A resource of the bundle found as base::Bundle::pathForImageNamed finds it ("foo"
  // → foo@2x.png, foo.png); null when none is found or it does not decode. Decoded once
  // per name and shared: every caller gets the same image while any holds it, and icons
  // (up to kNamedKeptBytes of pixels) stay decoded for the life of the process; larger
  // pictures (full-screen backgrounds, guide pages) are decoded again after the last
  // holder lets go.
  static ImagePtr named(std::string_view name);
  static constexpr std::size_t kNamedKeptBytes = std::size_t{256} << 10;
  // An image of one colour (a pattern colour is tiled into it). The pixel size is
  // size × scale rounded up; null for an empty size.
  static ImagePtr withColor(const Color& color, Size size = {1, 1}, double scale = 1);
  // Takes a reference on an ARGB32 image surface with a device scale of 1 (copying it
  // when it has another format); null for a null, empty or failed surface. The surface
  // must not be drawn into afterwards.
  static ImagePtr fromSurface(cairo_surface_t* surface, double scale = 1);

  // Points = pixels / scale, upright: width and height are swapped against the bitmap
  // for the left and right orientations.
  Size size() const;
  double scale() const { return scale_; }
  int pixelWidth() const;
  int pixelHeight() const;

  // Encoders. JPEG quality is 0 (smallest) to 1 (best), clamped; alpha is composed
  // over black as the JPEG has none. Both give the file's bytes. A PNG is RGB when every
  // pixel is opaque, else RGBA; it decodes back to the same pixels.
  std::string jpegData(double quality) const;
  std::string pngData() const;
  // The image as a PNG made for speed (screenshots: a quick run coder rather than full
  // compression) written to a file; false when encoding or writing fails.
  bool writePngFile(const std::filesystem::path& path) const;

  // The whole image drawn into a new image of exactly that many pixels (aspect not
  // kept), at scale 1; null for a size under 1.
  ImagePtr resizedToPixels(int width, int height) const;
  // The whole image drawn into a new one of `size` points at `scale`, non-opaque.
  ImagePtr scaledTo(Size size, double scale) const;
  // The pixels inside `pixelRect` (counted in this bitmap's pixels, clipped to it) as a
  // new image of scale 1; null when nothing of the rect is inside.
  ImagePtr cropped(const Rect& pixelRect) const;
  // Every pixel in `color`, keeping this image's alpha.
  ImagePtr tinted(const Color& color) const;

  // The same pixels, drawn with corners of the cap insets (points) unscaled and the
  // parts between stretched or tiled. Insets that leave no middle keep one pixel of it.
  ImagePtr resizable(const EdgeInsets& capInsets, ResizingMode mode = ResizingMode::tile) const;
  // The older form: the left cap and the top cap, a one-point middle stretched, the
  // rest the right and bottom caps; 0 gives no caps in that direction (all of it stretches).
  ImagePtr stretchable(double leftCapWidth, double topCapHeight) const;
  bool isResizable() const { return resizable_; }
  const EdgeInsets& capInsets() const { return capInsets_; }
  ResizingMode resizingMode() const { return mode_; }

  ImagePtr withRenderingMode(RenderingMode mode) const;
  RenderingMode renderingMode() const { return rendering_; }
  // The same pixels with another orientation; drawing turns them upright. Up unless set.
  ImagePtr withOrientation(Orientation orientation) const;
  Orientation imageOrientation() const { return orientation_; }

  // Draws into `rect` (user space of `cr`) with the current operator and clip, at
  // `alpha`; resizable images honour their cap insets, others are scaled to the rect.
  void draw(cairo_t* cr, const Rect& rect, double alpha = 1) const;
  // Draws at its own size with its top left at `point`.
  void drawAt(cairo_t* cr, Point point, double alpha = 1) const;

  // Process-wide counters of decoding (fromData, fromFile, named): images decoded so
  // far, and bytes of decoded pixels still held by some image now (derived images share
  // their source's pixels and add nothing; a file decoded for a view's size counts the
  // pixels it keeps, once). Safe from any thread.
  static std::uint64_t decodeCount();
  static std::size_t decodedBytesHeld();
  // Pixel bytes of this bitmap (its rows as laid out in memory).
  std::size_t byteCost() const;

  // The pixel at (x, y) in bitmap pixels, un-premultiplied; clear outside the bitmap.
  Color pixelAt(int x, int y) const;
  // The bitmap; a cairo image surface of format ARGB32 that must not be modified.
  cairo_surface_t* surface() const { return pixels_.get(); }

  ~Image();
  Image(const Image&) = delete;
  Image& operator=(const Image&) = delete;

 private:
  struct Key {};  // keeps construction inside create paths while allowing make_shared

 public:
  Image(Key, std::shared_ptr<cairo_surface_t> pixels, double scale);

 private:
  std::shared_ptr<Image> copyWithPixels() const;
  // `image` with each side larger than width × height pixels shrunk to it, at `scale`;
  // `image` itself when it is no larger.
  static ImagePtr shrunkToFit(const ImagePtr& image, int width, int height, double scale);

  std::shared_ptr<cairo_surface_t> pixels_;
  double scale_ = 1;
  bool resizable_ = false;
  EdgeInsets capInsets_;
  ResizingMode mode_ = ResizingMode::tile;
  RenderingMode rendering_ = RenderingMode::automatic;
  Orientation orientation_ = Orientation::up;
};

}  // namespace ui
