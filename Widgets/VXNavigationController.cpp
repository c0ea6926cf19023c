/*
 * Builds a navigation controller whose back button pops the top screen, and passes the lifecycle
 * calls on to the base class.
 */
#include "Widgets/VXNavigationController.hpp"

#include "Platform/ui/NavigationBar.hpp"

#include <utility>

std::shared_ptr<VXNavigationController> VXNavigationController::create(std::shared_ptr<ui::ViewController> root) {
  auto nav = std::shared_ptr<VXNavigationController>(new VXNavigationController());
  // The same back button as the platform's own factory gives.
  nav->navigationBar()->setBackHandler([weak = std::weak_ptr<VXNavigationController>(nav)] {
    // The handler holds the controller weakly, so it does not keep it alive, and a press after it
    // is gone does nothing.
    if (auto strong = weak.lock()) { strong->popViewControllerAnimated(/*animated=*/true); }
  });
  if (root) { nav->setViewControllers({std::move(root)}, /*animated=*/false); }
  return nav;
}

void VXNavigationController::viewDidLoad() {
  ui::NavigationController::viewDidLoad();
}

void VXNavigationController::didReceiveMemoryWarning() {
  ui::NavigationController::didReceiveMemoryWarning();
}
