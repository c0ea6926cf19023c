/*
 * Simulates playback with a clock reading and one delayed main-loop callback. While playing, the
 * time is position_ plus the clock time since startedAt_; otherwise position_ alone holds it. The
 * timer's expiry, a stop or an unreadable movie leads to finish().
 */
#include "Platform/media/MoviePlayer.hpp"

#include "Platform/base/Clock.hpp"

#include <algorithm>

namespace media {

std::shared_ptr<MoviePlayer> MoviePlayer::create(std::string contentPath) {
  return std::shared_ptr<MoviePlayer>(new MoviePlayer(std::move(contentPath)));
}

bool MoviePlayer::prepareToPlay() {
  base::assertMainThread();
  // A successful read is kept; a failed one is tried again on the next call.
  if (!info_.ok()) { info_ = readMovieInfo(contentPath_); }
  return info_.ok();
}

void MoviePlayer::play() {
  base::assertMainThread();
  if (state_ == State::playing) { return; }
  if (!prepareToPlay()) {
    base::RunLoop::main().post([weak = weak_from_this()] {
      if (auto self = weak.lock()) { self->finish(FinishReason::playbackError); }
    });
    return;
  }
  // After a natural end position_ equals the duration, so playing again starts over.
  if (position_ >= duration()) { position_ = 0; }
  state_ = State::playing;
  startedAt_ = base::Clock::current().now();
  // Paused at 12 s of 30, the timer gets the remaining 18 s.
  end_ = base::RunLoop::main().postDelayed(duration() - position_, [weak = weak_from_this()] {
    if (auto self = weak.lock()) {
      self->position_ = self->duration();
      self->state_ = State::stopped;
      self->finish(FinishReason::playbackEnded);
    }
  });
}

void MoviePlayer::pause() {
  base::assertMainThread();
  if (state_ != State::playing) { return; }
  // Must precede the state change: once not playing, currentPlaybackTime() returns the old
  // position_.
  position_ = currentPlaybackTime();
  end_.cancel();
  state_ = State::paused;
}

void MoviePlayer::stop() {
  base::assertMainThread();
  if (state_ == State::stopped) { return; }
  end_.cancel();
  state_ = State::stopped;
  position_ = 0;
  base::RunLoop::main().post([weak = weak_from_this()] {
    if (auto self = weak.lock()) { self->finish(FinishReason::userExited); }
  });
}

double MoviePlayer::currentPlaybackTime() const {
  if (state_ != State::playing) { return position_; }
  // Capped because the timer may fire late.
  return std::min(duration(), position_ + base::Clock::current().now() - startedAt_);
}

void MoviePlayer::finish(FinishReason reason) {
  auto handler = onFinish_;  // the handler may replace itself or drop the player
  if (handler) { handler(reason); }
}

}  // namespace media
