/*
 * Turns callbacks of the chat and call clients into changes on one chat screen, which is held
 * weakly, so handlers lock it first and do nothing once it has gone. Messages and receipts go to
 * the screen's rows and receipts parts, the rest to its composer, media or navigation. install
 * needs an object already owned by a shared pointer, and the destructor undoes it. A chat room is
 * joined through joinChatroom and left through leaveRoom, where isKicked_ tells that there is
 * nothing left to leave.
 */
#include "Chat/ChatServiceEvents.hpp"

#include "Chat/ChatComposer.hpp"
#include "Chat/ChatMedia.hpp"
#include "Chat/ChatReadReceipts.hpp"
#include "Chat/ChatRowsModel.hpp"
#include "Chat/ChatServiceAccess.hpp"
#include "Chat/ChatViewController.hpp"
#include "Chat/MessageModelManager.hpp"
#include "Platform/base/Bundle.hpp"
#include "Platform/base/UserDefaults.hpp"
#include "Platform/sdk/ChatClient.hpp"
#include "Platform/sdk/ChatConversation.hpp"
#include "Platform/sdk/ChatService.hpp"
#include "Platform/ui/NavigationController.hpp"
#include "Widgets/AlertUtils.hpp"

#include <fmt/format.h>

#include <utility>

namespace {

constexpr double kRaisedHintBase = 50;
// The braces take the user name, so each account keeps its own list: user "ann" gets
// OnceJoinedChatrooms_ann.
constexpr const char* kJoinedRoomsKey = "OnceJoinedChatrooms_{}";

}  // namespace

std::shared_ptr<ChatServiceEvents> ChatServiceEvents::create(std::weak_ptr<ChatViewController> screen) {
  return std::shared_ptr<ChatServiceEvents>(new ChatServiceEvents(std::move(screen)));
}

ChatServiceEvents::~ChatServiceEvents() {
  if (auto client = ChatServiceAccess::client()) { client->removeObserver(this); }
  // The call client is kept from install, so it can be unregistered here even when the service can
  // no longer be reached.
  if (callClient_) { callClient_->removeObserver(this); }
}

void ChatServiceEvents::install() {
  auto self = shared_from_this();
  if (auto client = ChatServiceAccess::client()) {
    // Removing first keeps a repeated install from registering this observer twice, which could
    // add each message to the rows twice.
    client->removeObserver(this);
    client->addObserver(self);
  }
  if (auto service = ChatServiceAccess::service()) {
    callClient_ = service->callClient();
    callClient_->removeObserver(this);
    callClient_->addObserver(self);
  }
}

std::shared_ptr<ChatViewController> ChatServiceEvents::screenOf(const sdk::ChatMessage& message) const {
  auto screen = screen_.lock();
  auto conversation = screen ? screen->rows()->conversation() : nullptr;
  // The message's conversationId is compared with the open peer: with "room1" open, a message for
  // "room2" gives null and the caller drops it. A missing screen or conversation gives null as
  // well.
  return conversation && message.conversationId == conversation->peer() ? screen : nullptr;
}

void ChatServiceEvents::raisedHint(const std::string& hint) {
  auto screen = screen_.lock();
  if (!screen) { return; }
  const auto& bar = screen->composer()->chatToolBar();
  // Before the composer has a tool bar, the default height stands in. The offset shrinks as the
  // bar grows: a height of 46 gives 50 - 46 = 4, a height of 80 gives -30.
  const double toolBar = bar ? bar->frame().height() : DXMessageToolBar::defaultHeight();
  AlertUtils::showHint(hint, static_cast<float>(kRaisedHintBase - toolBar));
}

// ---------------------------------------------------------------- messages

void ChatServiceEvents::onMessage(const std::shared_ptr<sdk::ChatMessage>& message) {
  auto screen = message ? screenOf(*message) : nullptr;
  if (!screen) { return; }
  // The row is added first, then the message is acknowledged. Marking it read is a separate
  // decision, so a message can be acknowledged and still stay unread.
  screen->rows()->append(message);
  screen->receipts()->acknowledge({message});
  if (screen->receipts()->shouldMarkRead()) { screen->receipts()->markRead({message}); }
}

void ChatServiceEvents::onCommandMessage(const std::shared_ptr<sdk::ChatMessage>& message) {
  if (auto screen = message ? screenOf(*message) : nullptr) {
    AlertUtils::showHint(base::Bundle::localizedString("receiveCmd"));
  }
}

void ChatServiceEvents::onMessageSent(const std::shared_ptr<sdk::ChatMessage>& message, const base::Status&) {
  auto screen = screen_.lock();
  if (!message || !screen) { return; }
  // The outcome is read from the message's own deliveryState, not from the status. The rows may
  // hold the very object passed in, which then already has the new state; a separate object gets
  // it copied over.
  screen->rows()->changeMessage(message->messageId, message->from, [&message](sdk::ChatMessage& shown) {
    if (&shown != message.get()) { shown.deliveryState = message->deliveryState; }
  });
}

void ChatServiceEvents::onReadAck(const sdk::ChatReceipt& receipt) {
  auto screen = screen_.lock();
  auto account = ChatServiceAccess::account();  // the receipt is for one of ours
  if (!screen || !account) { return; }
  screen->rows()->changeMessage(receipt.messageId, account->username,
                                [](sdk::ChatMessage& shown) { shown.isReadAcked = true; });
}

void ChatServiceEvents::onDeliveryAck(const std::string& messageId, const std::string& peer,
                                      const base::Status& status) {
  auto screen = screen_.lock();
  if (status.ok() || !screen) { return; }
  auto& rows = *screen->rows();
  auto account = ChatServiceAccess::account();  // the ack is for one of ours
  // The row is sought only when someone is signed in and the peer is the open one; otherwise index
  // stays empty and nothing is touched.
  auto index = account && rows.conversation() && peer == rows.conversation()->peer()
                   ? rows.rowOfMessage(messageId, account->username)
                   : std::nullopt;
  if (!index) { return; }
  auto message = rows.modelAt(*index)->message();
  message->deliveryState = sdk::ChatDeliveryState::Failure;
  // A new model is built from the changed message and takes the old one's place, so the row is
  // made from the failed state.
  rows.replaceRow(*index, MessageModelManager::modelWithMessage(message));
}

void ChatServiceEvents::onAttachmentState(const std::shared_ptr<sdk::ChatMessage>& message,
                                          const base::Status& status) {
  auto screen = screen_.lock();
  const sdk::ChatBody* body = message ? message->firstBody() : nullptr;
  if (!status.ok() || !body || !screen) { return; }
  // Images and videos wait for the thumbnail alone, voice for the attachment itself. An image with
  // its thumbnail Done triggers the reload even while the full picture is Pending; other kinds
  // return without one.
  sdk::AttachmentState state = sdk::AttachmentState::Pending;
  if (body->kind == sdk::ChatBodyKind::Image || body->kind == sdk::ChatBodyKind::Video) {
    state = body->thumbnailState;
  } else if (body->kind == sdk::ChatBodyKind::Voice) {
    state = body->attachmentState;
  } else {
    return;
  }
  if (state == sdk::AttachmentState::Done) { screen->reloadTableViewDataWithMessage(message); }
}

void ChatServiceEvents::onOfflineMessages(const std::vector<std::shared_ptr<sdk::ChatMessage>>& messages) {
  auto screen = screen_.lock();
  // The batch is only a signal: its messages are not appended here, the newest page is loaded
  // again instead.
  if (messages.empty() || !screen) { return; }
  auto conversation = screen->rows()->conversation();
  if (screen->receipts()->shouldMarkRead() && conversation) { conversation->markAllRead(); }
  screen->rows()->resetTimeTag();
  // The scroll waits for the page's queue work and its main-thread part.
  screen->rows()->loadNewest([weak = screen_] {
    if (auto shown = weak.lock()) { shown->scrollViewToBottom(/*animated=*/false); }
  });
}

void ChatServiceEvents::onOfflineMessagesFinished(const std::vector<std::shared_ptr<sdk::ChatMessage>>& messages) {
  auto screen = screen_.lock();
  auto conversation = screen ? screen->rows()->conversation() : nullptr;
  // Marked here too because onOfflineMessages returns at once for an empty batch and would then
  // leave the conversation as it was.
  if (conversation && screen->receipts()->shouldMarkRead()) { conversation->markAllRead(); }
  onOfflineMessages(messages);
}

// ---------------------------------------------------------------- groups, account, calls

void ChatServiceEvents::onGroupLeft(const sdk::ChatGroup& group, int, const base::Status&) {
  auto screen = screen_.lock();
  if (screen && screen->isChatGroup() && group.groupId == screen->chatter()) {
    screen->popEverything(/*animatedLast=*/false);
  }
}

void ChatServiceEvents::onGroupUpdated(const sdk::ChatGroup& group, const base::Status& status) {
  auto screen = screen_.lock();
  if (screen && status.ok() && screen->isChatGroup() && group.groupId == screen->chatter()) {
    screen->setTitle(group.subject);
  }
}

void ChatServiceEvents::onLoggedInElsewhere() {
  if (auto screen = screen_.lock()) { screen->composer()->stopVideoCapture(); }
}

void ChatServiceEvents::onAccountRemoved() {
  onLoggedInElsewhere();
}

void ChatServiceEvents::onCallStatusChanged(const sdk::CallSession&, int reason, const base::Status&) {
  auto screen = screen_.lock();
  // Only reason 0 stops the sound, and only while something is playing.
  if (!screen || reason != 0 || !VXCDDeviceManager::sharedInstance()->isPlaying()) { return; }
  screen->media()->stopAudioPlayingWithChangeCategory(false);
}

// ---------------------------------------------------------------- chat rooms

void ChatServiceEvents::onRoomMemberJoined(const sdk::ChatRoom& room, const std::string& username) {
  raisedHint(fmt::format("{}加入{}", username, room.roomId));
}

void ChatServiceEvents::onRoomMemberLeft(const sdk::ChatRoom& room, const std::string& username) {
  raisedHint(fmt::format("{}离开{}", username, room.roomId));
}

void ChatServiceEvents::onKickedFromRoom(const sdk::ChatRoom& room, int) {
  auto screen = screen_.lock();
  if (!screen || room.roomId != screen->chatter()) { return; }
  // Set before the pop: the pop can destroy the screen, whose destructor calls leaveRoom, and that
  // must already see the flag to send no leave request.
  isKicked_ = true;
  raisedHint(fmt::format("被踢出{}", room.roomId));
  if (auto nav = screen->navigationController()) { nav->popViewControllerAnimated(true); }
}

void ChatServiceEvents::joinChatroom(const std::string& chatroomId) {
  auto client = ChatServiceAccess::client();
  auto screen = screen_.lock();
  if (!client || !screen) { return; }
  AlertUtils::showHudInView(*screen, screen->view(), base::Bundle::localizedString("chatroom.joining"));
  // The answer can come after the screen and this object have gone, so the callback holds this
  // object and the client weakly and carries its own copy of the id.
  std::weak_ptr<sdk::ChatClient> weakClient = client;
  client->joinChatRoom(chatroomId, [weak = weak_from_this(), weakClient, chatroomId](const sdk::ChatRoom& room,
                                                                                     const base::Status& status) {
    // error() is read only when the status is not ok. A refusal with kJoinedAlreadyCode means we
    // are in the room, so it follows the success path.
    const bool joined = status.ok() || status.error().code == kJoinedAlreadyCode;
    auto self = weak.lock();
    auto screen = self ? self->screen_.lock() : nullptr;
    if (!screen) {
      // The screen went first: no membership may outlive it.
      auto c = weakClient.lock();
      if (!joined || !c) { return; }
      // The conversation is removed only once the leave has been answered, whatever the answer
      // says.
      c->leaveChatRoom(chatroomId, [weakClient, chatroomId](const base::Status&) {
        if (auto again = weakClient.lock()) { again->removeConversation(chatroomId, /*deleteMessages=*/true); }
      });
      return;
    }
    AlertUtils::hideHud(*screen);
    if (joined) {
      self->saveChatroom(room);
    } else {
      AlertUtils::showHint(fmt::format("加入{}失败", chatroomId));
    }
  });
}

void ChatServiceEvents::saveChatroom(const sdk::ChatRoom& chatroom) {
  const std::string key = fmt::vformat(kJoinedRoomsKey, fmt::make_format_args(ChatServiceAccess::userName()));
  auto& defaults = base::UserDefaults::standard();
  base::Value stored = defaults.objectForKey(key);
  // A deep copy is edited, so the stored value is not changed in place. A missing or
  // non-dictionary entry starts an empty dictionary.
  base::Value rooms = stored.isDictionary() ? stored.deepCopy() : base::Value::dictionary({});
  // The first subject saved for a room stays: joining again writes nothing, even if the room was
  // renamed.
  if (rooms.contains(chatroom.roomId)) { return; }
  rooms.set(chatroom.roomId, chatroom.subject);
  defaults.setObject(rooms, key);
  defaults.synchronize();
}

void ChatServiceEvents::leaveRoom(const sdk::ChatConversation& conversation) {
  auto client = ChatServiceAccess::client();
  if (conversation.kind() != sdk::ChatKind::ChatRoom || isKicked_ || !client) { return; }
  std::weak_ptr<sdk::ChatClient> weakClient = client;
  // The room id is copied into the callback because the screen's destructor calls this, and
  // neither the conversation nor this object need exist when the answer comes.
  client->leaveChatRoom(conversation.peer(), [weakClient, room = conversation.peer()](const base::Status&) {
    if (auto c = weakClient.lock()) { c->removeConversation(room, /*deleteMessages=*/true); }
  });
}
