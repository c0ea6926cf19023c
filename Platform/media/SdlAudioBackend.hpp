#pragma once

#include "Platform/media/AudioBackend.hpp"

#include <memory>

namespace media {

// SDL2's audio devices: the system's default microphone and speaker, or SDL's "dummy"
// driver (silence in real time) when the machine has no sound device. Nothing when
// SDL's audio cannot start at all. Call once, on the main thread.
std::shared_ptr<AudioBackend> openSdlAudioBackend();

}  // namespace media
