/*
 * Keeps one photo browser and one toggled voice message behind a single shared object. Pictures
 * arrive as a list, are converted to browser photos, and are handed back one by one when the
 * browser asks this object, its data source, for a count and then an index. A tap on a voice
 * settles the old model, the new model and the stored extension before the completion runs.
 * Starting the audio is left to the caller, while a second tap on the playing voice stops the
 * device from here.
 */
#include "Chat/MessageReadManager.hpp"

#include "Chat/MessageModel.hpp"
#include "Chat/VXCDDeviceManager.hpp"
#include "Platform/base/ResetRegistry.hpp"
#include "Platform/sdk/ChatMessage.hpp"
#include "Platform/ui/Application.hpp"
#include "Platform/ui/NavigationController.hpp"
#include "Platform/ui/Window.hpp"

#include <mutex>

namespace {

constexpr int kReadManagerVoiceKind = 5;

std::shared_ptr<MessageReadManager>& readManagerInstance() {
  static auto* instance = new std::shared_ptr<MessageReadManager>();  // never destroyed: no exit-time order
  return *instance;
}

// Left undestroyed like the instance it guards, so a call made during exit still finds a live
// mutex.
std::mutex& readManagerLock() {
  static auto* lock = new std::mutex();
  return *lock;
}

}  // namespace

std::shared_ptr<MessageReadManager> MessageReadManager::defaultManager() {
  // The lock covers both the check and the creation, so two first callers cannot each build a
  // manager. The reset hook takes the same non-recursive mutex, so it has to run after this call
  // has returned.
  std::lock_guard<std::mutex> guard(readManagerLock());
  auto& instance = readManagerInstance();
  if (!instance) {
    instance.reset(new MessageReadManager());
    base::registerResetForTesting("MessageReadManager", [] {
      std::lock_guard<std::mutex> reset(readManagerLock());
      readManagerInstance().reset();
    });
  }
  return instance;
}

std::shared_ptr<ui::PhotoBrowser> MessageReadManager::photoBrowser() {
  if (!photoBrowser_) {
    // The browser gets a weak reference because this object owns the browser, and a strong one
    // would close a cycle. It has something to refer to only while the manager is held by a
    // shared_ptr, as defaultManager arranges.
    photoBrowser_ = ui::PhotoBrowser::create(weak_from_this());
    photoBrowser_->setDisplayActionButton(true);
    photoBrowser_->setDisplayNavArrows(true);
    photoBrowser_->setDisplaySelectionButtons(false);
    photoBrowser_->setAlwaysShowControls(false);
    photoBrowser_->setWantsFullScreenLayout(true);
    photoBrowser_->setZoomPhotosToFill(true);
    photoBrowser_->setEnableGrid(false);
    photoBrowser_->setStartOnGrid(false);
    photoBrowser_->setCurrentPhotoIndex(0);
  }
  return photoBrowser_;
}

std::shared_ptr<ui::NavigationController> MessageReadManager::photoNavigationController() {
  if (!photoNavigationController_) { photoNavigationController_ = ui::NavigationController::create(photoBrowser()); }
  // Runs on every call, not just the first: the browser is reused, and photos_ may have been
  // replaced since the last showing.
  photoBrowser()->reloadData();
  return photoNavigationController_;
}

std::shared_ptr<ui::Window> MessageReadManager::keyWindow() {
  auto window = keyWindow_.lock();
  if (!window) {
    // Taken once and kept; taken again only when that window has gone.
    window = ui::Application::sharedApplication()->keyWindow();
    // Held weakly, so the manager does not keep a closed window alive.
    keyWindow_ = window;
  }
  return window;
}

void MessageReadManager::showBrowserWithImages(const std::vector<ImageOrURL>& images) {
  if (!images.empty()) {
    std::vector<ui::BrowserPhoto> photos;
    for (const ImageOrURL& element : images) {
      if (const auto* image = std::get_if<ui::ImagePtr>(&element)) {
        if (*image) { photos.push_back(ui::BrowserPhoto::photoWithImage(*image)); }
      } else if (const auto* url = std::get_if<std::string>(&element)) {
        if (!url->empty()) { photos.push_back(ui::BrowserPhoto::photoWithURL(*url)); }
      }
    }
    // Replaces the whole set. A list such as {picture, null, ""} leaves one photo, and a list with
    // nothing but null or empty elements leaves none, unlike an empty list, which never gets here.
    photos_ = std::move(photos);
  }
  auto navigation = photoNavigationController();
  auto window = keyWindow();
  // The photos are already replaced and reloaded by now; without a window or root controller only
  // the presentation is skipped.
  if (!window || !window->rootViewController()) { return; }
  window->rootViewController()->presentViewController(navigation, /*animated=*/true);
}

bool MessageReadManager::prepareMessageAudioModel(const std::shared_ptr<MessageModel>& model,
                                                  const UpdateViewCompletion& completion) {
  if (!model || static_cast<int>(model->type()) != kReadManagerVoiceKind) { return false; }
  // Taken before the member is overwritten, since the completion needs the model toggled before
  // this one.
  std::shared_ptr<MessageModel> previous = audioMessageModel_;
  audioMessageModel_ = model;
  std::shared_ptr<MessageModel> current;
  bool shouldPlay = false;
  if (model->isPlaying()) {
    // A tap on the playing voice stops it.
    model->setIsPlaying(false);
    audioMessageModel_ = nullptr;
    VXCDDeviceManager::sharedInstance()->stopPlaying();
  } else {
    // The model may be the one toggled last (its playing state cleared elsewhere): it
    // must end up playing, not stopped by its own "previous" entry.
    if (previous && previous != model) { previous->setIsPlaying(false); }
    model->setIsPlaying(true);
    if (!model->isPlayed()) {
      model->setIsPlayed(true);
      const auto& message = model->message();
      if (message && message->ext.isDictionary()) {
        // The flag goes into a copy that then replaces the extension. A flag that is already true
        // skips the write to the store.
        base::Value ext = message->ext.deepCopy();
        if (!ext["isPlayed"].boolValue()) {
          ext.set("isPlayed", true);
          message->ext = std::move(ext);
          message->saveExtras();
        }
      }
    }
    current = model;
    shouldPlay = true;
  }
  // Called once the state is settled. Tapping A, then B, then B again reports (null, A), (A, B)
  // and (B, null), and returns true, true, false.
  if (completion) { completion(previous, current); }
  return shouldPlay;
}

std::shared_ptr<MessageModel> MessageReadManager::stopMessageAudioModel() {
  // Clears the model's state only; the device's playback is not touched here.
  if (!audioMessageModel_ || static_cast<int>(audioMessageModel_->type()) != kReadManagerVoiceKind) { return nullptr; }
  std::shared_ptr<MessageModel> model = std::move(audioMessageModel_);
  audioMessageModel_ = nullptr;
  // Read before the flag is cleared on the next line, otherwise the result would be null each
  // time.
  std::shared_ptr<MessageModel> playing = model->isPlaying() ? model : nullptr;
  model->setIsPlaying(false);
  return playing;
}

long MessageReadManager::numberOfPhotosInPhotoBrowser(ui::PhotoBrowser& /*browser*/) {
  return static_cast<long>(photos_.size());
}

std::optional<ui::BrowserPhoto> MessageReadManager::photoAtIndex(ui::PhotoBrowser& /*browser*/, long index) {
  if (index < 0 || index >= static_cast<long>(photos_.size())) { return std::nullopt; }
  return photos_[static_cast<size_t>(index)];
}
