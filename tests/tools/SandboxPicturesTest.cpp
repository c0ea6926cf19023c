#include "tests/tools/DecodedPng.hpp"
#include "tools/sandbox/StaticFiles.hpp"

#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using sandbox::test::decodePng;
using Surface = sandbox::test::PngSurface;

struct Box {
  double left = 0, top = 0, right = 0, bottom = 0;  // picture pixels
};

// The pixels that differ between two pictures of one size; an empty box when none do.
Box differing(cairo_surface_t* a, cairo_surface_t* b) {
  const int w = cairo_image_surface_get_width(a), h = cairo_image_surface_get_height(a);
  const int stride = cairo_image_surface_get_stride(a);
  const unsigned char* pa = cairo_image_surface_get_data(a);
  const unsigned char* pb = cairo_image_surface_get_data(b);
  int left = w, top = h, right = -1, bottom = -1;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      if (std::memcmp(pa + y * stride + x * 4, pb + y * stride + x * 4, 4) == 0) { continue; }
      left = std::min(left, x);
      right = std::max(right, x + 1);
      top = std::min(top, y);
      bottom = std::max(bottom, y + 1);
    }
  }
  if (right < 0) { return {}; }
  return {static_cast<double>(left), static_cast<double>(top), static_cast<double>(right), static_cast<double>(bottom)};
}

// What an image view of `width` × `height` points filled with the picture (aspect fill,
// centred) keeps of it.
Box keptByAspectFill(double pictureWidth, double pictureHeight, double width, double height) {
  const double scale = std::max(width / pictureWidth, height / pictureHeight);
  const double keptWidth = width / scale, keptHeight = height / scale;
  return {(pictureWidth - keptWidth) / 2, (pictureHeight - keptHeight) / 2, (pictureWidth + keptWidth) / 2,
          (pictureHeight + keptHeight) / 2};
}

struct Shown {
  const char* screen;
  double width;
  double height;
};

// The name a picture carries lies inside what every screen showing it keeps: the product
// detail's header crops a product's picture to the screen's width × 180 points (the
// name band at the bottom was cut in half), the product list and the activity rows crop
// theirs to their own proportions.
TEST(SandboxPicturesTest, TheNameStaysInsideWhatEveryScreenShows) {
  const std::vector<Shown> productScreens = {{"product detail, 320 wide", 320, 180},
                                             {"product detail, 375 wide", 375, 180},
                                             {"product detail, 414 wide", 414, 180},
                                             {"product list", 100, 75}};
  const std::vector<Shown> activityScreens = {{"activity row", 120, 100}};
  struct Case {
    const char* kind;
    const std::vector<Shown>* screens;
  };
  const Case cases[] = {{"car", &productScreens},
                        {"insurance", &productScreens},
                        {"maintenance", &productScreens},
                        {"news", &activityScreens}};
  const std::string name = "奥迪 A4L 2024款 常规保养套餐（含机油机滤）";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    auto draw = [&](const std::string& title) {
      return decodePng(sandbox::drawPicture(c.kind, title, "/static/product/a4l.png", /*jpeg=*/false).bytes);
    };
    // A blank name draws the band alone: the words are what the name adds to it.
    Surface named = draw(name), blank = draw(" "), bare = draw("");
    for (const auto* surface : {&named, &blank, &bare}) {
      ASSERT_EQ(cairo_surface_status(surface->get()), CAIRO_STATUS_SUCCESS);
    }
    const double w = cairo_image_surface_get_width(named.get()), h = cairo_image_surface_get_height(named.get());
    const Box words = differing(named.get(), blank.get());
    const Box band = differing(blank.get(), bare.get());
    ASSERT_GT(words.right, words.left) << "no name drawn";
    ASSERT_GT(band.bottom, band.top) << "no band drawn";
    for (const auto& screen : *c.screens) {
      SCOPED_TRACE(screen.screen);
      const Box kept = keptByAspectFill(w, h, screen.width, screen.height);
      EXPECT_GE(words.left, kept.left);
      EXPECT_LE(words.right, kept.right);
      EXPECT_GE(words.top, kept.top);
      EXPECT_LE(words.bottom, kept.bottom);
      // The band may run past the sides; its height is shown whole.
      EXPECT_GE(band.top, kept.top);
      EXPECT_LE(band.bottom, kept.bottom);
    }
  }
}

}  // namespace
