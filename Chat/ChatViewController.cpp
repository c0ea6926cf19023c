#include "Chat/ChatViewController.hpp"

#include "AppCore/AppDelegate.hpp"
#include "AppCore/AppUtils.hpp"
#include "AppCore/ComData.hpp"
#include "Chat/ChatHistoryPager.hpp"
#include "Chat/ChatSendHelper.hpp"
#include "Chat/ChatViewController+Category.hpp"
#include "Chat/MessageExt.hpp"
#include "Chat/MessageModel.hpp"
#include "Chat/MessageModelManager.hpp"
#include "Chat/MessageReadManager.hpp"
#include "Chat/NSDate+Category.hpp"
#include "Chat/VXChatBaseBubbleView.hpp"
#include "Chat/VXChatTimeCell.hpp"
#include "Chat/VXChatViewBaseCell.hpp"
#include "Chat/VXChatViewCell.hpp"
#include "Platform/base/Bundle.hpp"
#include "Platform/base/Clock.hpp"
#include "Platform/base/TaskAndReply.hpp"
#include "Platform/base/UserDefaults.hpp"
#include "Platform/media/AudioSession.hpp"
#include "Platform/media/MovieExporter.hpp"
#include "Platform/media/MoviePlayer.hpp"
#include "Platform/sdk/ChatClient.hpp"
#include "Platform/sdk/ChatService.hpp"
#include "Platform/ui/Application.hpp"
#include "Platform/ui/BarButtonItem.hpp"
#include "Platform/ui/Button.hpp"
#include "Platform/ui/Color.hpp"
#include "Platform/ui/LongPressGestureRecognizer.hpp"
#include "Platform/ui/MenuController.hpp"
#include "Platform/ui/NavigationController.hpp"
#include "Platform/ui/NavigationItem.hpp"
#include "Platform/ui/Pasteboard.hpp"
#include "Platform/ui/TapGestureRecognizer.hpp"
#include "Platform/ui/TextView.hpp"
#include "Widgets/AlertUtils.hpp"
#include "Widgets/UIViewController+HUD.hpp"
#include "Widgets/UIViewController+NavigationItem.hpp"
#include "Widgets/VXAlertView.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <random>
#include <utility>

namespace {

constexpr double kChatViewBackground = 248;
constexpr double kChatMoreViewHeight = 80;
constexpr int kChatMoreViewType = 1;
constexpr double kChatKeyboardSeconds = 0.3;
constexpr double kChatLongPressSeconds = 0.5;
constexpr double kChatTooShortSeconds = 1;
constexpr double kChatRaisedHintBase = 50;
constexpr const char* kChatPickerFlagKey = "isShowPicker";
constexpr const char* kChatJoinedRoomsKey = "OnceJoinedChatrooms_{}";
constexpr const char* kChatLoadingText = "请稍候";
constexpr const char* kChatTooShortText = "录音时间太短了";

std::shared_ptr<sdk::ChatService> chatViewService() {
  auto app = AppDelegate::delegate();
  return app ? app->chatService() : nullptr;
}

std::shared_ptr<sdk::ChatClient> chatViewClient() {
  auto service = chatViewService();
  return service ? service->client() : nullptr;
}

std::string chatViewText(std::string_view key) {
  return base::Bundle::localizedString(key);
}

// Read on the main thread; the formatting queue gets a copy.
std::optional<sdk::AccountInfo> chatViewAccount() {
  auto client = chatViewClient();
  return client ? client->accountInfo() : std::nullopt;
}

std::string chatViewUserName() {
  auto account = chatViewAccount();
  return account ? account->username : std::string();
}

bool chatViewAppInBackground() {
  auto app = ui::Application::sharedApplication();
  return app && app->applicationState() == ui::ApplicationState::background;
}

const std::shared_ptr<MessageModel>* chatRowModel(const ChatViewController::Row& row) {
  return std::get_if<std::shared_ptr<MessageModel>>(&row);
}

// The time rows and message rows of `messages` against the time tag, which moves with
// every time row made. A message more than a minute from the tag gets a time row first.
ChatViewController::Rows chatViewFormat(std::int64_t& tagMs,
                                        const std::vector<std::shared_ptr<sdk::ChatMessage>>& messages,
                                        const std::optional<sdk::AccountInfo>& account) {
  return ChatHistoryPager::format(tagMs, messages, account);
}

struct ChatViewPage {
  std::vector<std::shared_ptr<sdk::ChatMessage>> messages;
  ChatViewController::Rows rows;
};

}  // namespace

// ---------------------------------------------------------------- creation and set-up

std::shared_ptr<ChatViewController> ChatViewController::create(std::string chatter, bool isGroup) {
  return create(std::move(chatter), isGroup ? sdk::ChatKind::Group : sdk::ChatKind::Single);
}

std::shared_ptr<ChatViewController> ChatViewController::create(std::string chatter, sdk::ChatKind conversationType) {
  auto screen = std::shared_ptr<ChatViewController>(new ChatViewController(std::move(chatter), conversationType));
  screen->openConversation(screen->chatter_, conversationType);
  return screen;
}

ChatViewController::ChatViewController(std::string chatter, sdk::ChatKind conversationType)
    : chatter_(std::move(chatter)), conversationType_(conversationType) {
  answer("initWithChatter:isGroup:", [this](const base::Value& conversation) {
    openConversation(conversation["chatter"].isNil() ? std::string() : conversation["chatter"].description(),
                     conversation["isGroup"].boolValue() ? sdk::ChatKind::Group : sdk::ChatKind::Single);
  });
  // The menu's items reach the screen up the responder chain from the pressed cell.
  answer("copyMenuAction:", [this](const base::Value&) { copyMenuAction(); });
  answer("deleteMenuAction:", [this](const base::Value&) { deleteMenuAction(); });
}

ChatViewController::~ChatViewController() {
  if (tableView_) {
    tableView_->setDelegate({});
    tableView_->setDataSource({});
    tableView_.reset();
  }
  if (slimeView_) { slimeView_->setDelegate({}); }
  if (chatToolBar_) { chatToolBar_->setDelegate({}); }
  auto device = VXCDDeviceManager::sharedInstance();
  device->stopPlaying();
  device->disableProximitySensor();
  observations_.clear();
  if (auto client = chatViewClient()) { client->removeObserver(this); }
  if (callClient_) { callClient_->removeObserver(this); }
  // A room is left when its screen goes away, unless we were put out of it.
  if (conversation_ && conversation_->kind() == sdk::ChatKind::ChatRoom && !isKicked_) {
    if (auto client = chatViewClient()) {
      std::weak_ptr<sdk::ChatClient> weakClient = client;
      client->leaveChatRoom(std::string(chatter_), [weakClient, room = chatter_](const base::Status&) {
        if (auto c = weakClient.lock()) { c->removeConversation(room, /*deleteMessages=*/true); }
      });
    }
  }
}

void ChatViewController::postInsertCallMessage(const std::shared_ptr<sdk::ChatMessage>& message) {
  base::NotificationCenter::defaultCenter().postNotificationName(kInsertCallMessageNotification, {}, {}, message);
}

void ChatViewController::openConversation(std::string chatter, sdk::ChatKind kind) {
  chatter_ = std::move(chatter);
  conversationType_ = kind;
  isPlayingAudio_ = false;
  messages_.clear();
  conversation_.reset();
  auto client = chatViewClient();
  if (chatter_.empty() || !client) { return; }
  conversation_ = client->openConversation(chatter_, kind);
  if (conversation_) { conversation_->markAllRead(); }
}

void ChatViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  auto self = base::weakSelf(this).lock();
  Category::registerBecomeActive(*this);
  view()->setBackgroundColor(ui::Color::fromRGB(kChatViewBackground, kChatViewBackground, kChatViewBackground));
  setEdgesForExtendedLayout(0);
  VXCDDeviceManager::sharedInstance()->setDelegate(self);
  if (auto client = chatViewClient()) {
    client->removeObserver(this);
    client->addObserver(self);
  }
  if (auto service = chatViewService()) {
    callClient_ = service->callClient();
    callClient_->removeObserver(this);
    callClient_->addObserver(self);
  }
  observeNotifications();
  messageQueue_ = base::SerialQueue::create("com.velotrix.chatMessageQueue");
  isScrollToBottom_ = true;
  setUpBackButton();
  makeTableView();
  makeToolBar();
  auto tap = ui::TapGestureRecognizer::create(self, "keyBoardHidden", &ChatViewController::keyBoardHidden);
  tap->setDelegate(self);
  view()->addGestureRecognizer(tap);
  loadMoreMessages();
  auto& center = base::NotificationCenter::defaultCenter();
  std::weak_ptr<ChatViewController> weak = self;
  auto callHandler = [weak](const base::Notification& note) {
    if (auto screen = weak.lock()) { screen->setIsInvisible(note.object.isDictionary()); }
  };
  observations_.push_back(center.addObserverForName(kCallOutNotification, callHandler));
  observations_.push_back(center.addObserverForName(kCallCloseNotification, callHandler));
  if (conversationType_ == sdk::ChatKind::ChatRoom) { joinChatroom(chatter_); }
  buildMessageExt();
}

void ChatViewController::observeNotifications() {
  auto& center = base::NotificationCenter::defaultCenter();
  std::weak_ptr<ChatViewController> weak = base::weakSelf(this);
  observations_.push_back(center.addObserverForName(kRemoveAllMessagesNotification, [weak](const auto& note) {
    if (auto screen = weak.lock()) { screen->removeAllMessages(note.object); }
  }));
  observations_.push_back(center.addObserverForName(kExitGroupNotification, [weak](const auto&) {
    if (auto screen = weak.lock()) { screen->exitGroup(); }
  }));
  observations_.push_back(center.addObserverForName(kInsertCallMessageNotification, [weak](const auto& note) {
    auto screen = weak.lock();
    // Only postInsertCallMessage posts this name, always with a message as the sender.
    auto message = std::static_pointer_cast<sdk::ChatMessage>(note.sender);
    if (screen && message) { screen->addMessage(message); }
  }));
  observations_.push_back(center.addObserverForName(kEnterBackgroundNotification, [weak](const auto&) {
    auto screen = weak.lock();
    if (!screen) { return; }
    if (screen->chatToolBar_) { screen->chatToolBar_->cancelTouchRecord(); }
    if (screen->conversation_) { screen->conversation_->markAllRead(); }
  }));
}

void ChatViewController::setUpBackButton() {
  auto button = ui::Button::buttonWithType(ui::ButtonType::custom);
  button->setFrame(ui::Rect(0, 0, 44, 44));
  if (auto arrow = ui::Image::named("ic_arrow_left_white")) { button->setImage(arrow->resizable({0, 13, 0, 1})); }
  button->setAccessibilityIdentifier("back");
  button->addTarget(ui::makeTargetAction(base::weakSelf(this).lock(), "back", &ChatViewController::back),
                    ui::ControlEvent::kTouchUpInside);
  NavigationItem::setLeftBackButton(*this, button);
}

void ChatViewController::makeTableView() {
  auto self = base::weakSelf(this).lock();
  const ui::Rect bounds = view()->bounds();
  tableView_ = ui::TableView::create(
      ui::Rect(0, 0, bounds.width(), bounds.height() - DXMessageToolBar::defaultHeight()), ui::TableViewStyle::plain);
  tableView_->setAutoresizingMask(ui::Autoresizing::kFlexibleWidth | ui::Autoresizing::kFlexibleHeight);
  tableView_->setBackgroundColor(ui::Color::fromRGB(kChatViewBackground, kChatViewBackground, kChatViewBackground));
  tableView_->setTableFooterView(ui::View::create(ui::Rect()));
  tableView_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::none);
  tableView_->setAccessibilityIdentifier("chatTable");
  tableView_->setDataSource(self);
  tableView_->setDelegate(self);
  auto longPress =
      ui::LongPressGestureRecognizer::create(self, "handleLongPress:", &ChatViewController::handleLongPress);
  longPress->setMinimumPressDuration(kChatLongPressSeconds);
  tableView_->addGestureRecognizer(longPress);
  view()->addSubview(tableView_);

  slimeView_ = ui::ElasticRefreshView::create();
  slimeView_->setUpInset(0);
  slimeView_->setSlimeMissWhenGoingBack(true);
  slimeView_->setBodyColor(ui::Color::gray());
  slimeView_->setSkinColor(ui::Color::gray());
  slimeView_->setShadowColor(ui::Color::gray());
  slimeView_->setLineWidth(1);
  slimeView_->setShadowBlur(4);
  slimeView_->setDelegate(self);
  tableView_->addSubview(slimeView_);
}

void ChatViewController::makeToolBar() {
  auto self = base::weakSelf(this).lock();
  const ui::Rect bounds = view()->bounds();
  const double height = DXMessageToolBar::defaultHeight();
  chatToolBar_ = DXMessageToolBar::create(ui::Rect(0, bounds.height() - height, bounds.width(), height));
  chatToolBar_->setAutoresizingMask(ui::Autoresizing::kFlexibleTopMargin | ui::Autoresizing::kFlexibleRightMargin);
  chatToolBar_->setDelegate(self);
  auto more = DXChatBarMoreView::create(ui::Rect(0, height, chatToolBar_->frame().width(), kChatMoreViewHeight),
                                        kChatMoreViewType);
  more->setBackgroundColor(ui::Color::fromRGB(240, 242, 247));
  more->setAutoresizingMask(ui::Autoresizing::kFlexibleTopMargin);
  chatToolBar_->setMoreView(more);
  view()->addSubview(chatToolBar_);
  if (auto panel = std::dynamic_pointer_cast<DXChatBarMoreView>(chatToolBar_->moreView())) { panel->setDelegate(self); }
}

// The sender's identity goes on every message; a single chat adds the peer's card once
// the product server has answered (until then messages go out with an empty one).
void ChatViewController::buildMessageExt() {
  extDic_ = base::Value::dictionary({});
  if (isChatGroup()) {
    extDic_ = MessageExt::forGroupChat();
    return;
  }
  AlertUtils::showLoadingWithMessage(kChatLoadingText, view());
  std::weak_ptr<ChatViewController> weak = base::weakSelf(this);
  ComData::shareInstance()->getInfoWithUserName(
      chatter_,
      [weak](const auto&, const base::Value& reply) {
        auto screen = weak.lock();
        if (!screen) { return; }
        AlertUtils::hideToastInView(screen->view());
        screen->extDic_ = MessageExt::forSingleChat(reply);
      },
      [weak](const auto&, const std::string& message) {
        if (auto screen = weak.lock()) { AlertUtils::showLoadingWithMessage(message, screen->view()); }
      });
}

// ---------------------------------------------------------------- appearing

void ChatViewController::viewWillAppear(bool animated) {
  ui::ViewController::viewWillAppear(animated);
  base::UserDefaults::standard().setBool(false, kChatPickerFlagKey);
  if (isScrollToBottom_) {
    scrollViewToBottom(/*animated=*/false);
  } else {
    isScrollToBottom_ = true;
  }
  setIsInvisible(false);
}

void ChatViewController::viewWillDisappear(bool animated) {
  ui::ViewController::viewWillDisappear(animated);
  if (conversation_) { conversation_->markAllRead(); }
  VXCDDeviceManager::sharedInstance()->disableProximitySensor();
  setIsInvisible(true);
}

// ---------------------------------------------------------------- the list

void ChatViewController::loadMoreMessages() {
  loadMoreMessagesThen({});
}

void ChatViewController::loadMoreMessagesThen(std::function<void()> afterLoad) {
  if (!messageQueue_) { return; }
  auto conversation = conversation_;
  const int count = static_cast<int>(messages_.size()) + kPageSize;
  auto tag = chatTagDate_;
  auto account = chatViewAccount();
  base::postTaskAndReply(
      *messageQueue_,
      [conversation, count, tag, account] {
        ChatViewPage page;
        if (!conversation) { return page; }
        auto before = static_cast<std::int64_t>(base::Clock::current().wallNow() * 1000 + 1);
        // A peer whose clock runs ahead stamps its messages in our future: they are still
        // the newest, not hidden until our clock catches up.
        if (auto latest = conversation->latestMessage()) { before = std::max(before, latest->timestamp + 1); }
        page.messages = conversation->loadMessages(count, before);
        if (!page.messages.empty()) { page.rows = chatViewFormat(tag->ms, page.messages, account); }
        return page;
      },
      [weak = base::weakSelf(this), afterLoad = std::move(afterLoad)](ChatViewPage page) {
        auto screen = weak.lock();
        if (!screen) { return; }
        if (!page.messages.empty()) { screen->applyPage(std::move(page.messages), std::move(page.rows)); }
        if (afterLoad) { afterLoad(); }
      });
}

void ChatViewController::applyPage(std::vector<std::shared_ptr<sdk::ChatMessage>> loaded, Rows rows) {
  messages_ = std::move(loaded);
  const int oldCount = static_cast<int>(dataSource_.size());
  dataSource_ = std::move(rows);
  tableView_->reloadData();
  const int index = static_cast<int>(dataSource_.size()) - oldCount - 1;
  if (index >= 0) {
    tableView_->scrollToRowAtIndexPath(ui::IndexPath::forRow(index, 0), ui::TableViewScrollPosition::top,
                                       /*animated=*/false);
  }
  std::vector<std::shared_ptr<sdk::ChatMessage>> toAck;
  for (const auto& row : dataSource_) {
    if (auto model = chatRowModel(row)) { downloadMessageAttachments(*model); }
  }
  for (const auto& message : messages_) {
    if (shouldAckMessage(*message, false)) { toAck.push_back(message); }
  }
  if (!toAck.empty()) { sendHasReadResponseForMessages(toAck); }
}

void ChatViewController::addMessage(const std::shared_ptr<sdk::ChatMessage>& message) {
  if (!message) { return; }
  messages_.push_back(message);
  if (!messageQueue_) { return; }
  auto tag = chatTagDate_;
  base::postTaskAndReply(
      *messageQueue_,
      [tag, message, account = chatViewAccount()] { return chatViewFormat(tag->ms, {message}, account); },
      [weak = base::weakSelf(this)](Rows rows) {
        auto screen = weak.lock();
        if (!screen) { return; }
        // A picture that arrives while the chat is open is fetched now, as one in a loaded
        // page is, so its bubble shows the picture; a failed fetch is retried by a tap.
        std::vector<std::shared_ptr<MessageModel>> received;
        for (auto& row : rows) {
          if (auto model = chatRowModel(row); model && !(*model)->isSender()) { received.push_back(*model); }
          screen->dataSource_.push_back(std::move(row));
        }
        screen->tableView_->reloadData();
        for (const auto& model : received) { screen->downloadMessageAttachments(model); }
        if (!screen->dataSource_.empty()) {
          screen->tableView_->scrollToRowAtIndexPath(
              ui::IndexPath::forRow(static_cast<int>(screen->dataSource_.size()) - 1, 0),
              ui::TableViewScrollPosition::bottom, /*animated=*/true);
        }
      });
}

// Formats on the queue like every other formatting, so the time tag has one owner.
void ChatViewController::reloadData() {
  if (!messageQueue_) { return; }
  auto tag = chatTagDate_;
  auto messages = messages_;
  base::postTaskAndReply(
      *messageQueue_,
      [tag, messages, account = chatViewAccount()] {
        tag->ms = 0;
        return chatViewFormat(tag->ms, messages, account);
      },
      [weak = base::weakSelf(this)](Rows rows) {
        auto screen = weak.lock();
        if (!screen) { return; }
        screen->dataSource_ = std::move(rows);
        screen->tableView_->reloadData();
        if (!screen->isInvisible_) { screen->ackAndMarkVisible(); }
      });
}

void ChatViewController::reloadTableViewDataWithMessage(const std::shared_ptr<sdk::ChatMessage>& message) {
  if (!message || !conversation_ || message->conversationId != conversation_->peer() || !messageQueue_) { return; }
  auto delegate = delelgate_;
  // The row is found again on the main thread: the list may have changed meanwhile.
  base::postTaskAndReply(
      *messageQueue_,
      [message, account = chatViewAccount()] { return MessageModelManager::modelWithMessage(message, account); },
      [weak = base::weakSelf(this), delegate, id = message->messageId](std::shared_ptr<MessageModel> model) {
        auto screen = weak.lock();
        if (!screen || !model || screen->dataSource_.empty()) { return; }
        auto index = screen->rowOfMessageId(id);
        if (!index) { return; }
        const std::string oldName = (*chatRowModel(screen->dataSource_[*index]))->username();
        std::optional<std::string> nick;
        auto d = delegate.lock();
        if (d && d->answersNickNameWithChatter()) { nick = d->nickNameWithChatter(oldName); }
        model->setNickName(nick.value_or(oldName));
        screen->replaceRow(*index, std::move(model));
      });
}

std::optional<size_t> ChatViewController::rowOfMessageId(const std::string& messageId) const {
  for (size_t i = 0; i < dataSource_.size(); ++i) {
    auto model = chatRowModel(dataSource_[i]);
    if (model && (*model)->message() && (*model)->message()->messageId == messageId) { return i; }
  }
  return std::nullopt;
}

void ChatViewController::replaceRow(size_t index, std::shared_ptr<MessageModel> model) {
  if (index >= dataSource_.size()) { return; }
  tableView_->beginUpdates();
  dataSource_[index] = std::move(model);
  tableView_->reloadRowsAtIndexPaths({ui::IndexPath::forRow(static_cast<int>(index), 0)},
                                     ui::TableViewRowAnimation::none);
  tableView_->endUpdates();
}

void ChatViewController::downloadMessageAttachments(const std::shared_ptr<MessageModel>& model) {
  auto client = chatViewClient();
  if (!model || !model->message() || !client) { return; }
  const sdk::ChatBody* body = model->message()->firstBody();
  if (!body) { return; }
  if (body->kind == sdk::ChatBodyKind::Image || body->kind == sdk::ChatBodyKind::Video) {
    if (body->thumbnailState != sdk::AttachmentState::Done) { fetchThumbnailAndRebuild(model); }
  } else if (body->kind == sdk::ChatBodyKind::Voice) {
    if (body->attachmentState != sdk::AttachmentState::Done) {
      client->fetchAttachment(model->message(), [](const auto&) {});
    }
  }
}

void ChatViewController::fetchThumbnailAndRebuild(const std::shared_ptr<MessageModel>& model) {
  auto client = chatViewClient();
  if (!client) { return; }
  client->fetchThumbnail(model->message(), [weak = base::weakSelf(this)](const auto& result) {
    auto screen = weak.lock();
    if (!screen) { return; }
    if (!result.ok()) {
      HUD::showHint(*screen, chatViewText("message.thumImageFail"));
      return;
    }
    screen->reloadTableViewDataWithMessage(result.value());
  });
}

void ChatViewController::scrollViewToBottom(bool animated) {
  if (!tableView_) { return; }
  const double contentHeight = tableView_->contentSize().height;
  const double tableHeight = tableView_->frame().height();
  if (contentHeight > tableHeight) {
    tableView_->setContentOffset(ui::Point(0, contentHeight - tableHeight), animated);
  }
}

bool ChatViewController::shouldAckMessage(const sdk::ChatMessage& message, bool read) const {
  if (message.kind != sdk::ChatKind::Single || message.isReadAcked) { return false; }
  if (message.from == chatViewUserName() || chatViewAppInBackground() || isInvisible_) { return false; }
  const sdk::ChatBody* body = message.firstBody();
  if (!body) { return true; }
  switch (body->kind) {
    case sdk::ChatBodyKind::Voice:
    case sdk::ChatBodyKind::Video:
    case sdk::ChatBodyKind::Image:
      return read;
    default:
      return true;
  }
}

bool ChatViewController::shouldMarkMessageAsRead() const {
  return !chatViewAppInBackground() && !isInvisible_;
}

void ChatViewController::sendHasReadResponseForMessages(
    const std::vector<std::shared_ptr<sdk::ChatMessage>>& messages) {
  auto client = chatViewClient();
  if (!client || !messageQueue_) { return; }
  std::weak_ptr<sdk::ChatClient> weakClient = client;
  // acknowledgeRead is safe from any thread; the client itself is held weakly.
  messageQueue_->async([weakClient, messages] {
    auto c = weakClient.lock();
    if (!c) { return; }
    for (const auto& message : messages) { c->acknowledgeRead(message); }
  });
}

void ChatViewController::markMessagesAsRead(const std::vector<std::shared_ptr<sdk::ChatMessage>>& messages) {
  auto conversation = conversation_;
  if (!conversation || !messageQueue_) { return; }
  messageQueue_->async([conversation, messages] {
    for (const auto& message : messages) { conversation->markMessageRead(message->messageId, true); }
  });
}

void ChatViewController::setIsInvisible(bool isInvisible) {
  isInvisible_ = isInvisible;
  if (!isInvisible_) { ackAndMarkVisible(); }
}

void ChatViewController::ackAndMarkVisible() {
  std::vector<std::shared_ptr<sdk::ChatMessage>> toAck;
  for (const auto& message : messages_) {
    if (shouldAckMessage(*message, false)) { toAck.push_back(message); }
  }
  if (!toAck.empty()) { sendHasReadResponseForMessages(toAck); }
  if (conversation_) { conversation_->markAllRead(); }
}

bool ChatViewController::shouldReceiveTouch(ui::GestureRecognizer&, const ui::Touch& touch) {
  return !std::dynamic_pointer_cast<ui::TextView>(touch.view);
}

void ChatViewController::keyBoardHidden() {
  if (chatToolBar_) { chatToolBar_->endEditing(true); }
}

void ChatViewController::back() {
  if (conversation_ && !conversation_->latestMessage()) {
    if (auto client = chatViewClient()) { client->removeConversation(conversation_->peer(), /*deleteMessages=*/false); }
  }
  if (auto nav = navigationController()) { nav->popViewControllerAnimated(true); }
}

// ---------------------------------------------------------------- table

int ChatViewController::numberOfRowsInSection(ui::TableView&, int) {
  return static_cast<int>(dataSource_.size());
}

std::shared_ptr<ui::TableViewCell> ChatViewController::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                             const ui::IndexPath& indexPath) {
  if (indexPath.row < 0 || indexPath.row >= static_cast<int>(dataSource_.size())) {
    return ui::TableViewCell::create(ui::TableViewCellStyle::defaultStyle, "");
  }
  const Row& row = dataSource_[static_cast<size_t>(indexPath.row)];
  if (const auto* text = std::get_if<std::string>(&row)) {
    auto cell =
        std::dynamic_pointer_cast<VXChatTimeCell>(tableView.dequeueReusableCellWithIdentifier(kTimeCellIdentifier));
    if (!cell) {
      cell = VXChatTimeCell::create(ui::TableViewCellStyle::defaultStyle, kTimeCellIdentifier);
      cell->setBackgroundColor(ui::Color::clear());
      cell->setSelectionStyle(ui::TableViewCellSelectionStyle::none);
    }
    cell->textLabel()->setText(*text);
    return cell;
  }
  const auto& model = *chatRowModel(row);
  const std::string identifier = VXChatViewBaseCell::cellIdentifierForMessageModel(*model);
  auto cell = std::dynamic_pointer_cast<VXChatViewCell>(tableView.dequeueReusableCellWithIdentifier(identifier));
  if (!cell) {
    cell = VXChatViewCell::create(model, identifier);
    cell->setBackgroundColor(ui::Color::clear());
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::none);
  }
  cell->setMessageModel(model);
  return cell;
}

double ChatViewController::heightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) {
  if (indexPath.row < 0 || indexPath.row >= static_cast<int>(dataSource_.size())) { return 0; }
  const Row& row = dataSource_[static_cast<size_t>(indexPath.row)];
  if (std::holds_alternative<std::string>(row)) { return kTimeRowHeight; }
  return VXChatViewCell::heightForRowAtIndexPath(tableView, indexPath, *chatRowModel(row));
}

void ChatViewController::scrollViewDidScroll(ui::ScrollView& scrollView) {
  if (slimeView_) { slimeView_->scrollViewDidScroll(scrollView); }
}

void ChatViewController::scrollViewDidEndDragging(ui::ScrollView& scrollView, bool) {
  if (slimeView_) { slimeView_->scrollViewDidEndDraging(scrollView); }
}

void ChatViewController::slimeRefreshStartRefresh(ui::ElasticRefreshView& view) {
  loadEarlierMessages();
  view.endRefresh();
}

void ChatViewController::loadEarlierMessages() {
  if (!messageQueue_) { return; }
  if (messages_.empty()) {  // nothing shown yet: the newest page, as at the start
    auto tag = chatTagDate_;
    messageQueue_->async([tag] { tag->ms = 0; });
    loadMoreMessages();
    return;
  }
  if (!conversation_) { return; }
  base::postTaskAndReply(
      *messageQueue_,
      [conversation = conversation_, oldest = messages_.front(), account = chatViewAccount()] {
        return ChatHistoryPager::olderPage(*conversation, *oldest, kPageSize, account);
      },
      [weak = base::weakSelf(this)](ChatHistoryPager::Page page) {
        auto screen = weak.lock();
        if (!screen || page.messages.empty()) { return; }
        auto& rows = screen->dataSource_;
        const bool seamGoes = ChatHistoryPager::firstTimeRowGoes(page, rows);
        const int added = static_cast<int>(page.rows.size());
        screen->messages_.insert(screen->messages_.begin(), page.messages.begin(), page.messages.end());
        auto& table = *screen->tableView_;
        table.beginUpdates();
        if (seamGoes) {
          rows.erase(rows.begin());
          table.deleteRowsAtIndexPaths({ui::IndexPath::forRow(0, 0)}, ui::TableViewRowAnimation::none);
        }
        rows.insert(rows.begin(), page.rows.begin(), page.rows.end());
        std::vector<ui::IndexPath> inserted;
        for (int row = 0; row < added; ++row) { inserted.push_back(ui::IndexPath::forRow(row, 0)); }
        table.insertRowsAtIndexPaths(inserted, ui::TableViewRowAnimation::none);
        table.endUpdates();
        // The row above the first one shown before goes to the top.
        if (added > 0) {
          table.scrollToRowAtIndexPath(ui::IndexPath::forRow(added - 1, 0), ui::TableViewScrollPosition::top,
                                       /*animated=*/false);
        }
        std::vector<std::shared_ptr<sdk::ChatMessage>> toAck;
        for (const auto& row : page.rows) {
          if (auto model = chatRowModel(row)) { screen->downloadMessageAttachments(*model); }
        }
        for (const auto& message : page.messages) {
          if (screen->shouldAckMessage(*message, false)) { toAck.push_back(message); }
        }
        if (!toAck.empty()) { screen->sendHasReadResponseForMessages(toAck); }
      });
}

// ---------------------------------------------------------------- tool bar and keyboard

void ChatViewController::didChangeFrameToHeight(double toHeight) {
  std::weak_ptr<ChatViewController> weak = base::weakSelf(this);
  ui::View::animateWithDuration(kChatKeyboardSeconds, [weak, toHeight] {
    auto screen = weak.lock();
    if (!screen || !screen->tableView_) { return; }
    ui::Rect rect = screen->tableView_->frame();
    rect.origin.y = 0;
    rect.size.height = screen->view()->frame().height() - toHeight;
    screen->tableView_->setFrame(rect);
  });
  scrollViewToBottom(/*animated=*/false);
}

void ChatViewController::inputTextViewWillBeginEditing(ui::ChatInputTextView&) {
  ui::MenuController::sharedMenuController()->setMenuItems({});
}

void ChatViewController::didSendText(const std::string& text) {
  if (!text.empty()) { sendTextMessage(text); }
}

bool ChatViewController::canRecord() {
  auto answer = std::make_shared<bool>(true);
  // Once decided, the handler runs inside the request; otherwise this press records.
  media::AudioSession::sharedInstance().requestRecordPermission([answer](bool granted) { *answer = granted; });
  return *answer;
}

void ChatViewController::didStartRecordingVoiceAction(const std::shared_ptr<ui::View>& recordView) {
  if (!canRecord()) { return; }
  auto overlay = recordView;
  if (!overlay) { return; }
  const ui::Rect bounds = view()->bounds();
  ui::Rect frame = overlay->frame();
  frame.origin = ui::Point((bounds.width() - frame.width()) / 2, (bounds.height() - frame.height()) / 2);
  overlay->setFrame(frame);
  view()->addSubview(overlay);
  view()->bringSubviewToFront(overlay);
  const auto seconds = static_cast<std::int32_t>(base::Clock::current().wallNow());
  const std::string fileName = fmt::format("{}{}", seconds, std::random_device{}() % 100000);
  VXCDDeviceManager::sharedInstance()->asyncStartRecordingWithFileName(fileName, [](std::optional<base::Error>) {});
}

void ChatViewController::didCancelRecordingVoiceAction(const std::shared_ptr<ui::View>&) {
  VXCDDeviceManager::sharedInstance()->cancelCurrentRecording();
}

void ChatViewController::didFinishRecoingVoiceAction(const std::shared_ptr<ui::View>&) {
  std::weak_ptr<ChatViewController> weak = base::weakSelf(this);
  VXCDDeviceManager::sharedInstance()->asyncStopRecordingWithCompletion(
      [weak](const std::string& recordPath, long long seconds, std::optional<base::Error> error) {
        auto screen = weak.lock();
        if (!screen) { return; }
        if (error) {
          HUD::showHudInView(*screen, screen->view(), kChatTooShortText);
          if (screen->chatToolBar_) { screen->chatToolBar_->recordButton()->setEnabled(false); }
          base::RunLoop::main().postDelayed(kChatTooShortSeconds, [weak] {
            auto later = weak.lock();
            if (!later) { return; }
            HUD::hideHud(*later);
            if (later->chatToolBar_) { later->chatToolBar_->recordButton()->setEnabled(true); }
          });
          return;
        }
        screen->sendAudioMessage(sdk::ChatBody::voiceBody(recordPath, "audio", static_cast<int>(seconds)));
      });
}

// ---------------------------------------------------------------- sending

void ChatViewController::sendMessage(const std::shared_ptr<sdk::ChatMessage>& message) {
  addMessage(message);
}

void ChatViewController::sendTextMessage(const std::string& text) {
  sendMessage(ChatSendHelper::sendTextMessageWithString(text, chatter_, messageType(), false, extDic_));
}

void ChatViewController::sendImageMessage(const ui::ImagePtr& image) {
  sendMessage(ChatSendHelper::sendImageMessageWithImage(image, chatter_, messageType(), false, extDic_));
}

void ChatViewController::sendAudioMessage(const sdk::ChatBody& voice) {
  sendMessage(ChatSendHelper::sendVoice(voice, chatter_, messageType(), false, extDic_));
}

void ChatViewController::sendVideoMessage(const sdk::ChatBody& video) {
  sendMessage(ChatSendHelper::sendVideo(video, chatter_, messageType(), false, extDic_));
}

void ChatViewController::sendLocationLatitude(double latitude, double longitude, const std::string& address) {
  sendMessage(
      ChatSendHelper::sendLocationLatitude(latitude, longitude, address, chatter_, messageType(), false, extDic_));
}

// ---------------------------------------------------------------- more panel and picker

void ChatViewController::presentPicker(ui::ImagePickerSourceType source, std::vector<std::string> mediaTypes) {
  base::UserDefaults::standard().setBool(true, kChatPickerFlagKey);
  keyBoardHidden();
  imagePicker_ = ui::ImagePicker::create();
  imagePicker_->setDelegate(base::weakSelf(this));
  imagePicker_->setSourceType(source);
  imagePicker_->setMediaTypes(std::move(mediaTypes));
  presentViewController(imagePicker_, /*animated=*/true);
  setIsInvisible(true);
}

void ChatViewController::moreViewPhotoAction(DXChatBarMoreView&) {
  presentPicker(ui::ImagePickerSourceType::photoLibrary, {std::string(ui::ImagePicker::kMediaTypeImage)});
}

void ChatViewController::moreViewTakePicAction(DXChatBarMoreView&) {
  presentPicker(ui::ImagePickerSourceType::camera,
                {std::string(ui::ImagePicker::kMediaTypeImage), std::string(ui::ImagePicker::kMediaTypeMovie)});
}

void ChatViewController::moreViewLocationAction(DXChatBarMoreView&) {
  keyBoardHidden();
  auto location = LocationViewController::create();
  location->setDelegate(base::weakSelf(this));
  if (auto nav = navigationController()) { nav->pushViewController(location, /*animated=*/true); }
}

void ChatViewController::moreViewAudioCallAction(DXChatBarMoreView&) {
  keyBoardHidden();
  base::NotificationCenter::defaultCenter().postNotificationName(
      kCallOutNotification, base::Value::dictionary({{"chatter", chatter_}, {"type", 0}}));
}

void ChatViewController::moreViewVideoCallAction(DXChatBarMoreView&) {
  keyBoardHidden();
  base::NotificationCenter::defaultCenter().postNotificationName(
      kCallOutNotification, base::Value::dictionary({{"chatter", chatter_}, {"type", 1}}));
}

void ChatViewController::closePicker() {
  if (!imagePicker_) { return; }
  imagePicker_->dismissViewControllerAnimated(
      true, [] { base::UserDefaults::standard().setBool(false, kChatPickerFlagKey); });
}

void ChatViewController::didFinishPickingMediaWithInfo(ui::ImagePicker&, const ui::ImagePickerMedia& media) {
  if (media.mediaType == ui::ImagePicker::kMediaTypeMovie) {
    // The picker hands a file URL.
    constexpr std::string_view kFileScheme = "file://";
    std::string movie = media.mediaUrl;
    if (movie.rfind(kFileScheme, 0) == 0) { movie.erase(0, kFileScheme.size()); }
    closePicker();
    auto mp4 = convert2Mp4(movie);
    std::error_code ignored;
    if (std::filesystem::exists(movie, ignored)) { std::filesystem::remove(movie, ignored); }
    if (mp4) {
      sendVideoMessage(sdk::ChatBody::videoBody(*mp4, "video.mp4"));
    } else {
      HUD::showHint(*this, "视频转换失败");  // nothing to send: no MP4 could be made
    }
  } else {
    auto image = media.originalImage;
    closePicker();
    if (image) { sendImageMessage(image); }
  }
  setIsInvisible(false);
}

void ChatViewController::imagePickerControllerDidCancel(ui::ImagePicker&) {
  base::UserDefaults::standard().setBool(false, kChatPickerFlagKey);
  closePicker();
  setIsInvisible(false);
}

void ChatViewController::hideImagePicker() {
  closePicker();
  setIsInvisible(false);
}

std::optional<std::string> ChatViewController::convert2Mp4(const std::string& moviePath) {
  const auto presets = media::MovieExporter::exportPresetsCompatibleWithAsset(moviePath);
  if (std::find(presets.begin(), presets.end(), media::MovieExporter::kPresetHighestQuality) == presets.end()) {
    return std::nullopt;
  }
  const std::string output = std::filesystem::path(moviePath).replace_extension("mp4").string();
  auto exporter = media::MovieExporter::create(moviePath, std::string(media::MovieExporter::kPresetHighestQuality));
  exporter->setOutputPath(output);
  exporter->setShouldOptimizeForNetworkUse(true);
  exporter->setOutputFileType(std::string(media::MovieExporter::kFileTypeMpeg4));
  if (!exporter->exportSynchronously().ok()) { return std::nullopt; }
  return output;
}

// ---------------------------------------------------------------- taps on the rows

void ChatViewController::routerEventWithName(const std::string& name, const RouterUserInfo& userInfo) {
  std::shared_ptr<MessageModel> model;
  if (auto found = Router::userInfoValue<std::shared_ptr<MessageModel>>(userInfo, kRouterEventMessageKey)) {
    model = *found;
  }
  if (name == kRouterEventTextURLTapEventName) {
    auto url = Router::userInfoValue<std::string>(userInfo, kRouterEventURLKey);
    chatTextCellUrlPressed(url ? *url : std::string());
  } else if (name == kRouterEventAudioBubbleTapEventName) {
    chatAudioCellBubblePressed(model);
  } else if (name == kRouterEventImageBubbleTapEventName) {
    chatImageCellBubblePressed(model);
  } else if (name == kRouterEventLocationBubbleTapEventName) {
    chatLocationCellBubblePressed(model);
  } else if (name == kResendButtonTapEventName) {
    auto cell = Router::userInfoValue<std::shared_ptr<VXChatViewCell>>(userInfo, kShouldResendCell);
    if (cell) { resendCell(*cell); }
  } else if (name == kRouterEventChatCellVideoTapEventName) {
    chatVideoCellPressed(model);
  }
}

void ChatViewController::chatTextCellUrlPressed(const std::string& url) {
  if (url.empty()) { return; }
  if (auto app = ui::Application::sharedApplication()) { app->openURL(url); }
}

void ChatViewController::resendCell(const std::shared_ptr<ui::TableViewCell>& tapped) {
  auto cell = std::dynamic_pointer_cast<VXChatViewBaseCell>(tapped);
  auto client = chatViewClient();
  if (!cell || !client) { return; }
  auto model = cell->messageModel();
  if (!model || !model->message()) { return; }
  const auto state = model->message()->deliveryState;
  if (state != sdk::ChatDeliveryState::Failure && state != sdk::ChatDeliveryState::Pending) { return; }
  client->repostMessage(model->message());
  auto index = tableView_->indexPathForCell(*cell);
  if (!index) { return; }
  tableView_->beginUpdates();
  tableView_->reloadRowsAtIndexPaths({*index}, ui::TableViewRowAnimation::none);
  tableView_->endUpdates();
}

void ChatViewController::chatAudioCellBubblePressed(const std::shared_ptr<MessageModel>& model) {
  auto client = chatViewClient();
  if (!model || !model->message() || !client) { return; }
  const sdk::ChatBody* body = model->message()->firstBody();
  if (!body) { return; }
  if (body->attachmentState == sdk::AttachmentState::Failed) {
    HUD::showHint(*this, chatViewText("message.downloadingAudio"));
    client->fetchAttachment(model->message(), [](const auto&) {});
    return;
  }
  if (body->attachmentState == sdk::AttachmentState::Downloading) {
    HUD::showHint(*this, chatViewText("message.downloadingAudio"));
    return;
  }
  if (model->type() != sdk::ChatBodyKind::Voice) { return; }
  if (shouldAckMessage(*model->message(), true)) { sendHasReadResponseForMessages({model->message()}); }
  std::weak_ptr<ChatViewController> weak = base::weakSelf(this);
  auto readManager = MessageReadManager::defaultManager();
  const bool play = readManager->prepareMessageAudioModel(
      model, [weak](const std::shared_ptr<MessageModel>& previous, const std::shared_ptr<MessageModel>& current) {
        auto screen = weak.lock();
        if (screen && (previous || current)) { screen->tableView_->reloadData(); }
      });
  if (!play) {
    isPlayingAudio_ = false;
    return;
  }
  isPlayingAudio_ = true;
  auto device = VXCDDeviceManager::sharedInstance();
  device->enableProximitySensor();
  device->asyncPlayingWithPath(body->localPath, [weak](std::optional<base::Error>) {
    MessageReadManager::defaultManager()->stopMessageAudioModel();
    base::RunLoop::main().post([weak] {
      auto screen = weak.lock();
      if (!screen) { return; }
      screen->tableView_->reloadData();
      screen->isPlayingAudio_ = false;
      VXCDDeviceManager::sharedInstance()->disableProximitySensor();
    });
  });
}

void ChatViewController::showImageAtPath(const std::string& path) {
  auto image = ui::Image::fromFile(path);
  isScrollToBottom_ = false;
  if (image.ok() && image.value()) {
    MessageReadManager::defaultManager()->showBrowserWithImages({MessageReadManager::ImageOrURL(image.value())});
  }
}

void ChatViewController::chatImageCellBubblePressed(const std::shared_ptr<MessageModel>& model) {
  auto client = chatViewClient();
  if (!model || !model->message() || !client) { return; }
  const sdk::ChatBody* body = model->message()->firstBody();
  if (!body) { return; }
  if (body->kind == sdk::ChatBodyKind::Image) {
    if (body->thumbnailState != sdk::AttachmentState::Done) {
      fetchThumbnailAndRebuild(model);
      return;
    }
    if (body->attachmentState == sdk::AttachmentState::Done) {
      if (shouldAckMessage(*model->message(), true)) { sendHasReadResponseForMessages({model->message()}); }
      const std::string path = body->localPath.empty() ? model->localPath() : body->localPath;
      if (!path.empty()) {
        showImageAtPath(path);
        return;
      }
    }
    HUD::showHudInView(*this, view(), chatViewText("message.downloadingImage"));
    client->fetchAttachment(model->message(), [weak = base::weakSelf(this), model](const auto& result) {
      auto screen = weak.lock();
      if (!screen) { return; }
      HUD::hideHud(*screen);
      std::string path;
      if (result.ok()) {
        if (screen->shouldAckMessage(*result.value(), true)) {
          screen->sendHasReadResponseForMessages({result.value()});
        }
        const sdk::ChatBody* fetched = result.value()->firstBody();
        path = fetched && !fetched->localPath.empty() ? fetched->localPath : model->localPath();
      }
      if (path.empty()) {
        HUD::showHint(*screen, chatViewText("message.imageFail"));
        return;
      }
      screen->showImageAtPath(path);
    });
  } else if (body->kind == sdk::ChatBodyKind::Video && body->thumbnailState != sdk::AttachmentState::Done) {
    fetchThumbnailAndRebuild(model);
  }
}

void ChatViewController::chatLocationCellBubblePressed(const std::shared_ptr<MessageModel>& model) {
  if (!model) { return; }
  isScrollToBottom_ = false;
  auto location = LocationViewController::createWithLocation(geo::Coordinate{model->latitude(), model->longitude()});
  if (auto nav = navigationController()) { nav->pushViewController(location, /*animated=*/true); }
}

void ChatViewController::chatVideoCellPressed(const std::shared_ptr<MessageModel>& model) {
  auto client = chatViewClient();
  if (!model || !model->message() || !client) { return; }
  const sdk::ChatBody* body = model->message()->firstBody();
  if (!body) { return; }
  const std::string path = body->localPath.empty() ? model->localPath() : body->localPath;
  if (body->attachmentState == sdk::AttachmentState::Done && !path.empty()) {
    if (shouldAckMessage(*model->message(), true)) { sendHasReadResponseForMessages({model->message()}); }
    playVideoWithVideoPath(path);
    return;
  }
  HUD::showHudInView(*this, view(), chatViewText("message.downloadingVideo"));
  client->fetchAttachment(model->message(), [weak = base::weakSelf(this), model](const auto& result) {
    auto screen = weak.lock();
    if (!screen) { return; }
    HUD::hideHud(*screen);
    if (!result.ok()) {
      HUD::showHint(*screen, chatViewText("message.videoFail"));
      return;
    }
    if (screen->shouldAckMessage(*result.value(), true)) { screen->sendHasReadResponseForMessages({result.value()}); }
    const sdk::ChatBody* fetched = result.value()->firstBody();
    const std::string local = fetched && !fetched->localPath.empty() ? fetched->localPath : model->localPath();
    if (!local.empty()) { screen->playVideoWithVideoPath(local); }
  });
}

void ChatViewController::playVideoWithVideoPath(const std::string& path) {
  isScrollToBottom_ = false;
  moviePlayer_ = media::MoviePlayer::create(path);
  moviePlayer_->prepareToPlay();
  moviePlayer_->setMovieSourceType(media::MoviePlayer::SourceType::file);
  auto screen = ui::ViewController::create();
  screen->view()->setBackgroundColor(ui::Color::black());
  screen->view()->setAccessibilityIdentifier("moviePlayer");
  std::weak_ptr<ui::ViewController> weakScreen = screen;
  moviePlayer_->setFinishHandler([weakScreen](media::MoviePlayer::FinishReason) {
    if (auto shown = weakScreen.lock()) { shown->dismissViewControllerAnimated(true); }
  });
  presentViewController(screen, /*animated=*/true);
  moviePlayer_->play();
}

// ---------------------------------------------------------------- long-press menu

void ChatViewController::handleLongPress(const std::shared_ptr<ui::GestureRecognizer>& recognizer) {
  if (!recognizer || recognizer->state() != ui::GestureState::began || dataSource_.empty()) { return; }
  auto index = tableView_->indexPathForRowAtPoint(recognizer->locationInView(tableView_.get()));
  if (!index || index->row < 0 || index->row >= static_cast<int>(dataSource_.size())) { return; }
  auto model = chatRowModel(dataSource_[static_cast<size_t>(index->row)]);
  if (!model) { return; }
  auto cell = std::dynamic_pointer_cast<VXChatViewBaseCell>(tableView_->cellForRowAtIndexPath(*index));
  if (!cell) { return; }
  cell->becomeFirstResponder();
  menuIndexPath_ = index;
  showMenuViewController(cell->bubbleView(), *index, (*model)->type());
}

void ChatViewController::showMenuViewController(const std::shared_ptr<ui::View>& bubble, const ui::IndexPath&,
                                                sdk::ChatBodyKind messageType) {
  auto menu = ui::MenuController::sharedMenuController();
  const ui::MenuItem copy{chatViewText("copy"), "copyMenuAction:"};
  const ui::MenuItem remove{chatViewText("delete"), "deleteMenuAction:"};
  if (messageType == sdk::ChatBodyKind::Text) {
    menu->setMenuItems({copy, remove});
  } else {
    menu->setMenuItems({remove});
  }
  if (bubble) { menu->setTargetRect(bubble->frame(), bubble->superview()); }
  menu->setMenuVisible(true, /*animated=*/true);
}

void ChatViewController::copyMenuAction() {
  if (menuIndexPath_ && menuIndexPath_->row > 0 && menuIndexPath_->row < static_cast<int>(dataSource_.size())) {
    if (auto model = chatRowModel(dataSource_[static_cast<size_t>(menuIndexPath_->row)])) {
      ui::Pasteboard::generalPasteboard()->setString((*model)->content());
    }
  }
  menuIndexPath_.reset();
}

void ChatViewController::deleteMenuAction() {
  const auto index = menuIndexPath_;
  menuIndexPath_.reset();
  if (!index || index->row <= 0 || index->row >= static_cast<int>(dataSource_.size())) { return; }
  const auto row = static_cast<size_t>(index->row);
  auto model = chatRowModel(dataSource_[row]);
  if (!model || !(*model)->message()) { return; }
  const std::string id = (*model)->message()->messageId;
  if (conversation_) { conversation_->deleteMessage(id); }
  std::erase_if(messages_, [&id](const auto& message) { return message->messageId == id; });
  std::vector<ui::IndexPath> gone{*index};
  const bool timeBefore = std::holds_alternative<std::string>(dataSource_[row - 1]);
  const bool timeOrEndAfter =
      row + 1 >= dataSource_.size() || std::holds_alternative<std::string>(dataSource_[row + 1]);
  dataSource_.erase(dataSource_.begin() + static_cast<std::ptrdiff_t>(row));
  if (timeBefore && timeOrEndAfter) {
    dataSource_.erase(dataSource_.begin() + static_cast<std::ptrdiff_t>(row - 1));
    gone.insert(gone.begin(), ui::IndexPath::forRow(index->row - 1, 0));
  }
  tableView_->beginUpdates();
  tableView_->deleteRowsAtIndexPaths(gone, ui::TableViewRowAnimation::fade);
  tableView_->endUpdates();
}

// ---------------------------------------------------------------- playback, proximity

void ChatViewController::stopAudioPlayingWithChangeCategory(bool) {
  auto device = VXCDDeviceManager::sharedInstance();
  device->stopPlaying();
  device->disableProximitySensor();
  device->setDelegate({});
  auto model = MessageReadManager::defaultManager()->stopMessageAudioModel();
  if (!model) { return; }
  for (size_t i = 0; i < dataSource_.size(); ++i) {
    auto row = chatRowModel(dataSource_[i]);
    if (row && *row == model) {
      base::RunLoop::main().post([weak = base::weakSelf(this), i] {
        auto screen = weak.lock();
        if (!screen || i >= screen->dataSource_.size()) { return; }
        screen->tableView_->reloadRowsAtIndexPaths({ui::IndexPath::forRow(static_cast<int>(i), 0)},
                                                   ui::TableViewRowAnimation::none);
      });
      break;
    }
  }
}

void ChatViewController::didInterruptionRecordAudio() {
  if (chatToolBar_) { chatToolBar_->cancelTouchRecord(); }
  if (conversation_) { conversation_->markAllRead(); }
  stopAudioPlayingWithChangeCategory(true);
}

void ChatViewController::showRoomContact() {
  view()->endEditing(true);
}

void ChatViewController::proximitySensorChanged(bool isCloseToUser) {
  auto& session = media::AudioSession::sharedInstance();
  if (isCloseToUser) {
    (void)session.setCategory(media::AudioSession::Category::playAndRecord);
  } else {
    (void)session.setCategory(media::AudioSession::Category::playback);
    if (!isPlayingAudio_) { VXCDDeviceManager::sharedInstance()->disableProximitySensor(); }
  }
  (void)session.setActive(true);
}

// ---------------------------------------------------------------- chat-service events

void ChatViewController::onMessage(const std::shared_ptr<sdk::ChatMessage>& message) {
  if (!message || !conversation_ || message->conversationId != conversation_->peer()) { return; }
  addMessage(message);
  if (shouldAckMessage(*message, false)) { sendHasReadResponseForMessages({message}); }
  if (shouldMarkMessageAsRead()) { markMessagesAsRead({message}); }
}

void ChatViewController::onCommandMessage(const std::shared_ptr<sdk::ChatMessage>& message) {
  if (message && conversation_ && message->conversationId == conversation_->peer()) {
    HUD::showHint(*this, chatViewText("receiveCmd"));
  }
}

void ChatViewController::onMessageSent(const std::shared_ptr<sdk::ChatMessage>& message, const base::Status&) {
  if (!message) { return; }
  auto index = rowOfMessageId(message->messageId);
  if (!index) { return; }
  auto& shown = (*chatRowModel(dataSource_[*index]))->message();
  if (shown && shown != message) { shown->deliveryState = message->deliveryState; }
  tableView_->reloadData();
}

void ChatViewController::onReadAck(const sdk::ChatReceipt& receipt) {
  auto index = rowOfMessageId(receipt.messageId);
  if (!index) { return; }
  if (const auto& shown = (*chatRowModel(dataSource_[*index]))->message()) { shown->isReadAcked = true; }
  tableView_->reloadData();
}

void ChatViewController::onDeliveryAck(const std::string& messageId, const std::string& peer,
                                       const base::Status& status) {
  if (status.ok() || !conversation_ || peer != conversation_->peer()) { return; }
  auto index = rowOfMessageId(messageId);
  if (!index) { return; }
  auto message = (*chatRowModel(dataSource_[*index]))->message();
  message->deliveryState = sdk::ChatDeliveryState::Failure;
  replaceRow(*index, MessageModelManager::modelWithMessage(message));
}

void ChatViewController::onAttachmentState(const std::shared_ptr<sdk::ChatMessage>& message,
                                           const base::Status& status) {
  if (!status.ok() || !message) { return; }
  const sdk::ChatBody* body = message->firstBody();
  if (!body) { return; }
  sdk::AttachmentState state = sdk::AttachmentState::Pending;
  if (body->kind == sdk::ChatBodyKind::Image || body->kind == sdk::ChatBodyKind::Video) {
    state = body->thumbnailState;
  } else if (body->kind == sdk::ChatBodyKind::Voice) {
    state = body->attachmentState;
  } else {
    return;
  }
  if (state == sdk::AttachmentState::Done) { reloadTableViewDataWithMessage(message); }
}

void ChatViewController::onOfflineMessages(const std::vector<std::shared_ptr<sdk::ChatMessage>>& messages) {
  if (messages.empty()) { return; }
  if (shouldMarkMessageAsRead() && conversation_) { conversation_->markAllRead(); }
  auto tag = chatTagDate_;
  if (messageQueue_) {
    messageQueue_->async([tag] { tag->ms = 0; });
  }
  // The scroll waits for the page's queue work and its main-thread part.
  loadMoreMessagesThen([weak = base::weakSelf(this)] {
    if (auto screen = weak.lock()) { screen->scrollViewToBottom(/*animated=*/false); }
  });
}

void ChatViewController::onOfflineMessagesFinished(const std::vector<std::shared_ptr<sdk::ChatMessage>>& messages) {
  if (shouldMarkMessageAsRead() && conversation_) { conversation_->markAllRead(); }
  onOfflineMessages(messages);
}

void ChatViewController::popEverything(bool animatedLast) {
  auto nav = navigationController();
  if (!nav) { return; }
  auto self = base::weakSelf(this).lock();
  nav->popToViewController(self, /*animated=*/false);
  nav->popViewControllerAnimated(animatedLast);
}

void ChatViewController::onGroupLeft(const sdk::ChatGroup& group, int, const base::Status&) {
  if (isChatGroup() && group.groupId == chatter_) { popEverything(/*animatedLast=*/false); }
}

void ChatViewController::onGroupUpdated(const sdk::ChatGroup& group, const base::Status& status) {
  if (status.ok() && isChatGroup() && group.groupId == chatter_) { setTitle(group.subject); }
}

void ChatViewController::onLoggedInElsewhere() {
  if (imagePicker_ && !imagePicker_->mediaTypes().empty() &&
      imagePicker_->mediaTypes().front() == ui::ImagePicker::kMediaTypeMovie) {
    imagePicker_->stopVideoCapture();
  }
}

void ChatViewController::onAccountRemoved() {
  onLoggedInElsewhere();
}

void ChatViewController::raisedHint(const std::string& hint) {
  const double toolBar = chatToolBar_ ? chatToolBar_->frame().height() : DXMessageToolBar::defaultHeight();
  HUD::showHint(*this, hint, static_cast<float>(kChatRaisedHintBase - toolBar));
}

void ChatViewController::onRoomMemberJoined(const sdk::ChatRoom& room, const std::string& username) {
  raisedHint(fmt::format("{}加入{}", username, room.roomId));
}

void ChatViewController::onRoomMemberLeft(const sdk::ChatRoom& room, const std::string& username) {
  raisedHint(fmt::format("{}离开{}", username, room.roomId));
}

void ChatViewController::onKickedFromRoom(const sdk::ChatRoom& room, int) {
  if (room.roomId != chatter_) { return; }
  isKicked_ = true;
  raisedHint(fmt::format("被踢出{}", room.roomId));
  if (auto nav = navigationController()) { nav->popViewControllerAnimated(true); }
}

void ChatViewController::onCallStatusChanged(const sdk::CallSession&, int reason, const base::Status&) {
  if (reason != 0 || !VXCDDeviceManager::sharedInstance()->isPlaying()) { return; }
  stopAudioPlayingWithChangeCategory(false);
}

void ChatViewController::didBecomeActive() {
  reloadData();
}

// ---------------------------------------------------------------- clearing, leaving, rooms

void ChatViewController::removeEverything(bool showHint) {
  if (conversation_) { conversation_->deleteAllMessages(); }
  messages_.clear();
  auto tag = chatTagDate_;
  if (messageQueue_) {
    messageQueue_->async([tag] { tag->ms = 0; });
  }
  dataSource_.clear();
  tableView_->reloadData();
  if (showHint) { HUD::showHint(*this, chatViewText("message.noMessage")); }
}

void ChatViewController::removeAllMessages(const base::Value& sender) {
  if (dataSource_.empty()) {
    HUD::showHint(*this, chatViewText("message.noMessage"));
    return;
  }
  if (sender.isText()) {  // the notification, with a peer id
    if (isChatGroup() && sender.description() == chatter_) { removeEverything(/*showHint=*/true); }
    return;
  }
  std::weak_ptr<ChatViewController> weak = base::weakSelf(this);
  VXAlertView::showAlertWithTitle(chatViewText("prompt"), chatViewText("sureToDelete"),
                                  [weak](int buttonIndex, const auto&) {
                                    auto screen = weak.lock();
                                    if (screen && buttonIndex == 1) { screen->removeEverything(/*showHint=*/false); }
                                  },
                                  chatViewText("cancel"), {chatViewText("ok")});
}

void ChatViewController::exitGroup() {
  popEverything(/*animatedLast=*/true);
}

void ChatViewController::joinChatroom(const std::string& chatroomId) {
  auto client = chatViewClient();
  if (!client) { return; }
  HUD::showHudInView(*this, view(), chatViewText("chatroom.joining"));
  std::weak_ptr<sdk::ChatClient> weakClient = client;
  client->joinChatRoom(chatroomId, [weak = base::weakSelf(this), weakClient, chatroomId](const sdk::ChatRoom& room,
                                                                                         const base::Status& status) {
    const bool joined = status.ok() || status.error().code == kJoinedAlreadyCode;
    auto screen = weak.lock();
    if (!screen) {
      // The screen went first: no membership may outlive it.
      auto c = weakClient.lock();
      if (!joined || !c) { return; }
      c->leaveChatRoom(chatroomId, [weakClient, chatroomId](const base::Status&) {
        if (auto again = weakClient.lock()) { again->removeConversation(chatroomId, /*deleteMessages=*/true); }
      });
      return;
    }
    HUD::hideHud(*screen);
    if (joined) {
      screen->saveChatroom(room);
    } else {
      HUD::showHint(*screen, fmt::format("加入{}失败", chatroomId));
    }
  });
}

void ChatViewController::saveChatroom(const sdk::ChatRoom& chatroom) {
  const std::string key = fmt::vformat(kChatJoinedRoomsKey, fmt::make_format_args(chatViewUserName()));
  auto& defaults = base::UserDefaults::standard();
  base::Value stored = defaults.objectForKey(key);
  base::Value rooms = stored.isDictionary() ? stored.deepCopy() : base::Value::dictionary({});
  if (rooms.contains(chatroom.roomId)) { return; }
  rooms.set(chatroom.roomId, chatroom.subject);
  defaults.setObject(rooms, key);
  defaults.synchronize();
}
