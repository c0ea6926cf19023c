#pragma once

#include "Platform/base/Result.hpp"
#include "Platform/media/AudioRecorder.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>

/// The one voice recorder: records a WAV file beside a prepared path and hands the file
/// over when the recorder reports the end. Used through its class methods; main thread only.
class VXAudioRecorderUtil : public media::AudioRecorderDelegate,
                            public std::enable_shared_from_this<VXAudioRecorderUtil> {
 public:
  using StartCompletion = std::function<void(std::optional<base::Error> error)>;
  // The recorded file's path, or "" when the recorder ended unsuccessfully.
  using StopCompletion = std::function<void(const std::string& recordPath)>;

  static constexpr int kErrorRecorderInit = 1038;

  static std::shared_ptr<VXAudioRecorderUtil> sharedInstance();

  static bool isRecording();
  // Records into `path` with its extension replaced by "wav". The completion runs before
  // the call returns: none, or 1038 when no recorder could be made or started.
  static void asyncStartRecordingWithPreparePath(const std::string& path, StartCompletion completion);
  // Stops; the completion (replacing a pending one) runs once the recorder reports the end.
  // Without a recording nothing happens and the completion is dropped.
  static void asyncStopRecordingWithCompletion(StopCompletion completion);
  // Drops the recording at once: no completion runs, the WAV file stays.
  static void cancelCurrentRecording();
  static std::shared_ptr<media::AudioRecorder> recorder();
  static const media::RecordSettings& recordSetting();

  // Drops any recorder without events and the settings cache.
  static void resetForTesting();

  void audioRecorderDidFinishRecording(media::AudioRecorder& recorder, bool successfully) override;
  void audioRecorderEncodeErrorDidOccur(media::AudioRecorder& recorder, const base::Error& error) override;

 private:
  VXAudioRecorderUtil() = default;

  std::shared_ptr<media::AudioRecorder> recorder_;
  std::optional<media::RecordSettings> recordSetting_;
  double startDate_ = 0;  // kept as the original keeps it; nothing reads it
  StopCompletion stopCompletion_;
};
