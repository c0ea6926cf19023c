/*
 * Loads friends page by page into dataArr_ and drives a two-section table from it. Loading starts
 * with loadData() or loadMoreData(), which set the cursor startid_; getData() sends it with the
 * search text, and applyPage() replaces or extends the rows and reloads the table. The rows are
 * shared state: selection changes them in place, and deletion looks for them by object identity
 * once the server has replied. UIInitWithFrame() has to run before the loading and search methods,
 * since it creates the views they use.
 */
#include "Community/RVFriendListCtr.hpp"

#include "AppCore/AppDelegate.hpp"
#include "AppCore/ComData.hpp"
#include "AppCore/NormalToolKit.hpp"
#include "AppCore/Openers.hpp"
#include "Community/ApplyViewController.hpp"
#include "Community/FriendRecord.hpp"
#include "Community/RVFriendCell.hpp"
#include "Platform/base/Strings.hpp"
#include "Platform/sdk/ChatService.hpp"
#include "Platform/ui/Button.hpp"
#include "Platform/ui/Font.hpp"
#include "Platform/ui/Image.hpp"
#include "Platform/ui/ImageView.hpp"
#include "Platform/ui/Label.hpp"
#include "Platform/ui/NavigationController.hpp"
#include "Platform/ui/Screen.hpp"
#include "Platform/ui/TextField.hpp"
#include "Platform/ui/TextLayout.hpp"
#include "Widgets/AlertUtils.hpp"
#include "Widgets/AppUtils+Binding.hpp"
#include "Widgets/ScreenReply.hpp"
#include "Widgets/SearchField.hpp"
#include "Widgets/UIColor+WQFramework.hpp"
#include "Widgets/UIUtils.hpp"

#include <algorithm>

namespace {

constexpr const char* kFriendInfoCellIdentifier = "infoCellIdentifier";
constexpr double kFriendSearchBarHeight = 40;
constexpr double kFriendSectionGap = 10;
constexpr double kFriendSearchAnimationSeconds = 0.3;
constexpr double kFriendCountMinWidth = 20;

// Gives null when there is no app delegate, so callers test the result before using the clients.
std::shared_ptr<sdk::ChatService> friendChatService() {
  auto delegate = AppDelegate::delegate();
  return delegate ? delegate->chatService() : nullptr;
}

}  // namespace

std::shared_ptr<RVFriendListCtr> RVFriendListCtr::create() {
  return std::shared_ptr<RVFriendListCtr>(new RVFriendListCtr());
}

RVFriendListCtr::~RVFriendListCtr() {
  // Unregistering works with the raw this pointer; a shared pointer to this object can no longer
  // be obtained during destruction.
  unregisterNotifications();
}

// The frame argument is ignored and the layout is taken from the screen's bounds. The object must
// already be owned by a shared_ptr, because the weak self is locked for the delegate and the
// button target.
void RVFriendListCtr::UIInitWithFrame(const ui::Rect& /*frame*/) {
  const ui::Rect screen = ui::Screen::mainScreen()->bounds();
  const double w = screen.width();
  const double h = screen.height();
  auto self = base::weakSelf(this);

  headV_ = ui::View::create(ui::Rect(0, 0, w, kFriendSearchBarHeight));
  headV_->setBackgroundColor(ui::Color::fromRGB(235, 236, 237));
  view()->addSubview(headV_);

  searchTextField_ = SearchField::create(ui::Rect(15, 6, w - 30, 30), "输入昵称或者手机号进行搜索", 12);
  searchTextField_->setReturnKeyType(ui::ReturnKeyType::search);
  searchTextField_->setClearButtonMode(ui::TextFieldViewMode::whileEditing);
  // The cast goes by way of BaseController because the text field interface is inherited through
  // it, not listed among this class's own bases.
  searchTextField_->setDelegate(
      std::static_pointer_cast<ui::TextFieldDelegate>(std::static_pointer_cast<BaseController>(self.lock())));
  headV_->addSubview(searchTextField_);

  // The button starts where the field ends, at w - 15, so it hangs over the screen's edge until
  // editing begins: for w = 320 it spans 305 to 355.
  cancelBtn_ = ui::Button::create(ui::Rect(searchTextField_->frame().maxX(), 6, 50, 30));
  cancelBtn_->setTitle("取消");
  cancelBtn_->titleLabel()->setFont(ui::Font::system(14));
  cancelBtn_->setTitleColor(WQFramework::themeColor());
  cancelBtn_->addTarget(self.lock(), "searchCancel", &RVFriendListCtr::searchCancel, ui::ControlEvent::kTouchUpInside);
  cancelBtn_->setHidden(true);
  headV_->addSubview(cancelBtn_);

  tableView_ =
      ui::TableView::create(ui::Rect(0, kFriendSearchBarHeight, w, h - 20 - 44 - 49 - 30 - kFriendSearchBarHeight));
  tableView_->setBackgroundColor(WQFramework::themeBgColor());
  tableView_->setDataSource(self);
  tableView_->setDelegate(self);
  tableView_->registerCellFactory(RVFriendCell::kIdentifier, [](const std::string& identifier) {
    return RVFriendCell::create(ui::TableViewCellStyle::defaultStyle, identifier);
  });
  // An empty footer: no separators of empty rows under the last friend.
  tableView_->setTableFooterView(ui::View::create());
  view()->addSubview(tableView_);

  pullToLoadMore_ = PullToLoadMore::create(tableView_);
  pullToLoadMore_->setDelegate(self);
  tableView_->addSubview(pullToLoadMore_);
  pullToRefresh_ = PullToRefreshView::create(tableView_);
  pullToRefresh_->setDelegate(self);
  tableView_->addSubview(pullToRefresh_);

  dataArr_ = base::Value::array();
  registerNotifications();
}

// The label is made on demand because the count can be set before the table has asked for the
// request row; the cell later picks up the same label with its text and visibility.
std::shared_ptr<ui::Label> RVFriendListCtr::unapplyCountLabel() {
  if (!unapplyCountLabel_) {
    unapplyCountLabel_ = ui::Label::create(ui::Rect(36, 5, kFriendCountMinWidth, 20));
    unapplyCountLabel_->setTextAlignment(ui::TextAlignment::center);
    unapplyCountLabel_->setFont(ui::Font::system(11));
    unapplyCountLabel_->setTextColor(ui::Color::white());
    unapplyCountLabel_->setBackgroundColor(ui::Color::red());
    // Half of the height 20 gives a radius of 10, which makes round ends; the clipping below
    // applies it to the red background.
    unapplyCountLabel_->layer().setCornerRadius(unapplyCountLabel_->frame().height() / 2);
    unapplyCountLabel_->setClipsToBounds(true);
    unapplyCountLabel_->setHidden(true);
  }
  return unapplyCountLabel_;
}

void RVFriendListCtr::setUnapplyCount(long count) {
  auto label = unapplyCountLabel();
  // Zero is the one value that hides the label; the old text stays in it but is replaced before
  // the label is shown again.
  if (count != 0) {
    label->setText(base::stringWithFormat("%i", {base::Value(count)}));
    label->setHidden(false);
  } else {
    label->setHidden(true);
  }
}

void RVFriendListCtr::subReloadData() {
  auto& handoffs = ComData::handoffs();
  if (handoffs.refreshFriendList) {
    loadData();
    // Clearing the flag makes one hand-off cause one reload instead of repeating it each time the
    // page is shown.
    handoffs.refreshFriendList = false;
  }
  // An empty list is asked for again on each call, which also covers the first showing and an
  // earlier failed load.
  if (dataArr_.size() == 0) { loadData(); }

  const long pending = static_cast<long>(ApplyViewController::shareController()->dataSource().size());
  auto label = unapplyCountLabel();
  if (pending > 0) {
    label->setText(base::stringWithFormat("%i", {base::Value(pending)}));
    // The text is measured within 50 by 20 and the width never goes below 20, so short counts stay
    // round: a measured width of 7 gives 20, one of 26 gives 26.
    const ui::Size fits = ui::TextLayout::boundingSize(label->text(), label->font(), ui::Size(50, 20));
    ui::Rect frame = label->frame();
    frame.size.width = std::max(kFriendCountMinWidth, fits.width);
    label->setFrame(frame);
    label->setHidden(false);
  } else {
    label->setHidden(true);
  }
}

void RVFriendListCtr::loadData() {
  // "0" stands for the first page. applyPage() compares against this same value to decide between
  // replacing and appending, so the two must stay in step.
  startid_ = "0";
  refreshData();
}

void RVFriendListCtr::loadMoreData() {
  // Nothing to ask for: the footer must not stay in its loading state.
  if (dataArr_.size() == 0) {
    finishLoaders();
    return;
  }
  // The cursor is the id of the last loaded row: if that row's maillistid is "57", the next
  // request starts from "57". Without an id there is nothing to continue from, so the loaders are
  // released and no request goes out.
  const base::Value last = dataArr_.at(dataArr_.size() - 1)[FriendRecord::kMaillistId];
  startid_ = last.isNil() ? std::string() : last.description();
  if (startid_.empty()) {
    finishLoaders();
    return;
  }
  getData();
}

void RVFriendListCtr::refreshData() {
  // Uses startid_ as it stands; loadData() resets it first to get the first page.
  getData();
}

void RVFriendListCtr::getData() {
  AlertUtils::showLoadingWithMessage("请稍侯", view());
  const std::string keyword = searchTextField_ ? searchTextField_->text() : std::string();
  // The cursor is copied because startid_ may change while the request is out; the reply has to be
  // handled according to the start it was asked with.
  const std::string start = startid_;
  auto [onReply, onFailure] = replyTo(
      this, [start](RVFriendListCtr& screen, const base::Value& reply) { screen.applyPage(start, reply); },
      &RVFriendListCtr::pageFailed);
  ComData::shareInstance()->getFriendListWithKeyWord(keyword, start, kPageSize, onReply, onFailure);
}

void RVFriendListCtr::applyPage(const std::string& start, const base::Value& reply) {
  AlertUtils::hideToastInView(view());
  base::Value page = reply["data"];
  // Anything but a filled array counts as an empty page. For start "0" that empties the list; for
  // a later page it leads to the "no more data" toast and leaves the rows alone.
  if (page.isEmptyData() || page.description().empty() || !page.isArray()) { page = base::Value::array(); }
  if (start == "0") {
    dataArr_ = handlerArr(page);
    tableView_->reloadData();
  } else if (page.size() > 0) {
    const base::Value copies = handlerArr(page);
    // Appending keeps the existing row objects, so their selection marks and a pending deletion's
    // identity survive loading more.
    for (const auto& row : copies.items()) { dataArr_.append(row); }
    tableView_->reloadData();
  } else {
    AlertUtils::showToastWithMessage("没有更多数据了", view());
  }
  finishLoaders();
}

void RVFriendListCtr::pageFailed(const std::string& message) {
  // The rows already loaded are left as they are; just the message and the loading controls
  // change.
  AlertUtils::showToastWithMessage(message, view());
  finishLoaders();
}

void RVFriendListCtr::finishLoaders() {
  // Both controls are released whichever one started the load, since a reply does not record its
  // origin. They are null until the page has been set up.
  if (pullToRefresh_) { pullToRefresh_->finishedLoading(); }
  if (pullToLoadMore_) { pullToLoadMore_->finishedLoading(); }
}

base::Value RVFriendListCtr::handlerArr(const base::Value& rows) {
  base::Value copies = base::Value::array();
  // The copies are deep so that toggling "select" on a row later changes this page's own data and
  // not the reply it came from.
  for (const auto& row : rows.items()) { copies.append(row.deepCopy()); }
  return copies;
}

void RVFriendListCtr::registerNotifications() {
  // Removing first keeps a repeated call from registering this object twice.
  unregisterNotifications();
  auto service = friendChatService();
  if (!service) { return; }
  auto self = base::weakSelf(this).lock();
  if (!self) { return; }
  // The object is observed under two different interfaces, so it is converted to the matching one
  // for each client.
  service->client()->addObserver(std::static_pointer_cast<sdk::ChatClientObserver>(self));
  service->callClient()->addObserver(std::static_pointer_cast<sdk::CallClientObserver>(self));
}

void RVFriendListCtr::unregisterNotifications() {
  auto service = friendChatService();
  if (!service) { return; }
  service->client()->removeObserver(this);
  service->callClient()->removeObserver(this);
}

void RVFriendListCtr::textFieldDidBeginEditing(ui::TextField& /*field*/) {
  // Not the base screen's: the page stays where it is for the keyboard.
  cancelBtn_->setHidden(false);
  const double w = ui::Screen::mainScreen()->bounds().width();
  // The animation block holds the two views themselves and does not depend on the controller.
  auto field = searchTextField_;
  auto cancel = cancelBtn_;
  ui::View::animateWithDuration(kFriendSearchAnimationSeconds, [field, cancel, w] {
    ui::Rect frame = field->frame();
    // The field shrinks to make room for the button: with w = 320 it becomes 240 wide and ends at
    // 255, and the 50 wide button then spans 255 to 305. The field's frame must be set first,
    // because the button is placed from its new right edge.
    frame.size.width = w - cancel->frame().width() - 30;
    field->setFrame(frame);
    ui::Rect button = cancel->frame();
    button.origin.x = field->frame().maxX();
    cancel->setFrame(button);
  });
}

// Left empty on purpose of layout: the cancel button and the narrowed field stay until
// searchCancel() restores them.
void RVFriendListCtr::textFieldDidEndEditing(ui::TextField& /*field*/) {}

void RVFriendListCtr::textFieldReturn(ui::TextField& /*field*/) {
  // A search is a first-page load; getData() reads the keyword from the field itself.
  loadData();
}

void RVFriendListCtr::searchCancel() {
  searchTextField_->setText("");
  cancelBtn_->setHidden(true);
  searchTextField_->resignFirstResponder();
  const double w = ui::Screen::mainScreen()->bounds().width();
  auto field = searchTextField_;
  auto cancel = cancelBtn_;
  ui::View::animateWithDuration(kFriendSearchAnimationSeconds, [field, cancel, w] {
    ui::Rect frame = field->frame();
    // Restores the width from UIInitWithFrame(), which puts the button back at w - 15, ready for
    // the next time editing begins.
    frame.size.width = w - 30;
    field->setFrame(frame);
    ui::Rect button = cancel->frame();
    button.origin.x = field->frame().maxX();
    cancel->setFrame(button);
  });
}

int RVFriendListCtr::numberOfSectionsInTableView(ui::TableView& /*tableView*/) {
  // The friend section exists only while there are rows, so gaining the first friend or losing the
  // last changes the section count and calls for a full reload.
  return dataArr_.size() > 0 ? 2 : 1;
}

int RVFriendListCtr::numberOfRowsInSection(ui::TableView& /*tableView*/, int section) {
  return section == 0 ? 1 : static_cast<int>(dataArr_.size());
}

std::shared_ptr<ui::TableViewCell> RVFriendListCtr::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                          const ui::IndexPath& indexPath) {
  if (indexPath.section == 0) {
    // This cell is made anew on each request, while the count label added to it is the shared one
    // and so keeps its state.
    auto cell = ui::TableViewCell::create(ui::TableViewCellStyle::defaultStyle, kFriendInfoCellIdentifier);
    cell->imageView()->setImage(NormalToolKit::reSizeImage(ui::Image::named("newFriends"), ui::Size(30, 30)));
    cell->textLabel()->setText("好友申请与通知");
    if (auto theme = WQFramework::themeColor()) { cell->textLabel()->setTextColor(*theme); }
    cell->textLabel()->setFont(ui::Font::system(15));
    cell->contentView()->addSubview(unapplyCountLabel());
    return cell;
  }
  auto cell =
      std::dynamic_pointer_cast<RVFriendCell>(tableView.dequeueReusableCellWithIdentifier(RVFriendCell::kIdentifier));
  // The cast also gives null for a cell of another class, and this branch then supplies a fresh
  // one.
  if (!cell) { cell = RVFriendCell::create(ui::TableViewCellStyle::defaultStyle, RVFriendCell::kIdentifier); }
  cell->setData(dataArr_.at(static_cast<size_t>(indexPath.row)), canEdit_);
  return cell;
}

bool RVFriendListCtr::canEditRowAtIndexPath(ui::TableView& /*tableView*/, const ui::IndexPath& indexPath) {
  // The request row cannot be swiped, and in selection mode neither can the friends.
  return indexPath.section == 1 && !canEdit_;
}

void RVFriendListCtr::commitEditingStyle(ui::TableView& /*tableView*/, ui::TableViewCellEditingStyle style,
                                         const ui::IndexPath& indexPath) {
  if (style != ui::TableViewCellEditingStyle::remove || indexPath.section != 1) { return; }
  // The index is checked against the current rows before it is used to read one.
  if (indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= dataArr_.size()) { return; }
  deleteFriend(dataArr_.at(static_cast<size_t>(indexPath.row)));
}

void RVFriendListCtr::deleteFriend(const base::Value& row) {
  AlertUtils::showLoadingWithMessage("正在删除好友", view());
  auto [onReply, onFailure] =
      replyTo(this, [row](RVFriendListCtr& screen, const base::Value&) { screen.friendDeleted(row); });
  ComData::shareInstance()->deleteFriendWithFriendId(row[FriendRecord::kFriendId], onReply, onFailure);
}

void RVFriendListCtr::friendDeleted(const base::Value& row) {
  AlertUtils::hideToastInView(view());
  // The row by identity: a reload while the request was out may have moved it.
  auto& rows = dataArr_.mutableItems();
  // Loading more keeps the row objects, so the row is still found. A first-page reload replaces
  // them with new copies, so nothing matches and the table is left alone.
  auto it = std::find_if(rows.begin(), rows.end(), [&](const base::Value& r) { return r.isSameObject(row); });
  if (it == rows.end()) { return; }
  // The index is taken before erase(), which invalidates the iterator.
  const int index = static_cast<int>(it - rows.begin());
  rows.erase(it);
  // Removing a single row fits as long as the section remains. With the last friend gone
  // numberOfSectionsInTableView() drops from 2 to 1, which a row deletion alone would contradict.
  if (!rows.empty()) {
    tableView_->deleteRowsAtIndexPaths({ui::IndexPath{1, index}}, ui::TableViewRowAnimation::fade);
  } else {
    tableView_->reloadData();
  }
}

double RVFriendListCtr::heightForRowAtIndexPath(ui::TableView& /*tableView*/, const ui::IndexPath& /*indexPath*/) {
  return kRowHeight;
}

double RVFriendListCtr::heightForHeaderInSection(ui::TableView& /*tableView*/, int section) {
  return section == 1 ? kFriendSectionGap : 0;
}

std::shared_ptr<ui::View> RVFriendListCtr::viewForHeaderInSection(ui::TableView& /*tableView*/, int section) {
  if (section != 1) { return nullptr; }
  auto header = ui::View::create(ui::Rect(0, 0, ui::Screen::mainScreen()->bounds().width(), kFriendSectionGap));
  header->setBackgroundColor(ui::Color::clear());
  return header;
}

void RVFriendListCtr::didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) {
  // A true result ends the tap here, before either section is handled.
  if (Binding::isGotoBinding()) { return; }
  tableView.deselectRowAtIndexPath(indexPath, /*animated=*/true);
  if (indexPath.section == 0) {
    // The same shared controller supplies the pending count in subReloadData().
    auto requests = ApplyViewController::shareController();
    requests->setHidesBottomBarWhenPushed(true);
    if (auto nav = UIUtils::currentNavCtr()) { nav->pushViewController(requests, /*animated=*/true); }
    return;
  }
  if (indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= dataArr_.size()) { return; }
  base::Value row = dataArr_.at(static_cast<size_t>(indexPath.row));
  if (canEdit_) {
    // The row shares its object with dataArr_, so the change is visible to cellForRowAtIndexPath()
    // when the row is reloaded below. A value of 1 turns into "0", and anything else into "1".
    row.set(FriendRecord::kSelect, row[FriendRecord::kSelect].integerValue() == 1 ? "0" : "1");
    tableView.reloadRowsAtIndexPaths({indexPath}, ui::TableViewRowAnimation::none);
    return;
  }
  const base::Value chatter = row[FriendRecord::kUsernameHx];
  auto chat = openers().chat(chatter.isNil() ? std::string() : chatter.description(), /*isGroup=*/false);
  // When no chat screen is returned, the tap ends without navigation.
  if (!chat) { return; }
  const base::Value nickname = row[FriendRecord::kNickname];
  chat->setTitle(nickname.isNil() ? std::string() : nickname.description());
  chat->setHidesBottomBarWhenPushed(true);
  if (auto nav = UIUtils::currentNavCtr()) { nav->pushViewController(chat, /*animated=*/true); }
}

void RVFriendListCtr::pullToRefreshViewShouldRefresh(PullToRefreshView& /*view*/) {
  // The control's loading state ends in finishLoaders(), reached from both the reply and the
  // failure path.
  loadData();
}

void RVFriendListCtr::PullToLoadMoreViewShouldRefresh(PullToLoadMore& /*view*/) {
  loadMoreData();
}
