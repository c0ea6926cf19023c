#pragma once

#include "Platform/base/Result.hpp"
#include "Platform/media/AudioBackend.hpp"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace media {

/// The samples of a PCM WAV file (8- or 16-bit, any rate, 1 or 2 channels) as 16-bit.
struct WavData {
  PcmFormat format;
  std::vector<std::int16_t> samples;  // interleaved
  bool truncated = false;             // the data chunk claims more bytes than the file has
  double duration() const {
    return format.sampleRate > 0 && format.channels > 0 ? double(samples.size()) / format.channels / format.sampleRate
                                                        : 0;
  }
};

// Reads a whole WAV file; an error for a missing file or one that is not PCM WAV. Chunk
// sizes are checked against the file: a data chunk cut short yields what is there, marked.
// For short sounds; a playback streams the file through WavReader.
base::Result<WavData> readWavFile(const std::string& path);

/// A PCM WAV file read a piece at a time, as readWavFile reads it whole: the samples its
/// playback pulls. Sole owner of its file.
class WavReader : public SampleSource {
 public:
  // Reads the header; an error for a missing file or one that is not PCM WAV.
  static base::Result<std::unique_ptr<WavReader>> open(const std::string& path);
  ~WavReader() override;
  WavReader(const WavReader&) = delete;
  WavReader& operator=(const WavReader&) = delete;

  PcmFormat format() const { return format_; }
  bool truncated() const { return truncated_; }  // the data chunk claims more bytes than the file has
  double duration() const { return double(sampleCount_) / format_.channels / format_.sampleRate; }
  // The whole frames of the data chunk the file holds.
  std::uint64_t sampleCount() const override { return sampleCount_; }
  size_t read(std::int16_t* out, size_t max) override;

 private:
  WavReader(std::FILE* file, PcmFormat format, int bits, std::uint64_t sampleCount, bool truncated)
      : file_(file), format_(format), bits_(bits), sampleCount_(sampleCount), truncated_(truncated) {}
  std::FILE* file_;
  PcmFormat format_;
  int bits_;
  std::uint64_t sampleCount_;
  bool truncated_;
  std::uint64_t position_ = 0;  // samples read
  std::vector<unsigned char> raw_;
};

/// Writes a 16-bit PCM WAV file as samples arrive; the sizes in the header are filled in
/// by finish(). Sole owner of its file.
class WavWriter {
 public:
  static base::Result<std::unique_ptr<WavWriter>> create(const std::string& path, PcmFormat format);
  ~WavWriter();
  WavWriter(const WavWriter&) = delete;
  WavWriter& operator=(const WavWriter&) = delete;

  bool append(const std::vector<std::int16_t>& samples);  // false when the write failed
  bool finish();                                          // writes the sizes and closes
  std::uint64_t sampleCount() const { return samples_; }

 private:
  WavWriter(std::FILE* file, PcmFormat format) : file_(file), format_(format) {}
  std::FILE* file_;
  PcmFormat format_;
  std::uint64_t samples_ = 0;
};

}  // namespace media
