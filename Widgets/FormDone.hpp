#pragma once

#include "Platform/ui/ViewController.hpp"

#include <string>

/// How a form screen ends once the server took what it sent: it says so and leaves.
namespace FormDone {

// Toasts `message` in the screen's view and, `delaySeconds` later, pops the screen off its
// navigation controller (animated) if the screen is still there.
void toastThenPop(ui::ViewController& screen, const std::string& message, double delaySeconds);

}  // namespace FormDone
