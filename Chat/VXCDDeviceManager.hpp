#pragma once

#include "Platform/base/ObserverList.hpp"
#include "Platform/base/Result.hpp"
#include "Platform/media/AudioSession.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace base {
struct Notification;
}  // namespace base

/// Told when something comes close to the phone or goes away from it.
class VXCDDeviceManagerProximitySensorDelegate {
 public:
  virtual ~VXCDDeviceManagerProximitySensorDelegate() = default;
  virtual void proximitySensorChanged(bool /*isCloseToUser*/) {}
};

/// The delegate of the device manager; adds nothing to the proximity delegate.
class VXCDDeviceManagerDelegate : public VXCDDeviceManagerProximitySensorDelegate {};

/// The device layer of voice messages: records a voice into a WAV file and hands back an
/// AMR file with its length; plays AMR and WAV voice files; switches the audio session;
/// reads the recording's peak level; switches the proximity sensor around playback; plays
/// the new-message sound and the vibration. Its operations are spread over the files
/// VXCDDeviceManager+Media, +Microphone, +ProximitySensor and +Remind. Main thread only.
class VXCDDeviceManager : public std::enable_shared_from_this<VXCDDeviceManager> {
 public:
  using StartCompletion = std::function<void(std::optional<base::Error> error)>;
  // The AMR file's path ("" for none), the length in whole seconds, the error.
  using StopCompletion =
      std::function<void(const std::string& recordPath, long long seconds, std::optional<base::Error> error)>;
  using PlayCompletion = std::function<void(std::optional<base::Error> error)>;

  static constexpr int kErrorFileNameNotExist = 1011;
  static constexpr int kErrorConversionFailed = 1014;
  static constexpr int kErrorRecordNotOver = 1028;
  static constexpr int kErrorRecordTooShort = 1029;
  static constexpr int kErrorRecordNotBegun = 1030;
  static constexpr int kErrorSessionActivation = 1038;
  // The session-switch codes.
  static constexpr int kCategoryAmbient = 0;
  static constexpr int kCategoryPlayback = 1;
  static constexpr int kCategoryRecord = 2;
  static constexpr const char* kChatBufferFolder = "Library/appdata/chatbuffer";

  static std::shared_ptr<VXCDDeviceManager> sharedInstance();

  std::weak_ptr<VXCDDeviceManagerDelegate> delegate() const { return delegate_; }
  void setDelegate(std::weak_ptr<VXCDDeviceManagerDelegate> delegate) { delegate_ = std::move(delegate); }

  // ---- Media
  // Records into <home>/Library/appdata/chatbuffer/<fileName> (as WAV). The completion
  // runs before the call returns: 1028 while a recording exists (also while its stop is
  // pending), 1011 for an empty name, 1038 when no recorder can be made, else none.
  void asyncStartRecordingWithFileName(const std::string& fileName, StartCompletion completion);
  // 1030 without a recording and 1029 under recordMinDuration() come before the call
  // returns (a too-short recording goes on for another second, then stops; its WAV stays).
  // Otherwise the WAV is converted to AMR beside it and deleted; the completion gets the
  // AMR path and the whole seconds — or 1014 and no path when no AMR file could be made,
  // the WAV then kept. Without a completion the recording stops and nothing else happens.
  void asyncStopRecordingWithCompletion(StopCompletion completion);
  void cancelCurrentRecording();
  bool isRecording() const;
  static double recordMinDuration() { return 1.0; }

  // Plays an AMR or WAV voice file through the WAV beside it (made from the AMR when
  // missing, and kept). A playback already running is stopped and its completion dropped.
  // The completion gets none at the end, 1011/1038/1040 from the player, or 1014 when no
  // WAV could be made.
  void asyncPlayingWithPath(const std::string& path, PlayCompletion completion);
  void stopPlaying();
  void stopPlayingWithChangeCategory(bool isChange);
  bool isPlaying() const;

  // Code 0 ambient, 1 playback, 2 record (others count as 0). Answers 1038 when the
  // activation failed; the category is then not stored.
  std::optional<base::Error> setupAudioSessionCategory(int category, bool isActive);
  // Whether the target file exists afterwards; false without trying when the source is missing.
  bool convertWAV(const std::string& wavPath, const std::string& amrPath);
  bool convertAMR(const std::string& amrPath, const std::string& wavPath);

  // ---- Microphone
  // The answer of the permission request as it stands when the request returns.
  bool vxCheckMicrophoneAvailability();
  // 0 to 1: 10^(0.05 × peak dB) of channel 0 of the running recording; 0 without one.
  double vxPeekRecorderVoiceMeter();

  // ---- ProximitySensor
  bool isSupportProximitySensor() const { return isSupportProximitySensor_; }
  bool isCloseToUser() const { return isCloseToUser_; }
  bool isProximitySensorEnabled() const;
  bool enableProximitySensor();
  bool disableProximitySensor();

  // ---- Remind
  // The system sound id played, 0 when the sound file is missing.
  std::uint32_t playNewMessageSound();
  void playVibration();

  // ---- state as stored, for tests
  const std::string& currentCategoryForTesting() const { return currentCategory_; }
  bool currentActiveForTesting() const { return currentActive_; }
  // Makes a fresh manager (sensor detection and registration again) and resets the
  // recorder and player utils.
  static void resetForTesting();

 private:
  VXCDDeviceManager() = default;
  void setUpProximitySensor();
  void registerNotifications();
  void unregisterNotifications();
  void sensorStateChanged(const base::Notification& notification);
  std::string chatBufferPath(const std::string& fileName) const;

  std::weak_ptr<VXCDDeviceManagerDelegate> delegate_;
  double recorderStartDate_ = 0;
  double recorderEndDate_ = 0;
  std::string currentCategory_;
  bool currentActive_ = false;
  bool isSupportProximitySensor_ = false;
  bool isCloseToUser_ = false;
  base::Subscription proximityObservation_;
};
