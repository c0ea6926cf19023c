/*
 * Writes pictures drawn by tests and compares them with reference PNGs kept per test program.
 * writePicture renders the view if needed, saves the file and passes the picture to
 * matchesReference, which brings it to one pixel per point and counts the pixels that differ
 * beyond a tolerance. On a mismatch the drawn picture, and a difference picture when the sizes
 * agree, go into "picture-diffs" beside the test program. With VRQ_UPDATE_REFERENCES set to 1 the
 * drawn picture becomes the new reference instead.
 */
#include "tests/support/ReferencePicture.hpp"

#include "Platform/ui/Renderer.hpp"

#include <cairo.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string_view>
#include <system_error>
#include <vector>

#ifndef VRQ_REFERENCE_DIR
#error "VRQ_REFERENCE_DIR names tests/references in the source tree"
#endif

namespace ui::test {
namespace {

std::filesystem::path testBinary() {
  std::error_code error;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
  // Without a readable link the name "test" stands in; it has no parent directory, so differences
  // then land under the working directory.
  return error ? std::filesystem::path("test") : exe;
}

bool updating() {
  const char* flag = std::getenv("VRQ_UPDATE_REFERENCES");
  // Exactly "1" turns updating on; "true" or an empty value does not.
  return flag && std::string_view(flag) == "1";
}

// One pixel per point: what the references hold.
ImagePtr atScaleOne(const Image& picture) {
  // A scale of zero or less counts as 1, which avoids dividing by zero. A picture 750 pixels wide
  // at scale 2 becomes 375 wide.
  const double scale = picture.scale() > 0 ? picture.scale() : 1;
  const int width = static_cast<int>(std::lround(picture.pixelWidth() / scale));
  const int height = static_cast<int>(std::lround(picture.pixelHeight() / scale));
  return picture.resizedToPixels(width, height);
}

// Premultiplied ARGB32 pixels of an image, row by row.
std::vector<std::uint32_t> pixelsOf(const Image& image) {
  cairo_surface_t* surface = image.surface();
  // Cairo requires a flush before the pixels are read directly, so that pending drawing has
  // reached memory.
  cairo_surface_flush(surface);
  const int width = cairo_image_surface_get_width(surface);
  const int height = cairo_image_surface_get_height(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  std::vector<std::uint32_t> out;
  out.reserve(static_cast<size_t>(width) * static_cast<size_t>(height));
  for (int y = 0; y < height; ++y) {
    // Rows start stride bytes apart, which can be more than width * 4, so each row is copied
    // separately without its padding.
    const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
    out.insert(out.end(), row, row + width);
  }
  return out;
}

bool writeFile(const std::filesystem::path& path, const std::string& bytes) {
  std::error_code error;
  // A failure here is not checked on its own: the file then fails to open and the function returns
  // false.
  std::filesystem::create_directories(path.parent_path(), error);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

// Largest difference among the four 8-bit channels, not their sum: 0xff102030 against 0xff142131
// gives 4.
int channelDistance(std::uint32_t a, std::uint32_t b) {
  int most = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    most = std::max(most, std::abs(static_cast<int>((a >> shift) & 0xff) - static_cast<int>((b >> shift) & 0xff)));
  }
  return most;
}

}  // namespace

::testing::AssertionResult matchesReference(const Image& picture, const std::string& fileName) {
  const std::string binary = testBinary().filename().string();
  const std::filesystem::path reference = std::filesystem::path(VRQ_REFERENCE_DIR) / binary / fileName;
  ImagePtr drawn = atScaleOne(picture);
  if (!drawn) { return ::testing::AssertionFailure() << fileName << ": the picture is empty"; }
  // Updating returns before any comparison, so it succeeds whenever the file can be written.
  if (updating()) {
    if (!writeFile(reference, drawn->pngData())) {
      return ::testing::AssertionFailure() << "cannot write the reference " << reference;
    }
    return ::testing::AssertionSuccess();
  }
  const std::filesystem::path diffs = testBinary().parent_path() / "picture-diffs" / binary;
  auto keepDrawn = [&] { writeFile(diffs / fileName, drawn->pngData()); };
  auto expected = Image::fromFile(reference, 1);
  if (!expected.ok()) {
    keepDrawn();
    return ::testing::AssertionFailure() << "no reference picture " << reference
                                         << " (look at the picture, then scripts/update-references)";
  }
  const Image& want = *expected.value();
  // The sizes must agree before the pixel loop, which uses one index for both pictures.
  if (want.pixelWidth() != drawn->pixelWidth() || want.pixelHeight() != drawn->pixelHeight()) {
    keepDrawn();
    return ::testing::AssertionFailure() << fileName << ": " << drawn->pixelWidth() << "×" << drawn->pixelHeight()
                                         << " drawn, the reference is " << want.pixelWidth() << "×"
                                         << want.pixelHeight();
  }
  const std::vector<std::uint32_t> have = pixelsOf(*drawn);
  const std::vector<std::uint32_t> need = pixelsOf(want);
  std::vector<std::uint32_t> diff(need.size());
  size_t different = 0;
  for (size_t i = 0; i < need.size(); ++i) {
    // The tolerance applies to each pixel's worst channel; the number of pixels beyond it is
    // judged after the loop.
    if (channelDistance(have[i], need[i]) > kReferenceChannelTolerance) {
      ++different;
      // Opaque red marks a differing pixel.
      diff[i] = 0xffff0000u;
    } else {
      // The reference faded to a quarter over white.
      std::uint32_t faded = 0xff000000u;
      for (int shift = 0; shift < 24; shift += 8) {
        const std::uint32_t c = (need[i] >> shift) & 0xff;
        // Maps 0 to 191 and 255 to 191 + 63 = 254, so the sum never spills into the next channel.
        // Alpha is already set to ff, and the loop stops before it.
        faded |= (191 + c / 4) << shift;
      }
      diff[i] = faded;
    }
  }
  // A count exactly at the limit still passes, and then no files are written.
  if (different <= static_cast<size_t>(kReferenceDifferentPixels)) { return ::testing::AssertionSuccess(); }
  keepDrawn();
  const int width = want.pixelWidth();
  const int height = want.pixelHeight();
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  const int stride = cairo_image_surface_get_stride(surface);
  unsigned char* data = cairo_image_surface_get_data(surface);
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
    // diff is packed without padding while the surface has its own stride, so the two are indexed
    // differently.
    for (int x = 0; x < width; ++x) { row[x] = diff[static_cast<size_t>(y) * static_cast<size_t>(width) + x]; }
  }
  // Tells cairo that the pixels were changed behind its back, before the surface is used as an
  // image.
  cairo_surface_mark_dirty(surface);
  ImagePtr diffImage = Image::fromSurface(surface, 1);
  cairo_surface_destroy(surface);
  // "home.png" gives "home.diff.png", next to the drawn "home.png".
  const std::filesystem::path diffPath = diffs / (std::filesystem::path(fileName).stem().string() + ".diff.png");
  if (diffImage) { writeFile(diffPath, diffImage->pngData()); }
  return ::testing::AssertionFailure() << fileName << ": " << different << " pixels differ from " << reference
                                       << "; drawn: " << (diffs / fileName) << ", difference: " << diffPath;
}

bool writePicture(View& view, const std::filesystem::path& path, double scale) {
  // A null render is reported by the overload called here.
  return writePicture(Renderer::render(view, scale), path);
}

bool writePicture(const ImagePtr& picture, const std::filesystem::path& path) {
  if (!picture) {
    ADD_FAILURE() << "nothing drawn for " << path;
    return false;
  }
  std::error_code error;
  // A bare file name has no directory to create.
  if (path.has_parent_path()) { std::filesystem::create_directories(path.parent_path(), error); }
  const bool written = picture->writePngFile(path);
  EXPECT_TRUE(written) << "cannot write " << path;
  // The reference is found by file name alone, so two pictures with the same name in one test
  // program share a reference, whatever their directories. The comparison uses the picture in
  // memory and runs even if writing failed.
  EXPECT_TRUE(matchesReference(*picture, path.filename().string()));
  // Tells only whether the file was written; a mismatch fails the test through the expectation
  // above and can still return true.
  return written;
}

}  // namespace ui::test
