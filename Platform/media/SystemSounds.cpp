/*
 * Keeps a process-wide table of short sounds by id and plays them through the current audio
 * backend. Loading puts the samples in the table under a fresh id, and playing opens a new stream
 * over those shared samples. The stream's callback posts to the main run loop, where the id is
 * looked up again and its completion runs; a vibration reaches the same point through a timer. The
 * table has no lock, so it relies on staying on the main thread.
 */
#include "Platform/media/SystemSounds.hpp"

#include "Platform/base/RunLoop.hpp"
#include "Platform/media/AudioBackend.hpp"
#include "Platform/media/MovieExporter.hpp"
#include "Platform/media/WavFile.hpp"

#include <map>
#include <memory>

namespace media {

namespace {

constexpr double kVibrationSeconds = 0.4;

struct Sound {
  std::shared_ptr<const WavData> wav;  // none for the vibration
  std::function<void(SystemSounds::SoundId)> completion;
  std::vector<std::unique_ptr<AudioStream>> playing;
};

struct Registry {
  std::map<SystemSounds::SoundId, Sound> sounds;
  // One above kVibrate (4095), so a created sound does not take the vibration's id.
  SystemSounds::SoundId nextId = 4096;
  int vibrations = 0;
};

Registry& registry() {
  static auto* r = new Registry();  // process-wide, never destroyed
  return *r;
}

void finished(SystemSounds::SoundId id) {
  auto& sounds = registry().sounds;
  auto it = sounds.find(id);
  if (it == sounds.end()) { return; }
  // A copy, because erasing the entry would otherwise destroy the function while it runs.
  auto completion = it->second.completion;  // may dispose the sound
  if (completion) { completion(id); }
}

}  // namespace

base::Result<SystemSounds::SoundId> SystemSounds::create(const std::string& path) {
  base::assertMainThread();
  auto wav = readWavFile(path);
  if (!wav.ok()) { wav = decodeSoundFile(path); }  // alert sounds often come as CAF
  if (!wav.ok()) { return wav.error(); }
  auto& r = registry();
  SoundId id = r.nextId++;
  r.sounds[id].wav = std::make_shared<const WavData>(std::move(wav.value()));
  return id;
}

void SystemSounds::addCompletion(SoundId id, std::function<void(SoundId)> completion) {
  base::assertMainThread();
  auto& sounds = registry().sounds;
  // create() never hands out kVibrate, so its entry is made here to hold the completion.
  if (id == kVibrate) { sounds[id]; }
  auto it = sounds.find(id);
  if (it != sounds.end()) { it->second.completion = std::move(completion); }
}

void SystemSounds::play(SoundId id) {
  base::assertMainThread();
  auto& r = registry();
  if (id == kVibrate) {
    ++r.vibrations;
    base::RunLoop::main().postDelayed(kVibrationSeconds, [id] { finished(id); });
    return;
  }
  auto it = r.sounds.find(id);
  if (it == r.sounds.end()) { return; }
  const auto& wav = it->second.wav;
  // The pointer aims at the samples but shares ownership of the whole WavData: nothing is copied,
  // and dispose cannot free samples a source still holds. The callback carries only the id, so a
  // sound disposed in the meantime is simply not found.
  auto stream = AudioBackend::current().openPlayback(
      wav->format, SampleSource::ofSamples(std::shared_ptr<const std::vector<std::int16_t>>(wav, &wav->samples)),
      [id] { base::RunLoop::main().post([id] { finished(id); }); });
  if (stream.ok()) { it->second.playing.push_back(std::move(stream.value())); }
}

void SystemSounds::dispose(SoundId id) {
  base::assertMainThread();
  auto& sounds = registry().sounds;
  auto it = sounds.find(id);
  if (it == sounds.end()) { return; }
  // Streams are let go on the next turn: dispose may run inside one of their callbacks.
  auto streams = std::make_shared<std::vector<std::unique_ptr<AudioStream>>>(std::move(it->second.playing));
  sounds.erase(it);
  base::RunLoop::main().post([streams] {});
}

int SystemSounds::vibrationCountForTesting() {
  return registry().vibrations;
}

bool SystemSounds::existsForTesting(SoundId id) {
  return registry().sounds.count(id) > 0;
}

}  // namespace media
