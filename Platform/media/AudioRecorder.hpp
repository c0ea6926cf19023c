#pragma once

#include "Platform/base/Result.hpp"
#include "Platform/media/AudioBackend.hpp"

#include <cstdint>
#include <memory>
#include <string>

namespace media {

class AudioRecorder;
class WavWriter;

/// What a recorder tells its delegate, on the main run loop.
class AudioRecorderDelegate {
 public:
  virtual ~AudioRecorderDelegate() = default;
  // After stop(): the file is complete. Not successful when nothing could be captured.
  virtual void audioRecorderDidFinishRecording(AudioRecorder& /*recorder*/, bool /*successfully*/) {}
  // Writing the file failed; the recording has stopped and no finish follows.
  virtual void audioRecorderEncodeErrorDidOccur(AudioRecorder& /*recorder*/, const base::Error& /*error*/) {}
};

/// The recording format. Only linear PCM is written.
struct RecordSettings {
  static constexpr std::uint32_t kFormatLinearPCM = 0x6C70636D;  // 'lpcm'
  double sampleRate = 8000.0;
  std::uint32_t formatId = kFormatLinearPCM;
  int linearPcmBitDepth = 16;
  int numberOfChannels = 1;
};

/// Records the microphone into a WAV file, with peak metering. Main thread only.
class AudioRecorder : public std::enable_shared_from_this<AudioRecorder> {
 public:
  static constexpr int kErrorFormat = 1;
  static constexpr int kErrorWrite = 2;

  // Creates (truncates) the file; an error when the settings are not 16-bit linear PCM
  // of 1 or 2 channels or the file cannot be made.
  static base::Result<std::shared_ptr<AudioRecorder>> create(std::string path, RecordSettings settings);
  ~AudioRecorder();

  void setDelegate(std::weak_ptr<AudioRecorderDelegate> delegate) { delegate_ = std::move(delegate); }
  const std::string& path() const { return path_; }
  const RecordSettings& settings() const { return settings_; }

  // Starts capturing; false when no microphone could be opened (or it already records).
  bool record();
  // Ends the recording and completes the file; the finish event follows on the main run
  // loop. A second stop, or a stop after an encode error, does nothing.
  void stop();
  bool isRecording() const { return capture_ != nullptr; }
  double currentTime() const;  // seconds recorded so far

  bool isMeteringEnabled() const { return metering_; }
  void setMeteringEnabled(bool enabled) { metering_ = enabled; }
  // Takes the peak of the samples captured since the last update (decibels, 0 = full scale).
  void updateMeters();
  // -160 when metering is off, the channel does not exist or nothing was captured.
  float peakPowerForChannel(int channel) const;

 private:
  AudioRecorder(std::string path, RecordSettings settings, std::unique_ptr<WavWriter> writer);
  void onSamples(const std::vector<std::int16_t>& samples);
  void post(std::function<void(AudioRecorderDelegate&, AudioRecorder&)> event);

  std::string path_;
  RecordSettings settings_;
  std::unique_ptr<WavWriter> writer_;
  std::unique_ptr<AudioStream> capture_;
  std::weak_ptr<AudioRecorderDelegate> delegate_;
  bool started_ = false;
  bool ended_ = false;
  bool metering_ = false;
  std::vector<int> pendingPeak_;  // per channel, since the last update
  std::vector<float> peakDb_;
};

}  // namespace media
