#pragma once

#include "Platform/base/Result.hpp"

#include <functional>
#include <string_view>

namespace media {

/// The process's shared audio session: what the app means to do with sound (category),
/// whether it holds the sound now (active), and the user's microphone permission.
/// Main thread only.
class AudioSession {
 public:
  enum class Category { ambient, playback, record, playAndRecord };
  enum class RecordPermission { undetermined, granted, denied };
  // Deactivation option: tell other audio users they may resume.
  static constexpr int kNotifyOthersOnDeactivation = 1;
  static constexpr int kErrorActivation = 1;

  static AudioSession& sharedInstance();

  Category category() const { return category_; }
  base::Status setCategory(Category category);
  bool isActive() const { return active_; }
  base::Status setActive(bool active, int options = 0);
  int lastActivationOptions() const { return lastOptions_; }

  // Asks for the microphone. Once the user has decided, the handler runs inside the call
  // with the decision; while undetermined the person is asked, and the handler runs
  // later on the main run loop (granted: a desktop has no dialog, so the answer is yes
  // unless a test set another).
  void requestRecordPermission(std::function<void(bool granted)> handler);
  RecordPermission recordPermission() const { return permission_; }

  // ---- test controls
  void setRecordPermissionForTesting(RecordPermission permission, bool answerWhenAsked = true);
  void setActivationFailsForTesting(bool fails) { activationFails_ = fails; }
  int categoryChangesForTesting() const { return categoryChanges_; }
  // Ambient, inactive, permission granted, activation succeeding.
  void resetForTesting();

 private:
  AudioSession() = default;
  Category category_ = Category::ambient;
  bool active_ = false;
  int lastOptions_ = 0;
  RecordPermission permission_ = RecordPermission::granted;
  bool answerWhenAsked_ = true;
  bool activationFails_ = false;
  int categoryChanges_ = 0;
};

std::string_view categoryName(AudioSession::Category category);

}  // namespace media
