/*
 * Runs the life of a panel from present to hide, with hooks for subclasses at each stage.
 * Presenting builds the views, registers with the application and announces it; a press and a
 * dismissal from code both end in hide, and only the press calls notifyClicked. visible_ guards
 * both ends, and the did-present and did-dismiss hooks run later from the run loop.
 */
#include "Platform/ui/ModalAlert.hpp"

#include "Platform/base/RunLoop.hpp"
#include "Platform/ui/Application.hpp"
#include "Platform/ui/Button.hpp"

namespace ui {

ModalAlert::ModalAlert() : View(Rect()) {}

void ModalAlert::setTitle(std::string title) {
  title_ = std::move(title);
}

long ModalAlert::addButtonWithTitle(std::string title) {
  buttonTitles_.push_back(std::move(title));
  return static_cast<long>(buttonTitles_.size()) - 1;
}

std::string ModalAlert::buttonTitleAtIndex(long index) const {
  if (index < 0 || index >= numberOfButtons()) { return ""; }
  return buttonTitles_[static_cast<size_t>(index)];
}

long ModalAlert::indexOfButtonWithTitle(std::string_view title) const {
  for (size_t i = 0; i < buttonTitles_.size(); ++i) {
    if (buttonTitles_[i] == title) { return static_cast<long>(i); }
  }
  return kNoButton;
}

std::shared_ptr<Button> ModalAlert::makeButton(long index) {
  auto button = Button::buttonWithType(ButtonType::system);
  button->setTitle(buttonTitleAtIndex(index), ControlState::kNormal);
  button->setTag(static_cast<int>(index) + 1);
  // The alert owns its buttons, so a strong reference in the closure would make a cycle and keep
  // both alive.
  auto weak = base::weakSelf(this);
  button->addTarget(makeTargetAction(std::static_pointer_cast<const void>(shared_from_this()), "buttonPressed:",
                                     [weak, index](const std::shared_ptr<base::Object>&) {
                                       if (auto alert = weak.lock()) { alert->pressButtonAtIndex(index); }
                                     }),
                    ControlEvent::kTouchUpInside);
  return button;
}

void ModalAlert::present() {
  base::assertMainThread();
  if (visible_) { return; }
  // The alert must be owned by a shared_ptr, as the application is handed one.
  auto keep = base::weakSelf(this).lock();
  // Buttons from an earlier showing go first, since buildPanel may append to the list, as
  // MenuPanel does.
  for (auto& old : buttonViews_) { old->removeFromSuperview(); }
  buttonViews_.clear();
  buildPanel();
  visible_ = true;
  Application::sharedApplication()->alertShown(keep);
  notifyWillPresent();
  layoutIfNeeded();
  std::weak_ptr<ModalAlert> weak = keep;
  base::RunLoop::main().post([weak] {
    auto alert = weak.lock();
    // A panel hidden before the run loop gets here skips did-present.
    if (alert && alert->visible_) { alert->notifyDidPresent(); }
  });
}

void ModalAlert::pressButtonAtIndex(long index) {
  base::assertMainThread();
  if (!visible_ || index < 0 || index >= numberOfButtons()) { return; }
  // A subclass may make fewer views than titles; an index without a view counts as enabled.
  if (static_cast<size_t>(index) < buttonViews_.size() && !buttonViews_[static_cast<size_t>(index)]->isEnabled()) {
    return;
  }
  hide(index, /*clicked=*/true);
}

void ModalAlert::dismissWithClickedButtonIndex(long index, bool animated) {
  (void)animated;
  if (!visible_) { return; }
  hide(index, /*clicked=*/false);
}

void ModalAlert::hide(long index, bool clicked) {
  // Keeps the panel alive through the hooks and the application's release of it, any of which may
  // drop the last other reference.
  auto keep = base::weakSelf(this).lock();
  if (clicked) { notifyClicked(index); }
  // The edit menu takes this exit: its chosen callback dismisses the panel in a nested hide, which
  // has already told the hooks.
  if (!visible_) { return; }  // the delegate dismissed it already
  notifyWillDismiss(index);
  visible_ = false;
  willHide();
  Application::sharedApplication()->alertDismissed(*this);
  // The delegate hears did-dismiss after the panel's animation, with the panel kept alive.
  base::RunLoop::main().post([keep, index] { keep->notifyDidDismiss(index); });
}

}  // namespace ui
