/*
 * Puts toasts, loading spinners, hints and alerts over the current screen. The toast and loading
 * overloads fill in defaults and meet in the four-argument showToastWithMessage(), which clears
 * the view's old overlays before adding its own. Spinners tied to a controller take another path:
 * showHudInView() stores its overlay in a table keyed by controller, where hud() and hideHud()
 * find it again. The functions that show or hide something must run on the main thread, which they
 * assert directly or through the function they call.
 */
#include "Widgets/AlertUtils.hpp"

#include "AppCore/AppDelegate.hpp"
#include "AppCore/ThemeManager.hpp"
#include "Platform/base/RunLoop.hpp"
#include "Platform/kit/PopupAlert.hpp"
#include "Platform/kit/ProgressOverlay.hpp"
#include "Platform/ui/ImageView.hpp"
#include "Platform/ui/Screen.hpp"
#include "Platform/ui/ViewController.hpp"
#include "Platform/ui/Window.hpp"
#include "Widgets/UIUtils.hpp"

#include <fmt/format.h>

#include <cmath>
#include <limits>
#include <map>

namespace {

constexpr std::string_view kToastFontName = "BanglaSangamMN";
constexpr double kToastFontSize = 15;
constexpr double kToastMargin = 10;
constexpr int kExplosionFrames = 10;
constexpr double kExplosionSeconds = 4;
constexpr double kTallScreenHeight = 568;
constexpr double kTallScreenHintOffset = 200;
constexpr double kHintOffset = 150;
constexpr double kHintMargin = 10;

// Each controller's remembered spinner, dropped when the controller is destroyed.
std::map<const ui::ViewController*, std::shared_ptr<ui::ProgressOverlay>>& remembered() {
  // Allocated once and never deleted, so a controller destroyed late during program exit can still
  // erase its entry.
  static auto* table = new std::map<const ui::ViewController*, std::shared_ptr<ui::ProgressOverlay>>();
  return *table;
}

// The controller's address serves only as a key and is never dereferenced. Its entry goes when the
// controller is destroyed, so a later controller at the same address starts without a spinner.
void remember(ui::ViewController& controller, std::shared_ptr<ui::ProgressOverlay> overlay) {
  auto& table = remembered();
  const ui::ViewController* key = &controller;
  // Must come before the assignment below, which creates the entry. It limits each controller to
  // one hook, however often its spinner is replaced.
  if (table.find(key) == table.end()) {
    controller.addDestroyHook([key] { remembered().erase(key); });
  }
  table[key] = std::move(overlay);
}

// Null when there is no current controller; the toast functions then show nothing.
std::shared_ptr<ui::View> currentView() {
  auto controller = UIUtils::currentViewController();
  return controller ? controller->view() : nullptr;
}

// A button's handler. The alert has dismissed itself (animated) before it runs, so the
// handler may show another alert or replace the screen.
ui::PopupAlert::Handler runHandler(AlertUtils::Handler handler) {
  // An empty handler is not wrapped, because the wrapper would call it as soon as the button is
  // tapped.
  if (!handler) { return nullptr; }
  return [handler = std::move(handler)](ui::PopupAlert&) { handler(); };
}

}  // namespace

void AlertUtils::showToastWithMessage(const std::string& message, const std::shared_ptr<ui::View>& view, double delay,
                                      bool beIndeter) {
  base::assertMainThread();
  if (!view) { return; }
  // Comes before the check for an empty message, so an empty toast can be used to clear the old
  // one. A loading spinner is shown even without text.
  hideToastInView(view);
  if (message.empty() && !beIndeter) { return; }  // nothing to say: only the old toast goes
  auto overlay = ui::ProgressOverlay::showAddedTo(view, /*animated=*/true);
  overlay->setMode(beIndeter ? ui::ProgressOverlayMode::indeterminate : ui::ProgressOverlayMode::text);
  overlay->setLabelText(message);
  overlay->setLabelFont(ui::Font::named(kToastFontName, kToastFontSize));
  overlay->setMargin(kToastMargin);
  overlay->setRemoveFromSuperViewOnHide(true);
  // With a delay of 0 or less the overlay stays until hideToastInView() or another toast clears it
  // from this view.
  if (delay > 0) { overlay->hide(/*animated=*/true, delay); }
}

void AlertUtils::showToastWithMessage(const std::string& message, const std::shared_ptr<ui::View>& view) {
  showToastWithMessage(message, view, kToastSeconds, /*beIndeter=*/false);
}

void AlertUtils::showToastWithMessage(const std::string& message) {
  showToastWithMessage(message, currentView());
}

void AlertUtils::showLoadingWithMessage(const std::string& message, const std::shared_ptr<ui::View>& view) {
  showToastWithMessage(message, view, kLoadingSeconds, /*beIndeter=*/true);
}

void AlertUtils::showLoadingWithMessage(const std::string& message) {
  showLoadingWithMessage(message, currentView());
}

void AlertUtils::hideToastInView(const std::shared_ptr<ui::View>& view) {
  base::assertMainThread();
  // Hidden without animation, so an old toast does not fade out underneath the one that replaces
  // it.
  ui::ProgressOverlay::hideAllForView(view, /*animated=*/false);
}

void AlertUtils::hideToast() {
  hideToastInView(currentView());
}

// Returns the overlay last shown for the controller, which may be hidden by now, since hideHud()
// does not remove the entry.
std::shared_ptr<ui::ProgressOverlay> AlertUtils::hud(const ui::ViewController& controller) {
  auto found = remembered().find(&controller);
  return found == remembered().end() ? nullptr : found->second;
}

void AlertUtils::showHudInView(ui::ViewController& controller, const std::shared_ptr<ui::View>& view,
                               const std::string& hint) {
  base::assertMainThread();
  if (!view) { return; }
  if (auto previous = hud(controller)) {
    // The overlays created below do not get this setting, so it is made here to have the replaced
    // one leave its superview and not linger there hidden. This also covers a previous spinner
    // that was in a different view.
    previous->setRemoveFromSuperViewOnHide(true);
    previous->hide(/*animated=*/false);
  }
  auto overlay = ui::ProgressOverlay::create(view);
  overlay->setLabelText(hint);
  view->addSubview(overlay);
  overlay->show(/*animated=*/true);
  remember(controller, overlay);
}

void AlertUtils::hideHud(ui::ViewController& controller) {
  base::assertMainThread();
  if (auto overlay = hud(controller)) { overlay->hide(/*animated=*/true); }
}

void AlertUtils::showHint(const std::string& hint, float yOffset) {
  base::assertMainThread();
  auto delegate = AppDelegate::delegate();
  // The hint is added to the app's window and not to a screen's view, so it can stay visible while
  // the screen beneath it changes.
  std::shared_ptr<ui::View> window = delegate ? delegate->window() : nullptr;
  if (!window) { return; }
  auto overlay = ui::ProgressOverlay::showAddedTo(window, /*animated=*/true);
  // Lets touches through to the screen while the hint is showing.
  overlay->setUserInteractionEnabled(false);
  overlay->setMode(ui::ProgressOverlayMode::text);
  overlay->setLabelText(hint);
  overlay->setMargin(kHintMargin);
  double height = ui::Screen::mainScreen()->bounds().height();
  // The tolerance is so small that in effect only a height of exactly 568 counts as tall. With a
  // yOffset of -20 that screen gets 200 - 20 = 180, while one of 667 gets 150 - 20 = 130.
  bool tall = std::fabs(height - kTallScreenHeight) < std::numeric_limits<double>::epsilon();
  overlay->setYOffset((tall ? kTallScreenHintOffset : kHintOffset) + yOffset);
  overlay->setRemoveFromSuperViewOnHide(true);
  overlay->hide(/*animated=*/true, kHintSeconds);
}

// The shorter overloads end up here. Without a second title the alert has a single button and
// otherHandler is ignored. An empty handler is allowed for either button.
void AlertUtils::showAlert(const std::string& title, const std::string& message, const std::string& cancelButtonTitle,
                           Handler cancelHandler, std::optional<std::string> otherButtonTitle, Handler otherHandler) {
  base::assertMainThread();
  auto alert = ui::PopupAlert::create(title, message);
  alert->setTransitionStyle(ui::PopupTransitionStyle::slideFromTop);
  alert->addButtonWithTitle(cancelButtonTitle, ui::PopupButtonType::defaultType, runHandler(std::move(cancelHandler)));
  if (otherButtonTitle) {
    alert->addButtonWithTitle(std::move(*otherButtonTitle), ui::PopupButtonType::defaultType,
                              runHandler(std::move(otherHandler)));
  }
  alert->show();
}

void AlertUtils::showAlert(const std::string& title, const std::string& message, const std::string& cancelButtonTitle,
                           Handler cancelHandler) {
  showAlert(title, message, cancelButtonTitle, std::move(cancelHandler), std::nullopt, nullptr);
}

void AlertUtils::showAlert(const std::string& title, const std::string& message, const std::string& cancelButtonTitle) {
  showAlert(title, message, cancelButtonTitle, nullptr);
}

void AlertUtils::showAlert(const std::string& message) {
  showAlert("", message, "确定");
}

// Returns a view that is already animating but belongs to no parent; the caller has to add it and
// stop it.
std::shared_ptr<ui::ImageView> AlertUtils::explosion() {
  auto view = ui::ImageView::create(ui::Rect(0, 0, 110, 90));
  std::vector<ui::ImagePtr> frames;
  for (int i = 1; i <= kExplosionFrames; ++i) {
    // A frame the theme lacks is left out and the rest keep their order. The 4 seconds cover one
    // full round, so ten frames last 0.4 seconds each and eight would last 0.5.
    if (auto frame = ThemeManager::sharedManager().getImage(fmt::format("loading_{}.png", i))) {
      frames.push_back(std::move(frame));
    }
  }
  view->setAnimationImages(std::move(frames));
  view->setAnimationDuration(kExplosionSeconds);
  // Zero means repeating without end, until the animation is stopped.
  view->setAnimationRepeatCount(0);
  view->startAnimating();
  return view;
}
