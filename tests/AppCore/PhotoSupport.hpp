#pragma once

#include "Platform/ui/Image.hpp"

#include <cairo.h>

#include <cstdint>

namespace appcore::test {

// A photo-like image at scale 1: smooth gradients with deterministic noise, written
// pixel by pixel so that large photos are cheap to make. Its JPEG sizes depend on the
// quality the way a camera photo's do.
inline ui::ImagePtr photo(int width, int height) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  cairo_surface_flush(surface);
  unsigned char* data = cairo_image_surface_get_data(surface);
  int stride = cairo_image_surface_get_stride(surface);
  std::uint32_t seed = 12345;
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(data + y * stride);
    for (int x = 0; x < width; ++x) {
      seed = seed * 1664525 + 1013904223;
      int noise = static_cast<int>((seed >> 24) & 0x3F);
      std::uint32_t r = static_cast<std::uint32_t>(120 * x / width + noise);
      std::uint32_t g = static_cast<std::uint32_t>(150 * y / height + noise / 2);
      std::uint32_t b = static_cast<std::uint32_t>(100 + noise);
      row[x] = 0xFF000000u | (r << 16) | (g << 8) | b;
    }
  }
  cairo_surface_mark_dirty(surface);
  ui::ImagePtr image = ui::Image::fromSurface(surface, 1);
  cairo_surface_destroy(surface);
  return image;
}

}  // namespace appcore::test
