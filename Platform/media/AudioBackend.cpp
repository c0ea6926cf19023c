/*
 * Holds the process-wide audio backend and implements the simulated one, which needs no sound
 * device. Its streams are driven by delayed tasks on the main run loop: a capture generates chunks
 * from a signal function and hands them to a handler, and a playback pulls chunks from a sample
 * source and logs what it took. A stream runs from construction until its owner destroys it, which
 * cancels its pending tasks and lowers the shared count of open streams. Nothing here locks, so
 * the state belongs to one thread.
 */
#include "Platform/media/AudioBackend.hpp"

#include "Platform/base/Clock.hpp"
#include "Platform/base/RunLoop.hpp"
#include "Platform/media/SdlAudioBackend.hpp"
#include "Platform/media/WavFile.hpp"

#include <algorithm>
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
      // The signal is indexed by frame since the capture opened, so it runs on smoothly across
      // chunks. Without a signal the capture delivers silence. Each channel gets the same value:
      // in stereo, frame 3 fills slots 6 and 7.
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
  // Shared with the backend, so the destructor can still count down if the backend has gone first.
  std::shared_ptr<int> openCount_;
  std::int64_t position_ = 0;
  base::CancelHandle next_;
};

/// A simulated playback: pulls a chunk of its source every kChunkSeconds, as a device
/// would, and is done after the samples' duration on the run loop.
class SimulatedPlayback : public AudioStream {
 public:
  SimulatedPlayback(PcmFormat format, std::unique_ptr<SampleSource> source, std::function<void()> onFinished,
                    std::shared_ptr<std::vector<SimulatedAudioBackend::Played>> log, std::shared_ptr<int> openCount)
      : source_(std::move(source)), log_(std::move(log)), entry_(log_->size()), openCount_(std::move(openCount)) {
    ++*openCount_;
    const auto frames = size_t(std::llround(format.sampleRate * SimulatedAudioBackend::kChunkSeconds));
    // At least one sample: with an empty chunk, read() would return 0, which is not less than 0,
    // and pull() would never see the end of the source.
    chunk_.resize(std::max<size_t>(1, frames * size_t(format.channels)));
    log_->push_back({format, size_t(source_->sampleCount()), base::Clock::current().now()});
    // sampleCount() counts samples over all channels, so 16000 samples in stereo at 8000 Hz last
    // 16000 / 2 / 8000 = 1 second. The end is timed from this figure alone, independently of the
    // pulls.
    const double seconds = double(source_->sampleCount()) / format.channels / format.sampleRate;
    done_ = base::RunLoop::main().postDelayed(seconds, std::move(onFinished));
    // The first chunk is taken during construction, so the log entry already shows it when the
    // stream is handed out.
    pull();
  }
  ~SimulatedPlayback() override {
    // A playback destroyed early therefore never reports that it finished.
    done_.cancel();
    next_.cancel();
    --*openCount_;
  }

 private:
  void pull() {
    const size_t got = source_->read(chunk_.data(), chunk_.size());
    auto& entry = (*log_)[entry_];
    entry.samplesPulled += got;
    entry.largestPull = std::max(entry.largestPull, got);
    // Only a short read marks the end. With chunks of 800, a source of 1600 samples is read three
    // times: 800, 800 and 0.
    if (got < chunk_.size()) { return; }  // the source has run out
    // The stream owns the task's only way back (cancelled in the destructor), so `this` is safe.
    next_ = base::RunLoop::main().postDelayed(SimulatedAudioBackend::kChunkSeconds, [this] { pull(); });
  }

  std::unique_ptr<SampleSource> source_;
  std::vector<std::int16_t> chunk_;
  std::shared_ptr<std::vector<SimulatedAudioBackend::Played>> log_;
  // An index rather than a pointer, since later playbacks append to the same log and may move its
  // entries. It is initialised from log_, which must stay declared before it.
  size_t entry_;
  std::shared_ptr<int> openCount_;
  base::CancelHandle done_;
  base::CancelHandle next_;
};

/// Samples already in memory.
class MemorySource : public SampleSource {
 public:
  explicit MemorySource(std::shared_ptr<const std::vector<std::int16_t>> samples) : samples_(std::move(samples)) {}
  std::uint64_t sampleCount() const override { return samples_->size(); }
  size_t read(std::int16_t* out, size_t max) override {
    // position_ never passes the size, so the subtraction cannot wrap; once all is read, n is 0.
    // With 1000 samples and max 800, the reads give 800, 200, then 0.
    const size_t n = std::min(max, samples_->size() - position_);
    std::copy_n(samples_->data() + position_, n, out);
    position_ += n;
    return n;
  }

 private:
  // Shared and const, so several sources can play the same samples, each with its own position.
  std::shared_ptr<const std::vector<std::int16_t>> samples_;
  size_t position_ = 0;
};

}  // namespace

std::unique_ptr<SampleSource> SampleSource::ofSamples(std::shared_ptr<const std::vector<std::int16_t>> samples) {
  return std::make_unique<MemorySource>(std::move(samples));
}

AudioBackend& AudioBackend::current() {
  auto& backend = installed();
  // Made on first use when nothing was installed; after setCurrent(nullptr) the next call makes a
  // fresh one.
  if (!backend) { backend = SimulatedAudioBackend::create(); }
  return *backend;
}

void AudioBackend::setCurrent(std::shared_ptr<AudioBackend> backend) {
  // Drops this reference to the previous backend, so a reference obtained earlier from current()
  // is valid only while someone else still owns that backend.
  installed() = std::move(backend);
}

std::string AudioBackend::chooseAtStartup(bool realDevices) {
  std::shared_ptr<AudioBackend> chosen;
  if (realDevices) { chosen = openSdlAudioBackend(); }
  // Covers both a caller that wants no real devices and a real backend that could not be opened;
  // the returned name tells which one is in use.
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
  // The stream gets its own copy of the signal, so a later change of microphone affects only
  // captures opened after it.
  return std::unique_ptr<AudioStream>(new SimulatedCapture(format, signal_, std::move(onSamples), openCaptures_));
}

base::Result<std::unique_ptr<AudioStream>> SimulatedAudioBackend::openPlayback(PcmFormat format,
                                                                               std::unique_ptr<SampleSource> source,
                                                                               std::function<void()> onFinished) {
  if (!playbackAvailable_) { return base::Error{1, "no playback device"}; }
  // The stream's constructor divides by both the rate and the channel count and reads the source
  // at once, so these checks must come first.
  if (format.sampleRate <= 0 || format.channels <= 0 || !source) { return base::Error{2, "bad playback format"}; }
  return std::unique_ptr<AudioStream>(
      new SimulatedPlayback(format, std::move(source), std::move(onFinished), played_, openPlaybacks_));
}

void SimulatedAudioBackend::setMicrophoneSignal(Signal signal) {
  signal_ = std::move(signal);
}

base::Status SimulatedAudioBackend::setMicrophoneFile(const std::string& wavPath) {
  auto wav = readWavFile(wavPath);
  // Both failures return before signal_ is touched, so the previous microphone signal stays.
  if (!wav.ok()) { return wav.error(); }
  if (wav.value().samples.empty()) { return base::Error{2, "no samples in " + wavPath}; }
  // Held through a shared_ptr so that copies of the signal in open captures share one buffer.
  auto samples = std::make_shared<std::vector<std::int16_t>>(std::move(wav.value().samples));
  const int channels = wav.value().format.channels;
  signal_ = [samples, channels](std::int64_t i) {
    const auto frames = std::int64_t(samples->size()) / channels;
    // Six stereo samples make 3 frames; i = 4 wraps to frame 1, which is sample 2.
    return (*samples)[size_t((i % frames) * channels)];  // the first channel, looped
  };
  return base::Ok{};
}

}  // namespace media
