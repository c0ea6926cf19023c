#include "Platform/ui/Image.hpp"

#include "Platform/base/Bundle.hpp"
#include "Platform/base/Files.hpp"
#include "Platform/base/ResetRegistry.hpp"
#include "Platform/ui/PngEncoder.hpp"

#include <cairo.h>
#include <fcntl.h>
#include <png.h>
#include <turbojpeg.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <mutex>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

namespace ui {

namespace {

// Larger images are refused rather than decoded: a hostile or broken header must not
// make us allocate gigabytes. A 12-megapixel camera photo is well inside.
constexpr int kMaxDimension = 16384;
constexpr long long kMaxPixels = 64LL * 1024 * 1024;

enum { kErrorDecode = 1, kErrorFile = 2 };

using SurfacePtr = std::shared_ptr<cairo_surface_t>;

SurfacePtr adopt(cairo_surface_t* surface) {
  return SurfacePtr(surface, cairo_surface_destroy);
}

// A cleared ARGB32 surface, or null when cairo cannot make one (too large, no memory).
SurfacePtr newSurface(int width, int height) {
  if (width < 1 || height < 1 || width > 32767 || height > 32767) { return nullptr; }
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    return nullptr;
  }
  return adopt(s);
}

bool sizeAllowed(long long width, long long height) {
  return width >= 1 && height >= 1 && width <= kMaxDimension && height <= kMaxDimension && width * height <= kMaxPixels;
}

base::Error decodeError(std::string text) {
  return base::Error{kErrorDecode, std::move(text)};
}

// Straight colour to premultiplied, in place, on native-endian ARGB32 pixels.
void premultiply(cairo_surface_t* surface) {
  unsigned char* data = cairo_image_surface_get_data(surface);
  int stride = cairo_image_surface_get_stride(surface);
  int width = cairo_image_surface_get_width(surface);
  int height = cairo_image_surface_get_height(surface);
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride);
    for (int x = 0; x < width; ++x) {
      uint32_t p = row[x];
      uint32_t a = p >> 24;
      if (a == 255) { continue; }
      auto pre = [a](uint32_t c) { return ((c & 0xFF) * a + 127) / 255; };
      row[x] = (a << 24) | (pre(p >> 16) << 16) | (pre(p >> 8) << 8) | pre(p);
    }
  }
}

// The simplified-API format whose bytes match cairo's native-endian ARGB32 (straight alpha).
png_uint_32 pngNativeFormat() {
  return std::endian::native == std::endian::little ? PNG_FORMAT_BGRA : PNG_FORMAT_ARGB;
}

// libpng's simplified reader: every colour type and bit depth to 8-bit straight BGRA,
// errors reported (never longjmp'd through our frames) and the file checked as it goes.
base::Result<SurfacePtr> decodePng(std::string_view bytes) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
    return decodeError(std::string("bad PNG: ") + image.message);
  }
  if (!sizeAllowed(image.width, image.height)) {
    png_image_free(&image);
    return decodeError("image too large");
  }
  SurfacePtr surface = newSurface(static_cast<int>(image.width), static_cast<int>(image.height));
  if (!surface) {
    png_image_free(&image);
    return decodeError("out of memory");
  }
  image.format = pngNativeFormat();
  cairo_surface_flush(surface.get());
  // For 8-bit formats the row stride counts bytes.
  if (!png_image_finish_read(&image, nullptr, cairo_image_surface_get_data(surface.get()),
                             cairo_image_surface_get_stride(surface.get()), nullptr)) {
    std::string message = image.message;
    png_image_free(&image);
    return decodeError("bad PNG: " + message);
  }
  png_image_free(&image);
  premultiply(surface.get());
  cairo_surface_mark_dirty(surface.get());
  return surface;
}

// The surface's pixels as a PNG with the given settings.
std::string encodePng(cairo_surface_t* surface, const png::Options& options) {
  cairo_surface_flush(surface);
  return png::encode(cairo_image_surface_get_data(surface), cairo_image_surface_get_stride(surface),
                     cairo_image_surface_get_width(surface), cairo_image_surface_get_height(surface), options);
}

struct TjHandle {
  tjhandle h;
  explicit TjHandle(tjhandle handle) : h(handle) {}
  ~TjHandle() {
    if (h) { tjDestroy(h); }
  }
  TjHandle(const TjHandle&) = delete;
  TjHandle& operator=(const TjHandle&) = delete;
};

// The pixel format whose bytes match cairo's native-endian ARGB32.
int tjNativeFormat(bool withAlpha) {
  if constexpr (std::endian::native == std::endian::little) {
    return withAlpha ? TJPF_BGRA : TJPF_BGRX;
  } else {
    return withAlpha ? TJPF_ARGB : TJPF_XRGB;
  }
}

// TurboJPEG gives CMYK (print photos) only as CMYK; as these files are written, the
// channels are inverted, so red is C × K / 255 and so on.
base::Result<SurfacePtr> decodeCmykJpeg(tjhandle tj, std::string_view bytes, SurfacePtr surface) {
  int width = cairo_image_surface_get_width(surface.get());
  int height = cairo_image_surface_get_height(surface.get());
  std::vector<unsigned char> cmyk(static_cast<size_t>(width) * height * 4);
  if (tjDecompress2(tj, reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<unsigned long>(bytes.size()),
                    cmyk.data(), width, width * 4, height, TJPF_CMYK, 0) != 0 &&
      tjGetErrorCode(tj) != TJERR_WARNING) {
    return decodeError(std::string("bad JPEG: ") + tjGetErrorStr2(tj));
  }
  unsigned char* data = cairo_image_surface_get_data(surface.get());
  int stride = cairo_image_surface_get_stride(surface.get());
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride);
    const unsigned char* in = cmyk.data() + static_cast<size_t>(y) * width * 4;
    for (int x = 0; x < width; ++x, in += 4) {
      uint32_t k = in[3];
      auto channel = [k](uint32_t c) { return (c * k + 127) / 255; };
      row[x] = 0xFF000000u | (channel(in[0]) << 16) | (channel(in[1]) << 8) | channel(in[2]);
    }
  }
  cairo_surface_mark_dirty(surface.get());
  return surface;
}

// The least of TurboJPEG's reductions (7/8 down to 1/8) that still gives at least
// `cover` pixels each way; the full size when none does or none is asked for.
std::pair<int, int> jpegReducedSize(int width, int height, std::pair<int, int> cover) {
  if (cover.first < 1 || cover.second < 1) { return {width, height}; }
  int count = 0;
  const tjscalingfactor* factors = tjGetScalingFactors(&count);
  std::pair<int, int> best{width, height};
  for (int i = 0; factors && i < count; ++i) {
    const tjscalingfactor f = factors[i];
    if (f.num >= f.denom) { continue; }
    const int w = TJSCALED(width, f), h = TJSCALED(height, f);
    if (w >= cover.first && h >= cover.second && static_cast<long long>(w) * h < 1LL * best.first * best.second) {
      best = {w, h};
    }
  }
  return best;
}

// `cover`: decode at the least reduction that still covers that many pixels ({0, 0}: whole);
// `reduced` tells whether it was.
base::Result<SurfacePtr> decodeJpeg(std::string_view bytes, std::pair<int, int> cover = {0, 0},
                                    bool* reduced = nullptr) {
  TjHandle tj(tjInitDecompress());
  if (!tj.h) { return decodeError("JPEG decoder unavailable"); }
  auto* buffer = reinterpret_cast<const unsigned char*>(bytes.data());
  auto length = static_cast<unsigned long>(bytes.size());
  int width = 0, height = 0, subsampling = 0, colorspace = 0;
  if (tjDecompressHeader3(tj.h, buffer, length, &width, &height, &subsampling, &colorspace) != 0) {
    return decodeError(std::string("bad JPEG: ") + tjGetErrorStr2(tj.h));
  }
  if (!sizeAllowed(width, height)) { return decodeError("image too large"); }
  // TurboJPEG picks the reduction from the size it is asked to fill.
  const auto size = jpegReducedSize(width, height, cover);
  if (reduced) { *reduced = size != std::pair{width, height}; }
  std::tie(width, height) = size;
  SurfacePtr surface = newSurface(width, height);
  if (!surface) { return decodeError("out of memory"); }
  cairo_surface_flush(surface.get());
  unsigned char* data = cairo_image_surface_get_data(surface.get());
  int stride = cairo_image_surface_get_stride(surface.get());
  if (colorspace == TJCS_CMYK || colorspace == TJCS_YCCK) { return decodeCmykJpeg(tj.h, bytes, std::move(surface)); }
  // Opaque pixels: premultiplied and straight are the same. A truncated file is a
  // warning: the missing part comes out grey, as a partly loaded photo shows.
  if (tjDecompress2(tj.h, buffer, length, data, width, stride, height, tjNativeFormat(true), 0) != 0 &&
      tjGetErrorCode(tj.h) != TJERR_WARNING) {
    return decodeError(std::string("bad JPEG: ") + tjGetErrorStr2(tj.h));
  }
  cairo_surface_mark_dirty(surface.get());
  return surface;
}

std::atomic<std::uint64_t> decodes{0};
std::atomic<std::size_t> decodedBytes{0};

std::size_t surfaceBytes(cairo_surface_t* surface) {
  return static_cast<std::size_t>(cairo_image_surface_get_stride(surface)) *
         static_cast<std::size_t>(cairo_image_surface_get_height(surface));
}

// A decoded bitmap whose bytes count as held until its last image goes.
// `decoded`: it counts as a decode too (not when it is a decoded image made smaller).
SurfacePtr counted(SurfacePtr surface, bool decoded = true) {
  struct Held {
    explicit Held(SurfacePtr s) : surface(std::move(s)), bytes(surfaceBytes(surface.get())) { decodedBytes += bytes; }
    ~Held() { decodedBytes -= bytes; }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    SurfacePtr surface;
    std::size_t bytes;
  };
  auto held = std::make_shared<Held>(surface);
  if (decoded) { ++decodes; }
  return SurfacePtr(held, surface.get());
}

// Images decoded by name: a weak entry shares an image while anyone holds it; small ones
// are also kept strongly so icons are decoded once per process.
struct NamedCache {
  std::mutex lock;
  std::unordered_map<std::string, std::weak_ptr<const Image>> shared;
  std::unordered_map<std::string, ImagePtr> kept;
};

NamedCache& namedCache() {
  static auto* cache = [] {
    // Tests change the resource root; each starts with no names decoded.
    base::registerResetForTesting("ui::Image::named", [] {
      NamedCache& c = namedCache();
      std::lock_guard<std::mutex> guard(c.lock);
      c.shared.clear();
      c.kept.clear();
    });
    return new NamedCache();  // never destroyed: images may be asked for at exit
  }();
  return *cache;
}

double scaleFromName(const std::filesystem::path& path) {
  std::string stem = path.stem().string();
  if (stem.ends_with("@3x")) { return 3; }
  if (stem.ends_with("@2x")) { return 2; }
  return 1;
}

struct Span {
  double start;
  double length;
};

// Patch edges snapped to device pixels so neighbouring patches leave no seam.
double snapX(cairo_t* cr, double x) {
  double y = 0;
  cairo_user_to_device(cr, &x, &y);
  x = std::round(x);
  cairo_device_to_user(cr, &x, &y);
  return x;
}

double snapY(cairo_t* cr, double y) {
  double x = 0;
  cairo_user_to_device(cr, &x, &y);
  y = std::round(y);
  cairo_device_to_user(cr, &x, &y);
  return y;
}

}  // namespace

Image::Image(Key, std::shared_ptr<cairo_surface_t> pixels, double scale)
    : pixels_(std::move(pixels)), scale_(scale > 0 ? scale : 1) {}

Image::~Image() = default;

std::shared_ptr<Image> Image::copyWithPixels() const {
  auto copy = std::make_shared<Image>(Key{}, pixels_, scale_);
  copy->resizable_ = resizable_;
  copy->capInsets_ = capInsets_;
  copy->mode_ = mode_;
  copy->rendering_ = rendering_;
  copy->orientation_ = orientation_;
  return copy;
}

base::Result<ImagePtr> Image::fromData(std::string_view bytes, double scale) {
  if (bytes.empty()) { return decodeError("no image data"); }
  // Told apart by magic bytes, so each decoder only ever sees its own format. Other
  // formats (GIF, BMP, PNM, ...) are not images here: the app shows photos and icons,
  // and their decoders are where hostile bytes did harm.
  static constexpr std::string_view kPngMagic("\x89PNG\r\n\x1a\n", 8);
  static constexpr std::string_view kJpegMagic("\xff\xd8\xff", 3);
  base::Result<SurfacePtr> surface = decodeError("not a PNG or JPEG image");
  if (bytes.starts_with(kJpegMagic)) {
    surface = decodeJpeg(bytes);
  } else if (bytes.starts_with(kPngMagic)) {
    surface = decodePng(bytes);
  }
  if (!surface.ok()) { return surface.error(); }
  return ImagePtr(std::make_shared<Image>(Key{}, counted(surface.value()), scale));
}

base::Result<ImagePtr> Image::fromFile(const std::filesystem::path& path, double scale) {
  auto bytes = base::Files::readFile(path);
  if (!bytes.ok()) { return base::Error{kErrorFile, bytes.error().text}; }
  return fromData(bytes.value(), scale > 0 ? scale : scaleFromName(path));
}

base::Result<ImagePtr> Image::fromFile(const std::filesystem::path& path, Size size, double scale) {
  if (!(scale > 0)) { scale = 1; }
  const double width = std::ceil(size.width * scale - 1e-9);
  const double height = std::ceil(size.height * scale - 1e-9);
  if (!(width >= 1 && height >= 1) || !sizeAllowed(width, height)) { return fromFile(path); }
  const std::pair<int, int> fit{static_cast<int>(width), static_cast<int>(height)};
  auto bytes = base::Files::readFile(path);
  if (!bytes.ok()) { return base::Error{kErrorFile, bytes.error().text}; }
  static constexpr std::string_view kJpegMagic("\xff\xd8\xff", 3);
  if (!bytes.value().starts_with(kJpegMagic)) {
    auto whole = fromData(bytes.value(), scaleFromName(path));
    if (!whole.ok()) { return whole; }
    return shrunkToFit(whole.value(), fit.first, fit.second, scale);
  }
  // The decoder's own reduction blurs otherwise than drawing the whole picture small does:
  // reduced no further than twice the view's size, the area filter of the last step gives
  // the view what it drew from the whole picture, to within a few levels.
  bool reduced = false;
  auto surface = decodeJpeg(bytes.value(), {fit.first * 2, fit.second * 2}, &reduced);
  if (!surface.ok()) { return surface.error(); }
  ImagePtr image = std::make_shared<Image>(Key{}, counted(surface.value()), reduced ? scale : scaleFromName(path));
  return shrunkToFit(image, fit.first, fit.second, scale);
}

ImagePtr Image::shrunkToFit(const ImagePtr& image, int width, int height, double scale) {
  const int w = std::min(width, image->pixelWidth());
  const int h = std::min(height, image->pixelHeight());
  if (w == image->pixelWidth() && h == image->pixelHeight()) { return image; }
  auto resized = image->resizedToPixels(w, h);
  if (!resized) { return image; }
  return std::make_shared<Image>(Key{}, counted(resized->pixels_, /*decoded=*/false), scale);
}

ImagePtr Image::named(std::string_view name) {
  NamedCache& cache = namedCache();
  // The root is part of the key: tests point the bundle at folders of their own.
  std::string key = base::Bundle::resourcePath().string();
  key += '\n';
  key += name;
  {
    std::lock_guard<std::mutex> guard(cache.lock);
    if (auto found = cache.shared.find(key); found != cache.shared.end()) {
      if (auto image = found->second.lock()) { return image; }
    }
  }
  auto file = base::Bundle::pathForImageNamed(name);
  if (!file) { return nullptr; }
  ImagePtr image = fromFile(file->path, file->scale).valueOr(nullptr);
  if (!image) { return nullptr; }
  std::lock_guard<std::mutex> guard(cache.lock);
  // Another thread may have decoded the same name meanwhile: the first one stays.
  auto& slot = cache.shared[key];
  if (auto first = slot.lock()) { return first; }
  slot = image;
  if (image->byteCost() <= kNamedKeptBytes) { cache.kept[key] = image; }
  return image;
}

std::uint64_t Image::decodeCount() {
  return decodes.load();
}

std::size_t Image::decodedBytesHeld() {
  return decodedBytes.load();
}

std::size_t Image::byteCost() const {
  return surfaceBytes(pixels_.get());
}

ImagePtr Image::withColor(const Color& color, Size size, double scale) {
  if (!(scale > 0)) { scale = 1; }
  if (!(size.width > 0 && size.height > 0) ||
      !sizeAllowed(std::ceil(size.width * scale), std::ceil(size.height * scale))) {
    return nullptr;
  }
  SurfacePtr surface =
      newSurface(static_cast<int>(std::ceil(size.width * scale)), static_cast<int>(std::ceil(size.height * scale)));
  if (!surface) { return nullptr; }
  cairo_t* cr = cairo_create(surface.get());
  cairo_scale(cr, scale, scale);
  color.setSource(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_paint(cr);
  cairo_destroy(cr);
  return std::make_shared<Image>(Key{}, surface, scale);
}

ImagePtr Image::fromSurface(cairo_surface_t* surface, double scale) {
  if (!surface || cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS ||
      cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE) {
    return nullptr;
  }
  int width = cairo_image_surface_get_width(surface);
  int height = cairo_image_surface_get_height(surface);
  if (width < 1 || height < 1) { return nullptr; }
  cairo_surface_flush(surface);
  if (cairo_image_surface_get_format(surface) == CAIRO_FORMAT_ARGB32) {
    return std::make_shared<Image>(Key{}, adopt(cairo_surface_reference(surface)), scale);
  }
  SurfacePtr copy = newSurface(width, height);
  if (!copy) { return nullptr; }
  cairo_t* cr = cairo_create(copy.get());
  cairo_set_source_surface(cr, surface, 0, 0);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_paint(cr);
  cairo_destroy(cr);
  return std::make_shared<Image>(Key{}, copy, scale);
}

Size Image::size() const {
  Size bitmap{pixelWidth() / scale_, pixelHeight() / scale_};
  switch (orientation_) {
    case Orientation::left:
    case Orientation::right:
    case Orientation::leftMirrored:
    case Orientation::rightMirrored:
      return {bitmap.height, bitmap.width};
    default:
      return bitmap;
  }
}

int Image::pixelWidth() const {
  return cairo_image_surface_get_width(pixels_.get());
}

int Image::pixelHeight() const {
  return cairo_image_surface_get_height(pixels_.get());
}

std::string Image::jpegData(double quality) const {
  TjHandle tj(tjInitCompress());
  if (!tj.h) { return {}; }
  if (!(quality >= 0)) { quality = 0; }
  int q = std::clamp(static_cast<int>(std::lround(quality * 100)), 1, 100);
  // Premultiplied colour is the colour composed over black, which is what a JPEG of a
  // transparent image shows; the alpha byte is skipped.
  unsigned char* out = nullptr;
  unsigned long outSize = 0;
  int ok = tjCompress2(tj.h, cairo_image_surface_get_data(pixels_.get()), pixelWidth(),
                       cairo_image_surface_get_stride(pixels_.get()), pixelHeight(), tjNativeFormat(false), &out,
                       &outSize, TJSAMP_420, q, 0);
  std::string bytes;
  if (ok == 0 && out) { bytes.assign(reinterpret_cast<const char*>(out), outSize); }
  if (out) { tjFree(out); }
  return bytes;
}

std::string Image::pngData() const {
  return encodePng(pixels_.get(), png::kCompact);
}

ImagePtr Image::resizedToPixels(int width, int height) const {
  if (!sizeAllowed(width, height)) { return nullptr; }
  SurfacePtr surface = newSurface(width, height);
  if (!surface) { return nullptr; }
  cairo_t* cr = cairo_create(surface.get());
  cairo_scale(cr, static_cast<double>(width) / pixelWidth(), static_cast<double>(height) / pixelHeight());
  cairo_set_source_surface(cr, pixels_.get(), 0, 0);
  cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
  cairo_paint(cr);
  cairo_destroy(cr);
  return std::make_shared<Image>(Key{}, surface, 1);
}

ImagePtr Image::scaledTo(Size size, double scale) const {
  if (!(scale > 0)) { scale = 1; }
  if (!(size.width > 0 && size.height > 0)) { return nullptr; }
  double w = std::ceil(size.width * scale - 1e-9);
  double h = std::ceil(size.height * scale - 1e-9);
  if (!sizeAllowed(w, h)) { return nullptr; }
  auto resized = resizedToPixels(static_cast<int>(w), static_cast<int>(h));
  if (!resized) { return nullptr; }
  return std::make_shared<Image>(Key{}, resized->pixels_, scale);
}

ImagePtr Image::cropped(const Rect& pixelRect) const {
  Rect r = pixelRect.integral().intersection(Rect(0, 0, pixelWidth(), pixelHeight()));
  if (r.isEmpty()) { return nullptr; }
  SurfacePtr surface = newSurface(static_cast<int>(r.width()), static_cast<int>(r.height()));
  if (!surface) { return nullptr; }
  cairo_t* cr = cairo_create(surface.get());
  cairo_set_source_surface(cr, pixels_.get(), -r.x(), -r.y());
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_paint(cr);
  cairo_destroy(cr);
  return std::make_shared<Image>(Key{}, surface, 1);
}

ImagePtr Image::tinted(const Color& color) const {
  SurfacePtr surface = newSurface(pixelWidth(), pixelHeight());
  if (!surface) { return nullptr; }
  cairo_t* cr = cairo_create(surface.get());
  cairo_scale(cr, scale_, scale_);
  color.setSource(cr);
  cairo_paint(cr);
  cairo_identity_matrix(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_DEST_IN);
  cairo_set_source_surface(cr, pixels_.get(), 0, 0);
  cairo_paint(cr);
  cairo_destroy(cr);
  return std::make_shared<Image>(Key{}, surface, scale_);
}

ImagePtr Image::resizable(const EdgeInsets& capInsets, ResizingMode mode) const {
  auto copy = copyWithPixels();
  copy->resizable_ = true;
  copy->capInsets_ = {std::max(0.0, capInsets.top), std::max(0.0, capInsets.left), std::max(0.0, capInsets.bottom),
                      std::max(0.0, capInsets.right)};
  copy->mode_ = mode;
  return copy;
}

ImagePtr Image::stretchable(double leftCapWidth, double topCapHeight) const {
  Size s = size();
  double px = 1 / scale_;  // the stretched middle: one pixel
  EdgeInsets caps;
  if (leftCapWidth > 0) {
    caps.left = leftCapWidth;
    caps.right = std::max(0.0, s.width - leftCapWidth - px);
  }
  if (topCapHeight > 0) {
    caps.top = topCapHeight;
    caps.bottom = std::max(0.0, s.height - topCapHeight - px);
  }
  return resizable(caps, ResizingMode::stretch);
}

ImagePtr Image::withOrientation(Orientation orientation) const {
  auto copy = copyWithPixels();
  copy->orientation_ = orientation;
  return copy;
}

ImagePtr Image::withRenderingMode(RenderingMode mode) const {
  auto copy = copyWithPixels();
  copy->rendering_ = mode;
  return copy;
}

void Image::draw(cairo_t* cr, const Rect& rect, double alpha) const {
  Rect dst = rect.standardized();
  if (dst.isEmpty() || alpha <= 0) { return; }
  const int pw = pixelWidth();
  const int ph = pixelHeight();
  auto paintPatch = [&](cairo_surface_t* source, double sx, double sy, double sw, double sh, double dx, double dy,
                        double dw, double dh, bool tile) {
    if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0) { return; }
    cairo_save(cr);
    cairo_rectangle(cr, dx, dy, dw, dh);
    cairo_clip(cr);
    cairo_surface_t* patch = cairo_surface_create_for_rectangle(source, sx, sy, sw, sh);
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(patch);
    cairo_matrix_t m;
    // User space → patch pixels: tiles keep the image's own scale, stretches fill.
    if (tile) {
      cairo_matrix_init_scale(&m, scale_, scale_);
    } else {
      cairo_matrix_init_scale(&m, sw / dw, sh / dh);
    }
    cairo_matrix_translate(&m, -dx, -dy);
    cairo_pattern_set_matrix(pattern, &m);
    cairo_pattern_set_extend(pattern, tile ? CAIRO_EXTEND_REPEAT : CAIRO_EXTEND_PAD);
    // Strong reductions need area sampling; otherwise bilinear is fast and close enough.
    bool shrinksMuch = sw / dw > 2 * scale_ || sh / dh > 2 * scale_;
    cairo_pattern_set_filter(pattern, shrinksMuch ? CAIRO_FILTER_GOOD : CAIRO_FILTER_BILINEAR);
    cairo_set_source(cr, pattern);
    cairo_paint_with_alpha(cr, alpha);
    cairo_pattern_destroy(pattern);
    cairo_surface_destroy(patch);
    cairo_restore(cr);
  };

  if (!resizable_ && orientation_ != Orientation::up) {
    // Upright pixel space (W × H) from the bitmap's (pw × ph), y down.
    const bool sideways = orientation_ == Orientation::left || orientation_ == Orientation::right ||
                          orientation_ == Orientation::leftMirrored || orientation_ == Orientation::rightMirrored;
    const double W = sideways ? ph : pw;
    const double H = sideways ? pw : ph;
    cairo_matrix_t upright;
    switch (orientation_) {
      case Orientation::down:
        cairo_matrix_init(&upright, -1, 0, 0, -1, W, H);
        break;
      case Orientation::left:
        cairo_matrix_init(&upright, 0, -1, 1, 0, 0, H);
        break;
      case Orientation::right:
        cairo_matrix_init(&upright, 0, 1, -1, 0, W, 0);
        break;
      case Orientation::upMirrored:
        cairo_matrix_init(&upright, -1, 0, 0, 1, W, 0);
        break;
      case Orientation::downMirrored:
        cairo_matrix_init(&upright, 1, 0, 0, -1, 0, H);
        break;
      case Orientation::leftMirrored:
        cairo_matrix_init(&upright, 0, 1, 1, 0, 0, 0);
        break;
      case Orientation::rightMirrored:
        cairo_matrix_init(&upright, 0, -1, -1, 0, W, H);
        break;
      case Orientation::up:
        cairo_matrix_init_identity(&upright);
        break;
    }
    cairo_save(cr);
    cairo_rectangle(cr, dst.x(), dst.y(), dst.width(), dst.height());
    cairo_clip(cr);
    cairo_translate(cr, dst.x(), dst.y());
    cairo_scale(cr, dst.width() / W, dst.height() / H);
    cairo_transform(cr, &upright);
    cairo_set_source_surface(cr, pixels_.get(), 0, 0);
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_paint_with_alpha(cr, alpha);
    cairo_restore(cr);
    return;
  }
  if (!resizable_) {
    paintPatch(pixels_.get(), 0, 0, pw, ph, dst.x(), dst.y(), dst.width(), dst.height(), false);
    return;
  }

  // Caps in source pixels, leaving at least one pixel between them.
  auto sourceCaps = [](double a, double b, int total) {
    a = std::min(a, std::max(0.0, total - 1.0));
    b = std::min(b, std::max(0.0, total - 1.0 - a));
    return std::pair{std::round(a), std::round(b)};
  };
  auto [srcL, srcR] = sourceCaps(capInsets_.left * scale_, capInsets_.right * scale_, pw);
  auto [srcT, srcB] = sourceCaps(capInsets_.top * scale_, capInsets_.bottom * scale_, ph);
  // Caps in the rect: their own size, shrunk together when the rect is smaller.
  auto destCaps = [](double a, double b, double total) {
    double f = a + b > total ? total / (a + b) : 1;
    return std::pair{a * f, b * f};
  };
  auto [dstL, dstR] = destCaps(srcL / scale_, srcR / scale_, dst.width());
  auto [dstT, dstB] = destCaps(srcT / scale_, srcB / scale_, dst.height());

  cairo_matrix_t ctm;
  cairo_get_matrix(cr, &ctm);
  bool axisAligned = ctm.xy == 0 && ctm.yx == 0;
  double xs[4] = {dst.minX(), dst.minX() + dstL, dst.maxX() - dstR, dst.maxX()};
  double ys[4] = {dst.minY(), dst.minY() + dstT, dst.maxY() - dstB, dst.maxY()};
  if (axisAligned) {
    for (double& x : xs) { x = snapX(cr, x); }
    for (double& y : ys) { y = snapY(cr, y); }
  }
  double sxs[4] = {0, srcL, pw - srcR, static_cast<double>(pw)};
  double sys[4] = {0, srcT, ph - srcB, static_cast<double>(ph)};
  bool tiles = mode_ == ResizingMode::tile;
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 3; ++col) {
      // Corners are never tiled; edges tile along their length only in tile mode, as the
      // unscaled cap thickness already matches.
      bool tile = tiles && (row == 1 || col == 1);
      paintPatch(pixels_.get(), sxs[col], sys[row], sxs[col + 1] - sxs[col], sys[row + 1] - sys[row], xs[col], ys[row],
                 xs[col + 1] - xs[col], ys[row + 1] - ys[row], tile);
    }
  }
}

void Image::drawAt(cairo_t* cr, Point point, double alpha) const {
  draw(cr, Rect(point, size()), alpha);
}

Color Image::pixelAt(int x, int y) const {
  if (x < 0 || y < 0 || x >= pixelWidth() || y >= pixelHeight()) { return Color::clear(); }
  // No flush: the pixels were final when the image was made, and reads stay thread-safe.
  const unsigned char* data = cairo_image_surface_get_data(pixels_.get());
  int stride = cairo_image_surface_get_stride(pixels_.get());
  uint32_t p = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride)[x];
  double a = (p >> 24) / 255.0;
  if (a == 0) { return Color::clear(); }
  auto un = [a](uint32_t c) { return std::min(1.0, (c & 0xFF) / 255.0 / a); };
  return Color::fromRGBA(un(p >> 16), un(p >> 8), un(p), a);
}

bool Image::writePngFile(const std::filesystem::path& path) const {
  std::string bytes = encodePng(pixels_.get(), png::kFast);
  if (bytes.empty()) { return false; }
  // Overwritten in place and then cut to length, not truncated first: ext4 starts writing
  // back a file truncated to nothing as soon as it is closed, which costs more than coding
  // the picture. A screenshot needs no protection against a crash halfway.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) { return false; }
  bool ok = true;
  for (size_t at = 0; ok && at < bytes.size();) {
    const ssize_t n = ::write(fd, bytes.data() + at, bytes.size() - at);
    if (n > 0) {
      at += static_cast<size_t>(n);
    } else if (n == 0 || errno != EINTR) {
      ok = false;
    }
  }
  ok = ok && ::ftruncate(fd, static_cast<off_t>(bytes.size())) == 0;
  return ::close(fd) == 0 && ok;
}

}  // namespace ui
