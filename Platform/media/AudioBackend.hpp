#pragma once

#include "Platform/base/Result.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace media {

/// Samples as they travel between the devices and the app: signed 16-bit, interleaved.
struct PcmFormat {
  int sampleRate = 8000;
  int channels = 1;
  bool operator==(const PcmFormat&) const = default;
};

/// The samples of one sound, pulled by its playback as the device needs them (on the
/// device's own thread for a real one), so that a long sound is never held whole. Used
/// by one playback at a time.
class SampleSource {
 public:
  virtual ~SampleSource() = default;
  // Interleaved samples the sound has in all, known before it plays.
  virtual std::uint64_t sampleCount() const = 0;
  // Copies up to `max` next samples to `out`; fewer only at the end of the sound.
  virtual size_t read(std::int16_t* out, size_t max) = 0;
  // Samples already in memory (a short sound kept for replaying), shared, not copied.
  static std::unique_ptr<SampleSource> ofSamples(std::shared_ptr<const std::vector<std::int16_t>> samples);
};

/// A running capture or playback; dropping it stops the device at once and no further
/// callback of it runs.
class AudioStream {
 public:
  virtual ~AudioStream() = default;
};

/// The sound hardware: a real device (SDL2 audio) or a simulated one on the app's
/// clock. Chosen once at start-up; the recorder and player never know which it is.
/// Callbacks arrive on the main run loop, never inside the opening call.
class AudioBackend {
 public:
  using SamplesHandler = std::function<void(std::vector<std::int16_t> samples)>;

  virtual ~AudioBackend() = default;
  virtual std::string name() const = 0;

  // Captures from the microphone in the given format; each chunk goes to onSamples.
  virtual base::Result<std::unique_ptr<AudioStream>> openCapture(PcmFormat format, SamplesHandler onSamples) = 0;
  // Plays the source's samples once; onFinished runs after the last one has sounded.
  virtual base::Result<std::unique_ptr<AudioStream>> openPlayback(PcmFormat format,
                                                                  std::unique_ptr<SampleSource> source,
                                                                  std::function<void()> onFinished) = 0;

  // The backend in use: the simulated one unless another was installed.
  static AudioBackend& current();
  static void setCurrent(std::shared_ptr<AudioBackend> backend);  // nullptr: back to a fresh simulated one
  // The start-up choice: with realDevices, SDL2 audio when it opens a device (falling
  // back to its "dummy" driver, which keeps real time, when there is no sound card);
  // otherwise the simulated devices. Answers the backend's name.
  static std::string chooseAtStartup(bool realDevices);
};

/// A microphone fed from a WAV file or a generated signal and a speaker that "plays"
/// for the samples' duration, both on the app's clock (mock time in tests): capture
/// delivers a chunk every kChunkSeconds of clock time, and playback pulls one from its
/// source as often.
class SimulatedAudioBackend : public AudioBackend {
 public:
  static constexpr double kChunkSeconds = 0.1;
  // Sample i (counted from the start of each capture) of the signal; silence by default.
  using Signal = std::function<std::int16_t(std::int64_t i)>;

  static std::shared_ptr<SimulatedAudioBackend> create();

  std::string name() const override { return "simulated"; }
  base::Result<std::unique_ptr<AudioStream>> openCapture(PcmFormat format, SamplesHandler onSamples) override;
  base::Result<std::unique_ptr<AudioStream>> openPlayback(PcmFormat format, std::unique_ptr<SampleSource> source,
                                                          std::function<void()> onFinished) override;

  // ---- controls for tests and headless runs
  void setMicrophoneSignal(Signal signal);
  // The microphone repeats the file's samples (a mono 16-bit WAV); an error when it cannot be read.
  base::Status setMicrophoneFile(const std::string& wavPath);
  // Without a device, opening fails (as with no sound card).
  void setCaptureAvailable(bool available) { captureAvailable_ = available; }
  void setPlaybackAvailable(bool available) { playbackAvailable_ = available; }

  struct Played {
    PcmFormat format;
    size_t sampleCount = 0;  // the source's, in all
    double startedAt = 0;
    size_t samplesPulled = 0;  // from the source so far
    size_t largestPull = 0;    // samples in the largest single read
  };
  // Every playback opened, in order.
  const std::vector<Played>& played() const { return *played_; }
  int openPlaybackCount() const { return *openPlaybacks_; }
  int openCaptureCount() const { return *openCaptures_; }

 private:
  SimulatedAudioBackend() = default;
  Signal signal_;
  bool captureAvailable_ = true;
  bool playbackAvailable_ = true;
  std::shared_ptr<std::vector<Played>> played_ = std::make_shared<std::vector<Played>>();  // shared with the streams
  std::shared_ptr<int> openPlaybacks_ = std::make_shared<int>(0);                          // shared with the streams
  std::shared_ptr<int> openCaptures_ = std::make_shared<int>(0);
};

}  // namespace media
