#pragma once

#include "Chat/DXChatBarMoreView.hpp"
#include "Chat/DXMessageToolBar.hpp"
#include "Chat/LocationViewController.hpp"
#include "Platform/base/Value.hpp"
#include "Platform/sdk/ChatMessage.hpp"
#include "Platform/ui/GestureRecognizer.hpp"
#include "Platform/ui/ImagePicker.hpp"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class ChatViewController;

/// The chat screen's composer: the input tool bar with its more panel, the voice
/// recording, the picture and movie picker and the location screen, and the sending of
/// what they give with the sender's identity attached (MessageExt). What it sends joins
/// the screen's rows at once. Main thread only.
class ChatComposer : public DXMessageToolBarDelegate,
                     public DXChatBarMoreViewDelegate,
                     public LocationViewDelegate,
                     public ui::ImagePickerDelegate,
                     public ui::GestureRecognizerDelegate,
                     public std::enable_shared_from_this<ChatComposer> {
 public:
  // Set while the picker is up (the user defaults key).
  static constexpr const char* kPickerShownKey = "isShowPicker";

  static std::shared_ptr<ChatComposer> create(std::weak_ptr<ChatViewController> screen);
  ~ChatComposer() override;

  // Puts the tool bar at the bottom of the screen's view, and on the view the tap that
  // closes the keyboard. Once, when the view loads.
  void install();
  // The sender's identity goes on every message; a single chat adds the peer's card once
  // the product server has answered (until then messages go out with an empty one).
  void buildMessageExt();
  const base::Value& extDic() const { return extDic_; }
  const std::shared_ptr<DXMessageToolBar>& chatToolBar() const { return chatToolBar_; }
  const std::shared_ptr<ui::ImagePicker>& imagePicker() const { return imagePicker_; }

  void keyBoardHidden();
  void sendTextMessage(const std::string& text);
  void sendImageMessage(const ui::ImagePtr& image);
  void sendAudioMessage(const sdk::ChatBody& voice);
  void sendVideoMessage(const sdk::ChatBody& video);
  // A failed or pending message goes out again (the same message) and its row shows it.
  void resendMessage(const std::shared_ptr<sdk::ChatMessage>& message);
  bool canRecord();
  // The movie exported next to itself as .mp4; none when it cannot be exported.
  std::optional<std::string> convert2Mp4(const std::string& moviePath);
  void hideImagePicker();
  // A movie being recorded ends (the account is gone).
  void stopVideoCapture();

  // ---- tool bar
  void didChangeFrameToHeight(double toHeight) override;
  void inputTextViewWillBeginEditing(ui::ChatInputTextView& inputTextView) override;
  void didSendText(const std::string& text) override;
  bool answersDidSendText() const override { return true; }
  void didStartRecordingVoiceAction(const std::shared_ptr<ui::View>& recordView) override;
  void didCancelRecordingVoiceAction(const std::shared_ptr<ui::View>& recordView) override;
  void didFinishRecoingVoiceAction(const std::shared_ptr<ui::View>& recordView) override;

  // ---- more panel, location screen, picker
  void moreViewPhotoAction(DXChatBarMoreView& moreView) override;
  void moreViewTakePicAction(DXChatBarMoreView& moreView) override;
  void moreViewLocationAction(DXChatBarMoreView& moreView) override;
  void moreViewAudioCallAction(DXChatBarMoreView& moreView) override;
  void moreViewVideoCallAction(DXChatBarMoreView& moreView) override;
  void sendLocationLatitude(double latitude, double longitude, const std::string& address) override;
  void didFinishPickingMediaWithInfo(ui::ImagePicker& picker, const ui::ImagePickerMedia& media) override;
  void imagePickerControllerDidCancel(ui::ImagePicker& picker) override;
  // The tap that closes the keyboard leaves touches on a text view to the text view, which
  // takes the focus by them.
  bool shouldReceiveTouch(ui::GestureRecognizer& recognizer, const ui::Touch& touch) override;

 private:
  explicit ChatComposer(std::weak_ptr<ChatViewController> screen) : screen_(std::move(screen)) {}
  void sendMessage(const std::shared_ptr<sdk::ChatMessage>& message);
  void presentPicker(ui::ImagePickerSourceType source, std::vector<std::string> mediaTypes);
  void closePicker();
  void postCallOut(int type);

  std::weak_ptr<ChatViewController> screen_;
  base::Value extDic_ = base::Value::dictionary({});
  std::shared_ptr<DXMessageToolBar> chatToolBar_;
  std::shared_ptr<ui::ImagePicker> imagePicker_;
};
