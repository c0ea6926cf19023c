#pragma once

#include "Chat/UIResponder+Router.hpp"
#include "Chat/VXCDDeviceManager.hpp"

#include <memory>
#include <string>

class ChatViewController;
class MessageModel;

namespace media {
class MoviePlayer;
}  // namespace media

/// The chat screen's media: it fetches the thumbnails and voices its rows show, opens
/// what a tapped bubble holds (a link, the whole of a text cut short, a voice, a picture,
/// a location, a video), plays
/// voices with the proximity sensor switching speaker and receiver, and plays movies.
/// Opening a picture, voice or video acknowledges it as read. Main thread only.
class ChatMedia : public VXCDDeviceManagerDelegate, public std::enable_shared_from_this<ChatMedia> {
 public:
  static std::shared_ptr<ChatMedia> create(std::weak_ptr<ChatViewController> screen);
  // Stops the voice playing and the proximity sensor.
  ~ChatMedia() override;

  // Takes the device manager's proximity reports. Once, when the view loads.
  void install();
  bool isPlayingAudio() const { return isPlayingAudio_; }

  // Fetches what the row shows and lacks: a picture's or video's thumbnail (the row is
  // rebuilt with it), a voice's file.
  void downloadMessageAttachments(const std::shared_ptr<MessageModel>& model);
  // A tap passed up from a bubble: links, cut texts, voices, images, locations and videos;
  // other names are ignored.
  void bubbleEventWithName(const std::string& name, const RouterUserInfo& userInfo);
  void chatTextCellUrlPressed(const std::string& url);
  // The whole text on a screen of its own.
  void chatTextCellFullTextPressed(const std::shared_ptr<MessageModel>& model);
  void chatAudioCellBubblePressed(const std::shared_ptr<MessageModel>& model);
  void chatImageCellBubblePressed(const std::shared_ptr<MessageModel>& model);
  void chatLocationCellBubblePressed(const std::shared_ptr<MessageModel>& model);
  void chatVideoCellPressed(const std::shared_ptr<MessageModel>& model);
  void playVideoWithVideoPath(const std::string& path);
  // Ends the voice playing (its row shows it a turn later) and gives up the proximity reports.
  void stopAudioPlayingWithChangeCategory(bool isChange);
  void didInterruptionRecordAudio();
  void proximitySensorChanged(bool isCloseToUser) override;

 private:
  explicit ChatMedia(std::weak_ptr<ChatViewController> screen) : screen_(std::move(screen)) {}
  void fetchThumbnailAndRebuild(const std::shared_ptr<MessageModel>& model);
  void showImageAtPath(const std::string& path);

  std::weak_ptr<ChatViewController> screen_;
  std::shared_ptr<media::MoviePlayer> moviePlayer_;
  bool isPlayingAudio_ = false;
};
