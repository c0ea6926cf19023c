/*
 * Lays out and draws the edit menu's bar and reports how it was closed. ModalAlert calls
 * buildPanel while presenting, which makes the buttons and picks the side and arrow position that
 * renderContent later draws from. A pressed item and an outside touch each use up one callback and
 * drop the other, so an owner hears one outcome.
 */
#include "Platform/ui/MenuPanel.hpp"

#include "Platform/ui/Application.hpp"
#include "Platform/ui/Button.hpp"
#include "Platform/ui/ImageContext.hpp"
#include "Platform/ui/Label.hpp"
#include "Platform/ui/Screen.hpp"
#include "Platform/ui/TextLayout.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

namespace ui {

namespace {

constexpr double kItemPadding = 12;
constexpr double kMargin = 4;
constexpr double kTopLimit = 20;  // under the status bar

Color menuColor() {
  return Color::fromWhite(0.1, 0.92);
}

}  // namespace

std::shared_ptr<MenuPanel> MenuPanel::create(const std::vector<std::string>& titles, const Rect& target, Chosen chosen,
                                             Closed closed) {
  auto panel = std::shared_ptr<MenuPanel>(new MenuPanel);
  for (const auto& title : titles) { panel->addButtonWithTitle(title); }
  panel->target_ = target;
  panel->chosen_ = std::move(chosen);
  panel->closed_ = std::move(closed);
  panel->setAccessibilityIdentifier("editMenu");
  return panel;
}

void MenuPanel::buildPanel() {
  // Works on a copy of the list, since removing a view changes subviews() during the loop.
  for (auto& view : std::vector<std::shared_ptr<View>>(subviews())) { view->removeFromSuperview(); }
  auto& buttons = mutableButtonViews();
  double x = 0;
  const Font font = Font::system(14);
  for (long i = 0; i < numberOfButtons(); ++i) {
    auto button = makeButton(i);
    button->setTitleColor(Color::white(), ControlState::kNormal);
    button->titleLabel()->setFont(font);
    // Rounded up so the title is not cut: a text 27.3 wide gives 28 + 2 * 12 = 52. The placing
    // loop below must use the same formula, or the buttons would not fill the bar.
    const double width = std::ceil(TextLayout::singleLineSize(buttonTitleAtIndex(i), font).width) + 2 * kItemPadding;
    buttons.push_back(button);
    addSubview(button);
    x += width;
  }
  const Rect screen = Screen::mainScreen()->bounds();
  const double width = std::min(x, screen.width() - 2 * kMargin);
  // Over the target, as the phone does; under it when the status bar is in the way.
  pointsDown_ = target_.minY() - kHeight - kArrow >= kTopLimit;
  // On a screen 320 wide, a bar of 104 over a target centred at 30 would start at -22 and is moved
  // to 4.
  double left = std::clamp(target_.midX() - width / 2, kMargin, screen.width() - kMargin - width);
  double top =
      pointsDown_ ? target_.minY() - kHeight - kArrow : std::min(target_.maxY(), screen.height() - kHeight - kArrow);
  setFrame(Rect(left, top, width, kHeight + kArrow));
  // The arrow still aims at the target's middle, 30 - 4 = 26 in that case. At least one item is
  // needed here: its padding alone makes 24, which keeps the lower limit of 12 from passing the
  // upper.
  arrowX_ = std::clamp(target_.midX() - left, 12.0, width - 12);
  double at = 0;
  const double buttonTop = pointsDown_ ? 0 : kArrow;
  for (long i = 0; i < numberOfButtons(); ++i) {
    auto& button = buttons[static_cast<size_t>(i)];
    const double w = std::ceil(TextLayout::singleLineSize(buttonTitleAtIndex(i), font).width) + 2 * kItemPadding;
    button->setFrame(Rect(at, buttonTop, std::min(w, width - at), kHeight));
    at += w;
  }
}

void MenuPanel::renderContent(ImageContext& context) const {
  const double barTop = pointsDown_ ? 0 : kArrow;
  context.fillRoundedRect(Rect(0, barTop, bounds().width(), kHeight), 7, menuColor());
  context.setFillColor(menuColor());
  context.beginPath();
  if (pointsDown_) {
    context.moveTo(Point{arrowX_ - kArrow, kHeight});
    context.addLineTo(Point{arrowX_, kHeight + kArrow});
    context.addLineTo(Point{arrowX_ + kArrow, kHeight});
  } else {
    context.moveTo(Point{arrowX_ - kArrow, kArrow});
    context.addLineTo(Point{arrowX_, 0});
    context.addLineTo(Point{arrowX_ + kArrow, kArrow});
  }
  context.closePath();
  context.fillPath();
  const auto& buttons = buttonViews();
  // Starts at the second button, so dividers stand between items and not at the bar's left end.
  for (size_t i = 1; i < buttons.size(); ++i) {
    context.fillRect(Rect(buttons[i]->frame().minX(), barTop + 8, 0.5, kHeight - 16), Color::fromWhite(1, 0.35));
  }
}

void MenuPanel::notifyClicked(long index) {
  closed_ = nullptr;
  // Moved out before the call, because the callback can dismiss this panel while it runs.
  if (auto chosen = std::exchange(chosen_, nullptr)) { chosen(buttonTitleAtIndex(index)); }
}

// Does not hide the panel itself; the closed callback has to dismiss it, as the menu controller's
// does.
void MenuPanel::touchedOutside() {
  chosen_ = nullptr;
  if (auto closed = std::exchange(closed_, nullptr)) { closed(); }
}

}  // namespace ui
