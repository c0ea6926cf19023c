/*
 * Takes a tap on the contact button through to an open chat. The button's handler looks up the
 * platform contact, and the reply fills the contact fields and shows a sheet; the chosen title
 * then opens a single chat or creates a group first. The dealer's chat name and title must come
 * from the host through setDealer before the tap. Replies arrive later, so the callbacks hold the
 * host, its view and this object weakly and do nothing for whichever is gone.
 */
#include "Widgets/RVDealerDetailContact.hpp"

#include "AppCore/AppDelegate.hpp"
#include "AppCore/Openers.hpp"
#include "AppCore/ParamPair.hpp"
#include "AppCore/SessionStore.hpp"
#include "Platform/sdk/ChatClient.hpp"
#include "Platform/sdk/ChatService.hpp"
#include "Platform/ui/Button.hpp"
#include "Platform/ui/NavigationController.hpp"
#include "Platform/ui/ViewController.hpp"
#include "Widgets/AlertUtils.hpp"
#include "Widgets/AppUtils+Binding.hpp"
#include "Widgets/UIUtils.hpp"

#include <utility>

namespace {

// Does nothing without a navigation controller or when the opener supplies no chat screen. The
// title and the hidden bottom bar are set before the push, so they apply from the start of the
// transition.
void dealerContactOpenChat(const std::shared_ptr<ui::NavigationController>& nav, const std::string& chatter,
                           const std::string& title, bool isGroup) {
  if (!nav) { return; }
  auto chat = openers().chat(chatter, isGroup);
  if (!chat) { return; }
  chat->setTitle(title);
  chat->setHidesBottomBarWhenPushed(true);
  nav->pushViewController(chat, /*animated=*/true);
}

}  // namespace

std::shared_ptr<RVDealerDetailContact> RVDealerDetailContact::create(std::weak_ptr<ui::ViewController> host,
                                                                     Settings settings) {
  return std::shared_ptr<RVDealerDetailContact>(new RVDealerDetailContact(std::move(host), std::move(settings)));
}

RVDealerDetailContact::RVDealerDetailContact(std::weak_ptr<ui::ViewController> host, Settings settings)
    : host_(std::move(host)), settings_(std::move(settings)) {}

// A missing name and an empty one differ: with nullopt clickTalk stops before the lookup, while
// with an empty string the sheet appears but its dealer choice does nothing.
void RVDealerDetailContact::setDealer(std::optional<std::string> chatName, std::string title) {
  dealerChatName_ = std::move(chatName);
  dealerTitle_ = std::move(title);
}

void RVDealerDetailContact::clickTalk(const base::Value& distributorId) {
  if (Binding::isGotoBinding()) { return; }
  if (!dealerChatName_) { return; }  // the dealer's record has not arrived yet
  auto host = host_.lock();
  if (!host) { return; }
  // Kept apart from the weak reference to this object, so the overlay can be removed from a living
  // view even if this object is gone by the time the reply comes.
  std::weak_ptr<ui::View> hostView = host->view();
  AlertUtils::showLoadingWithMessage("请稍候", host->view());
  auto self = base::weakSelf(this);
  Binding::getVelotrixWithDistriId(
      distributorId,
      [self, hostView](const base::Value& contact) {
        if (auto view = hostView.lock()) { AlertUtils::hideToastInView(view); }
        if (auto contactAction = self.lock()) { contactAction->showSheet(contact); }
      },
      [hostView](const std::string& message) {
        auto view = hostView.lock();
        if (!view) { return; }
        AlertUtils::showToastWithMessage(message, view);  // replaces the "请稍候" overlay
      });
}

void RVDealerDetailContact::showSheet(const base::Value& contact) {
  auto host = host_.lock();
  if (!host) { return; }
  carhxUsername_ = ParamPair::text(contact["usernamehx"]);
  carNickName_ = ParamPair::text(contact["nickname"]);
  // Without the contact's chat name neither the group nor the chat with the contact
  // has a peer.
  const std::string& dealerChoice = settings_.dealerChoiceTitle;
  // An empty contact name leaves one choice, the dealer; otherwise there are three, with the group
  // first and the dealer last.
  std::vector<std::string> choices{dealerChoice};
  if (!carhxUsername_.empty()) { choices = {kGroupChoice, kContactChoice, dealerChoice}; }
  auto sheet = ui::ActionSheet::create("", base::weakSelf(this), "取消", std::nullopt, std::move(choices));
  sheet->setTag(settings_.sheetTag);
  sheet_ = sheet;
  sheet->showInView(host->view());
}

void RVDealerDetailContact::willPresentActionSheet(ui::ActionSheet& sheet) {
  if (!settings_.titleColor) { return; }
  for (const auto& button : sheet.buttonViews()) { button->setTitleColor(settings_.titleColor); }
}

void RVDealerDetailContact::clickedButtonAtIndex(ui::ActionSheet& sheet, long index) {
  // The choice is made by title because positions vary: the first choice is the group in a full
  // sheet but the dealer in a short one. The cancel title matches no branch, so it does nothing.
  // The dealer title is compared with the settings as they are at the click, so it must not change
  // while a sheet is up.
  const std::string title = sheet.buttonTitleAtIndex(index);
  auto host = host_.lock();
  if (!host) { return; }
  if (title == kGroupChoice) {
    const base::Value ownNickName = SessionStore::current().nickName();
    // An equal nickname is taken to mean that the user is the contact. A nil nickname skips this
    // check and goes on to create the group.
    if (!ownNickName.isNil() && ParamPair::text(ownNickName) == carNickName_) {
      AlertUtils::showToastWithMessage("不能自己和自己聊", host->view());
      return;
    }
    createGroup();
  } else if (title == kContactChoice) {
    dealerContactOpenChat(UIUtils::currentNavCtr(), carhxUsername_, carNickName_, /*isGroup=*/false);
  } else if (title == settings_.dealerChoiceTitle) {
    if (!dealerChatName_ || dealerChatName_->empty()) { return; }
    dealerContactOpenChat(UIUtils::currentNavCtr(), *dealerChatName_, dealerTitle_, /*isGroup=*/false);
  }
}

void RVDealerDetailContact::createGroup() {
  // Needs a living host and does not check for it; clickedButtonAtIndex holds a strong reference
  // throughout this call.
  auto host = host_.lock();
  AlertUtils::showLoadingWithMessage("创建讨论组", host->view());
  std::weak_ptr<ui::ViewController> weakHost = host_;
  // Captures only the weak host, so a group created after the screen has closed shows no message
  // and opens no chat.
  auto done = [weakHost](const base::Result<sdk::ChatGroup>& result) {
    auto screen = weakHost.lock();
    if (!screen) { return; }
    if (!result.ok()) {
      AlertUtils::showToastWithMessage("创建失败", screen->view());
      return;
    }
    AlertUtils::showToastWithMessage("创建成功", screen->view());
    // The chat is addressed by the id in the reply, since the group has none before it is created.
    dealerContactOpenChat(screen->navigationController(), result.value().groupId, result.value().subject,
                          /*isGroup=*/true);
  };
  auto delegate = AppDelegate::delegate();
  auto service = delegate ? delegate->chatService() : nullptr;
  if (!service) {
    AlertUtils::showToastWithMessage("创建失败", host->view());  // no chat service to make it with
    return;
  }
  service->client()->createGroup(kGroupSubject, kGroupSubject, {carhxUsername_, dealerChatName_.value_or("")},
                                 kGroupWelcome, sdk::ChatGroupStyle{0}, std::move(done));
}
