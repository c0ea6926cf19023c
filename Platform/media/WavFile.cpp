/*
 * Reads and writes PCM WAV files in pieces, with 16-bit samples on the caller's side. The reader
 * walks the chunks until it has a format and then a data chunk, leaves the file at the first
 * sample, and converts as samples are pulled; the whole-file read is built on it. The writer puts
 * down a header with zero sizes, appends samples while counting them, and goes back to rewrite the
 * header at the end. Both hold an open file whose position matters, so calls on one object must
 * come in sequence.
 */
#include "Platform/media/WavFile.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>

namespace media {

namespace {

// Put together byte by byte, so neither the host's byte order nor the alignment of p matters.
std::uint32_t le32(const unsigned char* p) {
  return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}
std::uint16_t le16(const unsigned char* p) {
  return std::uint16_t(p[0] | p[1] << 8);
}

void put32(unsigned char* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) { p[i] = (v >> (8 * i)) & 0xFF; }
}
void put16(unsigned char* p, std::uint16_t v) {
  p[0] = v & 0xFF;
  p[1] = v >> 8;
}

// Written twice per file: with zero samples to reserve the 44 bytes, then over the same bytes with
// the final count. Samples are counted across channels, not per frame.
void writeHeader(std::FILE* f, PcmFormat format, std::uint64_t samples) {
  const std::uint64_t data64 = samples * 2;
  const std::uint32_t data = data64 > 0xFFFFFFF0u ? 0xFFFFFFF0u : std::uint32_t(data64);
  unsigned char h[44] = {};
  std::memcpy(h, "RIFF", 4);
  put32(h + 4, 36 + data);
  std::memcpy(h + 8, "WAVEfmt ", 8);
  put32(h + 16, 16);
  put16(h + 20, 1);
  put16(h + 22, std::uint16_t(format.channels));
  put32(h + 24, std::uint32_t(format.sampleRate));
  // Bytes per second: 44100 Hz stereo gives 44100 * 2 * 2 = 176400, with 4 bytes per frame in the
  // next field.
  put32(h + 28, std::uint32_t(format.sampleRate * format.channels * 2));
  put16(h + 32, std::uint16_t(format.channels * 2));
  put16(h + 34, 16);
  std::memcpy(h + 36, "data", 4);
  put32(h + 40, data);
  std::fwrite(h, 1, sizeof h, f);
}

}  // namespace

base::Result<std::unique_ptr<WavReader>> WavReader::open(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) { return base::Error{1, "cannot open " + path}; }
  // Closes the file on every error return below; success releases it to the reader.
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(f, &std::fclose);
  struct stat attributes {};
  if (::fstat(::fileno(f), &attributes) != 0) { return base::Error{1, "cannot read " + path}; }
  const std::uint64_t fileSize = attributes.st_size > 0 ? std::uint64_t(attributes.st_size) : 0;

  unsigned char riff[12];
  if (std::fread(riff, 1, sizeof riff, f) != sizeof riff || std::memcmp(riff, "RIFF", 4) != 0 ||
      std::memcmp(riff + 8, "WAVE", 4) != 0) {
    return base::Error{2, "not a WAV file"};
  }
  PcmFormat format;
  int bits = 0;
  bool haveFormat = false;
  std::uint64_t pos = 12;
  // Room for a full chunk header is required, so body never passes fileSize and the subtraction
  // for available cannot wrap.
  while (pos + 8 <= fileSize) {
    unsigned char h[8];
    if (std::fseek(f, long(pos), SEEK_SET) != 0 || std::fread(h, 1, sizeof h, f) != sizeof h) { break; }
    const std::uint64_t size = le32(h + 4);
    const std::uint64_t body = pos + 8;
    const std::uint64_t available = fileSize - body;
    if (std::memcmp(h, "fmt ", 4) == 0) {
      unsigned char fmt[16];
      if (size < 16 || available < 16 || std::fread(fmt, 1, sizeof fmt, f) != sizeof fmt) {
        return base::Error{2, "short format chunk"};
      }
      if (le16(fmt) != 1) { return base::Error{2, "not PCM"}; }
      format.channels = le16(fmt + 2);
      format.sampleRate = int(le32(fmt + 4));
      bits = le16(fmt + 14);
      // These limits also keep the channel count, rate and bytes per sample above zero, and later
      // divisions depend on that.
      if (format.channels < 1 || format.channels > 2 || format.sampleRate < 1000 || format.sampleRate > 192000 ||
          (bits != 8 && bits != 16)) {
        return base::Error{2, "unsupported PCM layout"};
      }
      haveFormat = true;
    } else if (std::memcmp(h, "data", 4) == 0) {
      if (!haveFormat) { return base::Error{2, "data before format"}; }
      std::uint64_t take = std::min(size, available);
      const std::uint64_t frameBytes = std::uint64_t(format.channels) * std::uint64_t(bits / 8);
      // Drops a partial last frame: with 16-bit stereo, 1003 bytes become 1000, which is 500
      // samples. Otherwise a reader could end between left and right.
      take -= take % frameBytes;
      // The file stays at the first sample.
      return std::unique_ptr<WavReader>(
          new WavReader(file.release(), format, bits, take / std::uint64_t(bits / 8), size > available));
    }
    if (size > available) { break; }
    // Counted from the chunk's start, so a format chunk longer than the 16 bytes read is skipped
    // whole. A body of 5 bytes moves on by 6.
    pos = body + size + (size & 1);  // chunks are padded to even sizes
  }
  return base::Error{2, "no data chunk"};
}

WavReader::~WavReader() {
  std::fclose(file_);
}

// Gives at most max samples, fewer near the end and 0 once all are read. The limit is the data
// chunk's count, so chunks after it are never taken for sound.
size_t WavReader::read(std::int16_t* out, size_t max) {
  const size_t want = size_t(std::min<std::uint64_t>(max, sampleCount_ - position_));
  const size_t bytesPerSample = size_t(bits_ / 8);
  raw_.resize(want * bytesPerSample);
  const size_t got = want == 0 ? 0 : std::fread(raw_.data(), bytesPerSample, want, file_);
  const unsigned char* p = raw_.data();
  if (bits_ == 16) {
    for (size_t i = 0; i < got; ++i) { out[i] = std::int16_t(le16(p + 2 * i)); }
  } else {
    // 8-bit WAV samples are unsigned around 128: 0 becomes -32768, 128 becomes 0 and 255 becomes
    // 32512.
    for (size_t i = 0; i < got; ++i) { out[i] = std::int16_t((int(p[i]) - 128) * 256); }
  }
  position_ += got;
  return got;
}

base::Result<WavData> readWavFile(const std::string& path) {
  auto reader = WavReader::open(path);
  if (!reader.ok()) { return reader.error(); }
  WavData out;
  out.format = reader.value()->format();
  out.truncated = reader.value()->truncated();
  out.samples.resize(size_t(reader.value()->sampleCount()));
  // Shrinks to what was really read, in case the file gave less than its size promised.
  out.samples.resize(reader.value()->read(out.samples.data(), out.samples.size()));
  return out;
}

base::Result<std::unique_ptr<WavWriter>> WavWriter::create(const std::string& path, PcmFormat format) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) { return base::Error{1, "cannot create " + path}; }
  writeHeader(f, format, 0);
  if (std::ferror(f)) {
    std::fclose(f);
    return base::Error{1, "cannot write " + path};
  }
  return std::unique_ptr<WavWriter>(new WavWriter(f, format));
}

WavWriter::~WavWriter() {
  // finish() clears file_, so a writer finished by hand is not closed twice.
  if (file_) { finish(); }
}

bool WavWriter::append(const std::vector<std::int16_t>& samples) {
  if (!file_) { return false; }
  std::vector<unsigned char> bytes(samples.size() * 2);
  for (size_t i = 0; i < samples.size(); ++i) { put16(bytes.data() + 2 * i, std::uint16_t(samples[i])); }
  if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) { return false; }
  // Counted only after a full write, since finish() derives the header's sizes from this number.
  samples_ += samples.size();
  return true;
}

bool WavWriter::finish() {
  if (!file_) { return false; }
  // Flushing first brings out write errors still held in the buffer before the header is
  // rewritten.
  bool ok = std::fflush(file_) == 0 && std::fseek(file_, 0, SEEK_SET) == 0;
  if (ok) { writeHeader(file_, format_, samples_); }
  ok = ok && !std::ferror(file_);
  // fclose stands first so that the file is closed even when an earlier step failed.
  ok = std::fclose(file_) == 0 && ok;
  file_ = nullptr;
  return ok;
}

}  // namespace media
