/*
 * Hands out references into one process-wide set of appearance defaults, created on first use, so
 * whatever a caller writes is what later readers see.
 */
#include "Platform/ui/Appearance.hpp"

#include "Platform/base/ResetRegistry.hpp"

namespace ui {

namespace {

struct Registry {
  NavigationBarAppearance navigationBar;
  TabBarAppearance tabBar;
  TabBarItemAppearance tabBarItem;
  SearchBarAppearance searchBar;
  BarButtonItemAppearance barButtonItem;
};

Registry& registry() {
  static auto* r = new Registry;  // process-wide, never destroyed
  base::registerResetForTesting("ui::Appearance", &Appearance::resetForTesting);
  return *r;
}

}  // namespace

NavigationBarAppearance& Appearance::navigationBar() {
  return registry().navigationBar;
}
TabBarAppearance& Appearance::tabBar() {
  return registry().tabBar;
}
TabBarItemAppearance& Appearance::tabBarItem() {
  return registry().tabBarItem;
}
SearchBarAppearance& Appearance::searchBar() {
  return registry().searchBar;
}
BarButtonItemAppearance& Appearance::barButtonItem() {
  return registry().barButtonItem;
}

// Assigns over the existing object instead of making a new one, so references handed out earlier
// stay valid and then show the defaults.
void Appearance::resetForTesting() {
  registry() = Registry{};
}

}  // namespace ui
