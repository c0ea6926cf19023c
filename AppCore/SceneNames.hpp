#pragma once

#include "Platform/base/Value.hpp"
#include "Platform/ui/SceneRegistry.hpp"
#include "Platform/ui/ViewController.hpp"

#include <memory>
#include <string_view>

/// The screens that a library opens without linking the subsystem that builds them,
/// by scene name, as the phone's storyboards did. App/AppScenes.cpp registers a factory
/// for each; until then a lookup finds nothing.
namespace scenes {

struct Name {
  const char* storyboard;
  const char* identifier;
};

inline constexpr Name kMainTab{"Main", "tab"};
inline constexpr Name kEditInfo{"EditInfo", "editInfoNav"};
inline constexpr Name kLaunch{"App", "FirstViewCtr"};
inline constexpr Name kLogin{"Account", "LoginCtr"};
inline constexpr Name kBindingPhone{"Account", "RVBindingPhoneCtr"};
// The city list that binds the registration city, opened on the signed-in user's city.
inline constexpr Name kRegistrationCity{"Catalogue", "RVCityListCtr.bindRegistrationCity"};
// The one pending-request screen: each lookup answers the same controller.
inline constexpr Name kPendingRequests{"Community", "ApplyViewController"};
// My orders, from the mine tab's menu.
inline constexpr Name kMineOrders{"Shopping", "RVMineOrderViewController"};
// Account and security, from settings.
inline constexpr Name kAccountAndSafe{"Main", "accountAndSafe"};
// The home tab's near-mates pages; the controller is also a NearMatePages.
inline constexpr Name kNearMateMixList{"Community", "RVNearMateMixListCtr"};
// Another user's profile: made, then given its MateInfo with the message "setInformation:".
inline constexpr Name kPersonInfo{"Main", "PersonInfoCtr"};
inline constexpr const char* kSetInformation = "setInformation:";
// A dealer's product list: made, then given {"distributorid", "brandid", "reqtype",
// "disshopname"} with the message "initWithInfo:" before it is shown.
inline constexpr Name kProductList{"Catalogue", "RVProductListCtr"};
inline constexpr const char* kInitWithInfo = "initWithInfo:";
// An interface file: the need overlay laid over the main screen.
inline constexpr const char* kChoiceNeedNib = "RVChoiceNeedView";

// The product detail: made, then given its ProductRecord (kept by reference) with the
// message "setInformation:" before it is shown.
inline constexpr Name kProductDetail{"Main", "ProductDetailCtr"};
// The chat screen of one conversation: made, then given {"chatter": user name or group
// id, "isGroup": bool} with the message "initWithChatter:isGroup:".
inline constexpr Name kChat{"Chat", "ChatViewController"};
inline constexpr const char* kChatInitMessage = "initWithChatter:isGroup:";
// The conversation list, the message tab's first page.
inline constexpr Name kConversationList{"Chat", "RVTalkListCtr"};
// An interface file: the activity-news row (Community), a table cell whose reuse
// identifier is kMesInfoCellIdentifier; it shows a news row given by "setData:".
inline constexpr const char* kMesInfoCellNib = "RVMesInfoCell";
inline constexpr const char* kMesInfoCellIdentifier = "mesInfoCellIdentifier";

// The order confirmation: made, then sent kSetIsFromProduct (bool) when the opener knows
// it, then kConfirmOrderInit with {"arrData": list of ShopGroupRecord} before it is shown
// (it totals the lines itself). The product detail's "马上抢" hands one group and no block.
inline constexpr Name kConfirmOrder{"Shopping", "RVConfirmOrder"};
inline constexpr const char* kConfirmOrderInit = "initWithArrData:andPrice:initWithBlock:";
inline constexpr const char* kSetIsFromProduct = "setIsFromProduct:";
// The cart, pushed from a product detail: made, then sent kSetIsFromProduct with true.
inline constexpr Name kCart{"Shopping", "RVCartCtr"};
// The refund detail of one order: made, then given the order's "ordersid" text with
// kSetOrderId before it is shown.
inline constexpr Name kRefundReqDetail{"Main", "RVRefundReqDetailCtr"};
inline constexpr const char* kSetOrderId = "setOrderId:";
// An interface file: the group-buy policy pop-up (Catalogue), which the order detail
// also shows; its first object is the pop-up view.
inline constexpr const char* kBuyInfoNib = "RVBuyInfoView";
// What the loaded pop-up view performs to show {"cu": promotion list, "hui": discount list}.
inline constexpr const char* kBuyInfoInit = "initWithInfoCu:AndHui:";
// The message tab's root screen (tab 1) shows the page of its container at the given
// index (0 = the conversation list), as `segmentCtr` `setSelect:` does.
inline constexpr const char* kMessageSelectPage = "segmentCtr.setSelect:";
// The message tab's root screen shows the pending-request count (an integer) on its
// friend page's red label; 0 hides the label.
inline constexpr const char* kSetUnapplyCount = "friendListCtr.unapplyCountLabel:";

// The scene's controller; null while nobody registered it.
inline std::shared_ptr<ui::ViewController> instantiate(Name name) {
  return ui::SceneRegistry::instantiateViewController(name.storyboard, name.identifier);
}
// The scene's controller after it has performed `message` with `argument`; null while
// nobody registered it.
inline std::shared_ptr<ui::ViewController> instantiate(Name name, std::string_view message,
                                                       const base::Value& argument) {
  auto controller = instantiate(name);
  if (controller) { controller->perform(message, argument); }
  return controller;
}
inline bool has(Name name) {
  return ui::SceneRegistry::hasScene(name.storyboard, name.identifier);
}

}  // namespace scenes
