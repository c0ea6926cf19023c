#include "Platform/ui/PngEncoder.hpp"

#include <libdeflate.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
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

// The "up" filter of an opaque row, straight from the pixels: each channel's difference
// from the row above (`above` null for the first row) as R, G, B. Groups of four pixels
// like those above (most of a screen) are zeros without converting anything. False when
// a pixel is not opaque (those like the opaque ones above need no look).
bool rowUpToRgb(const uint32_t* in, const uint32_t* above, int width, unsigned char* out) {
  constexpr uint32_t kHigh = 0x80808080u;
  uint32_t all = 0xFF000000u;
  auto put = [&out, &all](uint32_t a, uint32_t b) {
    all &= a;
    const uint32_t p = ((a | kHigh) - (b & ~kHigh)) ^ ((a ^ ~b) & kHigh);  // byte by byte, no borrows between
    out[0] = static_cast<unsigned char>(p >> 16);
    out[1] = static_cast<unsigned char>(p >> 8);
    out[2] = static_cast<unsigned char>(p);
    out += 3;
  };
  if (!above) {
    rowToRgb(in, width, out);
    return allOpaque(reinterpret_cast<const unsigned char*>(in), width * 4, width, 1);
  }
  int x = 0;
  for (; x + 4 <= width; x += 4) {
    if (std::memcmp(in + x, above + x, 16) == 0) {
      std::memset(out, 0, 12);
      out += 12;
      continue;
    }
    for (int k = x; k < x + 4; ++k) { put(in[k], above[k]); }
  }
  for (; x < width; ++x) { put(in[x], above[x]); }
  return (all >> 24) == 0xFF;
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

// ---- The run coder: a zlib stream made for speed, for screenshots.
//
// UI screens are mostly flat colour. Filtered with "up", a row like the one above is all
// zeros and a band of one colour repeats every pixel; so each byte either starts a run of
// bytes equal to the byte one pixel (three bytes) back, written as one match, or is a
// literal. One block with the fixed Huffman codes: no search, no tables to build. On a
// screen it costs a sixth of libdeflate's fastest level or of zlib's run-length strategy
// at its fastest, for a file about half again as large.

struct Code {
  uint64_t bits = 0;  // in the order they are written (Huffman codes already reversed)
  unsigned length = 0;
};

uint32_t reversed(uint32_t code, unsigned length) {
  uint32_t out = 0;
  for (unsigned i = 0; i < length; ++i) { out |= ((code >> i) & 1u) << (length - 1 - i); }
  return out;
}

// The fixed literal/length code of a symbol (0-287).
Code fixedCode(unsigned symbol) {
  if (symbol <= 143) { return {reversed(0x30 + symbol, 8), 8}; }
  if (symbol <= 255) { return {reversed(0x190 + symbol - 144, 9), 9}; }
  if (symbol <= 279) { return {reversed(symbol - 256, 7), 7}; }
  return {reversed(0xC0 + symbol - 280, 8), 8};
}

// One pixel of RGB (screenshots are opaque); pictures with alpha come out right, only larger.
constexpr unsigned kPixelDistance = 3;
constexpr size_t kMaxMatch = 258;

struct RunCodes {
  Code literal[256];
  Code match[kMaxMatch + 1];  // a match of that length at kPixelDistance, from 3
  Code endOfBlock;

  RunCodes() {
    for (unsigned b = 0; b < 256; ++b) { literal[b] = fixedCode(b); }
    endOfBlock = fixedCode(256);
    static constexpr unsigned base[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                          31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
    static constexpr unsigned extra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                           2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
    const Code distance{reversed(kPixelDistance - 1, 5), 5};  // distances 1-4 are codes 0-3
    unsigned index = 0;
    for (unsigned length = 3; length <= kMaxMatch; ++length) {
      while (index + 1 < 29 && base[index + 1] <= length) { ++index; }
      Code symbol = fixedCode(257 + index);
      Code& m = match[length];
      m.bits = symbol.bits | (uint64_t{length - base[index]} << symbol.length) |
               (distance.bits << (symbol.length + extra[index]));
      m.length = symbol.length + extra[index] + distance.length;
    }
  }
};

const RunCodes& runCodes() {
  static const RunCodes codes;
  return codes;
}

// Writes bits least significant first into a buffer the caller empties (take) as it
// likes. Each put stores eight bytes and keeps the bits short of a whole byte for the
// next: no branch on the count, so runs of literals do not mispredict. A put may carry up
// to kMaxPutBits; the buffer needs eight bytes to spare.
constexpr unsigned kMaxPutBits = 56;

class BitSink {
 public:
  explicit BitSink(unsigned char* out) : start_(out), out_(out) {}
  void put(const Code& code) {
    bits_ |= code.bits << count_;
    count_ += code.length;
    uint64_t word = bits_;
    if constexpr (std::endian::native == std::endian::big) { word = __builtin_bswap64(word); }
    std::memcpy(out_, &word, 8);
    const unsigned bytes = count_ / 8;  // at most seven: count_ stays below 64
    out_ += bytes;
    bits_ >>= bytes * 8;
    count_ %= 8;
  }
  // Pads the bits waiting to a whole byte and writes them.
  void flush() {
    if (count_ > 0) {
      *out_++ = static_cast<unsigned char>(bits_);
      bits_ = 0;
      count_ = 0;
    }
  }
  // The bytes written since the last take; the buffer is then reused from its start.
  size_t take() {
    const size_t n = static_cast<size_t>(out_ - start_);
    out_ = start_;
    return n;
  }

 private:
  unsigned char* start_;
  unsigned char* out_;
  uint64_t bits_ = 0;
  unsigned count_ = 0;
};

// The Adler-32 checksum carried on over `n` zero bytes: the first sum stays, the second
// grows by it n times.
uint32_t adlerOfZeros(uint32_t adler, size_t n) {
  constexpr uint64_t kModulus = 65521;
  const uint64_t s1 = adler & 0xFFFF;
  const uint64_t s2 = ((adler >> 16) + (n % kModulus) * s1) % kModulus;
  return static_cast<uint32_t>((s2 << 16) | s1);
}

uint64_t load64(const unsigned char* p) {
  uint64_t v = 0;
  std::memcpy(&v, p, 8);
  return v;
}

// Bit k set when byte k of the eight at `p` (in memory order) equals the byte
// kPixelDistance before it.
unsigned equalsBack(const unsigned char* p) {
  uint64_t diff = load64(p) ^ load64(p - kPixelDistance);
  if constexpr (std::endian::native == std::endian::big) { diff = __builtin_bswap64(diff); }
  constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
  const uint64_t zero = ~(((diff & kLow7) + kLow7) | diff | kLow7);  // 0x80 in each byte that is 0
  return static_cast<unsigned>(((zero >> 7) * 0x0102040810204080ull) >> 56);
}

// The first position from `at` on (at least kPixelDistance) where three bytes in a row
// equal those a pixel before: where a match is worth its code. `size` when there is none.
size_t nextRun(const unsigned char* data, size_t at, size_t size) {
  size_t i = std::max<size_t>(at, kPixelDistance);
  for (; i + 8 <= size; i += 6) {  // six starts a step: each needs its next two bytes
    const unsigned e = equalsBack(data + i);
    if (const unsigned starts = e & (e >> 1) & (e >> 2) & 0x3Fu; starts != 0) {
      return i + static_cast<size_t>(std::countr_zero(starts));
    }
  }
  for (; i + 3 <= size; ++i) {
    if (data[i] == data[i - 3] && data[i + 1] == data[i - 2] && data[i + 2] == data[i - 1]) { return i; }
  }
  return size;
}

// How many bytes from `at` on (at most kMaxMatch) equal the byte kPixelDistance before.
size_t runAt(const unsigned char* data, size_t at, size_t size) {
  const size_t most = std::min(kMaxMatch, size - at);
  size_t length = 0;
  while (length + 8 <= most) {
    if (const uint64_t diff = load64(data + at + length) ^ load64(data + at + length - kPixelDistance); diff != 0) {
      const int bit = std::endian::native == std::endian::little ? std::countr_zero(diff) : std::countl_zero(diff);
      return length + static_cast<size_t>(bit) / 8;
    }
    length += 8;
  }
  while (length < most && data[at + length] == data[at + length - kPixelDistance]) { ++length; }
  return length;
}

// Appends IDAT chunks to the file's bytes: a new chunk every kMaxChunk bytes of data,
// each closed with its length and CRC.
class IdatWriter {
 public:
  explicit IdatWriter(std::string& png) : png_(png) {}

  void append(const unsigned char* data, size_t n) {
    while (n > 0) {
      if (!open_) { begin(); }
      const size_t take = std::min(n, kMaxChunk - (png_.size() - dataStart_));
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
    for (size_t i = 0; i < 4; ++i) { png_[lengthAt_ + i] = static_cast<char>(size >> (24 - 8 * i)); }
    putBig32(png_, libdeflate_crc32(0, png_.data() + lengthAt_ + 4, size + 4));
    open_ = false;
  }

  std::string& png_;
  size_t lengthAt_ = 0;
  size_t dataStart_ = 0;
  bool open_ = false;
};

// Each row as it is filtered, coded straight into the file's bytes: no image-sized buffer
// (fresh pages for a screen's worth of bytes cost more than coding it). Matches stay
// within a row.
// With `opaque` the pixels are taken to be opaque and checked row by row as they are coded
// (a row like the one above needs no look): nothing when one is not.
std::optional<std::string> encodeWithRuns(const unsigned char* pixels, int stride, int width, int height, bool opaque,
                                          Filter filter) {
  const RunCodes& codes = runCodes();
  const size_t bpp = opaque ? 3 : 4;
  const size_t rowBytes = static_cast<size_t>(width) * bpp;
  if (filter == Filter::adaptive) { filter = Filter::up; }  // choosing per row is for the compressor
  std::string png;
  std::vector<unsigned char> rows;
  try {
    // This row, the one above (zeros above the first), the filtered row and its code (nine
    // bits a byte at most, and the bits left from the row before).
    rows.resize(rowBytes * 3 + 1 + (rowBytes + 1) * 9 / 8 + 16);
    png.reserve((rowBytes + 1) * static_cast<size_t>(height) / 4 + 256);
    putHeader(png, width, height, opaque);
    IdatWriter idat(png);
    unsigned char* cur = rows.data();
    unsigned char* prev = cur + rowBytes;
    unsigned char* filtered = prev + rowBytes;
    BitSink sink(filtered + rowBytes + 1);
    const unsigned char zlibHeader[2] = {0x78, 0x01};  // deflate, 32K window, fastest: a multiple of 31
    idat.append(zlibHeader, 2);
    sink.put(Code{0b011, 3});  // one block, the final one, fixed codes
    uint32_t adler = 1;
    const size_t size = rowBytes + 1;
    for (int y = 0; y < height; ++y) {
      const unsigned char* row = pixels + static_cast<size_t>(y) * stride;
      if (filter == Filter::up && y > 0 && std::memcmp(row, row - stride, static_cast<size_t>(width) * 4) == 0) {
        // A row like the one above (most of a screen): its filter byte, then zeros, which
        // need neither converting nor looking at. The row above stays the one above.
        const unsigned char up = 2;
        adler = libdeflate_adler32(adler, &up, 1);
        adler = adlerOfZeros(adler, rowBytes);
        sink.put(codes.literal[up]);
        size_t at = 1;
        for (; at < std::min(size, size_t{1} + kPixelDistance); ++at) { sink.put(codes.literal[0]); }
        while (at < size) {
          const size_t length = std::min(kMaxMatch, size - at);
          if (length < 3) {
            for (; at < size; ++at) { sink.put(codes.literal[0]); }
            break;
          }
          sink.put(codes.match[length]);
          at += length;
        }
        idat.append(filtered + size, sink.take());
        continue;
      }
      const auto* in = reinterpret_cast<const uint32_t*>(row);
      if (opaque && filter == Filter::up) {
        filtered[0] = 2;
        if (!rowUpToRgb(in, y > 0 ? reinterpret_cast<const uint32_t*>(row - stride) : nullptr, width, filtered + 1)) {
          return std::nullopt;
        }
      } else {
        if (opaque && !allOpaque(row, stride, width, 1)) { return std::nullopt; }
        opaque ? rowToRgb(in, width, cur) : rowToRgba(in, width, cur);
        filterRow(filter, cur, prev, rowBytes, bpp, filtered);
        std::swap(cur, prev);
      }
      adler = libdeflate_adler32(adler, filtered, size);
      size_t at = 0;
      while (at < size) {
        const size_t run = nextRun(filtered, at, size);
        while (at < run) {  // up to six literals (nine bits at most each) in one put
          Code batch;
          for (const size_t end = std::min(run, at + kMaxPutBits / 9); at < end; ++at) {
            const Code& c = codes.literal[filtered[at]];
            batch.bits |= c.bits << batch.length;
            batch.length += c.length;
          }
          sink.put(batch);
        }
        if (at == size) { break; }
        const size_t length = runAt(filtered, at, size);  // three at least
        sink.put(codes.match[length]);
        at += length;
      }
      idat.append(filtered + size, sink.take());
    }
    sink.put(codes.endOfBlock);
    sink.flush();
    idat.append(filtered + size, sink.take());
    const unsigned char checksum[4] = {static_cast<unsigned char>(adler >> 24), static_cast<unsigned char>(adler >> 16),
                                       static_cast<unsigned char>(adler >> 8), static_cast<unsigned char>(adler)};
    idat.append(checksum, 4);
    idat.finish();
    putChunk(png, "IEND", nullptr, 0);
  } catch (const std::bad_alloc&) { return std::string(); }
  return png;
}

std::string assemble(int width, int height, bool opaque, const unsigned char* zlib, size_t zlibSize) {
  std::string png;
  try {
    png.reserve(zlibSize + zlibSize / kMaxChunk * 12 + 64);
    putHeader(png, width, height, opaque);
    for (size_t at = 0; at < zlibSize; at += kMaxChunk) {
      putChunk(png, "IDAT", zlib + at, std::min(kMaxChunk, zlibSize - at));
    }
    putChunk(png, "IEND", nullptr, 0);
  } catch (const std::bad_alloc&) { return {}; }
  return png;
}

}  // namespace

std::string encode(const unsigned char* pixels, int stride, int width, int height, const Options& options) {
  if (!pixels || width < 1 || height < 1 || stride < width * 4) { return {}; }
  if (options.runCoder) {
    // Screenshots are opaque: checking that on the way saves a pass over the pixels.
    if (auto png = encodeWithRuns(pixels, stride, width, height, true, options.filter)) { return std::move(*png); }
    return encodeWithRuns(pixels, stride, width, height, false, options.filter).value_or(std::string());
  }
  const bool opaque = allOpaque(pixels, stride, width, height);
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
  return assemble(width, height, opaque, zlib.get(), zlibSize);
}

}  // namespace ui::png
