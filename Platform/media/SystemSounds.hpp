#pragma once

#include "Platform/base/Result.hpp"

#include <cstdint>
#include <functional>
#include <string>

namespace media {

/// Short alert sounds by id, and the vibration. Main thread only.
class SystemSounds {
 public:
  using SoundId = std::uint32_t;
  static constexpr SoundId kVibrate = 4095;

  SystemSounds() = delete;

  // Loads a sound file (WAV, CAF and what else the media libraries read) as a new sound;
  // an error when it cannot be read.
  static base::Result<SoundId> create(const std::string& path);
  // Runs once each time the sound has finished playing (on the main run loop); replaces
  // an earlier completion of the same id.
  static void addCompletion(SoundId id, std::function<void(SoundId)> completion);
  // Plays the sound, or vibrates for kVibrate (0.4 s); an unknown id does nothing.
  static void play(SoundId id);
  // Forgets the sound and its completion; playing it afterwards does nothing.
  static void dispose(SoundId id);

  static int vibrationCountForTesting();
  static bool existsForTesting(SoundId id);
};

}  // namespace media
