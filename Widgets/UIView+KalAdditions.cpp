#include "Platform/ui/View.hpp"
#include "Platform/ui/ViewController.hpp"
#include "Widgets/UIView+KalAdditions.hpp"

namespace KalAdditions {

std::shared_ptr<ui::ViewController> viewController(const ui::View& view) {
  std::shared_ptr<ui::View> hold;  // keeps each superview alive while it is asked
  for (const ui::View* v = &view; v != nullptr; v = hold.get()) {
    if (auto controller = std::dynamic_pointer_cast<ui::ViewController>(v->nextResponder())) { return controller; }
    hold = v->superview();
  }
  return nullptr;
}

}  // namespace KalAdditions
