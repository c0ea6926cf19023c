#pragma once

#include <string>

// Private to Platform/ui: the one PNG writer (images' pngData, screenshot files).
namespace ui::png {

// The row filter put before each row. `adaptive` picks, per row, the one of none, sub,
// up and Paeth whose output has the smallest sum of absolute values (the usual
// heuristic: it compresses best on most pictures).
enum class Filter { none, sub, up, paeth, adaptive };

struct Options {
  Filter filter = Filter::adaptive;
  // libdeflate's, 1 to 12; 0 stores the rows uncompressed (unfiltered: a filter shrinks
  // nothing that is stored).
  int level = 6;
};

// Screenshots for tests and automation: speed first. Stored rows: encoding costs little
// more than copying the pixels (a third of drawing the screen, where even the fastest
// compression costs several times the drawing), for files about ten times larger.
inline constexpr Options kFast{Filter::none, 0};
// pngData(): the usual adaptive filter at a middle level, for any picture.
inline constexpr Options kCompact{Filter::adaptive, 6};

// Native-endian premultiplied ARGB32 rows (cairo's layout) as the bytes of a PNG file:
// 8-bit RGB when every pixel is opaque, else 8-bit straight RGBA (fully transparent
// pixels written as 0). Empty when the size is out of PNG's range or memory runs out.
std::string encode(const unsigned char* pixels, int stride, int width, int height, const Options& options);

}  // namespace ui::png
