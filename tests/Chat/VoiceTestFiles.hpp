#pragma once

#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// Files for the voice tests: a temporary folder, byte-level WAV building and sox runs.
namespace voicetest {

inline std::filesystem::path makeTempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "vrq-voice-XXXXXX").string();
  return mkdtemp(pattern.data()) ? std::filesystem::path(pattern) : std::filesystem::path();
}

inline std::string readBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void writeBytes(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

inline void le32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) { out.push_back(char((v >> (8 * i)) & 0xFF)); }
}
inline void le16(std::string& out, std::uint16_t v) {
  out.push_back(char(v & 0xFF));
  out.push_back(char(v >> 8));
}

// A 400 Hz tone at half scale, 16-bit little-endian mono samples.
inline std::string toneBytes(int samples) {
  std::string out;
  for (int i = 0; i < samples; ++i) {
    le16(out, std::uint16_t(std::int16_t(16000 * std::sin(i * 2 * M_PI * 400 / 8000))));
  }
  return out;
}

struct WavShape {
  std::uint32_t formatSize = 16;
  std::uint16_t channels = 1;
  std::uint16_t bits = 16;
  std::string chunksBeforeData;  // whole chunks, headers included
  long long dataSizeField = -1;  // -1: the real size
};

inline std::string wavBytes(const WavShape& shape, const std::string& data) {
  std::string fmt;
  le16(fmt, 1);
  le16(fmt, shape.channels);
  le32(fmt, 8000);
  le32(fmt, 8000u * shape.channels * shape.bits / 8);
  le16(fmt, std::uint16_t(shape.channels * shape.bits / 8));
  le16(fmt, shape.bits);
  fmt.resize(shape.formatSize, '\0');
  std::string body = "WAVEfmt ";
  le32(body, shape.formatSize);
  body += fmt + shape.chunksBeforeData + "data";
  le32(body, shape.dataSizeField < 0 ? std::uint32_t(data.size()) : std::uint32_t(shape.dataSizeField));
  body += data;
  std::string out = "RIFF";
  le32(out, std::uint32_t(body.size()));
  return out + body;
}

inline std::string chunk(const char id[4], std::uint32_t sizeField, const std::string& content) {
  std::string out(id, 4);
  le32(out, sizeField);
  return out + content;
}

inline std::string quoted(const std::filesystem::path& p) {
  return "'" + p.string() + "'";
}

// Runs a shell command line; true on exit status 0.
inline bool run(const std::string& command) {
  return std::system((command + " 2>/dev/null").c_str()) == 0;
}

inline bool haveSox() {
  return run("sox --version >/dev/null");
}

// The number of samples sox reads from a file (0 when it cannot read it).
inline long long soxSampleCount(const std::filesystem::path& file) {
  std::string cmd = "soxi -s " + quoted(file) + " 2>/dev/null";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) { return 0; }
  long long n = 0;
  if (std::fscanf(p, "%lld", &n) != 1) { n = 0; }
  pclose(p);
  return n;
}

// 16-bit samples of a WAV file whose data starts at `offset`.
inline std::vector<std::int16_t> samplesOf(const std::string& bytes, size_t offset) {
  std::vector<std::int16_t> out;
  for (size_t i = offset; i + 1 < bytes.size(); i += 2) {
    out.push_back(std::int16_t(std::uint8_t(bytes[i]) | std::uint8_t(bytes[i + 1]) << 8));
  }
  return out;
}

inline double rms(const std::vector<std::int16_t>& s) {
  double sum = 0;
  for (auto v : s) { sum += double(v) * v; }
  return s.empty() ? 0 : std::sqrt(sum / double(s.size()));
}

}  // namespace voicetest
