#pragma once

#include "Platform/base/Result.hpp"
#include "Platform/media/AudioPlayer.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>

/// The one voice player: plays a WAV file and reports its end once. Used through its
/// class methods; main thread only.
class VXAudioPlayerUtil : public media::AudioPlayerDelegate, public std::enable_shared_from_this<VXAudioPlayerUtil> {
 public:
  using Completion = std::function<void(std::optional<base::Error> error)>;

  static constexpr int kErrorFileNotExist = 1011;
  static constexpr int kErrorPlayerInit = 1038;
  static constexpr int kErrorPlayFailure = 1040;

  static std::shared_ptr<VXAudioPlayerUtil> sharedInstance();

  static bool isPlaying();
  // The playing file's path, or "" when nothing plays.
  static std::string playingFilePath();
  // Plays a WAV file. The completion (replacing a pending one, which is then never
  // called) gets none at the end, 1040 when the file's sound is damaged; 1011 for a
  // missing file and 1038 for a file that cannot be played come before the call returns.
  static void asyncPlayingWithPath(const std::string& path, Completion completion);
  // Stops at once; the pending completion is dropped unheard.
  static void stopCurrentPlaying();

  static void resetForTesting();

  void audioPlayerDidFinishPlaying(media::AudioPlayer& player, bool successfully) override;
  void audioPlayerDecodeErrorDidOccur(media::AudioPlayer& player, const base::Error& error) override;

 private:
  VXAudioPlayerUtil() = default;
  void fail(base::Error error);

  std::shared_ptr<media::AudioPlayer> player_;
  Completion completion_;
};
