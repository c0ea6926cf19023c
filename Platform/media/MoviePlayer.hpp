#pragma once

#include "Platform/base/RunLoop.hpp"
#include "Platform/media/MovieExporter.hpp"

#include <functional>
#include <memory>
#include <string>

namespace media {

/// Plays a movie file on the app's clock: it runs for the movie's duration, then reports
/// the end. The picture is the poster frame a screen may show. Main thread only.
class MoviePlayer : public std::enable_shared_from_this<MoviePlayer> {
 public:
  enum class SourceType { unknown, file, streaming };
  enum class State { stopped, playing, paused };
  enum class FinishReason { playbackEnded, playbackError, userExited };

  static std::shared_ptr<MoviePlayer> create(std::string contentPath);

  const std::string& contentPath() const { return contentPath_; }
  void setMovieSourceType(SourceType type) { sourceType_ = type; }
  SourceType movieSourceType() const { return sourceType_; }
  // Reads the file; false (and a playback error on play) when it is not a movie.
  bool prepareToPlay();
  bool isPreparedToPlay() const { return info_.ok(); }
  double duration() const { return info_.ok() ? info_.value().duration : 0; }

  void play();
  void pause();
  // Stops and reports the end with userExited.
  void stop();
  State playbackState() const { return state_; }
  double currentPlaybackTime() const;

  // Runs once per end of playback, on the main run loop.
  void setFinishHandler(std::function<void(FinishReason)> handler) { onFinish_ = std::move(handler); }

 private:
  explicit MoviePlayer(std::string path) : contentPath_(std::move(path)), info_(base::Error{1, "not prepared"}) {}
  void finish(FinishReason reason);

  std::string contentPath_;
  SourceType sourceType_ = SourceType::unknown;
  base::Result<MovieInfo> info_;
  State state_ = State::stopped;
  double position_ = 0;   // seconds played before the current run
  double startedAt_ = 0;  // clock time of the current run
  base::CancelHandle end_;
  std::function<void(FinishReason)> onFinish_;
};

}  // namespace media
