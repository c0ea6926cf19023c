/*
 * Hooks application foreground and background notifications to the time a controller is on screen.
 * load() installs one step for appearing and one for disappearing; the first registers the
 * controller twice, once per notification, and the second removes both by name. A delivered
 * notification passes through a weak reference and a cast before it reaches the BaseController
 * method.
 */
#include "AppCore/BaseController.hpp"
#include "Platform/base/NotificationCenter.hpp"
#include "Platform/base/ResetRegistry.hpp"
#include "Platform/base/RunLoop.hpp"
#include "Platform/ui/Application.hpp"
#include "Platform/ui/ViewController.hpp"
#include "Widgets/UIViewController+WQFramework.hpp"

#include <memory>
#include <string>

namespace WQFramework {

namespace {

bool loaded = false;

// A registration that calls `hook` on the controller while it lives.
void observe(const std::shared_ptr<base::Object>& controller, std::string_view name, void (BaseController::*hook)()) {
  // Held weakly so that the stored block does not keep the controller alive.
  std::weak_ptr<base::Object> weak = controller;
  base::NotificationCenter::defaultCenter().addObserver(
      controller, std::string(name), [weak, hook](const base::Notification&) {
        if (auto screen = std::dynamic_pointer_cast<BaseController>(weak.lock())) { ((*screen).*hook)(); }
      });
}

}  // namespace

void load() {
  base::assertMainThread();
  if (loaded) { return; }
  loaded = true;
  base::registerResetForTesting("WQFramework", &resetLoadForTesting);
  ui::ViewController::addWillAppearStep(xxx_viewWillAppear);
  ui::ViewController::addWillDisappearStep(xxx_viewWillDisappear);
}

void xxx_viewWillAppear(ui::ViewController& controller, bool animated) {
  (void)animated;
  // Needs a controller already owned by a shared pointer; shared_from_this throws otherwise.
  auto self = controller.shared_from_this();
  observe(self, ui::Application::kWillEnterForegroundNotification, &BaseController::appWillEnterForegroundNotification);
  observe(self, ui::Application::kDidEnterBackgroundNotification, &BaseController::appDidEnterBackgroundNotification);
}

void xxx_viewWillDisappear(ui::ViewController& controller, bool animated) {
  (void)animated;
  auto self = controller.shared_from_this();
  auto& center = base::NotificationCenter::defaultCenter();
  center.removeObserver(self, ui::Application::kDidEnterBackgroundNotification);
  center.removeObserver(self, ui::Application::kWillEnterForegroundNotification);
}

void resetLoadForTesting() {
  // Clears only the flag. Steps that are still installed would be joined by a second pair at the
  // next load().
  loaded = false;
}

}  // namespace WQFramework
