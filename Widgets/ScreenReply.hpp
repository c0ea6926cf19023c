#pragma once

#include "AppCore/HttpRequest.hpp"
#include "Platform/base/Object.hpp"
#include "Platform/base/Value.hpp"
#include "Widgets/AlertUtils.hpp"

#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>

namespace ui {
class View;
}  // namespace ui

/// The two handlers of a server operation a screen asks for, holding the screen weakly:
/// a reply that arrives after the screen has gone does nothing. Take them apart at the
/// call: `auto [onReply, onFailure] = replyTo(this, &Screen::applyX);`.
struct ScreenReply {
  SuccessBlock success;
  FailureBlock failure;
};

namespace screen_reply {

// Where a screen's toasts go: a controller's view, or a view screen itself.
template <class Screen>
std::shared_ptr<ui::View> toastView(Screen& screen) {
  if constexpr (std::is_base_of_v<ui::View, Screen>) {
    return base::weakSelf(&screen).lock();
  } else {
    return screen.view();
  }
}

}  // namespace screen_reply

// The default failure: its message as a toast in the screen's view.
struct ToastFailure {
  template <class Screen>
  void operator()(Screen& screen, const std::string& message) const {
    AlertUtils::showToastWithMessage(message, screen_reply::toastView(screen));
  }
};

// A failure that only takes the screen's loading toast away and says nothing:
// `replyTo(this, &X::applyY, kQuietFailure)`.
inline constexpr struct QuietFailure {
  template <class Screen>
  void operator()(Screen& screen, const std::string& /*message*/) const {
    AlertUtils::hideToastInView(screen_reply::toastView(screen));
  }
} kQuietFailure;

// `onReply` is a member function of Screen taking the whole reply, or a callable taking
// (Screen&, const base::Value& reply) where the reply needs more than the screen (a page
// cursor, a generation). `onFailure`, a member function or a callable taking
// (Screen&, const std::string& message), runs on a failure; the default toasts the
// message. Either runs only while the screen lives: call this once the screen is made
// (from its own methods), never from its constructor, where the screen cannot be held.
template <class Screen, class OnReply, class OnFailure = ToastFailure>
ScreenReply replyTo(Screen* screen, OnReply onReply, OnFailure onFailure = {}) {
  std::weak_ptr<Screen> weak = base::weakSelf(screen);
  return {[weak, onReply = std::move(onReply)](const auto&, const base::Value& reply) {
            if (auto shown = weak.lock()) { std::invoke(onReply, *shown, reply); }
          },
          [weak, onFailure = std::move(onFailure)](const auto&, const std::string& message) {
            if (auto shown = weak.lock()) { std::invoke(onFailure, *shown, message); }
          }};
}
