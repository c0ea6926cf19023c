/*
 * Answers taps on chat bubbles, fetches their attachments, and plays voice and video.
 * bubbleEventWithName() picks a handler by event name; the image and video handlers show a file
 * that is already there, or fetch it and show it from the callback. The screen is held weakly, and
 * fetch callbacks give up once it is gone. Voice playback runs through the shared device and read
 * managers, so its state outlasts a single call. install() makes this object the device manager's
 * delegate and stopAudioPlayingWithChangeCategory() removes it, so install() is needed again
 * afterwards.
 */
#include "Chat/ChatMedia.hpp"

#include "Chat/ChatComposer.hpp"
#include "Chat/ChatFullTextViewController.hpp"
#include "Chat/ChatReadReceipts.hpp"
#include "Chat/ChatRowsModel.hpp"
#include "Chat/ChatServiceAccess.hpp"
#include "Chat/ChatViewController.hpp"
#include "Chat/LocationViewController.hpp"
#include "Chat/MessageModel.hpp"
#include "Chat/MessageReadManager.hpp"
#include "Chat/VXChatBaseBubbleView.hpp"
#include "Platform/base/Bundle.hpp"
#include "Platform/base/RunLoop.hpp"
#include "Platform/media/AudioSession.hpp"
#include "Platform/media/MoviePlayer.hpp"
#include "Platform/sdk/ChatClient.hpp"
#include "Platform/sdk/ChatConversation.hpp"
#include "Platform/ui/Application.hpp"
#include "Platform/ui/Color.hpp"
#include "Platform/ui/NavigationController.hpp"
#include "Widgets/AlertUtils.hpp"

#include <utility>

namespace {

std::string text(std::string_view key) {
  return base::Bundle::localizedString(key);
}

// The file of the message's first body, else the one the model knows.
std::string localPathOf(const sdk::ChatBody& body, const MessageModel& model) {
  return body.localPath.empty() ? model.localPath() : body.localPath;
}

}  // namespace

std::shared_ptr<ChatMedia> ChatMedia::create(std::weak_ptr<ChatViewController> screen) {
  return std::shared_ptr<ChatMedia>(new ChatMedia(std::move(screen)));
}

// The device manager is shared, so sound and sensor would otherwise carry on after this object is
// gone.
ChatMedia::~ChatMedia() {
  auto device = VXCDDeviceManager::sharedInstance();
  device->stopPlaying();
  device->disableProximitySensor();
}

void ChatMedia::install() {
  // weak_from_this() is empty until a shared_ptr owns the object, so this cannot move into the
  // constructor.
  VXCDDeviceManager::sharedInstance()->setDelegate(weak_from_this());
}

// ---------------------------------------------------------------- downloads

void ChatMedia::downloadMessageAttachments(const std::shared_ptr<MessageModel>& model) {
  // Images and videos get just their thumbnail here, the full file waiting for a tap; a voice
  // message is fetched whole.
  auto client = ChatServiceAccess::client();
  if (!model || !model->message() || !client) { return; }
  const sdk::ChatBody* body = model->message()->firstBody();
  if (!body) { return; }
  if (body->kind == sdk::ChatBodyKind::Image || body->kind == sdk::ChatBodyKind::Video) {
    if (body->thumbnailState != sdk::AttachmentState::Done) { fetchThumbnailAndRebuild(model); }
  } else if (body->kind == sdk::ChatBodyKind::Voice) {
    if (body->attachmentState != sdk::AttachmentState::Done) {
      // Nothing waits for the result: a later tap reads the outcome from the body's
      // attachmentState.
      client->fetchAttachment(model->message(), [](const auto&) {});
    }
  }
}

void ChatMedia::fetchThumbnailAndRebuild(const std::shared_ptr<MessageModel>& model) {
  auto client = ChatServiceAccess::client();
  if (!client) { return; }
  client->fetchThumbnail(model->message(), [weak = screen_](const auto& result) {
    auto screen = weak.lock();
    // Checked before the result, so a failure that arrives after the chat has closed shows no
    // hint.
    if (!screen) { return; }
    if (!result.ok()) {
      AlertUtils::showHint(text("message.thumImageFail"));
      return;
    }
    screen->reloadTableViewDataWithMessage(result.value());
  });
}

// ---------------------------------------------------------------- taps on the bubbles

void ChatMedia::bubbleEventWithName(const std::string& name, const RouterUserInfo& userInfo) {
  // Stays null when the event carries no message; each handler that takes a model checks for that.
  // An event name not matched below is ignored.
  std::shared_ptr<MessageModel> model;
  if (auto found = Router::userInfoValue<std::shared_ptr<MessageModel>>(userInfo, kRouterEventMessageKey)) {
    model = *found;
  }
  if (name == kRouterEventTextURLTapEventName) {
    auto url = Router::userInfoValue<std::string>(userInfo, kRouterEventURLKey);
    chatTextCellUrlPressed(url ? *url : std::string());
  } else if (name == kRouterEventTextFullTapEventName) {
    chatTextCellFullTextPressed(model);
  } else if (name == kRouterEventAudioBubbleTapEventName) {
    chatAudioCellBubblePressed(model);
  } else if (name == kRouterEventImageBubbleTapEventName) {
    chatImageCellBubblePressed(model);
  } else if (name == kRouterEventLocationBubbleTapEventName) {
    chatLocationCellBubblePressed(model);
  } else if (name == kRouterEventChatCellVideoTapEventName) {
    chatVideoCellPressed(model);
  }
}

void ChatMedia::chatTextCellUrlPressed(const std::string& url) {
  if (url.empty()) { return; }
  if (auto app = ui::Application::sharedApplication()) { app->openURL(url); }
}

void ChatMedia::chatTextCellFullTextPressed(const std::shared_ptr<MessageModel>& model) {
  auto screen = screen_.lock();
  auto nav = screen ? screen->navigationController() : nullptr;
  if (!model || !nav) { return; }
  // Cleared before another screen covers the chat, as the location, image and video paths do too.
  screen->setIsScrollToBottom(false);
  nav->pushViewController(ChatFullTextViewController::create(model->content()), /*animated=*/true);
}

void ChatMedia::chatAudioCellBubblePressed(const std::shared_ptr<MessageModel>& model) {
  auto client = ChatServiceAccess::client();
  auto screen = screen_.lock();
  if (!model || !model->message() || !client || !screen) { return; }
  const sdk::ChatBody* body = model->message()->firstBody();
  if (!body) { return; }
  // A failed download is started again, but this tap plays nothing: the user has to tap once more
  // when the file is there.
  if (body->attachmentState == sdk::AttachmentState::Failed) {
    AlertUtils::showHint(text("message.downloadingAudio"));
    client->fetchAttachment(model->message(), [](const auto&) {});
    return;
  }
  if (body->attachmentState == sdk::AttachmentState::Downloading) {
    AlertUtils::showHint(text("message.downloadingAudio"));
    return;
  }
  if (model->type() != sdk::ChatBodyKind::Voice) { return; }
  screen->receipts()->acknowledge({model->message()}, /*read=*/true);
  // Weak, so that the callback handed to the manager does not keep the rows alive after the chat
  // closes.
  std::weak_ptr<ChatRowsModel> rows = screen->rows();
  const bool play = MessageReadManager::defaultManager()->prepareMessageAudioModel(
      model, [rows](const std::shared_ptr<MessageModel>& previous, const std::shared_ptr<MessageModel>& current) {
        auto shown = rows.lock();
        if (shown && (previous || current)) { shown->refreshAll(); }
      });
  // Set before the sensor is enabled, because proximitySensorChanged() switches the sensor off
  // when it finds this false.
  isPlayingAudio_ = play;
  if (!play) { return; }
  auto device = VXCDDeviceManager::sharedInstance();
  device->enableProximitySensor();
  // The completion ignores its error, so a playback that fails is tidied up like one that ends.
  device->asyncPlayingWithPath(body->localPath, [weak = weak_from_this()](std::optional<base::Error>) {
    MessageReadManager::defaultManager()->stopMessageAudioModel();
    // The manager's state is cleared before this is posted, so the refresh redraws rows that no
    // longer count as playing. The row and sensor work is left to the main loop.
    base::RunLoop::main().post([weak] {
      auto self = weak.lock();
      auto screen = self ? self->screen_.lock() : nullptr;
      if (!screen) { return; }
      screen->rows()->refreshAll();
      self->isPlayingAudio_ = false;
      VXCDDeviceManager::sharedInstance()->disableProximitySensor();
    });
  });
}

void ChatMedia::showImageAtPath(const std::string& path) {
  auto image = ui::Image::fromFile(path);
  if (auto screen = screen_.lock()) { screen->setIsScrollToBottom(false); }
  // A file that does not load as an image opens no browser.
  if (image.ok() && image.value()) {
    MessageReadManager::defaultManager()->showBrowserWithImages({MessageReadManager::ImageOrURL(image.value())});
  }
}

void ChatMedia::chatImageCellBubblePressed(const std::shared_ptr<MessageModel>& model) {
  auto client = ChatServiceAccess::client();
  auto screen = screen_.lock();
  if (!model || !model->message() || !client || !screen) { return; }
  const sdk::ChatBody* body = model->message()->firstBody();
  if (!body) { return; }
  // A video reaches this handler just to have a missing thumbnail fetched; playing it belongs to
  // chatVideoCellPressed().
  if (body->kind == sdk::ChatBodyKind::Video && body->thumbnailState != sdk::AttachmentState::Done) {
    fetchThumbnailAndRebuild(model);
    return;
  }
  if (body->kind != sdk::ChatBodyKind::Image) { return; }
  // Without a thumbnail the tap fetches that alone, so opening the full image takes another tap.
  if (body->thumbnailState != sdk::AttachmentState::Done) {
    fetchThumbnailAndRebuild(model);
    return;
  }
  if (body->attachmentState == sdk::AttachmentState::Done) {
    screen->receipts()->acknowledge({model->message()}, /*read=*/true);
    const std::string path = localPathOf(*body, *model);
    // A finished download with no known path falls through to the fetch below.
    if (!path.empty()) {
      showImageAtPath(path);
      return;
    }
  }
  AlertUtils::showHudInView(*screen, screen->view(), text("message.downloadingImage"));
  // The model is captured by value because its localPath() is the fallback when the fetched body
  // names no file.
  client->fetchAttachment(model->message(), [weak = weak_from_this(), model](const auto& result) {
    auto self = weak.lock();
    auto screen = self ? self->screen_.lock() : nullptr;
    if (!screen) { return; }
    // Hidden before the result is looked at, so success and failure both remove it.
    AlertUtils::hideHud(*screen);
    // Left empty both by a failed fetch and by one that yields no file, so a single check covers
    // the two.
    std::string path;
    if (result.ok()) {
      screen->receipts()->acknowledge({result.value()}, /*read=*/true);
      const sdk::ChatBody* fetched = result.value()->firstBody();
      path = fetched ? localPathOf(*fetched, *model) : model->localPath();
    }
    if (path.empty()) {
      AlertUtils::showHint(text("message.imageFail"));
      return;
    }
    self->showImageAtPath(path);
  });
}

void ChatMedia::chatLocationCellBubblePressed(const std::shared_ptr<MessageModel>& model) {
  auto screen = screen_.lock();
  if (!model || !screen) { return; }
  screen->setIsScrollToBottom(false);
  // The coordinates are already in the model, so this handler needs neither the client nor a
  // download.
  auto location = LocationViewController::createWithLocation(geo::Coordinate{model->latitude(), model->longitude()});
  if (auto nav = screen->navigationController()) { nav->pushViewController(location, /*animated=*/true); }
}

void ChatMedia::chatVideoCellPressed(const std::shared_ptr<MessageModel>& model) {
  auto client = ChatServiceAccess::client();
  auto screen = screen_.lock();
  if (!model || !model->message() || !client || !screen) { return; }
  const sdk::ChatBody* body = model->message()->firstBody();
  if (!body) { return; }
  const std::string path = localPathOf(*body, *model);
  // Both are needed: a path can be known before the download is done, and a finished body may name
  // no file.
  if (body->attachmentState == sdk::AttachmentState::Done && !path.empty()) {
    screen->receipts()->acknowledge({model->message()}, /*read=*/true);
    playVideoWithVideoPath(path);
    return;
  }
  AlertUtils::showHudInView(*screen, screen->view(), text("message.downloadingVideo"));
  client->fetchAttachment(model->message(), [weak = weak_from_this(), model](const auto& result) {
    auto self = weak.lock();
    auto screen = self ? self->screen_.lock() : nullptr;
    if (!screen) { return; }
    AlertUtils::hideHud(*screen);
    if (!result.ok()) {
      AlertUtils::showHint(text("message.videoFail"));
      return;
    }
    // Acknowledged as read after the file has arrived, so a failed download sends no read receipt
    // from this tap.
    screen->receipts()->acknowledge({result.value()}, /*read=*/true);
    const sdk::ChatBody* fetched = result.value()->firstBody();
    const std::string local = fetched ? localPathOf(*fetched, *model) : model->localPath();
    if (!local.empty()) { self->playVideoWithVideoPath(local); }
  });
}

void ChatMedia::playVideoWithVideoPath(const std::string& path) {
  auto screen = screen_.lock();
  if (!screen) { return; }
  screen->setIsScrollToBottom(false);
  // Held in a member so that playback survives this function's return; the next video replaces it.
  moviePlayer_ = media::MoviePlayer::create(path);
  moviePlayer_->prepareToPlay();
  moviePlayer_->setMovieSourceType(media::MoviePlayer::SourceType::file);
  auto player = ui::ViewController::create();
  player->view()->setBackgroundColor(ui::Color::black());
  player->view()->setAccessibilityIdentifier("moviePlayer");
  // The finish handler is kept by moviePlayer_, which this object owns, so a strong pointer would
  // hold the dismissed controller until the next video.
  std::weak_ptr<ui::ViewController> weakPlayer = player;
  moviePlayer_->setFinishHandler([weakPlayer](media::MoviePlayer::FinishReason) {
    if (auto shown = weakPlayer.lock()) { shown->dismissViewControllerAnimated(true); }
  });
  // Presented before playback starts, so the finish handler has a screen to dismiss even for a
  // very short film.
  screen->presentViewController(player, /*animated=*/true);
  moviePlayer_->play();
}

// ---------------------------------------------------------------- playback, proximity

void ChatMedia::stopAudioPlayingWithChangeCategory(bool) {
  auto device = VXCDDeviceManager::sharedInstance();
  device->stopPlaying();
  device->disableProximitySensor();
  device->setDelegate({});
  // Returns the model that was playing; when it is null there is no row to redraw.
  auto model = MessageReadManager::defaultManager()->stopMessageAudioModel();
  auto screen = screen_.lock();
  if (!model || !screen) { return; }
  const auto& rows = screen->rows()->rows();
  for (size_t i = 0; i < rows.size(); ++i) {
    // Compares pointers, so it finds the row holding that very model and not one with equal
    // content.
    if (screen->rows()->modelAt(i) == model) {
      // The refresh waits for the next turn of the main loop and is dropped if the rows are gone
      // by then.
      base::RunLoop::main().post([weak = std::weak_ptr<ChatRowsModel>(screen->rows()), i] {
        if (auto later = weak.lock()) { later->refreshRow(i); }
      });
      break;
    }
  }
}

void ChatMedia::didInterruptionRecordAudio() {
  if (auto screen = screen_.lock()) {
    // Recording is cancelled before playback is stopped; with the screen gone, only the stop below
    // still runs.
    if (auto bar = screen->composer()->chatToolBar()) { bar->cancelTouchRecord(); }
    if (auto conversation = screen->rows()->conversation()) { conversation->markAllRead(); }
  }
  // This also removes the delegate, so further device callbacks need another install().
  stopAudioPlayingWithChangeCategory(true);
}

void ChatMedia::proximitySensorChanged(bool isCloseToUser) {
  auto& session = media::AudioSession::sharedInstance();
  // On iOS, playAndRecord plays through the earpiece by default and playback through the speaker,
  // so raising the phone to the ear makes a voice message private.
  if (isCloseToUser) {
    (void)session.setCategory(media::AudioSession::Category::playAndRecord);
  } else {
    (void)session.setCategory(media::AudioSession::Category::playback);
    // While a message plays the sensor stays on, so the phone can be raised to the ear again.
    if (!isPlayingAudio_) { VXCDDeviceManager::sharedInstance()->disableProximitySensor(); }
  }
  (void)session.setActive(true);
}
