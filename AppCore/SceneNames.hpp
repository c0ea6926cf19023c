#pragma once

#include <memory>

#include "Platform/ui/SceneRegistry.hpp"
#include "Platform/ui/ViewController.hpp"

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

// The scene's controller; null while nobody registered it.
inline std::shared_ptr<ui::ViewController> instantiate(Name name) {
  return ui::SceneRegistry::instantiateViewController(name.storyboard, name.identifier);
}
inline bool has(Name name) { return ui::SceneRegistry::hasScene(name.storyboard, name.identifier); }

}  // namespace scenes
