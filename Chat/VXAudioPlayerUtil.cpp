/*
 * Plays one voice file at a time through a process-wide instance that holds the current player and
 * its pending completion. A play request first silences the previous player, then stores the new
 * completion, so every failure on the way can be reported through fail(). Once playback has
 * started, the delegate callbacks end it: they drop the player, then run the completion.
 */
#include "Chat/VXAudioPlayerUtil.hpp"

#include "Platform/base/Files.hpp"
#include "Platform/base/RunLoop.hpp"

std::shared_ptr<VXAudioPlayerUtil> VXAudioPlayerUtil::sharedInstance() {
  static auto* instance = new std::shared_ptr<VXAudioPlayerUtil>(new VXAudioPlayerUtil());  // never destroyed
  return *instance;
}

// True while a player is held, whereas playingFilePath also asks the player itself whether it is
// playing.
bool VXAudioPlayerUtil::isPlaying() {
  return sharedInstance()->player_ != nullptr;
}

std::string VXAudioPlayerUtil::playingFilePath() {
  auto& player = sharedInstance()->player_;
  return player && player->isPlaying() ? player->path() : std::string();
}

void VXAudioPlayerUtil::asyncPlayingWithPath(const std::string& path, Completion completion) {
  base::assertMainThread();
  auto self = sharedInstance();
  if (self->player_) {  // a new play replaces the old one, whose completion is not called
    self->player_->setDelegate({});
    self->player_->stop();
    self->player_.reset();
  }
  self->completion_ = std::move(completion);
  // Checked after the old player is gone, so a missing file still ends the earlier playback.
  if (!base::Files::exists(path)) {
    self->fail({kErrorFileNotExist, "File path not exist"});
    return;
  }
  auto made = media::AudioPlayer::create(path);
  if (!made.ok()) {
    self->fail({kErrorPlayerInit, "Failed to initialize AVAudioPlayer"});
    return;
  }
  self->player_ = made.value();
  self->player_->setDelegate(self);
  self->player_->prepareToPlay();
  if (!self->player_->play()) {
    // No speaker to play on: reported like a player that cannot go on.
    self->player_->setDelegate({});
    self->player_.reset();
    self->fail({kErrorPlayFailure, "Play failure"});
  }
}

void VXAudioPlayerUtil::stopCurrentPlaying() {
  base::assertMainThread();
  auto self = sharedInstance();
  if (self->player_) {
    self->player_->setDelegate({});
    self->player_->stop();
  }
  self->player_.reset();
  self->completion_ = nullptr;
}

void VXAudioPlayerUtil::resetForTesting() {
  stopCurrentPlaying();
}

// Empties the member before calling out, because a moved-from std::function has an unspecified
// state and the completion may store a new one by starting another play.
void VXAudioPlayerUtil::fail(base::Error error) {
  auto completion = std::move(completion_);
  completion_ = nullptr;
  if (completion) { completion(std::move(error)); }
}

void VXAudioPlayerUtil::audioPlayerDidFinishPlaying(media::AudioPlayer& player, bool /*successfully*/) {
  if (&player != player_.get()) { return; }
  player.setDelegate({});
  // Keeps the player alive until this callback returns, since the reference passed in may depend
  // on player_ for its lifetime.
  auto keep = std::move(player_);
  player_.reset();
  // Cleared before the call: the completion may start the next playback.
  auto completion = std::move(completion_);
  completion_ = nullptr;
  if (completion) { completion(std::nullopt); }
}

void VXAudioPlayerUtil::audioPlayerDecodeErrorDidOccur(media::AudioPlayer& player, const base::Error& /*error*/) {
  if (&player != player_.get()) { return; }
  player.setDelegate({});
  auto keep = std::move(player_);
  player_.reset();
  fail({kErrorPlayFailure, "Play failure"});
}
