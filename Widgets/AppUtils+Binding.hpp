#pragma once

#include "Platform/base/Value.hpp"

#include <functional>
#include <string>

/// The helpers of AppUtils that screens of every subsystem share and that show toasts or
/// open a screen, so they sit above the app core, beside the toasts.
namespace Binding {

// Looks up a dealer's chat contact with the loading toast "请稍候" in the current tab's
// first screen; on success the toasts there go and `block` (when given) gets the
// reply's "data"; on failure the toasts there go and, when `failure` is given, it gets
// the message (the caller shows it in its own view), else the message shows as a toast
// in that first screen. `block` is not called on failure.
void getVelotrixWithDistriId(const base::Value& distributorId, std::function<void(const base::Value& data)> block,
                             std::function<void(const std::string& message)> failure = {});
// False when a phone is bound ("username" is a non-empty text): the caller goes on.
// Otherwise pushes a new phone-binding screen (openers().bindingPhone) on the current tab
// and answers true: the caller stops.
bool isGotoBinding();

}  // namespace Binding
