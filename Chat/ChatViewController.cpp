/*
 * Runs one chat screen: it creates the parts for rows, receipts, composing, media and service
 * events, and shows the rows in a table. create makes the parts and opens the conversation,
 * viewDidLoad installs them and builds the table, and the destructor detaches the table and leaves
 * a chat room. The rows model holds the data; its changes come back through callbacks that bring
 * the table into line and start downloads and acknowledgements. Those callbacks return at once
 * while there is no table. Taps, menu actions and notifications are mostly handed on to the parts.
 */
#include "Chat/ChatViewController.hpp"

#include "Chat/ChatComposer.hpp"
#include "Chat/ChatMedia.hpp"
#include "Chat/ChatReadReceipts.hpp"
#include "Chat/ChatServiceAccess.hpp"
#include "Chat/ChatServiceEvents.hpp"
#include "Chat/ChatViewController+Category.hpp"
#include "Chat/MessageModel.hpp"
#include "Chat/VXChatBaseBubbleView.hpp"
#include "Chat/VXChatTimeCell.hpp"
#include "Chat/VXChatViewBaseCell.hpp"
#include "Chat/VXChatViewCell.hpp"
#include "Platform/base/Bundle.hpp"
#include "Platform/base/UserDefaults.hpp"
#include "Platform/sdk/ChatClient.hpp"
#include "Platform/sdk/ChatConversation.hpp"
#include "Platform/ui/Button.hpp"
#include "Platform/ui/Color.hpp"
#include "Platform/ui/LongPressGestureRecognizer.hpp"
#include "Platform/ui/MenuController.hpp"
#include "Platform/ui/NavigationController.hpp"
#include "Platform/ui/Pasteboard.hpp"
#include "Widgets/AlertUtils.hpp"
#include "Widgets/UIViewController+NavigationItem.hpp"
#include "Widgets/VXAlertView.hpp"

#include <utility>

namespace {

constexpr double kChatViewBackground = 248;
constexpr double kChatLongPressSeconds = 0.5;

std::string chatViewText(std::string_view key) {
  return base::Bundle::localizedString(key);
}

// The table is used with one section, so a position in the rows model is also the table row: 7
// becomes row 7 of section 0.
ui::IndexPath rowPath(size_t row) {
  return ui::IndexPath::forRow(static_cast<int>(row), 0);
}

}  // namespace

// ---------------------------------------------------------------- creation and set-up

std::shared_ptr<ChatViewController> ChatViewController::create(std::string chatter, bool isGroup) {
  return create(std::move(chatter), isGroup ? sdk::ChatKind::Group : sdk::ChatKind::Single);
}

std::shared_ptr<ChatViewController> ChatViewController::create(std::string chatter, sdk::ChatKind conversationType) {
  auto screen = std::shared_ptr<ChatViewController>(new ChatViewController(std::move(chatter), conversationType));
  // The parts are made here and not in the constructor because they need a pointer to the screen,
  // which exists only once a shared pointer owns it. rows_ comes first, since the receipts are
  // built on it and openConversation writes to it.
  screen->rows_ = ChatRowsModel::create(screen);
  screen->receipts_ = ChatReadReceipts::create(screen->rows_);
  screen->composer_ = ChatComposer::create(screen);
  screen->media_ = ChatMedia::create(screen);
  screen->events_ = ChatServiceEvents::create(screen);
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
  // The table and the refresh view are detached first, so neither calls back into a screen that is
  // being destroyed.
  if (tableView_) {
    tableView_->setDelegate({});
    tableView_->setDataSource({});
    tableView_.reset();
  }
  if (slimeView_) { slimeView_->setDelegate({}); }
  observations_.clear();
  // A room is left when its screen goes away, unless we were put out of it.
  if (conversation()) { events_->leaveRoom(*conversation()); }
}

void ChatViewController::postInsertCallMessage(const std::shared_ptr<sdk::ChatMessage>& message) {
  // The message travels as the notification's sender and the observer casts it back unchecked, so
  // another type posted under this name would be misread.
  base::NotificationCenter::defaultCenter().postNotificationName(kInsertCallMessageNotification, {}, {}, message);
}

void ChatViewController::openConversation(std::string chatter, sdk::ChatKind kind) {
  chatter_ = std::move(chatter);
  conversationType_ = kind;
  auto client = ChatServiceAccess::client();
  // An empty id or a missing client leaves the rows without a conversation, which is why
  // conversation() is tested before use in this class. A conversation that does open is marked
  // read at once.
  rows_->setConversation(chatter_.empty() || !client ? nullptr : client->openConversation(chatter_, kind));
  if (conversation()) { conversation()->markAllRead(); }
}

void ChatViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  Category::registerBecomeActive(*this);
  view()->setBackgroundColor(ui::Color::fromRGB(kChatViewBackground, kChatViewBackground, kChatViewBackground));
  setEdgesForExtendedLayout(0);
  // Order matters from here on. The table has to exist before loadNewest, because rowsLoaded
  // returns without one, and the join comes after events_->install, so the observer is already
  // registered when room events start.
  media_->install();
  events_->install();
  observeNotifications();
  isScrollToBottom_ = true;
  setUpBackButton();
  makeTableView();
  composer_->install();
  rows_->loadNewest();
  if (conversationType_ == sdk::ChatKind::ChatRoom) { events_->joinChatroom(chatter_); }
  composer_->buildMessageExt();
}

void ChatViewController::observeNotifications() {
  auto& center = base::NotificationCenter::defaultCenter();
  std::weak_ptr<ChatViewController> weak = base::weakSelf(this);
  // These handlers hold the screen weakly: it keeps their registrations in observations_, and a
  // strong pointer in them would stop it from being destroyed.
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
    if (screen && message) { screen->rows_->append(message); }
  }));
  observations_.push_back(center.addObserverForName(kEnterBackgroundNotification, [weak](const auto&) {
    auto screen = weak.lock();
    if (!screen) { return; }
    if (auto bar = screen->composer_->chatToolBar()) { bar->cancelTouchRecord(); }
    if (screen->conversation()) { screen->conversation()->markAllRead(); }
  }));
  // One handler serves both call notifications: a dictionary as payload marks the screen
  // invisible, any other payload, nil included, makes it visible again.
  auto callHandler = [weak](const base::Notification& note) {
    if (auto screen = weak.lock()) { screen->setIsInvisible(note.object.isDictionary()); }
  };
  observations_.push_back(center.addObserverForName(kCallOutNotification, callHandler));
  observations_.push_back(center.addObserverForName(kCallCloseNotification, callHandler));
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
  // Leaves space for the tool bar below: a view 600 high and a bar 50 high give a table of 550.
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

// ---------------------------------------------------------------- appearing and leaving

void ChatViewController::viewWillAppear(bool animated) {
  ui::ViewController::viewWillAppear(animated);
  base::UserDefaults::standard().setBool(false, ChatComposer::kPickerShownKey);
  // A false flag skips the scroll for one appearance only and is then set back to true, so the
  // reading position is kept once and the next appearance goes to the bottom.
  if (isScrollToBottom_) {
    scrollViewToBottom(/*animated=*/false);
  } else {
    isScrollToBottom_ = true;
  }
  setIsInvisible(false);
}

void ChatViewController::viewWillDisappear(bool animated) {
  ui::ViewController::viewWillDisappear(animated);
  if (conversation()) { conversation()->markAllRead(); }
  VXCDDeviceManager::sharedInstance()->disableProximitySensor();
  setIsInvisible(true);
}

bool ChatViewController::isInvisible() const {
  return receipts_->isInvisible();
}

void ChatViewController::setIsInvisible(bool isInvisible) {
  receipts_->setIsInvisible(isInvisible);
}

void ChatViewController::back() {
  // A conversation without any message is dropped from the client, so opening and leaving an empty
  // chat leaves no entry behind.
  if (conversation() && !conversation()->latestMessage()) {
    if (auto client = ChatServiceAccess::client()) {
      client->removeConversation(conversation()->peer(), /*deleteMessages=*/false);
    }
  }
  if (auto nav = navigationController()) { nav->popViewControllerAnimated(true); }
}

void ChatViewController::popEverything(bool animatedLast) {
  auto nav = navigationController();
  if (!nav) { return; }
  // The first pop removes whatever lies above this screen, the second the screen itself. A stack
  // of list, chat, details becomes list, chat and then list. Only the second may be animated.
  nav->popToViewController(base::weakSelf(this).lock(), /*animated=*/false);
  nav->popViewControllerAnimated(animatedLast);
}

void ChatViewController::exitGroup() {
  popEverything(/*animatedLast=*/true);
}

void ChatViewController::didBecomeActive() {
  rows_->reformat();
}

// ---------------------------------------------------------------- the rows on the table

void ChatViewController::reloadTableViewDataWithMessage(const std::shared_ptr<sdk::ChatMessage>& message) {
  // The lambda takes a weak copy of the delegate and not the screen, so it keeps neither alive. No
  // delegate, or one that does not answer the method, yields no nickname.
  rows_->rebuild(message, [delegate = delelgate_](const std::string& chatter) -> std::optional<std::string> {
    auto d = delegate.lock();
    return d && d->answersNickNameWithChatter() ? d->nickNameWithChatter(chatter) : std::nullopt;
  });
}

void ChatViewController::rowsShown(size_t first, size_t count,
                                   const std::vector<std::shared_ptr<sdk::ChatMessage>>& messages) {
  // A time row holds just text, so a row without a model is passed over. The range is half open:
  // first 0 and count 3 visit rows 0, 1 and 2.
  for (size_t row = first; row < first + count; ++row) {
    if (auto model = rows_->modelAt(row)) { media_->downloadMessageAttachments(model); }
  }
  receipts_->acknowledge(messages);
}

void ChatViewController::rowsLoaded(size_t oldCount) {
  if (!tableView_) { return; }
  const size_t count = rows_->rows().size();
  tableView_->reloadData();
  // The added rows are taken to lie above the old ones, and the last of them goes to the top: 20
  // rows before and 45 now give 45 - 20 - 1 = 24. With oldCount 0 it is the last row of all. The
  // test also keeps the unsigned subtraction from wrapping when nothing was added or the list
  // shrank.
  if (count > oldCount) {
    tableView_->scrollToRowAtIndexPath(rowPath(count - oldCount - 1), ui::TableViewScrollPosition::top,
                                       /*animated=*/false);
  }
  const auto loaded = rows_->messages();  // a copy: the acknowledgements must not see it change
  rowsShown(0, count, loaded);
}

void ChatViewController::rowsAppended(size_t first) {
  if (!tableView_) { return; }
  tableView_->reloadData();
  // A picture that arrives while the chat is open is fetched now, as one in a loaded
  // page is, so its bubble shows the picture; a failed fetch is retried by a tap.
  for (size_t row = first; row < rows_->rows().size(); ++row) {
    auto model = rows_->modelAt(row);
    if (model && !model->isSender()) { media_->downloadMessageAttachments(model); }
  }
  if (!rows_->rows().empty()) {
    tableView_->scrollToRowAtIndexPath(rowPath(rows_->rows().size() - 1), ui::TableViewScrollPosition::bottom,
                                       /*animated=*/true);
  }
}

void ChatViewController::rowsReformatted() {
  if (!tableView_) { return; }
  tableView_->reloadData();
  // A hidden screen still refreshes its table but acknowledges nothing.
  if (!isInvisible()) { receipts_->acknowledgeShown(); }
}

void ChatViewController::rowsPrepended(size_t rows, size_t messages, bool firstRowWent) {
  if (!tableView_) { return; }
  // The rows model has already changed, so the removal and the insertions go in as one batch whose
  // counts must agree: 30 rows, less the old first one, plus 12 inserted make the 41 that
  // numberOfRowsInSection then has to report. The deleted row 0 is a position before the batch,
  // the inserted rows are positions after it.
  tableView_->beginUpdates();
  if (firstRowWent) { tableView_->deleteRowsAtIndexPaths({rowPath(0)}, ui::TableViewRowAnimation::none); }
  std::vector<ui::IndexPath> inserted;
  for (size_t row = 0; row < rows; ++row) { inserted.push_back(rowPath(row)); }
  tableView_->insertRowsAtIndexPaths(inserted, ui::TableViewRowAnimation::none);
  tableView_->endUpdates();
  // The row above the first one shown before goes to the top.
  if (rows > 0) {
    tableView_->scrollToRowAtIndexPath(rowPath(rows - 1), ui::TableViewScrollPosition::top, /*animated=*/false);
  }
  const auto& shown = rows_->messages();
  // rows includes time rows and messages does not, so 12 rows may bring 10 messages. The first 10
  // entries are copied out to be acknowledged; messages must not exceed the size of the list.
  rowsShown(0, rows, {shown.begin(), shown.begin() + static_cast<std::ptrdiff_t>(messages)});
}

void ChatViewController::rowChanged(size_t row) {
  if (tableView_) { tableView_->reloadRowsAtIndexPaths({rowPath(row)}, ui::TableViewRowAnimation::none); }
}

void ChatViewController::rowsRemoved(const std::vector<size_t>& rows) {
  if (!tableView_) { return; }
  std::vector<ui::IndexPath> gone;
  for (size_t row : rows) { gone.push_back(rowPath(row)); }
  // The indexes are positions before the removal, so they are deleted in one batch. Deleted one at
  // a time, row 4 going would turn the old row 5 into row 4.
  tableView_->beginUpdates();
  tableView_->deleteRowsAtIndexPaths(gone, ui::TableViewRowAnimation::fade);
  tableView_->endUpdates();
}

void ChatViewController::rowsReset() {
  if (tableView_) { tableView_->reloadData(); }
}

void ChatViewController::scrollViewToBottom(bool animated) {
  if (!tableView_) { return; }
  const double contentHeight = tableView_->contentSize().height;
  const double tableHeight = tableView_->frame().height();
  // Content 1500 high in a table of 600 scrolls to 1500 - 600 = 900. Content that fits is left
  // alone, since the difference would be zero or a negative offset.
  if (contentHeight > tableHeight) {
    tableView_->setContentOffset(ui::Point(0, contentHeight - tableHeight), animated);
  }
}

void ChatViewController::fitTableAboveToolBar(double toolBarHeight) {
  if (!tableView_) { return; }
  ui::Rect rect = tableView_->frame();
  // The table reaches from the top of the view down to the bar: a view 667 high and a bar of 80
  // give 587.
  rect.origin.y = 0;
  rect.size.height = view()->frame().height() - toolBarHeight;
  tableView_->setFrame(rect);
}

// ---------------------------------------------------------------- table

int ChatViewController::numberOfRowsInSection(ui::TableView&, int) {
  return static_cast<int>(rows_->rows().size());
}

std::shared_ptr<ui::TableViewCell> ChatViewController::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                             const ui::IndexPath& indexPath) {
  const Rows& rows = rows_->rows();
  // A position outside the rows gets a plain empty cell instead of a read past the end.
  // heightForRowAtIndexPath tests the same range and answers 0.
  if (indexPath.row < 0 || indexPath.row >= static_cast<int>(rows.size())) {
    return ui::TableViewCell::create(ui::TableViewCellStyle::defaultStyle, "");
  }
  const Row& row = rows[static_cast<size_t>(indexPath.row)];
  if (const auto* text = std::get_if<std::string>(&row)) {
    auto cell =
        std::dynamic_pointer_cast<VXChatTimeCell>(tableView.dequeueReusableCellWithIdentifier(kTimeCellIdentifier));
    // The cast gives null for an empty reuse queue as well as for another cell type, and both make
    // a new cell. Its looks are set once here, the text each time because a reused cell still
    // carries its former row's.
    if (!cell) {
      cell = VXChatTimeCell::create(ui::TableViewCellStyle::defaultStyle, kTimeCellIdentifier);
      cell->setBackgroundColor(ui::Color::clear());
      cell->setSelectionStyle(ui::TableViewCellSelectionStyle::none);
    }
    cell->textLabel()->setText(*text);
    return cell;
  }
  const auto& model = std::get<std::shared_ptr<MessageModel>>(row);
  // The identifier is derived from the model, so a reused cell was made for the same identifier;
  // setMessageModel then replaces the message it showed.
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
  const Rows& rows = rows_->rows();
  if (indexPath.row < 0 || indexPath.row >= static_cast<int>(rows.size())) { return 0; }
  const Row& row = rows[static_cast<size_t>(indexPath.row)];
  if (std::holds_alternative<std::string>(row)) { return kTimeRowHeight; }
  return VXChatViewCell::heightForRowAtIndexPath(tableView, indexPath, std::get<std::shared_ptr<MessageModel>>(row));
}

void ChatViewController::scrollViewDidScroll(ui::ScrollView& scrollView) {
  // The table gets its delegate before slimeView_ is made, so a scroll callback could come while
  // this is still null.
  if (slimeView_) { slimeView_->scrollViewDidScroll(scrollView); }
}

void ChatViewController::scrollViewDidEndDragging(ui::ScrollView& scrollView, bool) {
  if (slimeView_) { slimeView_->scrollViewDidEndDraging(scrollView); }
}

void ChatViewController::slimeRefreshStartRefresh(ui::ElasticRefreshView& view) {
  rows_->loadEarlier();
  view.endRefresh();
}

// ---------------------------------------------------------------- taps and the long-press menu

void ChatViewController::routerEventWithName(const std::string& name, const RouterUserInfo& userInfo) {
  // Only the resend tap is handled here; every other event goes to the media part.
  if (name != kResendButtonTapEventName) {
    media_->bubbleEventWithName(name, userInfo);
    return;
  }
  auto cell = Router::userInfoValue<std::shared_ptr<VXChatViewCell>>(userInfo, kShouldResendCell);
  // The lookup yields a pointer to a shared pointer, so both levels are tested: the entry can be
  // missing or hold no cell.
  auto model = cell && *cell ? (*cell)->messageModel() : nullptr;
  if (model) { composer_->resendMessage(model->message()); }
}

void ChatViewController::handleLongPress(const std::shared_ptr<ui::GestureRecognizer>& recognizer) {
  // A long press passes through several states; acting on began alone opens the menu once per
  // press.
  if (!recognizer || recognizer->state() != ui::GestureState::began || rows_->rows().empty()) { return; }
  auto index = tableView_->indexPathForRowAtPoint(recognizer->locationInView(tableView_.get()));
  auto model = index && index->row >= 0 ? rows_->modelAt(static_cast<size_t>(index->row)) : nullptr;
  if (!model) { return; }
  auto cell = std::dynamic_pointer_cast<VXChatViewBaseCell>(tableView_->cellForRowAtIndexPath(*index));
  if (!cell) { return; }
  // The cell becomes first responder before the menu shows, because the menu's actions start from
  // it on their way up to the screen. The row is stored since those actions arrive later and carry
  // no position.
  cell->becomeFirstResponder();
  menuIndexPath_ = index;
  auto menu = ui::MenuController::sharedMenuController();
  const ui::MenuItem copy{chatViewText("copy"), "copyMenuAction:"};
  const ui::MenuItem remove{chatViewText("delete"), "deleteMenuAction:"};
  if (model->type() == sdk::ChatBodyKind::Text) {
    menu->setMenuItems({copy, remove});
  } else {
    menu->setMenuItems({remove});
  }
  if (auto bubble = cell->bubbleView()) { menu->setTargetRect(bubble->frame(), bubble->superview()); }
  menu->setMenuVisible(true, /*animated=*/true);
}

void ChatViewController::copyMenuAction() {
  if (menuIndexPath_ && menuIndexPath_->row > 0) {
    if (auto model = rows_->modelAt(static_cast<size_t>(menuIndexPath_->row))) {
      ui::Pasteboard::generalPasteboard()->setString(model->content());
    }
  }
  menuIndexPath_.reset();
}

void ChatViewController::deleteMenuAction() {
  // The path is copied and cleared before removeRow, which shifts the rows and would leave a
  // stored position pointing at another message.
  const auto index = menuIndexPath_;
  menuIndexPath_.reset();
  if (index && index->row > 0) { rows_->removeRow(static_cast<size_t>(index->row)); }
}

// ---------------------------------------------------------------- clearing

void ChatViewController::removeEverything(bool showHint) {
  rows_->removeAll();
  if (showHint) { AlertUtils::showHint(chatViewText("message.noMessage")); }
}

void ChatViewController::removeAllMessages(const base::Value& sender) {
  if (rows_->rows().empty()) {
    AlertUtils::showHint(chatViewText("message.noMessage"));
    return;
  }
  // A text payload clears without asking, but only in the group it names: with "g1" open, "g2"
  // does nothing. Any other payload leads to the prompt.
  if (sender.isText()) {  // the notification, with a peer id
    if (isChatGroup() && sender.description() == chatter_) { removeEverything(/*showHint=*/true); }
    return;
  }
  // The alert can outlast the screen, so its answer holds the screen weakly. Only button 1 clears
  // the chat, and no hint follows, unlike the path above.
  std::weak_ptr<ChatViewController> weak = base::weakSelf(this);
  VXAlertView::showAlertWithTitle(chatViewText("prompt"), chatViewText("sureToDelete"),
                                  [weak](int buttonIndex, const auto&) {
                                    auto screen = weak.lock();
                                    if (screen && buttonIndex == 1) { screen->removeEverything(/*showHint=*/false); }
                                  },
                                  chatViewText("cancel"), {chatViewText("ok")});
}
