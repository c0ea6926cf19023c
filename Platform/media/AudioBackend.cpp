#include "Platform/media/AudioBackend.hpp"

#include "Platform/base/Clock.hpp"
#include "Platform/base/RunLoop.hpp"
#include "Platform/media/SdlAudioBackend.hpp"
#include "Platform/media/WavFile.hpp"

#include <cmath>

namespace media {

namespace {

std::shared_ptr<AudioBackend>& installed() {
  static auto* backend = new std::shared_ptr<AudioBackend>();  // process-wide, never destroyed
  return *backend;
}

/// A simulated capture: a chunk of the signal every kChunkSeconds on the run loop.
class SimulatedCapture : public AudioStream {
 public:
  SimulatedCapture(PcmFormat format, SimulatedAudioBackend::Signal signal, AudioBackend::SamplesHandler onSamples,
                   std::shared_ptr<int> openCount)
      : format_(format),
        signal_(std::move(signal)),
        onSamples_(std::move(onSamples)),
        openCount_(std::move(openCount)) {
    ++*openCount_;
    scheduleNext();
  }
  ~SimulatedCapture() override {
    next_.cancel();
    --*openCount_;
  }

 private:
  void scheduleNext() {
    // The stream owns the task's only way back (cancelled in the destructor), so `this` is safe.
    next_ = base::RunLoop::main().postDelayed(SimulatedAudioBackend::kChunkSeconds, [this] { deliver(); });
  }
  void deliver() {
    const auto frames = std::int64_t(std::llround(format_.sampleRate * SimulatedAudioBackend::kChunkSeconds));
    std::vector<std::int16_t> chunk(size_t(frames * format_.channels));
    for (std::int64_t i = 0; i < frames; ++i) {
      const std::int16_t s = signal_ ? signal_(position_ + i) : 0;
      for (int c = 0; c < format_.channels; ++c) { chunk[size_t(i * format_.channels + c)] = s; }
    }
    position_ += frames;
    scheduleNext();  // first, so that a handler that drops the stream cancels it
    onSamples_(std::move(chunk));
  }

  PcmFormat format_;
  SimulatedAudioBackend::Signal signal_;
  AudioBackend::SamplesHandler onSamples_;
  std::shared_ptr<int> openCount_;
  std::int64_t position_ = 0;
  base::CancelHandle next_;
};

/// A simulated playback: done after the samples' duration on the run loop.
class SimulatedPlayback : public AudioStream {
 public:
  SimulatedPlayback(double seconds, std::function<void()> onFinished, std::shared_ptr<int> openCount)
      : openCount_(std::move(openCount)) {
    ++*openCount_;
    done_ = base::RunLoop::main().postDelayed(seconds, std::move(onFinished));
  }
  ~SimulatedPlayback() override {
    done_.cancel();
    --*openCount_;
  }

 private:
  std::shared_ptr<int> openCount_;
  base::CancelHandle done_;
};

}  // namespace

AudioBackend& AudioBackend::current() {
  auto& backend = installed();
  if (!backend) { backend = SimulatedAudioBackend::create(); }
  return *backend;
}

void AudioBackend::setCurrent(std::shared_ptr<AudioBackend> backend) {
  installed() = std::move(backend);
}

std::string AudioBackend::chooseAtStartup(bool realDevices) {
  std::shared_ptr<AudioBackend> chosen;
  if (realDevices) { chosen = openSdlAudioBackend(); }
  if (!chosen) { chosen = SimulatedAudioBackend::create(); }
  setCurrent(chosen);
  return chosen->name();
}

std::shared_ptr<SimulatedAudioBackend> SimulatedAudioBackend::create() {
  return std::shared_ptr<SimulatedAudioBackend>(new SimulatedAudioBackend());
}

base::Result<std::unique_ptr<AudioStream>> SimulatedAudioBackend::openCapture(PcmFormat format,
                                                                              SamplesHandler onSamples) {
  if (!captureAvailable_) { return base::Error{1, "no capture device"}; }
  if (format.sampleRate <= 0 || format.channels <= 0) { return base::Error{2, "bad capture format"}; }
  return std::unique_ptr<AudioStream>(new SimulatedCapture(format, signal_, std::move(onSamples), openCaptures_));
}

base::Result<std::unique_ptr<AudioStream>> SimulatedAudioBackend::openPlayback(PcmFormat format,
                                                                               std::vector<std::int16_t> samples,
                                                                               std::function<void()> onFinished) {
  if (!playbackAvailable_) { return base::Error{1, "no playback device"}; }
  if (format.sampleRate <= 0 || format.channels <= 0) { return base::Error{2, "bad playback format"}; }
  const double seconds = double(samples.size()) / format.channels / format.sampleRate;
  played_.push_back({format, samples.size(), base::Clock::current().now()});
  return std::unique_ptr<AudioStream>(new SimulatedPlayback(seconds, std::move(onFinished), openPlaybacks_));
}

void SimulatedAudioBackend::setMicrophoneSignal(Signal signal) {
  signal_ = std::move(signal);
}

base::Status SimulatedAudioBackend::setMicrophoneFile(const std::string& wavPath) {
  auto wav = readWavFile(wavPath);
  if (!wav.ok()) { return wav.error(); }
  if (wav.value().samples.empty()) { return base::Error{2, "no samples in " + wavPath}; }
  auto samples = std::make_shared<std::vector<std::int16_t>>(std::move(wav.value().samples));
  const int channels = wav.value().format.channels;
  signal_ = [samples, channels](std::int64_t i) {
    const auto frames = std::int64_t(samples->size()) / channels;
    return (*samples)[size_t((i % frames) * channels)];  // the first channel, looped
  };
  return base::Ok{};
}

}  // namespace media
