#pragma once

#include <memory>

namespace ui {
class View;
}  // namespace ui

/// The user's own logout, from settings and from the merchant form: "退出中" while the
/// chat service logs off, then (whatever it answers) the server is told, "成功退出"
/// shows, the session values that name the user go and the main screen comes 1 s later.
/// The steps after the chat service's answer run even when the asking screen is gone.
class AccountLogout {
 public:
  static constexpr double kSpinnerSeconds = 10;

  AccountLogout() = delete;

  // `view` shows the spinner and the toast; it is held weakly.
  static void run(const std::shared_ptr<ui::View>& view);
};
