#pragma once

#include <cairo.h>

#include <cstring>
#include <memory>
#include <string>

namespace sandbox::test {

using PngSurface = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;

// The PNG picture in `bytes` as an image surface; a surface in an error state when they
// are not one (cairo_surface_status tells).
inline PngSurface decodePng(const std::string& bytes) {
  struct Reader {
    const std::string* bytes;
    size_t at = 0;
  } reader{&bytes};
  return PngSurface(cairo_image_surface_create_from_png_stream(
                        [](void* closure, unsigned char* data, unsigned int length) {
                          auto* r = static_cast<Reader*>(closure);
                          if (r->at + length > r->bytes->size()) { return CAIRO_STATUS_READ_ERROR; }
                          std::memcpy(data, r->bytes->data() + r->at, length);
                          r->at += length;
                          return CAIRO_STATUS_SUCCESS;
                        },
                        &reader),
                    cairo_surface_destroy);
}

}  // namespace sandbox::test
