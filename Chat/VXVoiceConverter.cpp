#include "Chat/VXVoiceConverter.hpp"

#include <opencore-amrnb/interf_dec.h>
#include <opencore-amrnb/interf_enc.h>  // declares a global `enum Mode`: kept to this file

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <limits>

namespace {

constexpr char kAmrMagic[] = "#!AMR\n";
constexpr size_t kAmrMagicSize = 6;
constexpr int kSamplesPerFrame = 160;
constexpr int kBytesPerPcmFrame = kSamplesPerFrame * 2;
constexpr size_t kMaxAmrFrame = 32;  // a mode-7 frame, header byte included
constexpr int kBitRates[8] = {4750, 5150, 5900, 6700, 7400, 7950, 10200, 12200};
constexpr long long kMaxFrames = VXVoiceConverter::kMaxSeconds * 8000LL / kSamplesPerFrame;
// The WAV header's size fields are 32-bit: the longest voice must fit them.
static_assert(kMaxFrames * kBytesPerPcmFrame + 48 <= std::numeric_limits<std::uint32_t>::max());

/// Closes the file when it goes out of scope.
struct File {
  std::FILE* f = nullptr;
  explicit File(std::FILE* file) : f(file) {}
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  ~File() { close(); }
  // False when the file's last writes failed.
  bool close() {
    std::FILE* file = f;
    f = nullptr;
    return !file || std::fclose(file) == 0;
  }
  explicit operator bool() const { return f != nullptr; }
};

std::uint32_t readLe32(const unsigned char* p) {
  return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

std::uint16_t readLe16(const unsigned char* p) {
  return std::uint16_t(p[0] | p[1] << 8);
}

void putLe32(unsigned char* p, std::uint32_t v) {
  p[0] = v & 0xFF;
  p[1] = (v >> 8) & 0xFF;
  p[2] = (v >> 16) & 0xFF;
  p[3] = (v >> 24) & 0xFF;
}

void putLe16(unsigned char* p, std::uint16_t v) {
  p[0] = v & 0xFF;
  p[1] = (v >> 8) & 0xFF;
}

// Bytes after the header byte of a frame of the given mode: R / 400 rounded half up.
int amrFrameBody(int mode) {
  return int(kBitRates[mode] / 50 * 0.125 + 0.5);
}

// Positions the file at the start of the "data" chunk's samples and answers their size,
// or -1 when the file is not a WAV this reader takes. The first chunk is taken as the
// format chunk; when it says "fmt " its fields must describe PCM we can cut into frames.
long long seekToWavData(std::FILE* wav) {
  unsigned char riff[12];
  if (std::fread(riff, 1, sizeof riff, wav) != sizeof riff) { return -1; }
  unsigned char header[8];
  if (std::fread(header, 1, sizeof header, wav) != sizeof header) { return -1; }
  std::uint32_t formatSize = readLe32(header + 4);
  unsigned char format[20] = {};
  size_t formatRead = formatSize <= 16 ? 16 : 20;
  if (std::fread(format, 1, formatRead, wav) != formatRead) { return -1; }
  if (std::memcmp(header, "fmt ", 4) == 0) {
    std::uint16_t channels = readLe16(format + 2);
    std::uint16_t bits = readLe16(format + 14);
    if (channels < 1 || channels > 2 || (bits != 8 && bits != 16)) { return -1; }
  }
  // Format blocks of other sizes than 16 and 20 (18 is common) are passed by their size,
  // so the walk lands on the next chunk header whatever the block holds.
  if (formatSize != formatRead && std::fseek(wav, long(formatSize) - long(formatRead), SEEK_CUR) != 0) { return -1; }
  for (;;) {
    if (std::fread(header, 1, sizeof header, wav) != sizeof header) { return -1; }  // no "data" chunk
    std::uint32_t size = readLe32(header + 4);
    if (std::memcmp(header, "data", 4) == 0) {
      // A size of 0 is what a recorder that never finished its header leaves: read to the end.
      return size == 0 ? std::numeric_limits<long long>::max() : size;
    }
    if (std::fseek(wav, long(size), SEEK_CUR) != 0) { return -1; }
  }
}

// Fills `frame` with the next 160 samples of the given layout; false at the end of the
// data (a partial frame counts as the end).
bool readPcmFrame(std::FILE* wav, long long& remaining, int channels, int bits, short* frame) {
  const size_t bytesPerFrame = size_t(channels) * (bits / 8) * kSamplesPerFrame;
  if (remaining < static_cast<long long>(bytesPerFrame)) { return false; }
  unsigned char raw[2 * 2 * kSamplesPerFrame];
  if (std::fread(raw, 1, bytesPerFrame, wav) != bytesPerFrame) { return false; }
  remaining -= static_cast<long long>(bytesPerFrame);
  for (int i = 0; i < kSamplesPerFrame; ++i) {
    if (bits == 8) {
      frame[i] = short(raw[i * channels] * 128);  // stereo: the left channel alone
    } else if (channels == 1) {
      frame[i] = short(readLe16(raw + 2 * i));
    } else {
      // Left plus right wraps at 16 bits, then an arithmetic halving: as the format's
      // reference converter does.
      auto left = std::int16_t(readLe16(raw + 4 * i));
      auto right = std::int16_t(readLe16(raw + 4 * i + 2));
      frame[i] = short(std::int16_t(std::uint16_t(left) + std::uint16_t(right)) >> 1);
    }
  }
  return true;
}

bool writePcmFrame(std::FILE* wav, const short* samples) {
  unsigned char bytes[kBytesPerPcmFrame];
  for (int i = 0; i < kSamplesPerFrame; ++i) { putLe16(bytes + 2 * i, std::uint16_t(samples[i])); }
  return std::fwrite(bytes, 1, sizeof bytes, wav) == sizeof bytes;
}

// Whether the frames from the file's position on (the first one's header byte `first`,
// each `body` bytes after it, as the decoder finds them) number more than `limit`. The
// position is restored.
bool moreFramesThan(std::FILE* amr, int first, int body, long long limit) {
  const long start = std::ftell(amr);
  if (start < 0 || std::fseek(amr, 0, SEEK_END) != 0) { return false; }
  const long size = std::ftell(amr);
  // Each frame takes 1 + body bytes at least: a file too short for more needs no scan.
  bool more = size > start && (size - start) / (1 + body) > limit;
  if (more) {
    std::fseek(amr, start, SEEK_SET);
    unsigned char skip[kMaxAmrFrame];
    long long frames = 0;
    int c = EOF;
    while (frames <= limit && (c = std::getc(amr)) != EOF) {
      if (c != first) { continue; }
      if (std::fread(skip, 1, size_t(body), amr) != size_t(body)) { break; }
      ++frames;
    }
    more = frames > limit;
  }
  std::fseek(amr, start, SEEK_SET);
  return more;
}

bool hasPrefix(const char* path, const char* prefix, size_t size) {
  if (!path) { return false; }
  File file(std::fopen(path, "rb"));
  if (!file) { return false; }
  char head[8] = {};
  return std::fread(head, 1, size, file.f) == size && std::memcmp(head, prefix, size) == 0;
}

// The bytes of the path for the C functions; empty when it cannot name a file.
bool usablePath(const std::string& path) {
  return !path.empty() && path.find('\0') == std::string::npos;
}

}  // namespace

void write_wav_header(std::FILE* file, int frames) {
  const std::uint32_t dataSize = std::uint32_t(std::max(frames, 0)) * kBytesPerPcmFrame;
  unsigned char h[48] = {};
  std::memcpy(h, "RIFF", 4);
  putLe32(h + 4, 40 + dataSize);
  std::memcpy(h + 8, "WAVE", 4);
  std::memcpy(h + 12, "fmt ", 4);
  putLe32(h + 16, 20);  // 20, not 16: the block carries the extra-size field and a filler
  putLe16(h + 20, 1);   // PCM
  putLe16(h + 22, 1);   // mono
  putLe32(h + 24, 8000);
  putLe32(h + 28, 16000);
  putLe16(h + 32, 2);
  putLe16(h + 34, 16);
  std::memcpy(h + 40, "data", 4);
  putLe32(h + 44, dataSize);
  std::fwrite(h, 1, sizeof h, file);
}

int wav_to_amr_file(const char* wavPath, const char* amrPath, int channels, int bitsPerSample) {
  if (!wavPath || !amrPath) { return 0; }
  File wav(std::fopen(wavPath, "rb"));
  if (!wav) { return 0; }
  File amr(std::fopen(amrPath, "wb"));
  if (!amr) { return 0; }
  if (std::fwrite(kAmrMagic, 1, kAmrMagicSize, amr.f) != kAmrMagicSize) { return 0; }
  long long remaining = seekToWavData(wav.f);
  const bool knownLayout = (channels == 1 || channels == 2) && (bitsPerSample == 8 || bitsPerSample == 16);
  if (remaining <= 0 || !knownLayout) { return 0; }

  void* encoder = Encoder_Interface_init(0);
  if (!encoder) { return 0; }
  int frames = 0;
  short samples[kSamplesPerFrame];
  unsigned char out[kMaxAmrFrame * 2];  // room to spare: the encoder writes up to 32 bytes at MR122
  while (frames < kMaxFrames && readPcmFrame(wav.f, remaining, channels, bitsPerSample, samples)) {
    int size = Encoder_Interface_Encode(encoder, MR122, samples, out, 0);  // samples is our copy: it may be changed
    if (size <= 0 || size > int(sizeof out)) { break; }
    if (std::fwrite(out, 1, size_t(size), amr.f) != size_t(size)) {
      frames = 0;
      break;
    }
    ++frames;
  }
  Encoder_Interface_exit(encoder);
  if (std::fflush(amr.f) != 0) { frames = 0; }
  return frames;
}

int amr_to_wav_file(const char* amrPath, const char* wavPath) {
  if (!amrPath || !wavPath) { return 0; }
  File amr(std::fopen(amrPath, "rb"));
  if (!amr) { return 0; }
  char magic[kAmrMagicSize];
  if (std::fread(magic, 1, kAmrMagicSize, amr.f) != kAmrMagicSize ||
      std::memcmp(magic, kAmrMagic, kAmrMagicSize) != 0) {
    return 0;
  }
  // A peer's message longer than ours can be is refused before anything is decoded.
  const int peek = std::getc(amr.f);
  if (peek != EOF) {
    std::ungetc(peek, amr.f);
    const int peekMode = (peek >> 3) & 0x0F;
    if (peekMode < 8 && moreFramesThan(amr.f, peek, amrFrameBody(peekMode), kMaxFrames)) { return 0; }
  }
  File wav(std::fopen(wavPath, "wb"));
  if (!wav) { return 0; }
  write_wav_header(wav.f, 0);

  int frames = 0;
  bool failed = false;
  void* decoder = Decoder_Interface_init();
  if (!decoder) { failed = true; }
  std::array<unsigned char, kMaxAmrFrame> frame{};
  short samples[kSamplesPerFrame] = {};
  int first = failed ? EOF : std::getc(amr.f);
  int body = 0;
  if (!failed && first != EOF) {
    int mode = (first >> 3) & 0x0F;
    if (mode >= 8) {
      failed = true;  // comfort noise or no data: nothing to take the frame size from
    } else {
      body = amrFrameBody(mode);
      frame[0] = static_cast<unsigned char>(first);
      if (std::fread(frame.data() + 1, 1, size_t(body), amr.f) != size_t(body)) { failed = true; }
    }
  }
  if (!failed) {
    // A file with the magic alone decodes the all-zero frame once.
    Decoder_Interface_Decode(decoder, frame.data(), samples, 0);
    failed = !writePcmFrame(wav.f, samples);
    frames = 1;
  }
  while (!failed && first != EOF) {
    frame.fill(0);
    std::fill(std::begin(samples), std::end(samples), short(0));
    int c;
    while ((c = std::getc(amr.f)) != EOF && c != first) {}
    if (c == EOF) { break; }
    frame[0] = static_cast<unsigned char>(c);
    if (std::fread(frame.data() + 1, 1, size_t(body), amr.f) != size_t(body)) { break; }  // cut-off frame dropped
    if (frames == kMaxFrames) {  // the file grew since it was counted
      failed = true;
      break;
    }
    Decoder_Interface_Decode(decoder, frame.data(), samples, 0);
    if (!writePcmFrame(wav.f, samples)) {
      failed = true;
      break;
    }
    ++frames;
  }
  if (decoder) { Decoder_Interface_exit(decoder); }
  amr.close();
  if (!wav.close()) { failed = true; }
  if (!failed) {
    File update(std::fopen(wavPath, "r+b"));
    failed = !update;
    if (update) {
      write_wav_header(update.f, frames);
      failed = !update.close();
    }
  }
  if (failed) {
    std::remove(wavPath);  // a half-made WAV would pass for a voice
    return 0;
  }
  return frames;
}

int is_amr_file(const char* path) {
  return hasPrefix(path, kAmrMagic, kAmrMagicSize) ? 1 : 0;
}

int is_id3_file(const char* path) {
  return hasPrefix(path, "ID3", 3) ? 1 : 0;
}

int VXVoiceConverter::wavToAmr(const std::string& wavPath, const std::string& amrSavePath) {
  if (!usablePath(wavPath) || !usablePath(amrSavePath)) { return 1; }
  return wav_to_amr_file(wavPath.c_str(), amrSavePath.c_str(), 1, 16) > 0 ? 0 : 1;
}

int VXVoiceConverter::amrToWav(const std::string& amrPath, const std::string& wavSavePath) {
  if (!usablePath(amrPath) || !usablePath(wavSavePath)) { return 1; }
  return amr_to_wav_file(amrPath.c_str(), wavSavePath.c_str()) > 0 ? 0 : 1;
}

int VXVoiceConverter::isAMRFile(const std::string& path) {
  return usablePath(path) ? is_amr_file(path.c_str()) : 0;
}

int VXVoiceConverter::isMP3File(const std::string& path) {
  return usablePath(path) ? is_id3_file(path.c_str()) : 0;
}
