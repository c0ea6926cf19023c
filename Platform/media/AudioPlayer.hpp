#pragma once

#include "Platform/base/Result.hpp"
#include "Platform/media/AudioBackend.hpp"
#include "Platform/media/WavFile.hpp"

#include <memory>
#include <string>

namespace media {

class AudioPlayer;

/// What a player tells its delegate, on the main run loop.
class AudioPlayerDelegate {
 public:
  virtual ~AudioPlayerDelegate() = default;
  virtual void audioPlayerDidFinishPlaying(AudioPlayer& /*player*/, bool /*successfully*/) {}
  // The file's sound data is damaged (its data runs out before its header says); what
  // was sound has played and no finish follows.
  virtual void audioPlayerDecodeErrorDidOccur(AudioPlayer& /*player*/, const base::Error& /*error*/) {}
};

/// Plays one WAV file through the current audio backend, streaming it from the file (a
/// voice message of an hour is 58 MB of samples). Main thread only.
class AudioPlayer : public std::enable_shared_from_this<AudioPlayer> {
 public:
  static constexpr int kErrorDamagedData = 1;

  // Reads the file's header; an error when it is missing or not a PCM WAV.
  static base::Result<std::shared_ptr<AudioPlayer>> create(std::string path);

  void setDelegate(std::weak_ptr<AudioPlayerDelegate> delegate) { delegate_ = std::move(delegate); }
  const std::string& path() const { return path_; }
  double duration() const { return duration_; }

  bool prepareToPlay() { return true; }  // the header is read by create()
  // Starts from the beginning; false when no output device could be opened or the file
  // can no longer be read.
  bool play();
  // Stops at once; no event follows.
  void stop();
  bool isPlaying() const { return output_ != nullptr; }

 private:
  AudioPlayer(std::string path, const WavReader& wav)
      : path_(std::move(path)), duration_(wav.duration()), truncated_(wav.truncated()) {}
  void ended();

  std::string path_;
  double duration_;
  bool truncated_;
  std::unique_ptr<AudioStream> output_;
  std::weak_ptr<AudioPlayerDelegate> delegate_;
};

}  // namespace media
