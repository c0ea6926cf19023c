/*
 * Captures microphone chunks into a WAV file and keeps a per-channel peak for metering. The
 * backend's handler leads to onSamples(), which notes the loudest sample of each channel and
 * appends the chunk to the writer; updateMeters() later turns those peaks into decibels. A
 * recorder serves one recording: stop() or a failed write sets ended_, closes capture and writer,
 * and posts the one ending event to the delegate.
 */
#include "Platform/media/AudioRecorder.hpp"

#include "Platform/base/RunLoop.hpp"
#include "Platform/media/WavFile.hpp"

#include <cmath>
#include <cstdlib>

namespace media {

namespace {
constexpr float kSilenceDb = -160.0f;
}  // namespace

base::Result<std::shared_ptr<AudioRecorder>> AudioRecorder::create(std::string path, RecordSettings settings) {
  // Checked before the writer is made, so refused settings leave an existing file at the path
  // untouched. The rate limits are inclusive: 1000 and 192000 pass.
  if (settings.formatId != RecordSettings::kFormatLinearPCM || settings.linearPcmBitDepth != 16 ||
      settings.numberOfChannels < 1 || settings.numberOfChannels > 2 || settings.sampleRate < 1000 ||
      settings.sampleRate > 192000) {
    return base::Error{kErrorFormat, "unsupported recording format"};
  }
  auto writer = WavWriter::create(path, {int(settings.sampleRate), settings.numberOfChannels});
  if (!writer.ok()) { return writer.error(); }
  return std::shared_ptr<AudioRecorder>(new AudioRecorder(std::move(path), settings, std::move(writer.value())));
}

AudioRecorder::AudioRecorder(std::string path, RecordSettings settings, std::unique_ptr<WavWriter> writer)
    : path_(std::move(path)),
      settings_(settings),
      writer_(std::move(writer)),
      pendingPeak_(size_t(settings.numberOfChannels), -1),
      peakDb_(size_t(settings.numberOfChannels), kSilenceDb) {}

AudioRecorder::~AudioRecorder() = default;  // the writer completes the file if still open

bool AudioRecorder::record() {
  base::assertMainThread();
  if (capture_ || ended_) { return false; }
  started_ = true;
  PcmFormat format{int(settings_.sampleRate), settings_.numberOfChannels};
  // The stream is ours and dropped with us, so its handler cannot outlive `this`.
  auto capture =
      AudioBackend::current().openCapture(format, [this](std::vector<std::int16_t> samples) { onSamples(samples); });
  if (!capture.ok()) { return false; }
  capture_ = std::move(capture.value());
  return true;
}

void AudioRecorder::stop() {
  base::assertMainThread();
  if (ended_) { return; }
  ended_ = true;
  capture_.reset();
  const bool written = writer_ && writer_->finish();
  writer_.reset();
  const bool successfully = started_ && written;
  post([successfully](AudioRecorderDelegate& d, AudioRecorder& r) {
    d.audioRecorderDidFinishRecording(r, successfully);
  });
}

double AudioRecorder::currentTime() const {
  if (!writer_) { return 0; }
  // The count covers the channels together, so 16000 samples in stereo at 8000 Hz are 16000 / 2 /
  // 8000 = 1 second. Once the writer is gone the answer is 0.
  return double(writer_->sampleCount()) / settings_.numberOfChannels / settings_.sampleRate;
}

void AudioRecorder::onSamples(const std::vector<std::int16_t>& samples) {
  if (ended_ || !writer_) { return; }
  const size_t channels = pendingPeak_.size();
  for (size_t i = 0; i < samples.size(); ++i) {
    // Widened to int first: the magnitude of -32768 is 32768, which 16 bits cannot hold.
    int magnitude = std::abs(int(samples[i]));
    int& peak = pendingPeak_[i % channels];
    if (magnitude > peak) { peak = magnitude; }
  }
  if (!writer_->append(samples)) {
    // Makes a later stop() return early, so no finish event follows the error.
    ended_ = true;
    capture_.reset();
    writer_.reset();
    post([](AudioRecorderDelegate& d, AudioRecorder& r) {
      d.audioRecorderEncodeErrorDidOccur(r, base::Error{kErrorWrite, "writing the recording failed"});
    });
  }
}

void AudioRecorder::updateMeters() {
  if (!metering_) { return; }
  for (size_t c = 0; c < pendingPeak_.size(); ++c) {
    if (pendingPeak_[c] < 0) { continue; }  // nothing new: keep the last reading
    // A peak of 16384 reads about -6 dB and a peak of 1 about -90 dB. Zero is handled apart
    // because its logarithm is minus infinity.
    peakDb_[c] =
        pendingPeak_[c] == 0 ? kSilenceDb : std::max(kSilenceDb, float(20.0 * std::log10(pendingPeak_[c] / 32767.0)));
    // A peak of 32768 divided by 32767 lands just above 0 dB.
    if (peakDb_[c] > 0) { peakDb_[c] = 0; }
    pendingPeak_[c] = -1;
  }
}

float AudioRecorder::peakPowerForChannel(int channel) const {
  if (!metering_ || channel < 0 || size_t(channel) >= peakDb_.size()) { return kSilenceDb; }
  return peakDb_[size_t(channel)];
}

// Needs a recorder owned by a shared_ptr, as create() makes it. The delegate is looked up when the
// event runs, not when it is posted.
void AudioRecorder::post(std::function<void(AudioRecorderDelegate&, AudioRecorder&)> event) {
  // Held strongly: a recorder its owner has dropped still tells its delegate how it ended.
  base::RunLoop::main().post([self = shared_from_this(), event = std::move(event)] {
    if (auto delegate = self->delegate_.lock()) { event(*delegate, *self); }
  });
}

}  // namespace media
