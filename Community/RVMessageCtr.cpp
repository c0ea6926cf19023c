/*
 * Builds a screen of four pages in a segment container under its own title bar, and runs the steps
 * that turn marked friends into a group chat. groupTalkState_ decides what the two bar buttons do:
 * normally the right one opens the menu and the left one does nothing; during a selection they
 * confirm and cancel. The path runs from showMenu through clickedButtonAtIndex and
 * startGroupSelection to confirmGroup, and endGroupSelection restores the bar. The pages and
 * buttons exist only after UIInit, which viewDidLoad runs, so code that may come earlier has to
 * load the view first.
 */
#include "Community/RVMessageCtr.hpp"

#include "AppCore/AppDelegate.hpp"
#include "AppCore/Openers.hpp"
#include "Community/ApplyViewController.hpp"
#include "Community/FriendRecord.hpp"
#include "Community/RVCarmateTalkCtr.hpp"
#include "Community/RVFriendListCtr.hpp"
#include "Community/RVMesInfoListCtr.hpp"
#include "Community/RVPublishCarMateTalkCtr.hpp"
#include "Platform/base/Strings.hpp"
#include "Platform/sdk/ChatService.hpp"
#include "Platform/ui/Button.hpp"
#include "Platform/ui/Font.hpp"
#include "Platform/ui/Image.hpp"
#include "Platform/ui/Label.hpp"
#include "Platform/ui/NavigationController.hpp"
#include "Platform/ui/NavigationItem.hpp"
#include "Platform/ui/Screen.hpp"
#include "Platform/ui/TabBarController.hpp"
#include "Platform/ui/TabBarItem.hpp"
#include "Widgets/AlertUtils.hpp"
#include "Widgets/AppUtils+Binding.hpp"
#include "Widgets/UIColor+WQFramework.hpp"
#include "Widgets/WQSegmentCtr.hpp"

namespace {

constexpr unsigned long kMessageAnyNeed = 3;
constexpr const char* kMessageAnyBrand = "0";
// An index into ctrArr_. It equals kMessageTabIndex by value only: that one counts the main tab
// bar's controllers, so the two change separately.
constexpr long kMessageFriendPage = 1;
constexpr long kMessageTabIndex = 1;
// The menu indices follow the order of the titles that showMenu passes to the sheet; reorder both
// together.
constexpr long kMessageMenuGroupChat = 0;
constexpr long kMessageMenuPublish = 1;
constexpr const char* kMessageMenuImage = "mes_menu";

// A nil field becomes "", which lets confirmGroup test for a missing name with empty() and treat a
// missing mark as unmarked.
std::string messageRowText(const base::Value& field) {
  return field.isNil() ? std::string() : field.description();
}

}  // namespace

std::shared_ptr<RVMessageCtr> RVMessageCtr::create() {
  return std::shared_ptr<RVMessageCtr>(new RVMessageCtr());
}

RVMessageCtr::RVMessageCtr() = default;

// Both can arrive before the screen was ever shown: the pages come with the view.
void RVMessageCtr::selectPage(long index) {
  // Asking for the view loads it when needed, which runs viewDidLoad and UIInit, so segmentCtr_ is
  // set by the next line.
  view();
  if (segmentCtr_) { segmentCtr_->setSelect(index); }
}

// Passes the count to the friend page only. The tab's badge is worked out separately in
// reloadApplyView.
void RVMessageCtr::setUnapplyCount(long count) {
  view();
  if (friendListCtr_) { friendListCtr_->setUnapplyCount(count); }
}

void RVMessageCtr::viewDidLoad() {
  BaseController::viewDidLoad();
  UIInit();
}

void RVMessageCtr::UIInit() {
  const ui::Rect screen = ui::Screen::mainScreen()->bounds();
  const double w = screen.width();
  const double h = screen.height();

  // The conversation list belongs to the chat library; an empty page holds its place
  // while its opener is unset.
  talkListCtr_ = openers().conversationList();
  if (!talkListCtr_) { talkListCtr_ = BaseController::create(); }
  friendListCtr_ = RVFriendListCtr::create();
  carMateTalkCtr_ = RVCarmateTalkCtr::initWithReqType(kMessageAnyNeed, kMessageAnyBrand);
  activityListCtr_ = RVMesInfoListCtr::initWithReqType(kMessageAnyNeed, kMessageAnyBrand);
  // The order is shared by three places: the titles given to the segment container below,
  // kMessageFriendPage, and viewWillAppear, which looks up the selected page here by index. A page
  // moved here must move in all of them.
  ctrArr_ = {talkListCtr_, friendListCtr_, carMateTalkCtr_, activityListCtr_};

  // Added before the segment container's view, so it lies behind the container's bar.
  auto white = ui::View::create(ui::Rect(0, 0, w, WQSegmentCtr::kBarHeight));
  white->setBackgroundColor(ui::Color::white());
  view()->addSubview(white);

  // The container gets the screen height less 113 points: 455 on a screen 568 points high.
  segmentCtr_ = WQSegmentCtr::create(ui::Rect(0, 0, w, h - 49 - 44 - 20),
                                     {"对话列表", "好友列表", "车友话题", "活动资讯"}, ctrArr_, 2);
  view()->addSubview(segmentCtr_->view());

  auto self = base::weakSelf(this);
  navBarView_ = ui::View::create(ui::Rect(0, 0, w, 44));
  if (auto theme = WQFramework::themeColor()) { navBarView_->setBackgroundColor(*theme); }
  auto title = ui::Label::create(ui::Rect((w - 100) / 2, 0, 100, 44));
  title->setText("消息");
  title->setFont(ui::Font::system(18));
  title->setTextColor(ui::Color::white());
  title->setTextAlignment(ui::TextAlignment::center);
  title->setBackgroundColor(ui::Color::clear());
  navBarView_->addSubview(title);

  // The button is always in the bar but has no title, and leftItemClick ignores it until a group
  // selection gives it one.
  navLeftBt_ = ui::Button::buttonWithType(ui::ButtonType::custom);
  navLeftBt_->setFrame(ui::Rect(0, 0, 44, 44));
  navLeftBt_->setAccessibilityIdentifier("navLeftBt");
  navLeftBt_->setTitle("");
  navLeftBt_->titleLabel()->setFont(ui::Font::system(15));
  navLeftBt_->setBackgroundColor(ui::Color::clear());
  navLeftBt_->addTarget(self.lock(), "leftItemClick:", &RVMessageCtr::leftItemClick, ui::ControlEvent::kTouchUpInside);
  navBarView_->addSubview(navLeftBt_);

  // A fixed x, as the bar was drawn for the 320-point screen.
  navRightBt_ = ui::Button::buttonWithType(ui::ButtonType::custom);
  navRightBt_->setFrame(ui::Rect(270, 0, 44, 44));
  navRightBt_->setAccessibilityIdentifier("navRightBt");
  navRightBt_->setImage(ui::Image::named(kMessageMenuImage));
  navRightBt_->titleLabel()->setFont(ui::Font::system(15));
  navRightBt_->addTarget(self.lock(), "rightItemClick:", &RVMessageCtr::rightItemClick,
                         ui::ControlEvent::kTouchUpInside);
  navBarView_->addSubview(navRightBt_);
  navigationItem()->setTitleView(navBarView_);

  // Matches the buttons as just made: the menu image on the right and a blank title on the left.
  groupTalkState_ = false;
}

// Each showing passes subReloadData to the selected page, which decides for itself whether to
// load; the activity list, at index 3, does so only the first time. An index outside ctrArr_ is
// skipped, and so is a page that is not a BaseController, which the conversation list need not be.
void RVMessageCtr::viewWillAppear(bool animated) {
  BaseController::viewWillAppear(animated);
  if (segmentCtr_) {
    const long index = segmentCtr_->segment()->lastSelectedIndex();
    if (index >= 0 && static_cast<size_t>(index) < ctrArr_.size()) {
      if (auto page = std::dynamic_pointer_cast<BaseController>(ctrArr_[static_cast<size_t>(index)])) {
        page->subReloadData();
      }
    }
  }
  reloadApplyView();
}

// Index 1 needs at least two controllers in the main tab, so with fewer, or with no delegate or
// tab yet, nothing is set. Three pending requests show "3"; zero takes the badge away instead of
// showing "0".
void RVMessageCtr::reloadApplyView() {
  auto delegate = AppDelegate::delegate();
  auto tab = delegate ? delegate->mainTab() : nullptr;
  if (!tab || tab->viewControllers().size() <= static_cast<size_t>(kMessageTabIndex)) { return; }
  const long count = static_cast<long>(ApplyViewController::shareController()->dataSource().size());
  auto item = tab->viewControllers()[static_cast<size_t>(kMessageTabIndex)]->tabBarItem();
  if (count > 0) {
    item->setBadgeValue(base::stringWithFormat("%i", {base::Value(count)}));
  } else {
    item->setBadgeValue(std::nullopt);
  }
}

void RVMessageCtr::rightItemClick(const std::shared_ptr<base::Object>& /*sender*/) {
  if (groupTalkState_) {
    confirmGroup();
  } else {
    showMenu();
  }
}

// Cancelling passes clearMarks as false, so the friend rows keep their marks.
void RVMessageCtr::leftItemClick(const std::shared_ptr<base::Object>& /*sender*/) {
  if (!groupTalkState_) { return; }
  endGroupSelection(/*clearMarks=*/false);
}

void RVMessageCtr::showMenu() {
  auto sheet =
      ui::ActionSheet::create("", std::static_pointer_cast<ui::ActionSheetDelegate>(base::weakSelf(this).lock()),
                              "取消", std::nullopt, {"发起群聊", "发布话题"});
  sheet->showInView(view());
}

void RVMessageCtr::willPresentActionSheet(ui::ActionSheet& sheet) {
  for (const auto& button : sheet.buttonViews()) { button->setTitleColor(ui::Color::black()); }
}

// An index that is neither menu entry falls through and does nothing. The block given to the
// publish screen makes the talk page request its data again; it holds this screen weakly, so the
// publish screen does not keep it alive.
void RVMessageCtr::clickedButtonAtIndex(ui::ActionSheet& /*sheet*/, long index) {
  if (index == kMessageMenuPublish) {
    auto weak = base::weakSelf(this);
    auto publish = RVPublishCarMateTalkCtr::initWithBlock([weak] {
      auto self = weak.lock();
      if (self && self->carMateTalkCtr_) { self->carMateTalkCtr_->reRequstData(); }
    });
    publish->setHidesBottomBarWhenPushed(true);
    if (auto nav = navigationController()) { nav->pushViewController(publish, /*animated=*/true); }
  } else if (index == kMessageMenuGroupChat) {
    startGroupSelection();
  }
}

// The binding check comes before any change, so when it stops the selection the bar and the friend
// page stay as they were. Editing is switched on before the reload so that the rows are redrawn in
// that mode. What is set here endGroupSelection has to undo.
void RVMessageCtr::startGroupSelection() {
  if (Binding::isGotoBinding()) { return; }
  segmentCtr_->setSelect(kMessageFriendPage);
  friendListCtr_->setCanEdit(true);
  if (auto table = friendListCtr_->tableView()) { table->reloadData(); }
  navLeftBt_->setTitle("取消");
  // The image is removed because the button now shows a title; endGroupSelection swaps them back.
  navRightBt_->setImage(nullptr);
  navRightBt_->setTitle("确认");
  groupTalkState_ = true;
}

// An empty friend list returns without a message, while a list with nobody marked shows a toast.
// Both leave the selection mode on, so the user can go on marking or cancel.
void RVMessageCtr::confirmGroup() {
  const base::Value rows = friendListCtr_->dataArr();
  if (rows.size() == 0) { return; }
  std::vector<std::string> invitees;
  for (const auto& row : rows.items()) {
    // Of three rows marked "1", "0" and "1", the first with the chat name "u1" and the last with
    // only the user name "bob", the invitees are "u1" and "bob".
    if (messageRowText(row[FriendRecord::kSelect]) != "1") { continue; }
    // Invited by the chat user name, the name the chat service knows them by; a row
    // without one falls back to the user name.
    std::string name = messageRowText(row[FriendRecord::kUsernameHx]);
    if (name.empty()) { name = messageRowText(row[FriendRecord::kUsername]); }
    invitees.push_back(name);
  }
  if (invitees.empty()) {
    AlertUtils::showToastWithMessage("群聊必须选择至少一个人", view());
    return;
  }
  AlertUtils::showLoadingWithMessage("创建讨论组", view());
  auto delegate = AppDelegate::delegate();
  auto service = delegate ? delegate->chatService() : nullptr;
  if (!service) { return; }  // the loading toast ends by its own limit, as a failure's does
  auto weak = base::weakSelf(this);
  // The answer comes through a callback, which holds the screen weakly and does nothing once the
  // screen is gone. Until an answer arrives the selection mode stays on.
  service->client()->createGroup(kGroupSubject, kGroupSubject, invitees, "邀请您进入临时群聊", sdk::ChatGroupStyle{0},
                                 [weak](const base::Result<sdk::ChatGroup>& result) {
                                   auto self = weak.lock();
                                   if (!self) { return; }
                                   if (!result.ok()) {
                                     // The selection stays for another try; say why instead of leaving the spinner.
                                     AlertUtils::showToastWithMessage("创建失败，请重试", self->view());
                                     return;
                                   }
                                   AlertUtils::showToastWithMessage("创建成功", self->view());
                                   const sdk::ChatGroup& group = result.value();
                                   // The opener may give no chat screen. The push is then skipped,
                                   // but the group exists, so the selection still ends below.
                                   auto chat = openers().chat(group.groupId, /*isGroup=*/true);
                                   if (chat) {
                                     // The title and the bottom-bar flag are set before the push,
                                     // which reads the flag.
                                     chat->setTitle(group.subject);
                                     chat->setHidesBottomBarWhenPushed(true);
                                     if (auto nav = self->navigationController()) {
                                       nav->pushViewController(chat, /*animated=*/true);
                                     }
                                   }
                                   self->endGroupSelection(/*clearMarks=*/true);
                                 });
}

// The reverse of startGroupSelection, except that the friend page stays selected. It touches the
// buttons and the friend page without null checks, so it needs the view to be loaded.
void RVMessageCtr::endGroupSelection(bool clearMarks) {
  groupTalkState_ = false;
  navLeftBt_->setTitle("");
  navRightBt_->setImage(ui::Image::named(kMessageMenuImage));
  navRightBt_->setTitle("");
  friendListCtr_->setCanEdit(false);
  if (clearMarks) {
    base::Value rows = friendListCtr_->dataArr();
    for (auto& row : rows.mutableItems()) { row.set(FriendRecord::kSelect, "0"); }
  }
  // Reloaded last, after the edit mode and the marks have been dealt with, so that the rows are
  // drawn once in their final state.
  if (auto table = friendListCtr_->tableView()) { table->reloadData(); }
}
