#include "Widgets/UIViewController+DismissKeyboard.hpp"

#include <string>

#include "Platform/base/NotificationCenter.hpp"
#include "Platform/ui/Keyboard.hpp"
#include "Platform/ui/TapGestureRecognizer.hpp"
#include "Platform/ui/View.hpp"
#include "Platform/ui/ViewController.hpp"

namespace DismissKeyboard {

void setupForDismissKeyboard(ui::ViewController& controller) {
  auto weak = base::weakSelf(&controller);
  auto tap = ui::TapGestureRecognizer::create();
  tap->addTarget(ui::makeTargetAction(controller.shared_from_this(), "tapAnywhereToDismissKeyboard:",
                                      [weak](const std::shared_ptr<base::Object>& sender) {
                                        auto self = weak.lock();
                                        if (!self) { return; }
                                        tapAnywhereToDismissKeyboard(
                                            *self, std::dynamic_pointer_cast<ui::GestureRecognizer>(sender));
                                      }));
  auto& center = base::NotificationCenter::defaultCenter();
  // Registered under the screen, which the centre holds weakly: once the screen is gone
  // its registrations are dropped, and nothing here keeps the screen alive.
  auto observer = std::static_pointer_cast<void>(controller.shared_from_this());
  center.addObserver(observer, std::string(ui::Keyboard::kWillShowNotification),
                     [weak, tap](const base::Notification&) {
                       if (auto self = weak.lock()) { self->view()->addGestureRecognizer(tap); }
                     });
  center.addObserver(observer, std::string(ui::Keyboard::kWillHideNotification),
                     [weak, tap](const base::Notification&) {
                       if (auto self = weak.lock()) { self->view()->removeGestureRecognizer(tap); }
                     });
}

void tapAnywhereToDismissKeyboard(ui::ViewController& controller,
                                  const std::shared_ptr<ui::GestureRecognizer>& recognizer) {
  (void)recognizer;
  controller.view()->endEditing(/*force=*/true);
}

}  // namespace DismissKeyboard
