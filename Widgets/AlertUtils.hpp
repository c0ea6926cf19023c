#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace ui {
class ImageView;
class ProgressOverlay;
class View;
class ViewController;
}  // namespace ui

/// Toasts, loading spinners, hints and alerts, the feedback of every screen. Class
/// methods only; main thread only. The forms without a view use the view of
/// UIUtils::currentViewController() and show nothing while there is none (the main tab
/// bar is the root).
class AlertUtils {
 public:
  static constexpr double kToastSeconds = 1;
  static constexpr double kLoadingSeconds = 10;
  static constexpr double kHintSeconds = 2;

  using Handler = std::function<void()>;

  AlertUtils() = delete;

  // Takes every progress overlay off the view at once (a view never shows two toasts),
  // then shows a new one, animated: a spinner when `beIndeter`, else the text alone.
  // It hides itself, animated, after `delay` seconds; with a delay of 0 or less it
  // stays until the view's overlays are hidden. A text toast of the empty text shows
  // nothing (the failure of a request whose session expired has no text: its alert
  // speaks). Nothing for a null view.
  static void showToastWithMessage(const std::string& message, const std::shared_ptr<ui::View>& view, double delay,
                                   bool beIndeter);
  // A text toast for 1 s.
  static void showToastWithMessage(const std::string& message, const std::shared_ptr<ui::View>& view);
  static void showToastWithMessage(const std::string& message);
  // A spinner that goes by itself after 10 s unless hidden first.
  static void showLoadingWithMessage(const std::string& message, const std::shared_ptr<ui::View>& view);
  static void showLoadingWithMessage(const std::string& message);
  // Hides every progress overlay of the view at once (the controllers' remembered
  // spinners included) and removes them from it.
  static void hideToastInView(const std::shared_ptr<ui::View>& view);
  static void hideToast();

  // Shows a new spinner overlay with the hint over `view`, animated, and remembers it as
  // the controller's spinner. A spinner remembered before is hidden at once and taken
  // off its view first, so a second call never leaves a spinner on screen. Nothing for a
  // null view.
  static void showHudInView(ui::ViewController& controller, const std::shared_ptr<ui::View>& view,
                            const std::string& hint);
  // Hides the remembered spinner, animated; it stays remembered and in its view. Nothing
  // when none is remembered.
  static void hideHud(ui::ViewController& controller);
  // The remembered spinner, or null. It lives as long as the controller or until replaced.
  static std::shared_ptr<ui::ProgressOverlay> hud(const ui::ViewController& controller);

  // A text-only hint on the application delegate's window for 2 s, 200 points below the
  // centre on a 568-point-high screen, else 150, plus `yOffset`. It takes no touches.
  // Nothing without a window.
  static void showHint(const std::string& hint, float yOffset = 0);

  // An alert that slides in from the top with a first button (always) and, when
  // `otherButtonTitle` is given, a second one. A pressed button dismisses the alert,
  // animated, then runs its handler when there is one.
  static void showAlert(const std::string& title, const std::string& message, const std::string& cancelButtonTitle,
                        Handler cancelHandler, std::optional<std::string> otherButtonTitle, Handler otherHandler);
  static void showAlert(const std::string& title, const std::string& message, const std::string& cancelButtonTitle,
                        Handler cancelHandler);
  static void showAlert(const std::string& title, const std::string& message, const std::string& cancelButtonTitle);
  // No title, the message and the button "确定".
  static void showAlert(const std::string& message);

  // A 110 × 90 image view animating the theme's ten loading frames over 4 s, endlessly;
  // not added to any view. Frames the theme lacks are left out.
  static std::shared_ptr<ui::ImageView> explosion();
};
