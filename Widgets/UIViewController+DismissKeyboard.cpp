#include "Platform/base/NotificationCenter.hpp"
#include "Platform/ui/Keyboard.hpp"
#include "Platform/ui/TapGestureRecognizer.hpp"
#include "Platform/ui/View.hpp"
#include "Platform/ui/ViewController.hpp"
#include "Widgets/UIViewController+DismissKeyboard.hpp"

#include <string>

namespace DismissKeyboard {

void setupForDismissKeyboard(ui::ViewController& controller) {
  auto weak = base::weakSelf(&controller);
  auto tap = ui::TapGestureRecognizer::create();
  tap->addTarget(ui::makeTargetAction(
      controller.shared_from_this(),
      "tapAnywhereToDismissKeyboard:", [weak](const std::shared_ptr<base::Object>& sender) {
        auto self = weak.lock();
        if (!self) { return; }
        tapAnywhereToDismissKeyboard(*self, std::dynamic_pointer_cast<ui::GestureRecognizer>(sender));
      }));
  // The view keeps the recogniser, switched on only while the keyboard is up, and the
  // observations are registered under the recogniser: they end with the screen's view,
  // hold nothing alive, and the screen's own keyboard observations (registered under the
  // screen) can be removed without touching them.
  tap->setEnabled(false);
  controller.view()->addGestureRecognizer(tap);
  auto& center = base::NotificationCenter::defaultCenter();
  std::weak_ptr<ui::TapGestureRecognizer> weakTap = tap;
  center.addObserver(tap, std::string(ui::Keyboard::kWillShowNotification), [weakTap](const base::Notification&) {
    if (auto recognizer = weakTap.lock()) { recognizer->setEnabled(true); }
  });
  center.addObserver(tap, std::string(ui::Keyboard::kWillHideNotification), [weakTap](const base::Notification&) {
    if (auto recognizer = weakTap.lock()) { recognizer->setEnabled(false); }
  });
}

void tapAnywhereToDismissKeyboard(ui::ViewController& controller,
                                  const std::shared_ptr<ui::GestureRecognizer>& recognizer) {
  (void)recognizer;
  controller.view()->endEditing(/*force=*/true);
}

}  // namespace DismissKeyboard
