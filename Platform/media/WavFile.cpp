#include "Platform/media/WavFile.hpp"

#include <cstring>

namespace media {

namespace {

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
  put32(h + 28, std::uint32_t(format.sampleRate * format.channels * 2));
  put16(h + 32, std::uint16_t(format.channels * 2));
  put16(h + 34, 16);
  std::memcpy(h + 36, "data", 4);
  put32(h + 40, data);
  std::fwrite(h, 1, sizeof h, f);
}

}  // namespace

base::Result<WavData> readWavFile(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) { return base::Error{1, "cannot open " + path}; }
  std::fseek(f, 0, SEEK_END);
  long fileSize = std::ftell(f);
  std::fseek(f, 0, SEEK_SET);
  std::vector<unsigned char> bytes(fileSize > 0 ? size_t(fileSize) : 0);
  size_t got = bytes.empty() ? 0 : std::fread(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
  bytes.resize(got);

  if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
    return base::Error{2, "not a WAV file"};
  }
  WavData out;
  int bits = 0;
  bool haveFormat = false;
  size_t pos = 12;
  while (pos + 8 <= bytes.size()) {
    const unsigned char* h = bytes.data() + pos;
    const std::uint64_t size = le32(h + 4);
    const size_t body = pos + 8;
    const size_t available = bytes.size() - body;
    if (std::memcmp(h, "fmt ", 4) == 0) {
      if (size < 16 || available < 16) { return base::Error{2, "short format chunk"}; }
      const unsigned char* fmt = bytes.data() + body;
      if (le16(fmt) != 1) { return base::Error{2, "not PCM"}; }
      out.format.channels = le16(fmt + 2);
      out.format.sampleRate = int(le32(fmt + 4));
      bits = le16(fmt + 14);
      if (out.format.channels < 1 || out.format.channels > 2 || out.format.sampleRate < 1000 ||
          out.format.sampleRate > 192000 || (bits != 8 && bits != 16)) {
        return base::Error{2, "unsupported PCM layout"};
      }
      haveFormat = true;
    } else if (std::memcmp(h, "data", 4) == 0) {
      if (!haveFormat) { return base::Error{2, "data before format"}; }
      size_t take = size <= available ? size_t(size) : available;
      out.truncated = size > available;
      const size_t frameBytes = size_t(out.format.channels) * size_t(bits / 8);
      take -= take % frameBytes;
      const unsigned char* p = bytes.data() + body;
      if (bits == 16) {
        out.samples.resize(take / 2);
        for (size_t i = 0; i < out.samples.size(); ++i) { out.samples[i] = std::int16_t(le16(p + 2 * i)); }
      } else {
        out.samples.resize(take);
        for (size_t i = 0; i < take; ++i) { out.samples[i] = std::int16_t((int(p[i]) - 128) * 256); }
      }
      return out;
    }
    if (size > available) { break; }
    pos = body + size_t(size) + (size & 1);  // chunks are padded to even sizes
  }
  return base::Error{2, "no data chunk"};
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
  if (file_) { finish(); }
}

bool WavWriter::append(const std::vector<std::int16_t>& samples) {
  if (!file_) { return false; }
  std::vector<unsigned char> bytes(samples.size() * 2);
  for (size_t i = 0; i < samples.size(); ++i) { put16(bytes.data() + 2 * i, std::uint16_t(samples[i])); }
  if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) { return false; }
  samples_ += samples.size();
  return true;
}

bool WavWriter::finish() {
  if (!file_) { return false; }
  bool ok = std::fflush(file_) == 0 && std::fseek(file_, 0, SEEK_SET) == 0;
  if (ok) { writeHeader(file_, format_, samples_); }
  ok = ok && !std::ferror(file_);
  ok = std::fclose(file_) == 0 && ok;
  file_ = nullptr;
  return ok;
}

}  // namespace media
