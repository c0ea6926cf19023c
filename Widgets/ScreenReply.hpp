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

// A failure that only takes the screen's loading toast away and says nothing, for the
// operations whose failure the original kept quiet: `replyTo(this, &X::applyY, kQuietFailure)`.
inline constexpr struct QuietFailure {
  template <class Screen>
  void operator()(Screen& screen, const std::string& /*message*/) const {
    AlertUtils::hideToastInView(screen_reply::toastView(screen));
  }
} kQuietFailure;

// `onReply` is a member function of Screen taking the whole reply, or a callable taking
// (Screen&, const base::Value& reply) where the reply needs more than the screen (a page
// cursor, a generation). A failure toasts its message in the screen's view.
template <class Screen, class OnReply>
ScreenReply replyTo(Screen* screen, OnReply onReply) {
  std::weak_ptr<Screen> weak = base::weakSelf(screen);
  return {[weak, onReply = std::move(onReply)](const auto&, const base::Value& reply) {
            if (auto shown = weak.lock()) { std::invoke(onReply, *shown, reply); }
          },
          [weak](const auto&, const std::string& message) {
            if (auto shown = weak.lock()) {
              AlertUtils::showToastWithMessage(message, screen_reply::toastView(*shown));
            }
          }};
}

// As above, with a failure that does more than the toast (finishing its pull views,
// clearing a busy flag): `onFailure`, a member function or a callable taking
// (Screen&, const std::string& message), runs instead of the toast and shows what it
// wants.
template <class Screen, class OnReply, class OnFailure>
ScreenReply replyTo(Screen* screen, OnReply onReply, OnFailure onFailure) {
  std::weak_ptr<Screen> weak = base::weakSelf(screen);
  return {[weak, onReply = std::move(onReply)](const auto&, const base::Value& reply) {
            if (auto shown = weak.lock()) { std::invoke(onReply, *shown, reply); }
          },
          [weak, onFailure = std::move(onFailure)](const auto&, const std::string& message) {
            if (auto shown = weak.lock()) { std::invoke(onFailure, *shown, message); }
          }};
}
