/*
 * Holds the process's one record of sound category, activation and microphone permission, all in
 * memory. Setters change it at once; a permission request also settles an undetermined permission,
 * and the test controls steer that answer and make activation fail.
 */
#include "Platform/media/AudioSession.hpp"

#include "Platform/base/RunLoop.hpp"

namespace media {

AudioSession& AudioSession::sharedInstance() {
  static auto* session = new AudioSession();  // process-wide, never destroyed
  return *session;
}

base::Status AudioSession::setCategory(Category category) {
  base::assertMainThread();
  if (category != category_) { ++categoryChanges_; }
  category_ = category;
  return base::Ok{};
}

base::Status AudioSession::setActive(bool active, int options) {
  base::assertMainThread();
  lastOptions_ = options;
  // A refusal leaves active_ as it was, though the options are already recorded.
  if (activationFails_) { return base::Error{kErrorActivation, "session activation refused"}; }
  active_ = active;
  return base::Ok{};
}

void AudioSession::requestRecordPermission(std::function<void(bool granted)> handler) {
  base::assertMainThread();
  if (!handler) { return; }
  if (permission_ != RecordPermission::undetermined) {
    handler(permission_ == RecordPermission::granted);
    return;
  }
  const bool answer = answerWhenAsked_;
  // Settled before the handler is posted, so a second request made meanwhile is answered inside
  // its own call, ahead of the first.
  permission_ = answer ? RecordPermission::granted : RecordPermission::denied;
  base::RunLoop::main().post([handler = std::move(handler), answer] { handler(answer); });
}

void AudioSession::setRecordPermissionForTesting(RecordPermission permission, bool answerWhenAsked) {
  permission_ = permission;
  answerWhenAsked_ = answerWhenAsked;
}

void AudioSession::resetForTesting() {
  *this = AudioSession();
}

std::string_view categoryName(AudioSession::Category category) {
  switch (category) {
    case AudioSession::Category::ambient:
      return "ambient";
    case AudioSession::Category::playback:
      return "playback";
    case AudioSession::Category::record:
      return "record";
    case AudioSession::Category::playAndRecord:
      return "playAndRecord";
  }
  // Reached only by a value outside the four enumerators.
  return "";
}

}  // namespace media
