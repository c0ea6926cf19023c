#pragma once

#include <memory>

namespace ui {
class View;
class ViewController;
}  // namespace ui

/// The controller that owns a view.
namespace KalAdditions {

// The first view controller met going up from the view: a controller whose root view
// this is, else the same question for the superview; null when the chain ends first.
std::shared_ptr<ui::ViewController> viewController(const ui::View& view);

}  // namespace KalAdditions
