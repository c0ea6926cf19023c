/*
 * Plays the new-message sound and the vibration as system sounds, with a completion handler that
 * disposes of the id, so the manager stores none.
 */
#include "Chat/VXCDDeviceManager.hpp"
#include "Platform/base/Bundle.hpp"
#include "Platform/media/SystemSounds.hpp"

namespace {

constexpr const char* kChatServiceBundle = "ChatService.bundle";

void disposeWhenDone(media::SystemSounds::SoundId id) {
  media::SystemSounds::dispose(id);
}

}  // namespace

std::uint32_t VXCDDeviceManager::playNewMessageSound() {
  auto path = base::Bundle::pathForResource("in", "caf", kChatServiceBundle);
  if (!path) { return 0; }
  auto sound = media::SystemSounds::create(path->string());
  // A file that is found but cannot be loaded also answers 0.
  if (!sound.ok()) { return 0; }
  const auto id = sound.value();
  // Registered before playing, so that even a very short sound finds its handler in place.
  media::SystemSounds::addCompletion(id, disposeWhenDone);
  media::SystemSounds::play(id);
  return id;
}

void VXCDDeviceManager::playVibration() {
  media::SystemSounds::addCompletion(media::SystemSounds::kVibrate, disposeWhenDone);
  media::SystemSounds::play(media::SystemSounds::kVibrate);
}
