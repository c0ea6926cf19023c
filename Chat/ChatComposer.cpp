/*
 * Turns what the user types, records, picks or locates into chat messages and adds them to the
 * screen's rows. Input arrives through the delegate callbacks of the tool bar, more panel, picker
 * and location screen. The send methods pass the content, with the screen's chatter, message type
 * and the shared extDic_, to ChatSendHelper, and sendMessage appends the result. The screen is
 * held weakly, so sending does nothing once it is gone. install has to run before voice input,
 * which uses the tool bar, and buildMessageExt before the first send that should carry the
 * sender's identity.
 */
#include "Chat/ChatComposer.hpp"

#include "AppCore/ComData.hpp"
#include "AppCore/HttpManager.hpp"
#include "Chat/ChatRowsModel.hpp"
#include "Chat/ChatSendHelper.hpp"
#include "Chat/ChatServiceAccess.hpp"
#include "Chat/ChatViewController.hpp"
#include "Chat/MessageExt.hpp"
#include "Chat/VXCDDeviceManager.hpp"
#include "Platform/base/Clock.hpp"
#include "Platform/base/NotificationCenter.hpp"
#include "Platform/base/RunLoop.hpp"
#include "Platform/base/UserDefaults.hpp"
#include "Platform/media/AudioSession.hpp"
#include "Platform/media/MovieExporter.hpp"
#include "Platform/sdk/ChatClient.hpp"
#include "Platform/ui/Button.hpp"
#include "Platform/ui/MenuController.hpp"
#include "Platform/ui/NavigationController.hpp"
#include "Platform/ui/TapGestureRecognizer.hpp"
#include "Platform/ui/TextView.hpp"
#include "Widgets/AlertUtils.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <utility>

namespace {

constexpr double kMoreViewHeight = 80;
constexpr int kMoreViewType = 1;
constexpr double kKeyboardSeconds = 0.3;
constexpr double kTooShortSeconds = 1;
constexpr const char* kLoadingText = "请稍候";
constexpr const char* kTooShortText = "录音时间太短了";

}  // namespace

std::shared_ptr<ChatComposer> ChatComposer::create(std::weak_ptr<ChatViewController> screen) {
  return std::shared_ptr<ChatComposer>(new ChatComposer(std::move(screen)));
}

ChatComposer::~ChatComposer() {
  // The screen's view also holds the bar as a subview, so the bar can outlive the composer and
  // must not keep calling it.
  if (chatToolBar_) { chatToolBar_->setDelegate({}); }
}

void ChatComposer::install() {
  auto screen = screen_.lock();
  if (!screen) { return; }
  // Needs a shared_ptr owner to exist already, which create provides; a call from the constructor
  // would throw.
  auto self = shared_from_this();
  const ui::Rect bounds = screen->view()->bounds();
  const double height = DXMessageToolBar::defaultHeight();
  // With a view 600 points high and a bar of 46, the bar starts at y = 554. The flexible top
  // margin keeps it at the bottom edge when the view's height changes.
  chatToolBar_ = DXMessageToolBar::create(ui::Rect(0, bounds.height() - height, bounds.width(), height));
  chatToolBar_->setAutoresizingMask(ui::Autoresizing::kFlexibleTopMargin | ui::Autoresizing::kFlexibleRightMargin);
  chatToolBar_->setDelegate(self);
  // Placed at y = height in the bar's own coordinates, directly below the input row.
  auto more =
      DXChatBarMoreView::create(ui::Rect(0, height, chatToolBar_->frame().width(), kMoreViewHeight), kMoreViewType);
  more->setBackgroundColor(ui::Color::fromRGB(240, 242, 247));
  more->setAutoresizingMask(ui::Autoresizing::kFlexibleTopMargin);
  chatToolBar_->setMoreView(more);
  screen->view()->addSubview(chatToolBar_);
  if (auto panel = std::dynamic_pointer_cast<DXChatBarMoreView>(chatToolBar_->moreView())) { panel->setDelegate(self); }
  auto tap = ui::TapGestureRecognizer::create(self, "keyBoardHidden", &ChatComposer::keyBoardHidden);
  // Makes shouldReceiveTouch decide which touches this tap may see.
  tap->setDelegate(self);
  screen->view()->addGestureRecognizer(tap);
}

void ChatComposer::buildMessageExt() {
  auto screen = screen_.lock();
  if (!screen) { return; }
  // Cleared before the request, so that nothing from an earlier call is attached while the answer
  // is on its way.
  extDic_ = base::Value::dictionary({});
  if (screen->isChatGroup()) {
    // A group needs no peer card, so its dictionary is complete at once, without a request or a
    // spinner.
    extDic_ = MessageExt::forGroupChat();
    return;
  }
  AlertUtils::showLoadingWithMessage(kLoadingText, screen->view());
  ComData::shareInstance()->getInfoWithUserName(
      screen->chatter(),
      [weak = weak_from_this()](const auto&, const base::Value& reply) {
        // The reply can come after the chat was closed. Both the composer, which takes the
        // dictionary, and the screen, which shows the spinner, must still exist.
        auto self = weak.lock();
        auto shown = self ? self->screen_.lock() : nullptr;
        if (!shown) { return; }
        AlertUtils::hideToastInView(shown->view());
        self->extDic_ = MessageExt::forSingleChat(reply);
      },
      [weak = std::weak_ptr<ChatViewController>(screen)](const auto& request, const std::string& message) {
        auto shown = weak.lock();
        if (!shown) { return; }
        // After −899 the expiry alert speaks; a spinner left under it would spin on.
        if (request && HttpManager::endedBySessionExpiry(*request)) {
          AlertUtils::hideToastInView(shown->view());
          return;
        }
        AlertUtils::showLoadingWithMessage(message, shown->view());
      });
}

// ---------------------------------------------------------------- tool bar and keyboard

void ChatComposer::keyBoardHidden() {
  if (chatToolBar_) { chatToolBar_->endEditing(true); }
}

bool ChatComposer::shouldReceiveTouch(ui::GestureRecognizer&, const ui::Touch& touch) {
  return !std::dynamic_pointer_cast<ui::TextView>(touch.view);
}

void ChatComposer::didChangeFrameToHeight(double toHeight) {
  std::weak_ptr<ChatViewController> weak = screen_;
  ui::View::animateWithDuration(kKeyboardSeconds, [weak, toHeight] {
    if (auto screen = weak.lock()) { screen->fitTableAboveToolBar(toHeight); }
  });
  // Runs after the animation block has been handed over, so the newest rows stay in view above a
  // bar that has grown or moved up with the keyboard.
  if (auto screen = screen_.lock()) { screen->scrollViewToBottom(/*animated=*/false); }
}

void ChatComposer::inputTextViewWillBeginEditing(ui::ChatInputTextView&) {
  // The menu controller is shared by the whole app; custom items left in it from elsewhere would
  // also show up in the text view's own menu.
  ui::MenuController::sharedMenuController()->setMenuItems({});
}

void ChatComposer::didSendText(const std::string& text) {
  if (!text.empty()) { sendTextMessage(text); }
}

bool ChatComposer::canRecord() {
  // On the heap and shared with the handler, because the handler may run after this method has
  // returned, when a captured reference to a local would dangle.
  auto answer = std::make_shared<bool>(true);
  // Once decided, the handler runs inside the request; otherwise this press records.
  media::AudioSession::sharedInstance().requestRecordPermission([answer](bool granted) { *answer = granted; });
  return *answer;
}

void ChatComposer::didStartRecordingVoiceAction(const std::shared_ptr<ui::View>& recordView) {
  auto screen = screen_.lock();
  // The permission is asked before the record view is added, so a refusal leaves nothing on the
  // screen.
  if (!screen || !canRecord() || !recordView) { return; }
  const ui::Rect bounds = screen->view()->bounds();
  ui::Rect frame = recordView->frame();
  // Centres the view: 140 points wide in a 375-point screen gives x = (375 − 140) / 2 = 117.5.
  frame.origin = ui::Point((bounds.width() - frame.width()) / 2, (bounds.height() - frame.height()) / 2);
  recordView->setFrame(frame);
  screen->view()->addSubview(recordView);
  screen->view()->bringSubviewToFront(recordView);
  const auto seconds = static_cast<std::int32_t>(base::Clock::current().wallNow());
  // Whole seconds followed by a random number from 0 to 99999, so that two recordings begun within
  // the same second are unlikely to share a name.
  const std::string fileName = fmt::format("{}{}", seconds, std::random_device{}() % 100000);
  VXCDDeviceManager::sharedInstance()->asyncStartRecordingWithFileName(fileName, [](std::optional<base::Error>) {});
}

void ChatComposer::didCancelRecordingVoiceAction(const std::shared_ptr<ui::View>&) {
  VXCDDeviceManager::sharedInstance()->cancelCurrentRecording();
}

void ChatComposer::didFinishRecoingVoiceAction(const std::shared_ptr<ui::View>&) {
  VXCDDeviceManager::sharedInstance()->asyncStopRecordingWithCompletion(
      [weak = weak_from_this()](const std::string& recordPath, long long seconds, std::optional<base::Error> error) {
        // Stopping is asynchronous and the chat may have been left meanwhile; the recording is
        // then not sent.
        auto self = weak.lock();
        auto screen = self ? self->screen_.lock() : nullptr;
        if (!screen) { return; }
        if (!error) {
          self->sendAudioMessage(sdk::ChatBody::voiceBody(recordPath, "audio", static_cast<int>(seconds)));
          return;
        }
        AlertUtils::showHudInView(*screen, screen->view(), kTooShortText);
        // The button stays disabled for the second the hint is shown, so no new recording can
        // begin under it. The delayed block takes the hint away and enables the button together,
        // and looks up composer and screen afresh because either may have gone by then.
        self->chatToolBar_->recordButton()->setEnabled(false);
        base::RunLoop::main().postDelayed(kTooShortSeconds, [weak] {
          auto later = weak.lock();
          auto shown = later ? later->screen_.lock() : nullptr;
          if (!shown) { return; }
          AlertUtils::hideHud(*shown);
          later->chatToolBar_->recordButton()->setEnabled(true);
        });
      });
}

// ---------------------------------------------------------------- sending

void ChatComposer::sendMessage(const std::shared_ptr<sdk::ChatMessage>& message) {
  // ChatSendHelper has already been given the content by the time this runs; only the row is added
  // here.
  if (auto screen = screen_.lock()) { screen->rows()->append(message); }
}

void ChatComposer::sendTextMessage(const std::string& text) {
  if (auto screen = screen_.lock()) {
    sendMessage(
        ChatSendHelper::sendTextMessageWithString(text, screen->chatter(), screen->messageType(), false, extDic_));
  }
}

void ChatComposer::sendImageMessage(const ui::ImagePtr& image) {
  if (auto screen = screen_.lock()) {
    sendMessage(
        ChatSendHelper::sendImageMessageWithImage(image, screen->chatter(), screen->messageType(), false, extDic_));
  }
}

void ChatComposer::sendAudioMessage(const sdk::ChatBody& voice) {
  if (auto screen = screen_.lock()) {
    sendMessage(ChatSendHelper::sendVoice(voice, screen->chatter(), screen->messageType(), false, extDic_));
  }
}

void ChatComposer::sendVideoMessage(const sdk::ChatBody& video) {
  if (auto screen = screen_.lock()) {
    sendMessage(ChatSendHelper::sendVideo(video, screen->chatter(), screen->messageType(), false, extDic_));
  }
}

void ChatComposer::sendLocationLatitude(double latitude, double longitude, const std::string& address) {
  if (auto screen = screen_.lock()) {
    sendMessage(ChatSendHelper::sendLocationLatitude(latitude, longitude, address, screen->chatter(),
                                                     screen->messageType(), false, extDic_));
  }
}

void ChatComposer::resendMessage(const std::shared_ptr<sdk::ChatMessage>& message) {
  auto client = ChatServiceAccess::client();
  auto screen = screen_.lock();
  if (!message || !client || !screen) { return; }
  const auto state = message->deliveryState;
  // Messages in any other state are left alone, so one that has already gone out is not posted a
  // second time.
  if (state != sdk::ChatDeliveryState::Failure && state != sdk::ChatDeliveryState::Pending) { return; }
  client->repostMessage(message);
  // Looked up after the repost, so the row is redrawn from the message's new state. A message that
  // has no row is still sent.
  if (auto row = screen->rows()->rowOfMessage(message->messageId, message->from)) { screen->rows()->refreshRow(*row); }
}

// ---------------------------------------------------------------- more panel and picker

void ChatComposer::presentPicker(ui::ImagePickerSourceType source, std::vector<std::string> mediaTypes) {
  auto screen = screen_.lock();
  if (!screen) { return; }
  // The flag is stored before the picker appears and goes back to false when the picker is
  // cancelled or its dismissal has finished.
  base::UserDefaults::standard().setBool(true, kPickerShownKey);
  keyBoardHidden();
  // A new picker for each use; the previous one is held until it is replaced here.
  imagePicker_ = ui::ImagePicker::create();
  imagePicker_->setDelegate(weak_from_this());
  imagePicker_->setSourceType(source);
  imagePicker_->setMediaTypes(std::move(mediaTypes));
  screen->presentViewController(imagePicker_, /*animated=*/true);
  // Stays set while the picker covers the chat. Both ways out, picking and cancelling, must set it
  // back to false.
  screen->setIsInvisible(true);
}

void ChatComposer::moreViewPhotoAction(DXChatBarMoreView&) {
  presentPicker(ui::ImagePickerSourceType::photoLibrary, {std::string(ui::ImagePicker::kMediaTypeImage)});
}

void ChatComposer::moreViewTakePicAction(DXChatBarMoreView&) {
  presentPicker(ui::ImagePickerSourceType::camera,
                {std::string(ui::ImagePicker::kMediaTypeImage), std::string(ui::ImagePicker::kMediaTypeMovie)});
}

void ChatComposer::moreViewLocationAction(DXChatBarMoreView&) {
  keyBoardHidden();
  auto location = LocationViewController::create();
  location->setDelegate(weak_from_this());
  auto screen = screen_.lock();
  auto nav = screen ? screen->navigationController() : nullptr;
  // The chosen place comes back through sendLocationLatitude. Without a navigation controller the
  // location screen is not shown.
  if (nav) { nav->pushViewController(location, /*animated=*/true); }
}

void ChatComposer::postCallOut(int type) {
  keyBoardHidden();
  auto screen = screen_.lock();
  if (!screen) { return; }
  // Only announces the wish to call; whoever observes the notification acts on it. The callers
  // below pass type 0 for audio and 1 for video.
  base::NotificationCenter::defaultCenter().postNotificationName(
      ChatViewController::kCallOutNotification,
      base::Value::dictionary({{"chatter", screen->chatter()}, {"type", type}}));
}

void ChatComposer::moreViewAudioCallAction(DXChatBarMoreView&) {
  postCallOut(0);
}

void ChatComposer::moreViewVideoCallAction(DXChatBarMoreView&) {
  postCallOut(1);
}

void ChatComposer::closePicker() {
  // imagePicker_ is not reset on closing, so this test only covers the time before the first
  // picker was presented.
  if (!imagePicker_) { return; }
  imagePicker_->dismissViewControllerAnimated(true,
                                              [] { base::UserDefaults::standard().setBool(false, kPickerShownKey); });
}

void ChatComposer::didFinishPickingMediaWithInfo(ui::ImagePicker&, const ui::ImagePickerMedia& media) {
  auto screen = screen_.lock();
  if (!screen) { return; }
  if (media.mediaType == ui::ImagePicker::kMediaTypeMovie) {
    // The picker hands a file URL.
    constexpr std::string_view kFileScheme = "file://";
    std::string movie = media.mediaUrl;
    if (movie.rfind(kFileScheme, 0) == 0) { movie.erase(0, kFileScheme.size()); }
    closePicker();
    // Blocks until the export has ended. The picked movie must stay in place until then, and is
    // deleted afterwards whether or not the conversion worked; the error code overloads keep a
    // failed deletion from throwing.
    auto mp4 = convert2Mp4(movie);
    std::error_code ignored;
    if (std::filesystem::exists(movie, ignored)) { std::filesystem::remove(movie, ignored); }
    if (mp4) {
      sendVideoMessage(sdk::ChatBody::videoBody(*mp4, "video.mp4"));
    } else {
      AlertUtils::showHint("视频转换失败");  // nothing to send: no MP4 could be made
    }
  } else {
    auto image = media.originalImage;
    closePicker();
    // Media without an original image closes the picker and sends nothing.
    if (image) { sendImageMessage(image); }
  }
  screen->setIsInvisible(false);
}

void ChatComposer::imagePickerControllerDidCancel(ui::ImagePicker&) {
  base::UserDefaults::standard().setBool(false, kPickerShownKey);
  hideImagePicker();
}

void ChatComposer::hideImagePicker() {
  // Does nothing when no picker was ever presented, but the screen is still marked visible again.
  closePicker();
  if (auto screen = screen_.lock()) { screen->setIsInvisible(false); }
}

void ChatComposer::stopVideoCapture() {
  if (imagePicker_ && !imagePicker_->mediaTypes().empty() &&
      imagePicker_->mediaTypes().front() == ui::ImagePicker::kMediaTypeMovie) {
    imagePicker_->stopVideoCapture();
  }
}

std::optional<std::string> ChatComposer::convert2Mp4(const std::string& moviePath) {
  const auto presets = media::MovieExporter::exportPresetsCompatibleWithAsset(moviePath);
  // Checked up front, so no exporter is created for a movie that does not support the one preset
  // used here.
  if (std::find(presets.begin(), presets.end(), media::MovieExporter::kPresetHighestQuality) == presets.end()) {
    return std::nullopt;
  }
  // Only the extension changes: "/tmp/a.mov" gives "/tmp/a.mp4" in the same folder.
  const std::string output = std::filesystem::path(moviePath).replace_extension("mp4").string();
  auto exporter = media::MovieExporter::create(moviePath, std::string(media::MovieExporter::kPresetHighestQuality));
  exporter->setOutputPath(output);
  // Puts the movie's index at the front of the file, so that playback can begin before the
  // download is complete.
  exporter->setShouldOptimizeForNetworkUse(true);
  exporter->setOutputFileType(std::string(media::MovieExporter::kFileTypeMpeg4));
  // The export runs to its end within this call, so a returned path names a finished file.
  if (!exporter->exportSynchronously().ok()) { return std::nullopt; }
  return output;
}
