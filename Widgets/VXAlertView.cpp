/*
 * Wraps a system alert so that button presses arrive in a single stored block. Creation stores the
 * block, makes the alert its own delegate and adds the buttons in index order; the show variant
 * then presents it. A press comes back through the delegate method, which hands the block the
 * index and the alert.
 */
#include "Widgets/VXAlertView.hpp"

#include "Platform/base/RunLoop.hpp"

std::shared_ptr<VXAlertView> VXAlertView::showAlertWithTitle(std::string title, std::string message,
                                                             CompletionBlock completionBlock,
                                                             std::optional<std::string> cancelButtonTitle,
                                                             std::vector<std::string> otherButtonTitles) {
  base::assertMainThread();
  if (!cancelButtonTitle && otherButtonTitles.empty()) { return nullptr; }  // an alert no one could close
  auto alert = create(std::move(title), std::move(message), std::move(completionBlock), std::move(cancelButtonTitle),
                      std::move(otherButtonTitles));
  alert->show();
  return alert;
}

std::shared_ptr<VXAlertView> VXAlertView::create(std::string title, std::string message,
                                                 CompletionBlock completionBlock,
                                                 std::optional<std::string> cancelButtonTitle,
                                                 std::vector<std::string> otherButtonTitles) {
  // The constructor is private, so std::make_shared could not call it.
  auto alert = std::shared_ptr<VXAlertView>(new VXAlertView);
  alert->blockCallback_ = std::move(completionBlock);
  alert->setTitle(std::move(title));
  alert->setMessage(std::move(message));
  // The alert is its own delegate, so a strong reference here would be a cycle that keeps it
  // alive.
  alert->setDelegate(std::weak_ptr<ui::AlertViewDelegate>(alert));
  // The cancel button is added first to get index 0: with "Cancel", "Yes" and "No", the block
  // receives 0, 1 or 2.
  if (cancelButtonTitle) { alert->setCancelButtonIndex(alert->addButtonWithTitle(std::move(*cancelButtonTitle))); }
  for (auto& other : otherButtonTitles) { alert->addButtonWithTitle(std::move(other)); }
  return alert;
}

void VXAlertView::clickedButtonAtIndex(ui::AlertView& alert, long index) {
  (void)alert;
  if (!blockCallback_) { return; }
  auto keep = base::weakSelf(this).lock();  // the block may drop the last reference
  blockCallback_(index, *this);
}
