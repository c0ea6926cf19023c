#include "Platform/media/SdlAudioBackend.hpp"

#include "Platform/base/RunLoop.hpp"
#include "Platform/base/SharedLibrary.hpp"

#include <SDL2/SDL.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>

namespace media {

namespace {

// SDL2 is opened on first use: it and the desktop's window and sound stack behind it
// would otherwise load at every launch, and only a window or the real sound devices
// need them.
#define VRQ_SDL_FUNCTIONS_Audio(X) \
  X(SDL_AudioInit)                 \
  X(SDL_AudioQuit)                 \
  X(SDL_CloseAudioDevice)          \
  X(SDL_GetCurrentAudioDriver)     \
  X(SDL_GetError)                  \
  X(SDL_InitSubSystem)             \
  X(SDL_OpenAudioDevice)           \
  X(SDL_PauseAudioDevice)

struct SdlAudioLibrary {
#define VRQ_SDL_POINTER(name) decltype(&::name) name = nullptr;
  VRQ_SDL_FUNCTIONS_Audio(VRQ_SDL_POINTER)
#undef VRQ_SDL_POINTER
      bool loaded = true;
};

const SdlAudioLibrary& sdl() {
  static const SdlAudioLibrary* library = [] {
    auto* l = new SdlAudioLibrary;  // kept for the life of the process, as the library is
    auto opened = base::SharedLibrary::open("libSDL2-2.0.so.0");
#define VRQ_SDL_BIND(name) l->loaded = opened.bind(l->name, #name) && l->loaded;
    VRQ_SDL_FUNCTIONS_Audio(VRQ_SDL_BIND)
#undef VRQ_SDL_BIND
        return l;
  }();
  return *library;
}

// What the device thread and the main thread share for one stream. The device thread
// alone pulls the source (playback) or copies chunks out (capture); the main thread
// learns of both through postFromAnyThread, and `alive` (main-thread only) drops the
// posts that arrive after the stream was dropped.
struct StreamState {
  AudioBackend::SamplesHandler onSamples;
  std::function<void()> onFinished;
  std::unique_ptr<SampleSource> source;  // device thread only, once open
  std::vector<std::int16_t> buffer;      // device thread only
  std::uint64_t pulled = 0;              // device thread only
  std::atomic<bool> finishPosted{false};
  double latencySeconds = 0;
  std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};

void captureCallback(void* user, Uint8* stream, int len) {
  auto* state = static_cast<StreamState*>(user);
  std::vector<std::int16_t> chunk(size_t(len) / 2);
  std::memcpy(chunk.data(), stream, chunk.size() * 2);
  base::RunLoop::main().postFromAnyThread(
      [alive = std::weak_ptr<bool>(state->alive), handler = &state->onSamples, chunk = std::move(chunk)]() mutable {
        auto live = alive.lock();
        if (live && *live) { (*handler)(std::move(chunk)); }
      });
}

void playbackCallback(void* user, Uint8* stream, int len) {
  auto* state = static_cast<StreamState*>(user);
  const size_t want = size_t(len) / 2;
  // A buffer's worth (about 1 KB) from a file through stdio's buffer: short enough for the
  // device's thread, and the sound is never held whole.
  size_t have = 0;
  if (!state->finishPosted) {
    if (state->buffer.size() < want) { state->buffer.resize(want); }
    have = state->source->read(state->buffer.data(), want);
    std::memcpy(stream, state->buffer.data(), have * 2);
    state->pulled += have;
  }
  std::memset(stream + have * 2, 0, (want - have) * 2);
  const bool ended = have < want || state->pulled >= state->source->sampleCount();
  if (ended && !state->finishPosted.exchange(true)) {
    // The last samples are now in the device's buffer: finish once that has sounded.
    base::RunLoop::main().postFromAnyThread([alive = std::weak_ptr<bool>(state->alive), state] {
      auto live = alive.lock();
      if (!live || !*live) { return; }
      base::RunLoop::main().postDelayed(state->latencySeconds, [alive = std::weak_ptr<bool>(live), state] {
        auto stillLive = alive.lock();
        if (!stillLive || !*stillLive || !state->onFinished) { return; }
        auto finished = state->onFinished;  // the handler may drop the stream, and with it the state
        finished();
      });
    });
  }
}

class SdlStream : public AudioStream {
 public:
  SdlStream(SDL_AudioDeviceID device, std::unique_ptr<StreamState> state) : device_(device), state_(std::move(state)) {}
  ~SdlStream() override {
    *state_->alive = false;
    sdl().SDL_CloseAudioDevice(device_);  // waits for a running callback: the state outlives it
  }

 private:
  SDL_AudioDeviceID device_;
  std::unique_ptr<StreamState> state_;
};

class SdlAudioBackend : public AudioBackend {
 public:
  explicit SdlAudioBackend(std::string driver) : driver_(std::move(driver)) {}
  std::string name() const override { return "sdl:" + driver_; }

  base::Result<std::unique_ptr<AudioStream>> openCapture(PcmFormat format, SamplesHandler onSamples) override {
    auto state = std::make_unique<StreamState>();
    state->onSamples = std::move(onSamples);
    return open(format, /*capture=*/true, std::move(state));
  }

  base::Result<std::unique_ptr<AudioStream>> openPlayback(PcmFormat format, std::unique_ptr<SampleSource> source,
                                                          std::function<void()> onFinished) override {
    if (!source) { return base::Error{2, "no samples to play"}; }
    auto state = std::make_unique<StreamState>();
    state->source = std::move(source);
    state->onFinished = std::move(onFinished);
    return open(format, /*capture=*/false, std::move(state));
  }

 private:
  base::Result<std::unique_ptr<AudioStream>> open(PcmFormat format, bool capture, std::unique_ptr<StreamState> state) {
    SDL_AudioSpec want{};
    want.freq = format.sampleRate;
    want.format = AUDIO_S16SYS;
    want.channels = Uint8(format.channels);
    want.samples = 512;
    want.callback = capture ? captureCallback : playbackCallback;
    want.userdata = state.get();
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts to and from what the hardware wants.
    SDL_AudioDeviceID device = sdl().SDL_OpenAudioDevice(nullptr, capture ? 1 : 0, &want, &have, 0);
    if (device == 0) { return base::Error{1, sdl().SDL_GetError()}; }
    state->latencySeconds = double(have.samples) / have.freq;
    sdl().SDL_PauseAudioDevice(device, 0);
    return std::unique_ptr<AudioStream>(new SdlStream(device, std::move(state)));
  }

  std::string driver_;
};

bool canOpenPlayback() {
  SDL_AudioSpec want{};
  want.freq = 8000;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = 512;
  SDL_AudioDeviceID device = sdl().SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
  if (device == 0) { return false; }
  sdl().SDL_CloseAudioDevice(device);
  return true;
}

}  // namespace

std::shared_ptr<AudioBackend> openSdlAudioBackend() {
  if (!sdl().loaded) { return nullptr; }
  if (sdl().SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) { return nullptr; }
  if (!canOpenPlayback()) {
    // No sound card: SDL's audio starts but opening fails; its dummy driver keeps time.
    sdl().SDL_AudioQuit();
    if (sdl().SDL_AudioInit("dummy") != 0) { return nullptr; }
  }
  const char* driver = sdl().SDL_GetCurrentAudioDriver();
  return std::make_shared<SdlAudioBackend>(driver ? driver : "unknown");
}

}  // namespace media
