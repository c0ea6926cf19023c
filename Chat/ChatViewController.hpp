#pragma once

#include "Chat/DXChatBarMoreView.hpp"
#include "Chat/DXMessageToolBar.hpp"
#include "Chat/LocationViewController.hpp"
#include "Chat/UIResponder+Router.hpp"
#include "Chat/VXCDDeviceManager.hpp"
#include "Platform/base/NotificationCenter.hpp"
#include "Platform/base/Queues.hpp"
#include "Platform/base/Value.hpp"
#include "Platform/kit/ElasticRefreshView.hpp"
#include "Platform/sdk/CallClient.hpp"
#include "Platform/sdk/ChatClientObserver.hpp"
#include "Platform/sdk/ChatConversation.hpp"
#include "Platform/sdk/ChatMessage.hpp"
#include "Platform/ui/GestureRecognizer.hpp"
#include "Platform/ui/ImagePicker.hpp"
#include "Platform/ui/IndexPath.hpp"
#include "Platform/ui/TableView.hpp"
#include "Platform/ui/ViewController.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

class MessageModel;
class MessageReadManager;

namespace media {
class MoviePlayer;
}  // namespace media

namespace ui {
class GestureRecognizer;
class LongPressGestureRecognizer;
}  // namespace ui

/// Display names and avatars the chat screen may ask of its opener (the conversation list).
class ChatViewControllerDelegate {
 public:
  virtual ~ChatViewControllerDelegate() = default;
  // The avatar address of a chat user; never asked by the chat screen.
  virtual std::optional<std::string> avatarWithChatter(const std::string& /*chatter*/) { return std::nullopt; }
  // Whether nickNameWithChatter is answered at all.
  virtual bool answersNickNameWithChatter() const { return false; }
  // The display name of a chat user, or none.
  virtual std::optional<std::string> nickNameWithChatter(const std::string& /*chatter*/) { return std::nullopt; }
};

/// The chat screen of one conversation: a single chat, a group or a chat room. It lists
/// the messages with time rows between them, pages earlier ones in on a pull-down, sends
/// what the tool bar composes with the sender's identity attached (MessageExt), acts on
/// taps on the rows (voice playback, images, locations, videos, links, resend, the
/// copy/delete menu) and follows the chat service's events while it exists.
///
/// Other libraries make it through openers().chat; the automation channel's scene takes
/// its conversation by the message "initWithChatter:isGroup:" ({"chatter", "isGroup"})
/// before it is shown. Loading, formatting and read receipts run on a serial queue of its
/// own; every change of the list happens on the main thread.
class ChatViewController : public ui::ViewController,
                           public ui::TableViewDataSource,
                           public ui::TableViewDelegate,
                           public ui::ElasticRefreshViewDelegate,
                           public DXMessageToolBarDelegate,
                           public DXChatBarMoreViewDelegate,
                           public LocationViewDelegate,
                           public ui::ImagePickerDelegate,
                           public sdk::ChatClientObserver,
                           public sdk::CallClientObserver,
                           public VXCDDeviceManagerDelegate,
                           public Router::EventHandler,
                           public ui::GestureRecognizerDelegate {
 public:
  // A row of the list: a time text or a message.
  using Row = std::variant<std::string, std::shared_ptr<MessageModel>>;
  using Rows = std::vector<Row>;

  static constexpr const char* kTimeCellIdentifier = "MessageCellTime";
  static constexpr double kTimeRowHeight = 40;
  static constexpr int kPageSize = 20;
  // Messages further apart than this get a time row between them (milliseconds).
  static constexpr std::int64_t kTimeRowGapMs = 60 * 1000;
  static constexpr int kJoinedAlreadyCode = 1044;
  // Notifications the screen observes.
  static constexpr const char* kRemoveAllMessagesNotification = "RemoveAllMessages";
  static constexpr const char* kExitGroupNotification = "ExitGroup";
  static constexpr const char* kInsertCallMessageNotification = "insertCallMessage";
  static constexpr const char* kEnterBackgroundNotification = "applicationDidEnterBackground";
  static constexpr const char* kCallOutNotification = "callOutWithChatter";
  static constexpr const char* kCallCloseNotification = "callControllerClose";

  // initWithChatter:isGroup: — a group for true, a single chat for false.
  static std::shared_ptr<ChatViewController> create(std::string chatter, bool isGroup);
  // initWithChatter:conversationType: — the conversation is opened (made when absent)
  // and marked read at once; an empty chatter waits for the scene message.
  static std::shared_ptr<ChatViewController> create(std::string chatter, sdk::ChatKind conversationType);
  ~ChatViewController() override;

  static constexpr base::ClassInfo kClass{"ChatViewController", &ui::ViewController::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  // Posts "insertCallMessage" with the message; the open chat screens append it.
  static void postInsertCallMessage(const std::shared_ptr<sdk::ChatMessage>& message);

  // ---- state
  const std::string& chatter() const { return chatter_; }
  bool isGroup() const { return conversationType_ == sdk::ChatKind::Group; }
  sdk::ChatKind conversationType() const { return conversationType_; }
  bool isChatGroup() const { return conversationType_ != sdk::ChatKind::Single; }
  sdk::ChatKind messageType() const { return conversationType_; }
  const std::shared_ptr<sdk::ChatConversation>& conversation() const { return conversation_; }
  const std::vector<std::shared_ptr<sdk::ChatMessage>>& messages() const { return messages_; }
  const Rows& dataSource() const { return dataSource_; }
  const base::Value& extDic() const { return extDic_; }
  bool isInvisible() const { return isInvisible_; }
  bool isScrollToBottom() const { return isScrollToBottom_; }
  bool isPlayingAudio() const { return isPlayingAudio_; }
  bool isKicked() const { return isKicked_; }
  std::shared_ptr<ChatViewControllerDelegate> delelgate() const { return delelgate_.lock(); }
  void setDelelgate(std::weak_ptr<ChatViewControllerDelegate> delegate) { delelgate_ = std::move(delegate); }
  const std::shared_ptr<ui::TableView>& tableView() const { return tableView_; }
  const std::shared_ptr<ui::ElasticRefreshView>& slimeView() const { return slimeView_; }
  const std::shared_ptr<DXMessageToolBar>& chatToolBar() const { return chatToolBar_; }
  const std::shared_ptr<ui::ImagePicker>& imagePicker() const { return imagePicker_; }

  // ---- list (main thread; the work goes through the message queue)
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  // Loads the newest window (what the screen holds plus one page) and replaces the list.
  void loadMoreMessages();
  void addMessage(const std::shared_ptr<sdk::ChatMessage>& message);
  // Formats `messages` anew into the list (fresh time rows).
  void reloadData();
  // Rebuilds the row of the message (same id) when it is shown here.
  void reloadTableViewDataWithMessage(const std::shared_ptr<sdk::ChatMessage>& message);
  void downloadMessageAttachments(const std::shared_ptr<MessageModel>& model);
  void scrollViewToBottom(bool animated);
  // The read-acknowledgement rule; `read`: the user opened the medium.
  bool shouldAckMessage(const sdk::ChatMessage& message, bool read) const;
  bool shouldMarkMessageAsRead() const;
  void sendHasReadResponseForMessages(const std::vector<std::shared_ptr<sdk::ChatMessage>>& messages);
  void markMessagesAsRead(const std::vector<std::shared_ptr<sdk::ChatMessage>>& messages);
  void setIsInvisible(bool isInvisible);
  void keyBoardHidden();
  void back();

  // ---- sending and actions
  void sendTextMessage(const std::string& text);
  void sendImageMessage(const ui::ImagePtr& image);
  void sendAudioMessage(const sdk::ChatBody& voice);
  void sendVideoMessage(const sdk::ChatBody& video);
  bool canRecord();
  // The movie exported next to itself as .mp4; none when it cannot be exported.
  std::optional<std::string> convert2Mp4(const std::string& moviePath);
  void hideImagePicker();
  // A tap passed up from a cell or a bubble: links, voices, images, locations, videos
  // and the resend button; other names (the avatar's) are ignored.
  void routerEventWithName(const std::string& name, const RouterUserInfo& userInfo) override;
  void chatTextCellUrlPressed(const std::string& url);
  void chatAudioCellBubblePressed(const std::shared_ptr<MessageModel>& model);
  void chatImageCellBubblePressed(const std::shared_ptr<MessageModel>& model);
  void chatLocationCellBubblePressed(const std::shared_ptr<MessageModel>& model);
  void chatVideoCellPressed(const std::shared_ptr<MessageModel>& model);
  void playVideoWithVideoPath(const std::string& path);
  void handleLongPress(const std::shared_ptr<ui::GestureRecognizer>& recognizer);
  void showMenuViewController(const std::shared_ptr<ui::View>& bubble, const ui::IndexPath& indexPath,
                              sdk::ChatBodyKind messageType);
  void copyMenuAction();
  void deleteMenuAction();
  void stopAudioPlayingWithChangeCategory(bool isChange);
  void didInterruptionRecordAudio();
  void showRoomContact();
  const std::optional<ui::IndexPath>& menuIndexPath() const { return menuIndexPath_; }

  // ---- events and chat rooms
  void removeAllMessages(const base::Value& sender);
  void exitGroup();
  void joinChatroom(const std::string& chatroomId);
  void saveChatroom(const sdk::ChatRoom& chatroom);
  void didBecomeActive();

  // ---- table
  int numberOfRowsInSection(ui::TableView& tableView, int section) override;
  std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                           const ui::IndexPath& indexPath) override;
  bool answersHeightForRowAtIndexPath() const override { return true; }
  double heightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
  void scrollViewDidScroll(ui::ScrollView& scrollView) override;
  void scrollViewDidEndDragging(ui::ScrollView& scrollView, bool decelerate) override;
  void slimeRefreshStartRefresh(ui::ElasticRefreshView& view) override;

  // ---- tool bar, more panel, location screen, picker
  void didChangeFrameToHeight(double toHeight) override;
  void inputTextViewWillBeginEditing(ui::ChatInputTextView& inputTextView) override;
  void didSendText(const std::string& text) override;
  bool answersDidSendText() const override { return true; }
  void didStartRecordingVoiceAction(const std::shared_ptr<ui::View>& recordView) override;
  void didCancelRecordingVoiceAction(const std::shared_ptr<ui::View>& recordView) override;
  void didFinishRecoingVoiceAction(const std::shared_ptr<ui::View>& recordView) override;
  void moreViewPhotoAction(DXChatBarMoreView& moreView) override;
  void moreViewTakePicAction(DXChatBarMoreView& moreView) override;
  void moreViewLocationAction(DXChatBarMoreView& moreView) override;
  void moreViewAudioCallAction(DXChatBarMoreView& moreView) override;
  void moreViewVideoCallAction(DXChatBarMoreView& moreView) override;
  void sendLocationLatitude(double latitude, double longitude, const std::string& address) override;
  void didFinishPickingMediaWithInfo(ui::ImagePicker& picker, const ui::ImagePickerMedia& media) override;
  void imagePickerControllerDidCancel(ui::ImagePicker& picker) override;
  void proximitySensorChanged(bool isCloseToUser) override;
  // The tap that closes the keyboard leaves touches on a text view to the text view, which
  // takes the focus by them.
  bool shouldReceiveTouch(ui::GestureRecognizer& recognizer, const ui::Touch& touch) override;

  // ---- chat service
  void onMessage(const std::shared_ptr<sdk::ChatMessage>& message) override;
  void onCommandMessage(const std::shared_ptr<sdk::ChatMessage>& message) override;
  void onMessageSent(const std::shared_ptr<sdk::ChatMessage>& message, const base::Status& status) override;
  void onReadAck(const sdk::ChatReceipt& receipt) override;
  void onDeliveryAck(const std::string& messageId, const std::string& peer, const base::Status& status) override;
  void onAttachmentState(const std::shared_ptr<sdk::ChatMessage>& message, const base::Status& status) override;
  void onOfflineMessages(const std::vector<std::shared_ptr<sdk::ChatMessage>>& messages) override;
  void onOfflineMessagesFinished(const std::vector<std::shared_ptr<sdk::ChatMessage>>& messages) override;
  void onGroupLeft(const sdk::ChatGroup& group, int reason, const base::Status& status) override;
  void onGroupUpdated(const sdk::ChatGroup& group, const base::Status& status) override;
  void onLoggedInElsewhere() override;
  void onAccountRemoved() override;
  void onRoomMemberJoined(const sdk::ChatRoom& room, const std::string& username) override;
  void onRoomMemberLeft(const sdk::ChatRoom& room, const std::string& username) override;
  void onKickedFromRoom(const sdk::ChatRoom& room, int reason) override;
  void onCallStatusChanged(const sdk::CallSession& session, int reason, const base::Status& status) override;

  // Observation tokens kept while the screen lives (the became-active one included).
  std::vector<base::Subscription>& observations() { return observations_; }

 protected:
  ChatViewController(std::string chatter, sdk::ChatKind conversationType);

 private:
  // Opens the conversation of the peer and kind (made when absent) and marks it read.
  void openConversation(std::string chatter, sdk::ChatKind kind);
  void setUpBackButton();
  void makeTableView();
  void makeToolBar();
  void buildMessageExt();
  void observeNotifications();
  // The time rows and message rows of a list, against the queue's time tag.
  Rows formatMessagesOnQueue(const std::vector<std::shared_ptr<sdk::ChatMessage>>& messages);
  // The queue work of a page load; the main-thread part follows.
  void loadMoreMessagesThen(std::function<void()> afterLoad);
  void applyPage(std::vector<std::shared_ptr<sdk::ChatMessage>> loaded, Rows rows);
  // The pull: the page before the oldest message shown, its rows put in front.
  void loadEarlierMessages();
  void ackAndMarkVisible();
  std::optional<size_t> rowOfMessageId(const std::string& messageId) const;
  void replaceRow(size_t index, std::shared_ptr<MessageModel> model);
  void sendMessage(const std::shared_ptr<sdk::ChatMessage>& message);
  void presentPicker(ui::ImagePickerSourceType source, std::vector<std::string> mediaTypes);
  void closePicker();
  void fetchThumbnailAndRebuild(const std::shared_ptr<MessageModel>& model);
  void showImageAtPath(const std::string& path);
  void resendCell(const std::shared_ptr<ui::TableViewCell>& cell);
  void raisedHint(const std::string& hint);
  void removeEverything(bool showHint);
  void popEverything(bool animatedLast);

  std::string chatter_;
  sdk::ChatKind conversationType_;
  std::shared_ptr<sdk::ChatConversation> conversation_;
  std::vector<std::shared_ptr<sdk::ChatMessage>> messages_;
  Rows dataSource_;
  base::Value extDic_ = base::Value::dictionary({});
  bool isInvisible_ = false;
  bool isScrollToBottom_ = true;
  bool isPlayingAudio_ = false;
  bool isKicked_ = false;
  std::weak_ptr<ChatViewControllerDelegate> delelgate_;

  std::shared_ptr<ui::TableView> tableView_;
  std::shared_ptr<ui::ElasticRefreshView> slimeView_;
  std::shared_ptr<DXMessageToolBar> chatToolBar_;
  std::shared_ptr<ui::ImagePicker> imagePicker_;
  std::shared_ptr<MessageReadManager> messageReadManager_;
  std::shared_ptr<sdk::CallClient> callClient_;
  std::shared_ptr<media::MoviePlayer> moviePlayer_;

  // The time of the last time row formatted (ms); read and written on the queue only.
  struct TimeTag {
    std::int64_t ms = 0;
  };
  std::shared_ptr<TimeTag> chatTagDate_ = std::make_shared<TimeTag>();
  std::shared_ptr<base::SerialQueue> messageQueue_;
  std::optional<ui::IndexPath> menuIndexPath_;
  std::vector<base::Subscription> observations_;
};
