#include "Platform/ui/Image.hpp"

#include "Platform/base/Bundle.hpp"
#include "Platform/base/Files.hpp"
#include "Platform/ui/ImageContext.hpp"
#include "tests/Platform/base/TempHome.hpp"
#include "tests/Platform/ui/ImageTestSupport.hpp"

#include <cairo.h>
#include <gtest/gtest.h>
#include <png.h>
#include <turbojpeg.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace ui {
namespace {

using test::colorNear;
using test::gridColor;
using test::gridImage;

TEST(ImageTest, PngRoundTripKeepsPixelsAlphaAndSize) {
  ImageContext context({3, 2}, false, 1);
  context.fillRect({0, 0, 1, 1}, Color::fromRGBA(1, 0, 0, 1));
  context.fillRect({1, 0, 1, 1}, Color::fromRGBA(0, 0.5, 1, 0.5));
  ImagePtr original = context.image();

  std::string png = original->pngData();
  ASSERT_GT(png.size(), 8u);
  EXPECT_EQ(png.substr(1, 3), "PNG");
  auto decoded = Image::fromData(png);
  ASSERT_TRUE(decoded.ok()) << decoded.error().text;
  ImagePtr image = decoded.value();
  EXPECT_EQ(image->pixelWidth(), 3);
  EXPECT_EQ(image->pixelHeight(), 2);
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 3; ++x) {
      SCOPED_TRACE(testing::Message() << x << "," << y);
      EXPECT_TRUE(colorNear(image->pixelAt(x, y), original->pixelAt(x, y), 0.01));
    }
  }
  EXPECT_TRUE(image->pixelAt(2, 1).isClear());
}

// Both PNG writers (pngData and the screenshot file), on an opaque photo-like image, on
// one with every alpha level (opaque rows first, then translucent ones), on a screen-like
// one and on narrow ones, decode back to exactly the same premultiplied pixels;
// opaque images are written as RGB (colour type 2), others as RGBA (6).
TEST(ImageTest, PngWritersGiveBackTheExactPixels) {
  ImagePtr opaque = test::noisyImage(97, 61);  // odd sizes: rows end mid-word
  ImageContext context({97, 61}, /*opaque=*/false, 1);
  context.drawImage(opaque, {0, 0, 97, 61});
  for (int a = 0; a < 61; ++a) {
    context.fillRect({static_cast<double>(a), static_cast<double>(a), 36, 1}, Color::fromRGBA(0.9, 0.2, 0.6, a / 60.0));
  }
  cairo_t* cr = context.cairo();
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  for (int a = 0; a <= 255; ++a) {  // every alpha, over nothing
    cairo_set_source_rgba(cr, (a % 7) / 6.0, (a % 5) / 4.0, (a % 3) / 2.0, a / 255.0);
    cairo_rectangle(cr, a % 97, 40 + a / 97, 1, 1);
    cairo_fill(cr);
  }
  ImagePtr translucent = context.image();
  // A screen: flat bands wider than the longest match, rows repeating, a few pixels
  // changing in a row otherwise like the one above, and text-like noise in a strip.
  ImageContext screen({700, 40}, /*opaque=*/true, 1);
  screen.fillRect({0, 0, 700, 40}, Color::white());
  screen.fillRect({0, 10, 700, 5}, Color::fromRGB(40, 120, 200));
  screen.fillRect({100, 20, 1, 1}, Color::fromRGB(250, 0, 0));
  screen.fillRect({699, 21, 1, 1}, Color::fromRGB(0, 250, 0));
  screen.drawImage(opaque, {300, 25, 97, 10});
  auto narrow = [](int width) {  // rows shorter than a match reaches back
    ImageContext c({static_cast<double>(width), 9}, /*opaque=*/true, 1);
    c.fillRect({0, 0, static_cast<double>(width), 9}, Color::fromRGB(9, 9, 9));
    c.fillRect({0, 4, 1, 2}, Color::fromRGB(200, 30, 30));
    return c.image();
  };
  auto file = std::filesystem::path(testing::TempDir()) / "image-test-writers.png";

  struct Case {
    const char* name;
    ImagePtr image;
    char colourType;
  };
  for (const Case& c :
       {Case{"opaque", opaque, 2}, Case{"translucent", translucent, 6}, Case{"screen", screen.image(), 2},
        Case{"one column", narrow(1), 2}, Case{"two columns", narrow(2), 2}}) {
    ASSERT_TRUE(c.image->writePngFile(file));
    const std::string written = base::Files::readFile(file).value();
    // The file is rewritten in place: nothing of a longer picture before may follow.
    EXPECT_EQ(written.find("IEND"), written.size() - 8) << c.name;
    for (const std::string& png : {c.image->pngData(), written}) {
      SCOPED_TRACE(c.name);
      ASSERT_GT(png.size(), 26u);
      EXPECT_EQ(png[25], c.colourType);
      auto decoded = Image::fromData(png);
      ASSERT_TRUE(decoded.ok()) << decoded.error().text;
      cairo_surface_t* want = c.image->surface();
      cairo_surface_t* got = decoded.value()->surface();
      const int width = c.image->pixelWidth();
      ASSERT_EQ(decoded.value()->pixelWidth(), width);
      ASSERT_EQ(decoded.value()->pixelHeight(), c.image->pixelHeight());
      for (int y = 0; y < c.image->pixelHeight(); ++y) {
        ASSERT_EQ(0,
                  std::memcmp(cairo_image_surface_get_data(want) + y * cairo_image_surface_get_stride(want),
                              cairo_image_surface_get_data(got) + y * cairo_image_surface_get_stride(got), width * 4))
            << "row " << y;
      }
    }
  }
  std::filesystem::remove(file);
}

TEST(ImageTest, JpegBytesShrinkWithQualityAndDecodeAtTheSameSize) {
  ImagePtr photo = test::noisyImage(160, 120);
  std::string best = photo->jpegData(1.0);
  std::string middle = photo->jpegData(0.5);
  std::string worst = photo->jpegData(0.0);
  EXPECT_GT(best.size(), middle.size());
  EXPECT_GT(middle.size(), worst.size());
  EXPECT_GT(worst.size(), 100u);
  // Out-of-range qualities clamp instead of failing.
  EXPECT_EQ(photo->jpegData(7).size(), best.size());
  EXPECT_EQ(photo->jpegData(-1).size(), worst.size());

  for (const std::string* bytes : {&best, &worst}) {
    auto decoded = Image::fromData(*bytes, 2);
    ASSERT_TRUE(decoded.ok()) << decoded.error().text;
    EXPECT_EQ(decoded.value()->pixelWidth(), 160);
    EXPECT_EQ(decoded.value()->pixelHeight(), 120);
    EXPECT_EQ(decoded.value()->size(), (Size{80, 60}));
  }
  auto decoded = Image::fromData(best);
  ASSERT_TRUE(decoded.ok());
  EXPECT_TRUE(colorNear(decoded.value()->pixelAt(80, 60), photo->pixelAt(80, 60), 0.1));
}

TEST(ImageTest, JpegOfATransparentImageShowsItOverBlack) {
  ImagePtr image = Image::withColor(Color::fromRGBA(1, 1, 1, 0.5), {16, 16});
  auto decoded = Image::fromData(image->jpegData(1));
  ASSERT_TRUE(decoded.ok());
  EXPECT_TRUE(colorNear(decoded.value()->pixelAt(8, 8), Color::fromWhite(0.5), 0.03));
}

struct BadBytesCase {
  const char* name;
  std::string bytes;
};

std::string hugePngHeader() {
  // Signature and an IHDR of 100000 × 100000: the header alone must not make us allocate.
  const unsigned char bytes[] = {0x89, 'P',  'N',  'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H', 'D', 'R', 0,
                                 0x01, 0x86, 0xA0, 0,   0x01, 0x86, 0xA0, 8,    6, 0, 0, 0,  0,   0,   0,   0};
  return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

// A literal's bytes, NULs included.
template <size_t N>
std::string bytesOf(const char (&literal)[N]) {
  return std::string(literal, N - 1);
}

// A 2×1 PNG, black then white, in the given libpng format.
std::string blackWhitePng(png_uint_32 format) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = 2;
  image.height = 1;
  image.format = format;
  std::vector<unsigned char> pixels(2 * PNG_IMAGE_PIXEL_SIZE(format), 0);
  std::fill(pixels.begin() + PNG_IMAGE_PIXEL_SIZE(format), pixels.end(), 0xFF);
  unsigned char colormap[2 * 3] = {0, 0, 0, 255, 255, 255};
  if (format & PNG_FORMAT_FLAG_COLORMAP) {
    image.colormap_entries = 2;
    pixels = {0, 1};
  }
  png_alloc_size_t size = 0;
  EXPECT_TRUE(png_image_write_get_memory_size(image, size, 0, pixels.data(), 0, colormap));
  std::string bytes(size, '\0');
  EXPECT_TRUE(png_image_write_to_memory(&image, bytes.data(), &size, 0, pixels.data(), 0, colormap));
  bytes.resize(size);
  return bytes;
}

TEST(ImageTest, PngOfEveryColourTypeDecodes) {
  for (png_uint_32 format :
       std::initializer_list<png_uint_32>{PNG_FORMAT_GRAY, PNG_FORMAT_GA, PNG_FORMAT_RGB, PNG_FORMAT_RGBA,
                                          PNG_FORMAT_LINEAR_Y, PNG_FORMAT_LINEAR_RGB_ALPHA, PNG_FORMAT_RGB_COLORMAP}) {
    SCOPED_TRACE(format);
    auto decoded = Image::fromData(blackWhitePng(format));
    ASSERT_TRUE(decoded.ok()) << decoded.error().text;
    EXPECT_TRUE(
        colorNear(decoded.value()->pixelAt(0, 0), (format & PNG_FORMAT_FLAG_ALPHA) ? Color::clear() : Color::black()));
    EXPECT_TRUE(colorNear(decoded.value()->pixelAt(1, 0), Color::white()));
  }
}

TEST(ImageTest, CmykJpegDecodesByTurboJpeg) {
  // Print photos come as CMYK, stored inverted: all 255 is white, all 0 black.
  std::vector<unsigned char> cmyk(16 * 16 * 4, 0);
  std::fill(cmyk.begin(), cmyk.begin() + 16 * 8 * 4, 0xFF);
  tjhandle tj = tjInitCompress();
  unsigned char* out = nullptr;
  unsigned long size = 0;
  ASSERT_EQ(tjCompress2(tj, cmyk.data(), 16, 16 * 4, 16, TJPF_CMYK, &out, &size, TJSAMP_444, 95, 0), 0);
  std::string jpeg(reinterpret_cast<const char*>(out), size);
  tjFree(out);
  tjDestroy(tj);
  auto decoded = Image::fromData(jpeg);
  ASSERT_TRUE(decoded.ok()) << decoded.error().text;
  EXPECT_TRUE(colorNear(decoded.value()->pixelAt(2, 2), Color::white(), 0.05));
  EXPECT_TRUE(colorNear(decoded.value()->pixelAt(2, 13), Color::black(), 0.05));
}

TEST(ImageTest, BrokenBytesAreAnErrorNotACrash) {
  std::string png = gridImage(4, 1)->pngData();
  std::string jpeg = test::noisyImage(64, 64)->jpegData(0.8);
  const BadBytesCase cases[] = {
      {"empty", ""},
      {"text", "hello, world"},
      {"png signature only", png.substr(0, 8)},
      {"truncated png", png.substr(0, png.size() / 2)},
      {"truncated jpeg header", jpeg.substr(0, 20)},
      {"huge dimensions", hugePngHeader()},
      // stb read past its heap buffer on this 16-bit PGM; other formats are not images now.
      {"16-bit PGM", "P5\n3552\n4\n452\n"},
      {"GIF", bytesOf("GIF89a\1\0\1\0\0\0\0,\0\0\0\0\1\0\1\0\0\2\2D\1\0;")},
      {"BMP", bytesOf("BM\x1e\0\0\0\0\0\0\0\x1a\0\0\0\x0c\0\0\0\1\0\1\0\1\0\x18\0\0\0\xff\0")},
      // TurboJPEG refuses this; stb then decoded it from uninitialised memory.
      {"JPEG magic, then junk", "\xff\xd8\xff\xe0 not really a JPEG at all"},
  };
  for (const BadBytesCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto result = Image::fromData(c.bytes);
    EXPECT_FALSE(result.ok());
    if (!result.ok()) { EXPECT_FALSE(result.error().text.empty()); }
  }
  // A JPEG cut off in its body still has its size; the missing rows come out grey.
  auto partial = Image::fromData(jpeg.substr(0, jpeg.size() * 2 / 3));
  ASSERT_TRUE(partial.ok());
  EXPECT_EQ(partial.value()->pixelWidth(), 64);
}

TEST(ImageTest, FileNamesGiveTheScaleAndTheBundleFindsTwoX) {
  base::test::TempHome home;
  std::string png = gridImage(6, 1)->pngData();
  ASSERT_TRUE(base::Files::writeAtomically(home.dir() / "icon@2x.png", png).ok());
  ASSERT_TRUE(base::Files::writeAtomically(home.dir() / "plain.png", png).ok());

  auto twoX = Image::fromFile(home.dir() / "icon@2x.png");
  ASSERT_TRUE(twoX.ok());
  EXPECT_EQ(twoX.value()->scale(), 2);
  EXPECT_EQ(twoX.value()->size(), (Size{9, 9}));
  auto plain = Image::fromFile(home.dir() / "plain.png");
  ASSERT_TRUE(plain.ok());
  EXPECT_EQ(plain.value()->scale(), 1);
  EXPECT_EQ(Image::fromFile(home.dir() / "plain.png", 3).value()->scale(), 3);
  EXPECT_FALSE(Image::fromFile(home.dir() / "missing.png").ok());

  base::Bundle::setResourceRoot(home.dir());
  ImagePtr named = Image::named("icon");
  ASSERT_NE(named, nullptr);
  EXPECT_EQ(named->scale(), 2);
  EXPECT_EQ(Image::named("nothing"), nullptr);
  base::Bundle::setResourceRoot({});
}

// A picture shown small is decoded small: each side larger than the view's pixels becomes
// the view's, the whole picture kept (a view stretches it over itself), and a file no larger
// than the view decodes as it is.
TEST(ImageTest, AFileDecodedForAViewCostsTheViewsPixels) {
  base::test::TempHome home;
  // A 3 × 3 grid stretched to the size, as a JPEG (q 0.95) or a PNG.
  auto file = [&](const std::string& name, int width, int height) {
    ImagePtr grid = gridImage(60, 1)->resizedToPixels(width, height);
    const bool jpeg = name.ends_with(".jpg");
    EXPECT_TRUE(base::Files::writeAtomically(home.dir() / name, jpeg ? grid->jpegData(0.95) : grid->pngData()).ok());
    return home.dir() / name;
  };
  struct Case {
    const char* name;
    std::filesystem::path path;
    Size view;
    double scale;
    int width, height;  // pixels decoded
    double imageScale;
  };
  const Case cases[] = {
      {"a photo in a chat bubble", file("photo.jpg", 800, 600), {120, 90}, 2, 240, 180, 2},
      {"a large PNG", file("photo.png", 800, 600), {120, 90}, 2, 240, 180, 2},
      {"a camera photo, reduced by the decoder first", file("camera.jpg", 3264, 2448), {120, 90}, 2, 240, 180, 2},
      {"a view of another shape: stretched", file("wide.jpg", 800, 600), {120, 120}, 2, 240, 240, 2},
      {"a side already small enough keeps its pixels", file("tall.jpg", 200, 600), {120, 90}, 2, 200, 180, 2},
      {"no larger than the view: as it is", file("small.jpg", 100, 75), {120, 90}, 2, 100, 75, 1},
      {"no size: as it is", file("whole.jpg", 800, 600), {0, 0}, 2, 800, 600, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto decodes = Image::decodeCount();
    const auto held = Image::decodedBytesHeld();
    auto decoded = Image::fromFile(c.path, c.view, c.scale);
    ASSERT_TRUE(decoded.ok()) << decoded.error().text;
    const ImagePtr& image = decoded.value();
    EXPECT_EQ(image->pixelWidth(), c.width);
    EXPECT_EQ(image->pixelHeight(), c.height);
    EXPECT_EQ(image->scale(), c.imageScale);
    // One decode, and only the pixels kept count as held.
    EXPECT_EQ(Image::decodeCount(), decodes + 1);
    EXPECT_EQ(Image::decodedBytesHeld(), held + image->byteCost());
    // The whole picture: every cell of the grid in its place.
    for (int row = 0; row < 3; ++row) {
      for (int col = 0; col < 3; ++col) {
        const Color shown = image->pixelAt(c.width * (2 * col + 1) / 6, c.height * (2 * row + 1) / 6);
        EXPECT_TRUE(colorNear(shown, gridColor(col, row), 0.05)) << col << ", " << row;
      }
    }
  }
  EXPECT_FALSE(Image::fromFile(home.dir() / "missing.jpg", {120, 90}, 2).ok());
  ASSERT_TRUE(base::Files::writeAtomically(home.dir() / "junk.jpg", "\xff\xd8\xff junk").ok());
  EXPECT_FALSE(Image::fromFile(home.dir() / "junk.jpg", {120, 90}, 2).ok());
}

// Pins, icons and backgrounds ask for the same names again and again: one decode each.
TEST(ImageTest, NamedImagesAreDecodedOnceAndShared) {
  base::test::TempHome home;
  const int side = 300;  // 360 KB of pixels: over the size kept for the process
  ASSERT_GT(static_cast<std::size_t>(side) * side * 4, Image::kNamedKeptBytes);
  ASSERT_TRUE(base::Files::writeAtomically(home.dir() / "pin@2x.png", gridImage(6, 1)->pngData()).ok());
  ASSERT_TRUE(
      base::Files::writeAtomically(home.dir() / "page.png", Image::withColor(Color::blue(), {side, side})->pngData())
          .ok());
  base::Bundle::setResourceRoot(home.dir());

  const std::uint64_t decodes = Image::decodeCount();
  ImagePtr first = Image::named("pin");
  ASSERT_NE(first, nullptr);
  for (int i = 0; i < 100; ++i) { EXPECT_EQ(Image::named("pin"), first); }
  std::weak_ptr<const Image> pin = first;
  first.reset();
  EXPECT_FALSE(pin.expired()) << "an icon stays decoded";
  EXPECT_EQ(Image::named("pin"), pin.lock());
  EXPECT_EQ(Image::decodeCount(), decodes + 1);

  // A large picture is shared while held and let go with its last holder.
  const std::size_t held = Image::decodedBytesHeld();
  ImagePtr page = Image::named("page");
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(Image::named("page"), page);
  EXPECT_EQ(Image::decodeCount(), decodes + 2);
  EXPECT_EQ(Image::decodedBytesHeld(), held + page->byteCost());
  ImagePtr derived = page->resizable({1, 1, 1, 1});
  EXPECT_EQ(Image::decodedBytesHeld(), held + page->byteCost()) << "derived images share the pixels";
  page.reset();
  derived.reset();
  EXPECT_EQ(Image::decodedBytesHeld(), held);
  EXPECT_NE(Image::named("page"), nullptr);
  EXPECT_EQ(Image::decodeCount(), decodes + 3);

  // Another root is another bundle.
  base::Bundle::setResourceRoot(home.dir() / "missing");
  EXPECT_EQ(Image::named("pin"), nullptr);
  base::Bundle::setResourceRoot({});
}

TEST(ImageTest, SolidColourImagesAndRedrawsHaveExactPixelSizes) {
  ImagePtr solid = Image::withColor(Color::red(), {10.5, 3}, 2);
  ASSERT_NE(solid, nullptr);
  EXPECT_EQ(solid->pixelWidth(), 21);
  EXPECT_EQ(solid->pixelHeight(), 6);
  EXPECT_EQ(solid->pixelAt(20, 5), Color::red());
  EXPECT_EQ(Image::withColor(Color::red(), {0, 4}), nullptr);

  ImagePtr photo = test::noisyImage(120, 90);
  ImagePtr square = photo->resizedToPixels(400, 400);
  ASSERT_NE(square, nullptr);
  EXPECT_EQ(square->pixelWidth(), 400);
  EXPECT_EQ(square->pixelHeight(), 400);
  EXPECT_EQ(square->scale(), 1);
  EXPECT_EQ(photo->resizedToPixels(0, 10), nullptr);

  ImagePtr scaled = photo->scaledTo({40, 30}, 2);
  ASSERT_NE(scaled, nullptr);
  EXPECT_EQ(scaled->size(), (Size{40, 30}));
  EXPECT_EQ(scaled->pixelWidth(), 80);
}

TEST(ImageTest, CropTakesBitmapPixelsClippedToTheImage) {
  ImagePtr grid = gridImage(10, 2);  // 30 × 30 pixels at scale 2
  ImagePtr centre = grid->cropped({10, 10, 10, 10});
  ASSERT_NE(centre, nullptr);
  EXPECT_EQ(centre->scale(), 1);
  EXPECT_EQ(centre->pixelWidth(), 10);
  EXPECT_EQ(centre->pixelAt(0, 0), gridColor(1, 1));
  EXPECT_EQ(centre->pixelAt(9, 9), gridColor(1, 1));

  ImagePtr corner = grid->cropped({25, -5, 20, 10});
  ASSERT_NE(corner, nullptr);
  EXPECT_EQ(corner->pixelWidth(), 5);
  EXPECT_EQ(corner->pixelHeight(), 5);
  EXPECT_EQ(corner->pixelAt(0, 0), gridColor(2, 0));
  EXPECT_EQ(grid->cropped({40, 40, 5, 5}), nullptr);
}

TEST(ImageTest, TintReplacesColoursAndKeepsAlpha) {
  ImageContext context({4, 1}, false, 1);
  context.fillRect({0, 0, 1, 1}, Color::red());
  context.fillRect({1, 0, 1, 1}, Color::blue().withAlpha(0.5));
  ImagePtr tinted = context.image()->tinted(Color::green());
  EXPECT_TRUE(colorNear(tinted->pixelAt(0, 0), Color::green()));
  EXPECT_TRUE(colorNear(tinted->pixelAt(1, 0), Color::green().withAlpha(0.5)));
  EXPECT_TRUE(tinted->pixelAt(2, 0).isClear());
}

struct Probe {
  int x, y;
  int col, row;  // the grid cell whose colour is expected there
};

// Draws a 3×3-cell grid made resizable with caps of one cell into `size` points, and
// checks the probes (device pixels).
void expectProbes(double scale, Size size, const std::vector<Probe>& probes) {
  const int cell = 10;
  ImagePtr grid = gridImage(cell, scale);
  double cap = cell / scale;
  ImagePtr resizable = grid->resizable({cap, cap, cap, cap}, Image::ResizingMode::stretch);
  ImageContext context(size, false, scale);
  context.drawImage(resizable, {{0, 0}, size});
  ImagePtr out = context.image();
  for (const Probe& p : probes) {
    SCOPED_TRACE(testing::Message() << "scale " << scale << " pixel " << p.x << "," << p.y);
    EXPECT_TRUE(colorNear(out->pixelAt(p.x, p.y), gridColor(p.col, p.row), 0.01));
  }
}

TEST(ImageTest, CapInsetsKeepCornersAndStretchTheRest) {
  // 100 × 60 pixels: corners of 10 pixels, edges and centre stretched.
  const std::vector<Probe> probes = {
      {0, 0, 0, 0},  {9, 9, 0, 0},  {10, 5, 1, 0},  {89, 5, 1, 0},  {90, 5, 2, 0},  {99, 0, 2, 0},
      {5, 10, 0, 1}, {5, 49, 0, 1}, {50, 30, 1, 1}, {10, 10, 1, 1}, {89, 49, 1, 1}, {95, 30, 2, 1},
      {0, 59, 0, 2}, {9, 50, 0, 2}, {50, 55, 1, 2}, {99, 59, 2, 2},
  };
  expectProbes(1, {100, 60}, probes);
  expectProbes(2, {50, 30}, probes);  // caps in points: the same pixels at scale 2
}

TEST(ImageTest, RectSmallerThanTheCapsShrinksThem) {
  // 10 pixels across for caps of 10 + 10: each corner gets half.
  expectProbes(1, {10, 10}, {{0, 0, 0, 0}, {4, 4, 0, 0}, {5, 5, 2, 2}, {9, 0, 2, 0}});
}

TEST(ImageTest, TileModeRepeatsTheMiddleWhereStretchEnlargesIt) {
  // 30 × 10 source: caps of 10 on the left and right; the middle 10 columns are five of
  // red then five of blue.
  ImageContext source({30, 10}, false, 1);
  source.fillRect({0, 0, 30, 10}, Color::black());
  source.fillRect({10, 0, 5, 10}, Color::red());
  source.fillRect({15, 0, 5, 10}, Color::blue());
  ImagePtr image = source.image();

  auto drawn = [&](Image::ResizingMode mode) {
    ImageContext context({100, 10}, false, 1);
    context.drawImage(image->resizable({0, 10, 0, 10}, mode), {0, 0, 100, 10});
    return context.image();
  };
  ImagePtr tiled = drawn(Image::ResizingMode::tile);
  ImagePtr stretched = drawn(Image::ResizingMode::stretch);
  // Middle of 80 pixels from x = 10: tiles of 10 versus halves of 40.
  EXPECT_EQ(tiled->pixelAt(12, 5), Color::red());
  EXPECT_EQ(tiled->pixelAt(17, 5), Color::blue());
  EXPECT_EQ(tiled->pixelAt(22, 5), Color::red());
  EXPECT_EQ(tiled->pixelAt(87, 5), Color::blue());
  EXPECT_EQ(stretched->pixelAt(22, 5), Color::red());
  EXPECT_EQ(stretched->pixelAt(45, 5), Color::red());
  EXPECT_EQ(stretched->pixelAt(55, 5), Color::blue());
  EXPECT_EQ(stretched->pixelAt(95, 5), Color::black());
}

TEST(ImageTest, ResizingTravelsWithTheImageAndSharesItsPixels) {
  ImagePtr grid = gridImage(10, 2);
  EXPECT_FALSE(grid->isResizable());
  ImagePtr resizable = grid->resizable({1, 2, 3, 4}, Image::ResizingMode::stretch);
  EXPECT_TRUE(resizable->isResizable());
  EXPECT_EQ(resizable->capInsets(), (EdgeInsets{1, 2, 3, 4}));
  EXPECT_EQ(resizable->resizingMode(), Image::ResizingMode::stretch);
  EXPECT_EQ(resizable->surface(), grid->surface());
  EXPECT_EQ(resizable->scale(), 2);
  ImagePtr original = resizable->withRenderingMode(Image::RenderingMode::alwaysOriginal);
  EXPECT_TRUE(original->isResizable());
  EXPECT_EQ(original->renderingMode(), Image::RenderingMode::alwaysOriginal);

  // The older form: left and top caps, a one-pixel middle, the rest the far caps.
  ImagePtr stretchable = grid->stretchable(5, 0);  // 15 × 15 points at scale 2
  EXPECT_EQ(stretchable->capInsets(), (EdgeInsets{0, 5, 0, 9.5}));
  EXPECT_EQ(stretchable->resizingMode(), Image::ResizingMode::stretch);
}

TEST(ImageTest, CapsLeavingNoMiddleStillDraw) {
  ImagePtr grid = gridImage(10, 1);
  ImageContext context({60, 60}, false, 1);
  context.drawImage(grid->resizable({20, 20, 20, 20}), {0, 0, 60, 60});
  ImagePtr out = context.image();
  EXPECT_EQ(out->pixelAt(0, 0), gridColor(0, 0));
  EXPECT_EQ(out->pixelAt(59, 59), gridColor(2, 2));
  EXPECT_FALSE(out->pixelAt(30, 30).isClear());
}

}  // namespace
}  // namespace ui
