/*
 * Records, converts and plays voice files, leaving the audio work to the recorder and player
 * utils. Stopping takes the longest path: the recorder hands over a WAV path, a worker encodes it
 * to an AMR file beside it, and the main run loop then switches the session back to ambient and
 * runs the completion. Playing goes the other way, from AMR to WAV, but converts on the calling
 * thread. Stop measures the length from the date that start stored, so the two must come in that
 * order.
 */
#include "Chat/VXAudioPlayerUtil.hpp"
#include "Chat/VXAudioRecorderUtil.hpp"
#include "Chat/VXCDDeviceManager.hpp"
#include "Chat/VXVoiceConverter.hpp"
#include "Platform/base/Clock.hpp"
#include "Platform/base/Files.hpp"
#include "Platform/base/Queues.hpp"
#include "Platform/base/RunLoop.hpp"

#include <filesystem>

namespace {

// Replaces the last extension and adds the dot itself: "a.1.wav" with "amr" gives "a.1.amr". A
// name without an extension gets one appended.
std::string withExtension(const std::string& path, const char* extension) {
  return std::filesystem::path(path).replace_extension(extension).string();
}

// Runs `task` on a worker, then `reply` on the main run loop. The one place voice work
// leaves the main thread: a minute of speech takes a noticeable time to encode.
void postTaskAndReply(std::function<void()> task, std::function<void()> reply) {
  // The closure is mutable so that the reply can be moved out of it and on to the main run loop.
  // The reply is posted after the task has returned, so it sees everything the task wrote.
  base::dispatchGlobal([task = std::move(task), reply = std::move(reply)]() mutable {
    task();
    base::RunLoop::main().postFromAnyThread(std::move(reply));
  });
}

// Answers false for a missing source even when a target from an earlier run exists.
bool convertIfPresent(const std::string& from, const std::string& to,
                      int (*convert)(const std::string&, const std::string&)) {
  if (!base::Files::exists(from)) { return false; }
  (void)convert(from, to);  // the answer is whether the file is there
  return base::Files::exists(to);
}

}  // namespace

std::string VXCDDeviceManager::chatBufferPath(const std::string& fileName) const {
  return base::Files::home().string() + "/" + kChatBufferFolder + "/" + fileName;
}

void VXCDDeviceManager::asyncStartRecordingWithFileName(const std::string& fileName, StartCompletion completion) {
  base::assertMainThread();
  // Checked before anything is changed: a second start would overwrite the start date and spoil
  // the length of the running recording.
  if (isRecording()) {
    if (completion) { completion(base::Error{kErrorRecordNotOver, "Record voice is not over yet"}); }
    return;
  }
  // An empty name would make the path end at the folder itself.
  if (fileName.empty()) {
    if (completion) { completion(base::Error{kErrorFileNameNotExist, "File name not exist"}); }
    return;
  }
  (void)setupAudioSessionCategory(kCategoryRecord, true);
  // Taken before the recorder is asked to start, so the measured length includes the time the
  // start takes.
  recorderStartDate_ = base::Clock::current().now();
  const std::string path = chatBufferPath(fileName);
  (void)base::Files::createDirectories(std::filesystem::path(path).parent_path());  // a failure shows at the recorder
  VXAudioRecorderUtil::asyncStartRecordingWithPreparePath(path, std::move(completion));
}

void VXCDDeviceManager::asyncStopRecordingWithCompletion(StopCompletion completion) {
  base::assertMainThread();
  if (completion && !isRecording()) {
    completion("", 0, base::Error{kErrorRecordNotBegun, "Recording has not yet begun"});
    return;
  }
  recorderEndDate_ = base::Clock::current().now();
  const double length = recorderEndDate_ - recorderStartDate_;
  // A tap of 0.6 s gets its error at once, while the recorder runs on for another 1.0 s and ends
  // at about 1.6 s.
  if (length < recordMinDuration()) {
    if (completion) { completion("", 0, base::Error{kErrorRecordTooShort, "Recording time is too short"}); }
    // The recording goes on for the minimum, so that a quick tap does not cut the device off.
    base::RunLoop::main().postDelayed(recordMinDuration(), [] {
      VXAudioRecorderUtil::asyncStopRecordingWithCompletion(
          [](const std::string&) { (void)sharedInstance()->setupAudioSessionCategory(kCategoryAmbient, false); });
    });
    return;
  }
  // Cuts the fraction, so 12.9 s is reported as 12. Lengths under one second were turned away
  // above, so the result is at least 1.
  const auto seconds = static_cast<long long>(length);
  // The callbacks below ask for sharedInstance() instead of capturing this, so they hold no
  // pointer to a manager that may be gone when they run.
  VXAudioRecorderUtil::asyncStopRecordingWithCompletion(
      [completion = std::move(completion), seconds](const std::string& recordPath) {
        if (!completion) { return; }
        if (recordPath.empty()) {  // the recorder ended unsuccessfully: nothing to hand over
          (void)sharedInstance()->setupAudioSessionCategory(kCategoryAmbient, false);
          return;
        }
        const std::string amrPath = withExtension(recordPath, "amr");
        // Carries the result from the worker to the reply. The worker writes it before the reply
        // is posted, and that order stands in for a lock.
        auto made = std::make_shared<bool>(false);
        postTaskAndReply(
            [recordPath, amrPath, made] {
              // Only the converter runs here: it touches the two files and nothing else.
              *made = convertIfPresent(recordPath, amrPath, &VXVoiceConverter::wavToAmr) &&
                      VXVoiceConverter::isAMRFile(amrPath) && base::Files::fileSize(amrPath).valueOr(0) > 6;
              // To pass, the AMR file must exist, have the right header and be larger than 6
              // bytes; a size that cannot be read counts as 0 and fails. The WAV is deleted after
              // these checks, so a failed conversion does not cost the recording.
              if (*made) {
                (void)base::Files::remove(recordPath);
              } else if (!base::Files::isDirectory(amrPath)) {
                (void)base::Files::remove(amrPath);  // a magic alone is no voice
              }
            },
            [completion, amrPath, seconds, made] {
              (void)sharedInstance()->setupAudioSessionCategory(kCategoryAmbient, false);
              // The session is already ambient here, so a completion that starts a playback at
              // once keeps the category it sets.
              if (*made) {
                completion(amrPath, seconds, std::nullopt);
              } else {
                completion("", 0, base::Error{kErrorConversionFailed, "File format conversion failed"});
              }
            });
      });
}

void VXCDDeviceManager::cancelCurrentRecording() {
  VXAudioRecorderUtil::cancelCurrentRecording();
}

bool VXCDDeviceManager::isRecording() const {
  return VXAudioRecorderUtil::isRecording();
}

void VXCDDeviceManager::asyncPlayingWithPath(const std::string& path, PlayCompletion completion) {
  base::assertMainThread();
  // A playback that is stopped drops its completion, which would have switched the session to
  // ambient. The session therefore still stands at playback and needs no switch.
  if (VXAudioPlayerUtil::isPlaying()) {
    VXAudioPlayerUtil::stopCurrentPlaying();
  } else {
    (void)setupAudioSessionCategory(kCategoryPlayback, true);
  }
  // For a WAV path this is the path itself, so the file is played directly. If that file is
  // missing, the conversion finds no source and the call ends with the conversion error.
  const std::string wavPath = withExtension(path, "wav");
  // A WAV left by an earlier playback spares the conversion.
  if (base::Files::exists(wavPath) || convertAMR(path, wavPath)) {
    VXAudioPlayerUtil::asyncPlayingWithPath(
        wavPath, [completion = std::move(completion)](std::optional<base::Error> error) {
          (void)sharedInstance()->setupAudioSessionCategory(kCategoryAmbient, false);
          if (completion) { completion(std::move(error)); }
        });
    return;
  }
  if (completion) { completion(base::Error{kErrorConversionFailed, "File format conversion failed"}); }
}

// Switches the session back itself, because the dropped completion of the stopped playback no
// longer does so.
void VXCDDeviceManager::stopPlaying() {
  VXAudioPlayerUtil::stopCurrentPlaying();
  (void)setupAudioSessionCategory(kCategoryAmbient, false);
}

// With false the session keeps its category and stays active, and switching it is left to the
// caller.
void VXCDDeviceManager::stopPlayingWithChangeCategory(bool isChange) {
  VXAudioPlayerUtil::stopCurrentPlaying();
  if (isChange) { (void)setupAudioSessionCategory(kCategoryAmbient, false); }
}

bool VXCDDeviceManager::isPlaying() const {
  return VXAudioPlayerUtil::isPlaying();
}

std::optional<base::Error> VXCDDeviceManager::setupAudioSessionCategory(int category, bool isActive) {
  base::assertMainThread();
  bool activityChanges = false;
  if (isActive != currentActive_) {
    currentActive_ = isActive;
    activityChanges = true;
  }
  auto platformCategory = category == kCategoryRecord     ? media::AudioSession::Category::record
                          : category == kCategoryPlayback ? media::AudioSession::Category::playback
                                                          : media::AudioSession::Category::ambient;
  const std::string name(media::categoryName(platformCategory));
  auto& session = media::AudioSession::sharedInstance();
  // Compares names, not codes, so two codes that both fall back to ambient do not cause a second
  // switch.
  if (currentCategory_ != name) { (void)session.setCategory(platformCategory); }  // its failure is of no use to callers
  // Comes after the category, so that the session becomes active with the new one already
  // requested.
  if (activityChanges) {
    auto activated = session.setActive(isActive, media::AudioSession::kNotifyOthersOnDeactivation);
    if (!activated.ok()) { return base::Error{kErrorSessionActivation, "Failed to activate the audio session"}; }
  }
  // Not reached after a failed activation. The old name then stays, and the next call for the new
  // category sets it again.
  currentCategory_ = name;
  return std::nullopt;
}

bool VXCDDeviceManager::convertWAV(const std::string& wavPath, const std::string& amrPath) {
  return convertIfPresent(wavPath, amrPath, &VXVoiceConverter::wavToAmr);
}

bool VXCDDeviceManager::convertAMR(const std::string& amrPath, const std::string& wavPath) {
  return convertIfPresent(amrPath, wavPath, &VXVoiceConverter::amrToWav);
}
