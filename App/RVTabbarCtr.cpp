/*
 * Builds the four-tab main screen and gates its tabs behind the login. create wraps each tab's
 * first screen in a navigation controller; viewDidLoad then gives the tab items their images by
 * position and makes the controller its own delegate, so tab taps are put to
 * shouldSelectViewController. That method reads the session on each call, so a login or logout
 * takes effect without rebuilding the tabs.
 */
#include "App/RVTabbarCtr.hpp"

#include "Account/LoginCtr.hpp"
#include "Account/RVMineCtr.hpp"
#include "AppCore/SessionStore.hpp"
#include "Catalogue/RVHomeCtr.hpp"
#include "Community/RVMessageCtr.hpp"
#include "Platform/base/Object.hpp"
#include "Platform/ui/Image.hpp"
#include "Platform/ui/NavigationController.hpp"
#include "Platform/ui/TabBar.hpp"
#include "Platform/ui/TabBarItem.hpp"
#include "Shopping/RVCartCtr.hpp"

#include <algorithm>
#include <vector>

namespace {

struct TabImages {
  const char* selected;
  const char* normal;
};

// Row i dresses tab i, so the rows must keep the order of the controllers in create and of the Tab
// enum.
constexpr TabImages kTabImages[] = {
    {"tab_home_sel", "tab_home"},
    {"tab_message_sel", "tab_message"},
    {"tab_cart_sel", "tab_cart"},
    {"tab_mine_sel", "tab_mine"},
};

// alwaysOriginal keeps the picture's own colours, where a tab bar would otherwise tint it; a
// picture that is not found gives null.
ui::ImagePtr original(const char* name) {
  ui::ImagePtr image = ui::Image::named(name);
  return image ? image->withRenderingMode(ui::Image::RenderingMode::alwaysOriginal) : nullptr;
}

}  // namespace

std::shared_ptr<RVTabbarCtr> RVTabbarCtr::create() {
  auto tabs = std::shared_ptr<RVTabbarCtr>(new RVTabbarCtr());
  // The tab names are drawn in the tab images, so the items carry no titles.
  std::vector<std::shared_ptr<ui::ViewController>> controllers{
      ui::NavigationController::create(RVHomeCtr::create()),
      ui::NavigationController::create(RVMessageCtr::create()),
      ui::NavigationController::create(RVCartCtr::create()),
      ui::NavigationController::create(RVMineCtr::create()),
  };
  tabs->setViewControllers(std::move(controllers));
  return tabs;
}

RVTabbarCtr::RVTabbarCtr() = default;

void RVTabbarCtr::viewDidLoad() {
  ui::TabBarController::viewDidLoad();
  const auto& controllers = viewControllers();
  for (size_t i = 0; i < std::size(kTabImages) && i < controllers.size(); ++i) {
    auto item = controllers[i]->tabBarItem();
    item->setSelectedImage(original(kTabImages[i].selected));
    item->setImage(original(kTabImages[i].normal));
  }
  tabBarItemsChanged();
  setDelegate(base::weakSelf(this));
}

bool RVTabbarCtr::shouldSelectViewController(ui::TabBarController& tabs,
                                             const std::shared_ptr<ui::ViewController>& controller) {
  const auto& controllers = tabs.viewControllers();
  auto found = std::find(controllers.begin(), controllers.end(), controller);
  // The first tab passes without a session. A controller missing from the list gives end() and is
  // gated like the rest. A tap on the cart while logged out finds index 2, pushes the login screen
  // and returns false.
  if (found == controllers.begin() || SessionStore::current().isSignedIn()) { return true; }
  auto home = controllers.empty() ? nullptr : std::dynamic_pointer_cast<ui::NavigationController>(controllers.front());
  if (home) {
    auto login = LoginCtr::create();
    // Has to be set before the push, which reads it.
    login->setHidesBottomBarWhenPushed(true);
    home->pushViewController(login, /*animated=*/true);
  }
  return false;
}
