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
  int level = 6;  // libdeflate's, 0 (stored) to 12
  // Our run coder instead of libdeflate (the level is then unused): runs of bytes equal to
  // the pixel before, and literals, in one block of fixed codes. With the "up" filter it
  // codes a UI screen in a fraction of the time of libdeflate's fastest level.
  bool runCoder = false;
};

// Screenshots for tests and automation: speed first. On a screen the run coder costs
// less than drawing it (libdeflate's fastest level and zlib's run-length strategy four to
// six times more), for a file about half again as large.
inline constexpr Options kFast{Filter::up, 0, true};
// pngData(): the usual adaptive filter at a middle level, for any picture.
inline constexpr Options kCompact{Filter::adaptive, 6};

// Native-endian premultiplied ARGB32 rows (cairo's layout) as the bytes of a PNG file:
// 8-bit RGB when every pixel is opaque, else 8-bit straight RGBA (fully transparent
// pixels written as 0). Empty when the size is out of PNG's range or memory runs out.
std::string encode(const unsigned char* pixels, int stride, int width, int height, const Options& options);

}  // namespace ui::png
