/*
 * Paints deterministic test pictures through ImageContext and compares colours within a tolerance.
 * gridImage takes its colours from gridColor, so a test can compute the colour it expects in a
 * cell instead of storing a reference picture.
 */
#pragma once

#include "Platform/ui/Image.hpp"
#include "Platform/ui/ImageContext.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

namespace ui::test {

// The largest of the four channel differences decides, so one channel that is off fails the check;
// the default 0.02 allows about 5 steps of 255.
inline ::testing::AssertionResult colorNear(const Color& actual, const Color& expected, double tolerance = 0.02) {
  double d = std::max({std::abs(actual.r - expected.r), std::abs(actual.g - expected.g),
                       std::abs(actual.b - expected.b), std::abs(actual.a - expected.a)});
  if (d <= tolerance) { return ::testing::AssertionSuccess(); }
  return ::testing::AssertionFailure() << "got rgba(" << actual.r << ", " << actual.g << ", " << actual.b << ", "
                                       << actual.a << "), want rgba(" << expected.r << ", " << expected.g << ", "
                                       << expected.b << ", " << expected.a << ")";
}

// A photo-like image: smooth gradients with deterministic noise, so JPEG sizes depend
// on the quality the way they do for real photos.
inline ImagePtr noisyImage(int width, int height) {
  ImageContext context({static_cast<double>(width), static_cast<double>(height)}, true, 1);
  uint32_t seed = 12345;
  for (int y = 0; y < height; y += 2) {
    for (int x = 0; x < width; x += 2) {
      // Unsigned arithmetic wraps modulo 2^32, so the same size gives the same noise on each run;
      // the top byte is then scaled to 0 to 0.3.
      seed = seed * 1664525 + 1013904223;
      double noise = ((seed >> 24) & 0xFF) / 255.0 * 0.3;
      context.fillRect({static_cast<double>(x), static_cast<double>(y), 2, 2},
                       Color::fromRGBA(0.5 * x / width + noise, 0.6 * y / height + noise / 2, 0.4 + noise));
    }
  }
  return context.image();
}

// A 3×3 grid of cells of `cell` pixels, each its own colour (see gridColor).
inline Color gridColor(int col, int row) {
  return Color::fromRGB(40 + 100 * col, 40 + 100 * row, col == 1 && row == 1 ? 255 : 0);
}

// ImageContext takes points, hence the divisions: cell 10 at scale 2 gives 5-point cells in a 15 ×
// 15 point context, which is 30 × 30 pixels.
inline ImagePtr gridImage(int cell, double scale) {
  ImageContext context({3 * cell / scale, 3 * cell / scale}, false, scale);
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 3; ++col) {
      context.fillRect({col * cell / scale, row * cell / scale, cell / scale, cell / scale}, gridColor(col, row));
    }
  }
  return context.image();
}

}  // namespace ui::test
