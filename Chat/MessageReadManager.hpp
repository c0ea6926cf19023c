#pragma once

#include "Platform/kit/PhotoBrowser.hpp"
#include "Platform/ui/Image.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

class MessageModel;

namespace ui {
class NavigationController;
class Window;
}  // namespace ui

/// The one object through which the chat screen opens a chat picture full screen (a
/// photo browser presented over the whole app) and keeps track of the voice message that
/// plays: it toggles the models' playing state, marks a voice played (in its model and
/// in the message's stored extension) the first time it starts, and stops the device's
/// playback when the playing voice is tapped again. Main thread only.
class MessageReadManager : public ui::PhotoBrowserDataSource, public std::enable_shared_from_this<MessageReadManager> {
 public:
  // A picture at hand or the address of one.
  using ImageOrURL = std::variant<ui::ImagePtr, std::string>;
  // (previous model, current model); either may be null.
  using UpdateViewCompletion =
      std::function<void(const std::shared_ptr<MessageModel>& previous, const std::shared_ptr<MessageModel>& current)>;

  static std::shared_ptr<MessageReadManager> defaultManager();

  // Shows the pictures full screen, presented from the key window's root controller. An
  // empty list keeps the photos of the previous call; null images are left out.
  void showBrowserWithImages(const std::vector<ImageOrURL>& images);

  // A tap on a voice bubble. Not a voice: false, nothing changes and the completion is
  // not called. The playing voice: it stops (device playback too) and the answer is
  // false. Otherwise it becomes the playing one (the previous one stops) and is marked
  // played, and the answer is true: the caller plays its file. The completion gets the
  // model toggled before and the one playing now.
  bool prepareMessageAudioModel(const std::shared_ptr<MessageModel>& model,
                                const UpdateViewCompletion& completion = {});
  // Ends the playing state; the model that was playing, or null (also on a second call).
  std::shared_ptr<MessageModel> stopMessageAudioModel();

  // Made on first use.
  std::shared_ptr<ui::PhotoBrowser> photoBrowser();
  std::shared_ptr<ui::NavigationController> photoNavigationController();
  std::vector<ui::BrowserPhoto>& photos() { return photos_; }
  std::shared_ptr<ui::Window> keyWindow();
  const std::shared_ptr<MessageModel>& audioMessageModel() const { return audioMessageModel_; }

  long numberOfPhotosInPhotoBrowser(ui::PhotoBrowser& browser) override;
  std::optional<ui::BrowserPhoto> photoAtIndex(ui::PhotoBrowser& browser, long index) override;

 private:
  MessageReadManager() = default;

  std::shared_ptr<ui::PhotoBrowser> photoBrowser_;
  std::shared_ptr<ui::NavigationController> photoNavigationController_;
  std::vector<ui::BrowserPhoto> photos_;
  std::weak_ptr<ui::Window> keyWindow_;
  std::shared_ptr<MessageModel> audioMessageModel_;
};
