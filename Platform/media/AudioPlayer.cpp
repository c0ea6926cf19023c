#include "Platform/media/AudioPlayer.hpp"

#include "Platform/base/RunLoop.hpp"

namespace media {

base::Result<std::shared_ptr<AudioPlayer>> AudioPlayer::create(std::string path) {
  auto wav = WavReader::open(path);
  if (!wav.ok()) { return wav.error(); }
  return std::shared_ptr<AudioPlayer>(new AudioPlayer(std::move(path), *wav.value()));
}

bool AudioPlayer::play() {
  base::assertMainThread();
  output_.reset();
  auto wav = WavReader::open(path_);
  if (!wav.ok()) { return false; }
  const PcmFormat format = wav.value()->format();
  // The stream is ours and dropped with us or by stop(), so its handler cannot outlive `this`.
  auto output = AudioBackend::current().openPlayback(format, std::move(wav.value()), [this] { ended(); });
  if (!output.ok()) { return false; }
  output_ = std::move(output.value());
  return true;
}

void AudioPlayer::stop() {
  base::assertMainThread();
  output_.reset();
}

void AudioPlayer::ended() {
  output_.reset();
  auto keep = shared_from_this();  // the delegate may drop its player
  if (auto delegate = delegate_.lock()) {
    if (truncated_) {
      delegate->audioPlayerDecodeErrorDidOccur(*this, base::Error{kErrorDamagedData, "sound data cut short"});
    } else {
      delegate->audioPlayerDidFinishPlaying(*this, true);
    }
  }
}

}  // namespace media
