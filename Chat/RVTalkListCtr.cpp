/*
 * Lists the chat conversations, newest first, in a table that can be pulled to refresh, and opens
 * a chat when a row is tapped. Chat client events, the pull gesture and subReloadData all lead to
 * refreshDataSource, which rebuilds the whole list from the client and reloads the table. Cells,
 * taps and deletions then address that list by row index, so list and table have to change
 * together. The page starts observing the client when its view loads and stops in its destructor;
 * connection changes only swap the band above the rows.
 */
#include "Chat/RVTalkListCtr.hpp"

#include "AppCore/Dates.hpp"
#include "AppCore/SessionStore.hpp"
#include "Chat/ChatListCell.hpp"
#include "Chat/ChatLongText.hpp"
#include "Chat/ChatServiceAccess.hpp"
#include "Chat/ConvertToCommonEmoticonsHelper.hpp"
#include "Chat/MessageExt.hpp"
#include "Platform/base/Bundle.hpp"
#include "Platform/sdk/ChatClient.hpp"
#include "Platform/sdk/ChatConversation.hpp"
#include "Platform/sdk/ChatService.hpp"
#include "Platform/ui/Font.hpp"
#include "Platform/ui/Image.hpp"
#include "Platform/ui/ImageView.hpp"
#include "Platform/ui/Label.hpp"
#include "Platform/ui/NavigationController.hpp"
#include "Platform/ui/Screen.hpp"
#include "Widgets/AlertUtils.hpp"
#include "Widgets/UIColor+WQFramework.hpp"
#include "Widgets/UIUtils.hpp"

#include <algorithm>

namespace {

const ui::Color kTalkListOddRowColor = ui::Color::fromRGB(246, 246, 246);
const ui::Color kTalkListBandColor = ui::Color::fromRGB(255, 199, 199, 0.5);

std::int64_t talkListTimestamp(const sdk::ChatConversation& conversation) {
  // A conversation without any message counts as 0, which sorts it below those with a positive
  // time stamp.
  auto latest = conversation.latestMessage();
  return latest ? latest->timestamp : 0;
}

// The single chat's name and avatar from its last message's extension; nothing without one.
std::optional<MessageExt::Identity> talkListIdentity(const sdk::ChatConversation& conversation) {
  auto latest = conversation.latestMessage();
  if (!latest) { return std::nullopt; }
  return MessageExt::conversationIdentity(latest->ext, SessionStore::current().userName());
}

}  // namespace

std::shared_ptr<RVTalkListCtr> RVTalkListCtr::create() {
  return std::shared_ptr<RVTalkListCtr>(new RVTalkListCtr());
}

RVTalkListCtr::~RVTalkListCtr() {
  // Works in a destructor because the observer is removed by its raw pointer; a weak reference to
  // this object could no longer be locked here.
  unregisterNotifications();
}

// ---- views

const std::shared_ptr<ui::TableView>& RVTalkListCtr::tableView() {
  if (tableView_) { return tableView_; }
  const ui::Rect bounds = view()->bounds();
  tableView_ = ui::TableView::create(ui::Rect(0, 0, bounds.width(), bounds.height()), ui::TableViewStyle::plain);
  // Weak, because this page owns the table and a strong reference back would keep both alive.
  auto self = base::weakSelf(this);
  tableView_->setDataSource(self);
  tableView_->setDelegate(self);
  tableView_->setBackgroundColor(WQFramework::themeBgColor());
  tableView_->setAutoresizingMask(ui::Autoresizing::kFlexibleHeight);
  tableView_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::none);
  tableView_->setTableFooterView(ui::View::create(ui::Rect()));
  tableView_->registerCellFactory(ChatListCell::kIdentifier, [](const std::string& identifier) {
    return std::static_pointer_cast<ui::TableViewCell>(
        ChatListCell::create(ui::TableViewCellStyle::value1, identifier));
  });
  return tableView_;
}

const std::shared_ptr<ui::ElasticRefreshView>& RVTalkListCtr::slimeView() {
  // Built on first use, like the table. The scroll handlers test the member instead of calling
  // this getter, so scrolling never creates the view.
  if (slimeView_) { return slimeView_; }
  slimeView_ = ui::ElasticRefreshView::create();
  slimeView_->setDelegate(base::weakSelf(this));
  slimeView_->setUpInset(0);
  slimeView_->setSlimeMissWhenGoingBack(true);
  slimeView_->setBodyColor(ui::Color::gray());
  slimeView_->setSkinColor(ui::Color::gray());
  slimeView_->setLineWidth(1);
  slimeView_->setShadowBlur(4);
  slimeView_->setShadowColor(ui::Color::gray());
  slimeView_->setBackgroundColor(ui::Color::white());
  return slimeView_;
}

const std::shared_ptr<ui::View>& RVTalkListCtr::networkStateView() {
  if (networkStateView_) { return networkStateView_; }
  // Asks for the table first, which builds it if needed, since the band takes its width from it.
  const double width = tableView()->frame().width();
  networkStateView_ = ui::View::create(ui::Rect(0, 0, width, kNetworkBandHeight));
  networkStateView_->setBackgroundColor(kTalkListBandColor);
  auto icon = ui::ImageView::create(ui::Rect(10, (kNetworkBandHeight - 20) / 2, 20, 20));
  icon->setImage(ui::Image::named("messageSendFail"));
  networkStateView_->addSubview(icon);
  // Starts right of the icon and ends 10 points before the edge: a width of 320 gives a label 275
  // wide, from 35 to 310.
  auto label = ui::Label::create(ui::Rect(35, 0, width - 45, kNetworkBandHeight));
  label->setFont(ui::Font::system(15));
  label->setTextColor(ui::Color::gray());
  label->setBackgroundColor(ui::Color::clear());
  label->setText(base::Bundle::localizedString("network.disconnection"));
  networkStateView_->addSubview(label);
  return networkStateView_;
}

// ---- life cycle

void RVTalkListCtr::viewDidLoad() {
  BaseController::viewDidLoad();
  // Has to precede the clean-up below, which walks the client's conversation list.
  if (auto client = ChatServiceAccess::client()) { client->loadConversations(/*appendToChat=*/false); }
  removeEmptyConversationsFromDB();
  view()->addSubview(tableView());
  tableView()->addSubview(slimeView());
  // Called only to build the band ahead of time; the result is not needed until the connection
  // drops.
  networkStateView();
  // Done last, so events raised by the loading and clean-up above do not reach this page through
  // this registration.
  registerNotifications();
}

void RVTalkListCtr::subReloadData() {
  refreshDataSource();
}

void RVTalkListCtr::registerNotifications() {
  // Drops an earlier registration first, so calling this twice does not leave the page observing
  // two clients.
  unregisterNotifications();
  auto client = ChatServiceAccess::client();
  if (!client) { return; }
  client->addObserver(base::weakSelf(this).lock());
  // Remembered weakly: unregistering needs this very client, but the page must not prolong its
  // life.
  observed_ = client;
}

void RVTalkListCtr::unregisterNotifications() {
  // The client this page observes, even when the app has since changed services.
  if (auto client = observed_.lock()) { client->removeObserver(this); }
  observed_.reset();
}

void RVTalkListCtr::removeEmptyConversationsFromDB() {
  auto client = ChatServiceAccess::client();
  if (!client) { return; }
  std::vector<std::string> peers;
  for (const auto& conversation : client->conversationList()) {
    // Chat rooms go even when they hold messages; other kinds go only when they have none.
    if (!conversation->latestMessage() || conversation->kind() == sdk::ChatKind::ChatRoom) {
      peers.push_back(conversation->peer());
    }
  }
  // The peers are collected first and removed in one call, so the list is not altered while it is
  // being walked. Their messages are deleted too.
  if (!peers.empty()) { client->removeConversations(peers, /*deleteMessages=*/true, /*appendToChat=*/false); }
}

void RVTalkListCtr::removeChatroomConversationsFromDB() {
  auto client = ChatServiceAccess::client();
  if (!client) { return; }
  std::vector<std::string> peers;
  for (const auto& conversation : client->conversationList()) {
    // Unlike removeEmptyConversationsFromDB, this leaves a single or group conversation in place
    // even when it has no message.
    if (conversation->kind() == sdk::ChatKind::ChatRoom) { peers.push_back(conversation->peer()); }
  }
  if (!peers.empty()) { client->removeConversations(peers, /*deleteMessages=*/true, /*appendToChat=*/false); }
}

void RVTalkListCtr::isConnect(bool connected) {
  // A null header removes the band, so the rows move back up.
  tableView()->setTableHeaderView(connected ? nullptr : networkStateView());
}

void RVTalkListCtr::networkChanged(sdk::ConnectionState state) {
  // Only the disconnected state shows the band; any other state takes it away.
  tableView()->setTableHeaderView(state == sdk::ConnectionState::Disconnected ? networkStateView() : nullptr);
}

// ---- rows

std::vector<std::shared_ptr<sdk::ChatConversation>> RVTalkListCtr::loadDataSource() const {
  auto client = ChatServiceAccess::client();
  if (!client) { return {}; }
  // Each time stamp read once, not at every comparison. Equal time stamps keep no
  // particular order.
  std::vector<std::pair<std::int64_t, std::shared_ptr<sdk::ChatConversation>>> keyed;
  for (auto& conversation : client->conversationList()) {
    // The move is only a cast at this point. The pointer is taken when the pair is built, after
    // the time stamp has been read, whichever argument is evaluated first.
    keyed.emplace_back(talkListTimestamp(*conversation), std::move(conversation));
  }
  // Greater-than puts the newest first: stamps 300, 0 and 500 come out as 500, 300, 0.
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  std::vector<std::shared_ptr<sdk::ChatConversation>> conversations;
  conversations.reserve(keyed.size());
  for (auto& [timestamp, conversation] : keyed) { conversations.push_back(std::move(conversation)); }
  return conversations;
}

void RVTalkListCtr::refreshDataSource() {
  // The list is replaced before the reload, because the table then asks for the row count and the
  // cells, and both read dataSource_.
  dataSource_ = loadDataSource();
  tableView()->reloadData();
  AlertUtils::hideHud(*this);
}

std::string RVTalkListCtr::subTitleMessageByConversation(const sdk::ChatConversation& conversation) const {
  auto latest = conversation.latestMessage();
  // The check for no bodies must stay ahead of back(), which is undefined on an empty vector. Such
  // a message gives a blank line.
  if (!latest || latest->bodies.empty()) { return {}; }
  // The last body stands for the whole message, so a text followed by a picture shows the
  // picture's label.
  const sdk::ChatBody& body = latest->bodies.back();
  switch (body.kind) {
    case sdk::ChatBodyKind::Text:
      // A row shows one line: the start of a text is enough, however long the text.
      return ConvertToCommonEmoticonsHelper::convertToSystemEmoticons(ChatLongText::preview(body.text));
    case sdk::ChatBodyKind::Image:
      return base::Bundle::localizedString("message.image1");
    case sdk::ChatBodyKind::Video:
      return base::Bundle::localizedString("message.vidio1");
    case sdk::ChatBodyKind::Location:
      return base::Bundle::localizedString("message.location1");
    case sdk::ChatBodyKind::Voice:
      return base::Bundle::localizedString("message.voice1");
    default:
      return {};
  }
}

std::string RVTalkListCtr::lastMessageTimeByConversation(const sdk::ChatConversation& conversation) const {
  auto latest = conversation.latestMessage();
  // Returns before formatting, so a conversation without messages shows no time rather than one
  // made from a zero stamp.
  if (!latest) { return {}; }
  return dates::formattedTimeFromTimeInterval(latest->timestamp);
}

std::int64_t RVTalkListCtr::unreadMessageCountByConversation(const sdk::ChatConversation& conversation) const {
  return conversation.unreadMessagesCount();
}

ui::ImagePtr RVTalkListCtr::placeholder(const std::string& name) {
  // A new name gets an empty entry that is filled below. An image that could not be found stays
  // null and is looked up again on the next call.
  auto& image = placeholders_[name];
  if (!image) { image = ui::Image::named(name); }
  return image;
}

std::optional<std::string> RVTalkListCtr::singleChatName(const sdk::ChatConversation& conversation) {
  auto identity = talkListIdentity(conversation);
  // An extension without the name keeps the peer's chat user name.
  if (!identity || identity->name.empty()) { return std::nullopt; }
  return identity->name;
}

int RVTalkListCtr::numberOfRowsInSection(ui::TableView&, int) {
  return static_cast<int>(dataSource_.size());
}

std::shared_ptr<ui::TableViewCell> RVTalkListCtr::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                        const ui::IndexPath& indexPath) {
  auto cell =
      std::dynamic_pointer_cast<ChatListCell>(tableView.dequeueReusableCellWithIdentifier(ChatListCell::kIdentifier));
  // Covers a dequeue that yields nothing or a cell of another class.
  if (!cell) { cell = ChatListCell::create(ui::TableViewCellStyle::value1, ChatListCell::kIdentifier); }
  ++cellsFilled_;
  // at() throws if the row lies outside the list, so dataSource_ has to match what the table was
  // last told.
  const auto& conversation = *dataSource_.at(static_cast<size_t>(indexPath.row));
  // The peer is the fallback name, and the image address is cleared because a reused cell still
  // carries the previous row's. The branches below only overwrite these where they know better.
  cell->setName(conversation.peer());
  cell->setImageURL(std::nullopt);
  if (conversation.kind() != sdk::ChatKind::Single) {
    const base::Value extras = conversation.extras();
    // The stored copy is used only when both entries are there; with either one absent, the
    // client's known groups are searched instead.
    if (extras.isDictionary() && !extras["groupSubject"].isNil() && !extras["isPublic"].isNil()) {
      cell->setName(extras["groupSubject"].description());
      cell->setPlaceholderImage(
          placeholder(extras["isPublic"].boolValue() ? "groupPublicHeader" : "groupPrivateHeader"));
    } else {
      // Set before the search, so a group the client does not know keeps this picture and its peer
      // as the name.
      cell->setPlaceholderImage(placeholder("groupPublicHeader"));
      if (auto client = ChatServiceAccess::client()) {
        for (const auto& group : client->knownGroups()) {
          if (group.groupId != conversation.peer()) { continue; }
          cell->setName(group.subject);
          cell->setPlaceholderImage(placeholder(group.isPublic ? "groupPublicHeader" : "groupPrivateHeader"));
          // Kept with the conversation, so the name shows before the groups are known.
          base::Value cached = extras.isDictionary() ? extras.deepCopy() : base::Value::dictionary();
          // Writing into a copy of the extras keeps their other entries. The next fill of this row
          // then takes the branch above and skips the search.
          cached.set("groupSubject", group.subject);
          cached.set("isPublic", group.isPublic);
          // Goes through dataSource_ because the local reference is const.
          dataSource_.at(static_cast<size_t>(indexPath.row))->setExtras(cached);
          break;
        }
      }
    }
  } else {
    cell->setPlaceholderImage(placeholder("defaultAvator"));
    // A message can carry an avatar without a name or a name without an avatar, so each is applied
    // on its own. Without an avatar the address stays unset.
    if (auto identity = talkListIdentity(conversation)) {
      if (auto name = singleChatName(conversation)) { cell->setName(*name); }
      if (!identity->avatar.empty()) { cell->setImageURL(identity->avatar); }
    }
  }
  cell->setDetailMsg(subTitleMessageByConversation(conversation));
  cell->setTime(lastMessageTimeByConversation(conversation));
  cell->setUnreadCount(unreadMessageCountByConversation(conversation));
  // Set for both cases because cells are reused: rows 0, 2 and 4 are white, rows 1, 3 and 5 grey.
  cell->contentView()->setBackgroundColor(indexPath.row % 2 == 0 ? ui::Color::white() : kTalkListOddRowColor);
  cell->setNeedsLayout();
  return cell;
}

bool RVTalkListCtr::canEditRowAtIndexPath(ui::TableView&, const ui::IndexPath&) {
  return true;
}

void RVTalkListCtr::commitEditingStyle(ui::TableView& tableView, ui::TableViewCellEditingStyle style,
                                       const ui::IndexPath& indexPath) {
  if (style != ui::TableViewCellEditingStyle::remove) { return; }
  const auto row = static_cast<size_t>(indexPath.row);
  if (row >= dataSource_.size()) { return; }
  // A copy of the pointer, not a reference, since the conversation is still needed after its entry
  // has been erased.
  auto conversation = dataSource_[row];
  auto client = ChatServiceAccess::client();
  if (client) { client->removeConversation(conversation->peer(), /*deleteMessages=*/true, /*appendToChat=*/true); }
  // The entry must be gone before the table is told: with five rows and one deleted,
  // numberOfRowsInSection has to answer four.
  dataSource_.erase(dataSource_.begin() + static_cast<std::ptrdiff_t>(row));
  tableView.deleteRowsAtIndexPaths({indexPath}, ui::TableViewRowAnimation::fade);
  // The group goes with its conversation; the outcome is not reported.
  if (client && conversation->kind() == sdk::ChatKind::Group) {
    client->disbandGroup(conversation->peer(), [](const base::Status&) {});
  }
}

double RVTalkListCtr::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) {
  return ChatListCell::heightForRow();
}

double RVTalkListCtr::heightForHeaderInSection(ui::TableView&, int) {
  return kHeaderHeight;
}

std::shared_ptr<ui::View> RVTalkListCtr::viewForHeaderInSection(ui::TableView&, int) {
  // An empty transparent view that only makes room above the rows; its width follows the screen
  // rather than the table.
  auto header = ui::View::create(ui::Rect(0, 0, ui::Screen::mainScreen()->bounds().width(), kHeaderHeight));
  header->setBackgroundColor(ui::Color::clear());
  return header;
}

void RVTalkListCtr::didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) {
  tableView.deselectRowAtIndexPath(indexPath, /*animated=*/true);
  const auto row = static_cast<size_t>(indexPath.row);
  // Checked after the deselection, so the highlight clears even when the row no longer has a
  // conversation.
  if (row >= dataSource_.size()) { return; }
  const auto& conversation = *dataSource_[row];
  auto chat = ChatViewController::create(conversation.peer(), conversation.kind());
  // Weak, so an open chat does not keep this page alive.
  chat->setDelelgate(base::weakSelf(this));
  if (conversation.kind() != sdk::ChatKind::Single) {
    // Groups and chat rooms share one fixed title; their own subject is not used here.
    chat->setTitle(kGroupTitle);
  } else if (talkListIdentity(conversation)) {
    // Falls back to the peer when the extension has no name. Without an identity at all, no title
    // is set from here.
    chat->setTitle(singleChatName(conversation).value_or(conversation.peer()));
  }
  chat->setHidesBottomBarWhenPushed(true);
  // Without a current navigation controller nothing is pushed, and the new chat is released on
  // return.
  if (auto nav = UIUtils::currentNavCtr()) { nav->pushViewController(chat, /*animated=*/true); }
}

void RVTalkListCtr::scrollViewDidScroll(ui::ScrollView& scrollView) {
  // Passes the table's scrolling on to the refresh view, which has no other source for it in this
  // page.
  if (slimeView_) { slimeView_->scrollViewDidScroll(scrollView); }
}

void RVTalkListCtr::scrollViewDidEndDragging(ui::ScrollView& scrollView, bool) {
  if (slimeView_) { slimeView_->scrollViewDidEndDraging(scrollView); }
}

void RVTalkListCtr::slimeRefreshStartRefresh(ui::ElasticRefreshView& view) {
  refreshDataSource();
  // Can follow at once because the refresh above reads the client's list synchronously.
  view.endRefresh();
}

// ---- chat client

void RVTalkListCtr::onUnreadCountChanged() {
  // Rebuilds everything rather than one row, since a new message can change the order as well as
  // the count.
  refreshDataSource();
}

void RVTalkListCtr::onGroupListUpdated(const std::vector<sdk::ChatGroup>&) {
  // The groups passed in are not used directly; the reload makes the cells look them up through
  // the client again.
  refreshDataSource();
}

void RVTalkListCtr::onOfflineMessages(const std::vector<std::shared_ptr<sdk::ChatMessage>>&) {
  refreshDataSource();
}

void RVTalkListCtr::onOfflineMessagesFinished(const std::vector<std::shared_ptr<sdk::ChatMessage>>&) {
  refreshDataSource();
}

// ---- chat screen

std::optional<std::string> RVTalkListCtr::avatarWithChatter(const std::string&) {
  // Tells the chat screen that this page has no avatar to offer for any chatter.
  return std::nullopt;
}

std::optional<std::string> RVTalkListCtr::nickNameWithChatter(const std::string& chatter) {
  // Hands the chat user name back unchanged, so the caller gets a value even when no nickname is
  // known.
  return chatter;
}
