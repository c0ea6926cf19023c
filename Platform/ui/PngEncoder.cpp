#include "Platform/ui/PngEncoder.hpp"

#include <libdeflate.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace ui::png {

namespace {

// PNG chunks may hold up to 2^31 - 1 bytes; the compressed data is split well below.
constexpr size_t kMaxChunk = size_t{1} << 30;

struct CompressorFree {
  void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};

bool allOpaque(const unsigned char* pixels, int stride, int width, int height) {
  for (int y = 0; y < height; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(pixels + static_cast<size_t>(y) * stride);
    uint32_t all = 0xFF000000u;
    for (int x = 0; x < width; ++x) { all &= row[x]; }  // no early exit: the loop vectorises
    if ((all >> 24) != 0xFF) { return false; }
  }
  return true;
}

// One row of native-endian ARGB32 (reading whole words keeps it endian-free) as R, G, B.
void rowToRgb(const uint32_t* in, int width, unsigned char* out) {
  int x = 0;
  if constexpr (std::endian::native == std::endian::little) {
    // Four bytes stored per pixel (R, G, B and a byte the next pixel overwrites) are
    // much cheaper than three single ones; the last pixel is stored bytewise below.
    for (; x + 1 < width; ++x) {
      uint32_t rgb = __builtin_bswap32(in[x]) >> 8;
      std::memcpy(out, &rgb, 4);
      out += 3;
    }
  }
  for (; x < width; ++x) {
    uint32_t p = in[x];
    out[0] = static_cast<unsigned char>(p >> 16);
    out[1] = static_cast<unsigned char>(p >> 8);
    out[2] = static_cast<unsigned char>(p);
    out += 3;
  }
}

// The same un-premultiplied, with alpha: R, G, B, A.
void rowToRgba(const uint32_t* in, int width, unsigned char* out) {
  for (int x = 0; x < width; ++x) {
    uint32_t p = in[x];
    uint32_t a = p >> 24;
    if (a == 255) {
      out[0] = static_cast<unsigned char>(p >> 16);
      out[1] = static_cast<unsigned char>(p >> 8);
      out[2] = static_cast<unsigned char>(p);
    } else if (a == 0) {
      out[0] = out[1] = out[2] = 0;
    } else {
      auto un = [a](uint32_t c) {
        return static_cast<unsigned char>(std::min<uint32_t>(255, ((c & 0xFF) * 255 + a / 2) / a));
      };
      out[0] = un(p >> 16);
      out[1] = un(p >> 8);
      out[2] = un(p);
    }
    out[3] = static_cast<unsigned char>(a);
    out += 4;
  }
}

unsigned char paethPredictor(int a, int b, int c) {
  int p = a + b - c;
  int pa = std::abs(p - a);
  int pb = std::abs(p - b);
  int pc = std::abs(p - c);
  if (pa <= pb && pa <= pc) { return static_cast<unsigned char>(a); }
  return static_cast<unsigned char>(pb <= pc ? b : c);
}

// Writes the filter type byte and the filtered row to `out` (1 + n bytes).
void filterRow(Filter filter, const unsigned char* cur, const unsigned char* prev, size_t n, size_t bpp,
               unsigned char* out) {
  unsigned char* o = out + 1;
  switch (filter) {
    case Filter::none:
    case Filter::adaptive:
      out[0] = 0;
      std::memcpy(o, cur, n);
      return;
    case Filter::sub:
      out[0] = 1;
      std::memcpy(o, cur, bpp);
      for (size_t i = bpp; i < n; ++i) { o[i] = static_cast<unsigned char>(cur[i] - cur[i - bpp]); }
      return;
    case Filter::up:
      out[0] = 2;
      for (size_t i = 0; i < n; ++i) { o[i] = static_cast<unsigned char>(cur[i] - prev[i]); }
      return;
    case Filter::paeth:
      out[0] = 4;
      for (size_t i = 0; i < bpp; ++i) { o[i] = static_cast<unsigned char>(cur[i] - prev[i]); }
      for (size_t i = bpp; i < n; ++i) {
        o[i] = static_cast<unsigned char>(cur[i] - paethPredictor(cur[i - bpp], prev[i], prev[i - bpp]));
      }
      return;
  }
}

// Sum of the filtered bytes read as signed: small when the filter predicted well.
uint64_t cost(const unsigned char* filtered, size_t n) {
  uint64_t sum = 0;
  for (size_t i = 0; i < n; ++i) {
    sum += static_cast<uint64_t>(std::abs(static_cast<int>(static_cast<signed char>(filtered[i]))));
  }
  return sum;
}

void putBig32(std::string& out, uint32_t v) {
  const char bytes[4] = {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                         static_cast<char>(v)};
  out.append(bytes, 4);
}

void putChunk(std::string& out, const char type[4], const unsigned char* data, size_t size) {
  putBig32(out, static_cast<uint32_t>(size));
  size_t start = out.size();
  out.append(type, 4);
  if (size > 0) { out.append(reinterpret_cast<const char*>(data), size); }
  putBig32(out, libdeflate_crc32(0, out.data() + start, size + 4));
}

// Appends IDAT chunks to the file's bytes: a new chunk every kMaxChunk bytes of data,
// each closed with its length and CRC.
class IdatWriter {
 public:
  explicit IdatWriter(std::string& png) : png_(png) {}

  void append(const unsigned char* data, size_t n) {
    while (n > 0) {
      if (!open_) { begin(); }
      size_t take = std::min(n, kMaxChunk - (png_.size() - dataStart_));
      png_.append(reinterpret_cast<const char*>(data), take);
      data += take;
      n -= take;
      if (png_.size() - dataStart_ == kMaxChunk) { close(); }
    }
  }
  void finish() {
    if (open_) { close(); }
  }

 private:
  void begin() {
    lengthAt_ = png_.size();
    png_.append("\0\0\0\0IDAT", 8);
    dataStart_ = png_.size();
    open_ = true;
  }
  void close() {
    const size_t size = png_.size() - dataStart_;
    for (int i = 0; i < 4; ++i) { png_[lengthAt_ + i] = static_cast<char>(size >> (24 - 8 * i)); }
    putBig32(png_, libdeflate_crc32(0, png_.data() + lengthAt_ + 4, size + 4));
    open_ = false;
  }

  std::string& png_;
  size_t lengthAt_ = 0;
  size_t dataStart_ = 0;
  bool open_ = false;
};

void putHeader(std::string& png, int width, int height, bool opaque) {
  png.append("\x89PNG\r\n\x1a\n", 8);
  unsigned char header[13] = {};
  const uint32_t w = static_cast<uint32_t>(width);
  const uint32_t h = static_cast<uint32_t>(height);
  const unsigned char size[8] = {static_cast<unsigned char>(w >> 24), static_cast<unsigned char>(w >> 16),
                                 static_cast<unsigned char>(w >> 8),  static_cast<unsigned char>(w),
                                 static_cast<unsigned char>(h >> 24), static_cast<unsigned char>(h >> 16),
                                 static_cast<unsigned char>(h >> 8),  static_cast<unsigned char>(h)};
  std::memcpy(header, size, 8);
  header[8] = 8;               // bits per channel
  header[9] = opaque ? 2 : 6;  // colour type: RGB or RGBA
  // compression, filter method and interlace stay 0
  putChunk(png, "IHDR", header, sizeof header);
}

// Level 0: the rows as stored deflate blocks, each row converted into a small buffer and
// copied straight into the file's bytes (no compressor pass, no image-sized buffer).
std::string encodeStored(const unsigned char* pixels, int stride, int width, int height, bool opaque) {
  constexpr size_t kMaxStored = 65535;  // bytes per stored block
  const size_t rowBytes = static_cast<size_t>(width) * (opaque ? 3 : 4);
  const size_t filteredSize = (rowBytes + 1) * static_cast<size_t>(height);
  const size_t blocks = (filteredSize + kMaxStored - 1) / kMaxStored;
  const size_t zlibSize = 2 + blocks * 5 + filteredSize + 4;
  std::string png;
  std::vector<unsigned char> row;
  try {
    png.reserve(64 + zlibSize + (zlibSize / kMaxChunk + 1) * 12);
    row.resize(rowBytes + 1);
    putHeader(png, width, height, opaque);
    IdatWriter idat(png);
    const unsigned char zlibHeader[2] = {0x78, 0x01};  // deflate, 32K window, fastest
    idat.append(zlibHeader, 2);
    uint32_t adler = 1;
    size_t blockLeft = 0;
    size_t remaining = filteredSize;
    row[0] = 0;  // every row unfiltered
    for (int y = 0; y < height; ++y) {
      const auto* in = reinterpret_cast<const uint32_t*>(pixels + static_cast<size_t>(y) * stride);
      opaque ? rowToRgb(in, width, row.data() + 1) : rowToRgba(in, width, row.data() + 1);
      adler = libdeflate_adler32(adler, row.data(), row.size());
      const unsigned char* data = row.data();
      size_t n = row.size();
      while (n > 0) {
        if (blockLeft == 0) {
          const size_t length = std::min(kMaxStored, remaining);
          const unsigned char block[5] = {static_cast<unsigned char>(length == remaining ? 1 : 0),
                                          static_cast<unsigned char>(length), static_cast<unsigned char>(length >> 8),
                                          static_cast<unsigned char>(~length),
                                          static_cast<unsigned char>(~length >> 8)};
          idat.append(block, 5);
          blockLeft = length;
        }
        const size_t take = std::min(n, blockLeft);
        idat.append(data, take);
        data += take;
        n -= take;
        blockLeft -= take;
        remaining -= take;
      }
    }
    const unsigned char checksum[4] = {static_cast<unsigned char>(adler >> 24), static_cast<unsigned char>(adler >> 16),
                                       static_cast<unsigned char>(adler >> 8), static_cast<unsigned char>(adler)};
    idat.append(checksum, 4);
    idat.finish();
    putChunk(png, "IEND", nullptr, 0);
  } catch (const std::bad_alloc&) { return {}; }
  return png;
}

}  // namespace

std::string encode(const unsigned char* pixels, int stride, int width, int height, const Options& options) {
  if (!pixels || width < 1 || height < 1 || stride < width * 4) { return {}; }
  const bool opaque = allOpaque(pixels, stride, width, height);
  if (options.level <= 0) { return encodeStored(pixels, stride, width, height, opaque); }
  const size_t bpp = opaque ? 3 : 4;
  const size_t rowBytes = static_cast<size_t>(width) * bpp;

  // The filtered image, row by row, each row led by its filter type. Every byte is
  // written below, so the buffers start uninitialised (zeroing them costs a tenth).
  const size_t filteredSize = (rowBytes + 1) * static_cast<size_t>(height);
  std::unique_ptr<unsigned char[]> filtered(new (std::nothrow) unsigned char[filteredSize]);
  // This row and the one above (zero above the first), and the adaptive filter's trials.
  std::vector<unsigned char> rows;
  std::vector<unsigned char> trial;
  try {
    if (options.filter != Filter::none) { rows.resize(rowBytes * 2); }
    if (options.filter == Filter::adaptive) { trial.resize((rowBytes + 1) * 3); }
  } catch (const std::bad_alloc&) { return {}; }
  if (!filtered) { return {}; }
  unsigned char* cur = rows.data();
  unsigned char* prev = rows.data() + rowBytes;
  for (int y = 0; y < height; ++y) {
    const auto* in = reinterpret_cast<const uint32_t*>(pixels + static_cast<size_t>(y) * stride);
    unsigned char* out = filtered.get() + static_cast<size_t>(y) * (rowBytes + 1);
    if (options.filter == Filter::none) {  // straight into place
      out[0] = 0;
      opaque ? rowToRgb(in, width, out + 1) : rowToRgba(in, width, out + 1);
      continue;
    }
    opaque ? rowToRgb(in, width, cur) : rowToRgba(in, width, cur);
    if (options.filter != Filter::adaptive) {
      filterRow(options.filter, cur, prev, rowBytes, bpp, out);
    } else {
      filterRow(Filter::none, cur, prev, rowBytes, bpp, out);
      uint64_t best = cost(out + 1, rowBytes);
      const Filter others[] = {Filter::sub, Filter::up, Filter::paeth};
      for (size_t k = 0; k < 3; ++k) {
        unsigned char* candidate = trial.data() + k * (rowBytes + 1);
        filterRow(others[k], cur, prev, rowBytes, bpp, candidate);
        uint64_t c = cost(candidate + 1, rowBytes);
        if (c < best) {
          best = c;
          std::memcpy(out, candidate, rowBytes + 1);
        }
      }
    }
    std::swap(cur, prev);
  }

  std::unique_ptr<libdeflate_compressor, CompressorFree> compressor(
      libdeflate_alloc_compressor(std::clamp(options.level, 0, 12)));
  if (!compressor) { return {}; }
  const size_t bound = libdeflate_zlib_compress_bound(compressor.get(), filteredSize);
  std::unique_ptr<unsigned char[]> zlib(new (std::nothrow) unsigned char[bound]);
  if (!zlib) { return {}; }
  size_t zlibSize = libdeflate_zlib_compress(compressor.get(), filtered.get(), filteredSize, zlib.get(), bound);
  if (zlibSize == 0) { return {}; }

  std::string png;
  try {
    png.reserve(zlibSize + zlibSize / kMaxChunk * 12 + 64);
    putHeader(png, width, height, opaque);
    for (size_t at = 0; at < zlibSize; at += kMaxChunk) {
      putChunk(png, "IDAT", zlib.get() + at, std::min(kMaxChunk, zlibSize - at));
    }
    putChunk(png, "IEND", nullptr, 0);
  } catch (const std::bad_alloc&) { return {}; }
  return png;
}

}  // namespace ui::png
