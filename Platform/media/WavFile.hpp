#pragma once

#include "Platform/base/Result.hpp"
#include "Platform/media/AudioBackend.hpp"

#include <cstdint>
#include <cstdio>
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

// Reads a WAV file; an error for a missing file or one that is not PCM WAV. Chunk sizes
// are checked against the file: a data chunk cut short yields what is there, marked.
base::Result<WavData> readWavFile(const std::string& path);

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
