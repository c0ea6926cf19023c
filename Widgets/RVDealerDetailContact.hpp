#pragma once

#include "Platform/base/Object.hpp"
#include "Platform/base/Value.hpp"
#include "Platform/ui/ActionSheet.hpp"
#include "Platform/ui/Color.hpp"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {
class ViewController;
}  // namespace ui

/// Contacting a dealer, as the shop's "马上联系", the product detail's "联系" and the
/// order detail's "马上联系" do it: the phone-binding check, the lookup of the platform
/// contact who answers for the dealer, then a sheet: a temporary group of that contact
/// and the dealer ("发起群聊"), a chat with the contact ("联系路骁会") or with the dealer
/// ("联系商户", or the host's own title for it). The screens differ only in the sheet's
/// settings. The host screen owns this object; the object holds the host weakly. Main
/// thread only.
class RVDealerDetailContact : public base::Object, public ui::ActionSheetDelegate {
 public:
  static constexpr const char* kGroupChoice = "发起群聊";
  static constexpr const char* kContactChoice = "联系路骁会";
  static constexpr const char* kDealerChoice = "联系商户";
  static constexpr const char* kGroupSubject = "临时会话组";
  static constexpr const char* kGroupWelcome = "邀请您进入临时群聊";

  struct Settings {
    std::optional<ui::Color> titleColor;  // of the sheet's buttons; nothing keeps the sheet's own
    int sheetTag = 0;
    std::string dealerChoiceTitle = kDealerChoice;  // the title of the chat with the dealer
  };

  static std::shared_ptr<RVDealerDetailContact> create(std::weak_ptr<ui::ViewController> host, Settings settings);

  static constexpr base::ClassInfo kClass{"RVDealerDetailContact", &base::Object::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  // The title of the chat with the dealer in the next sheet.
  void setDealerChoiceTitle(std::string title) { settings_.dealerChoiceTitle = std::move(title); }
  // The dealer's chat user name ("usernamehx" of the record the host loaded; nothing
  // until it arrived) and the title of the chat with the dealer ("chief").
  void setDealer(std::optional<std::string> chatName, std::string title);
  const std::optional<std::string>& distributorUserNamehx() const { return dealerChatName_; }
  const std::string& distributorUserName() const { return dealerTitle_; }

  // The contact button. Stops when the binding screen was opened, or while the dealer's
  // chat name is unknown. Otherwise looks the platform contact up under "请稍候" in the
  // host's view, then shows the sheet. A failed lookup takes the overlay away and shows
  // the message in the host's view. A contact without a chat name ("usernamehx") can
  // only be passed by: the sheet then offers "联系商户" alone (and "取消").
  void clickTalk(const base::Value& distributorId);

  const std::string& carhxUsername() const { return carhxUsername_; }
  const std::string& carNickName() const { return carNickName_; }
  // The sheet last shown, while it lives.
  std::shared_ptr<ui::ActionSheet> sheet() const { return sheet_.lock(); }

  // The buttons act by title (the dealer choice by the settings' title). The single chats go on the current tab's
  // navigation controller, the group chat on the host's own. "联系商户" with an empty dealer chat name does nothing.
  void clickedButtonAtIndex(ui::ActionSheet& sheet, long index) override;
  void willPresentActionSheet(ui::ActionSheet& sheet) override;

 protected:
  RVDealerDetailContact(std::weak_ptr<ui::ViewController> host, Settings settings);

 private:
  void showSheet(const base::Value& contact);
  void createGroup();

  std::weak_ptr<ui::ViewController> host_;
  Settings settings_;
  std::optional<std::string> dealerChatName_;
  std::string dealerTitle_;
  std::string carhxUsername_;
  std::string carNickName_;
  std::weak_ptr<ui::ActionSheet> sheet_;
};
