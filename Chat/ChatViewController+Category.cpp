/*
 * Adds an observer for the application becoming active to the screen's own list of observations.
 * Its handler holds the screen weakly, since a strong pointer stored there would keep the screen
 * alive.
 */
#include "Chat/ChatViewController+Category.hpp"
#include "Chat/ChatViewController.hpp"
#include "Platform/base/NotificationCenter.hpp"
#include "Platform/ui/Application.hpp"

namespace Category {

void registerBecomeActive(ChatViewController& screen) {
  std::weak_ptr<ChatViewController> weak = base::weakSelf(&screen);
  screen.observations().push_back(base::NotificationCenter::defaultCenter().addObserverForName(
      std::string(ui::Application::kDidBecomeActiveNotification), [weak](const base::Notification&) {
        if (auto shown = weak.lock()) { shown->didBecomeActive(); }
      }));
}

}  // namespace Category
