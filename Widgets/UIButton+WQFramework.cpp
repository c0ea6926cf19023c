/*
 * Gives buttons the shared look, either on a new button or on one passed in. The filled forms all
 * go through styleFilled for title, action, font and background image, and the theme forms then
 * round the corners. The outlined form sets its own title, font and border and uses no background
 * image. Actions pass through addTouchUpInside in both.
 */
#include "Platform/ui/Button.hpp"
#include "Widgets/UIButton+WQFramework.hpp"
#include "Widgets/UIColor+WQFramework.hpp"
#include "Widgets/WQImageUtils.hpp"

namespace WQFramework {

namespace {

constexpr double kThemeCornerRadius = 3;
constexpr double kLineCornerRadius = 11;
constexpr double kTitleFontSize = 15;

void addTouchUpInside(ui::Button& button, ui::TargetAction action) {
  // An action counts as empty only if it has neither a name nor a callable; one of the two is
  // enough to add it.
  if (action.action.empty() && !action.call) { return; }
  button.addTarget(std::move(action), ui::ControlEvent::kTouchUpInside);
}

// Title, white title colour, action, system-15 font and a filled background image of
// the rect's size: what every coloured button shares.
void styleFilled(ui::Button& button, const std::optional<ui::Color>& color, const ui::Rect& rect,
                 std::optional<std::string> title, ui::TargetAction action) {
  button.setTitle(std::move(title));
  button.setTitleColor(ui::Color::white());
  addTouchUpInside(button, std::move(action));
  button.titleLabel()->setFont(ui::Font::system(kTitleFontSize));
  // Without a colour the background image is left untouched, not cleared.
  if (color) {
    // Only the size of the rect is used; the image itself starts at 0, 0.
    ui::Rect imageRect(0, 0, rect.width(), rect.height());
    button.setBackgroundImage(WQImageUtils::createImageWithColor(*color, imageRect));
  }
}

// Clipping goes with the radius, because the background image is a plain rectangle and would
// otherwise cover the rounded corners.
void roundCorners(ui::Button& button, double radius) {
  button.layer().setCornerRadius(radius);
  button.layer().setMasksToBounds(true);
}

}  // namespace

std::shared_ptr<ui::Button> createWithSystemTheme(const ui::Rect& frame, std::optional<std::string> title,
                                                  ui::TargetAction action) {
  auto button = ui::Button::create(frame);
  styleFilled(*button, themeColor(), frame, std::move(title), std::move(action));
  roundCorners(*button, kThemeCornerRadius);
  return button;
}

std::shared_ptr<ui::Button> createWithSystemTheme(const ui::Rect& frame, std::optional<std::string> title) {
  // The empty action is dropped in addTouchUpInside, so the caller can add its own later.
  return createWithSystemTheme(frame, std::move(title), {});
}

std::shared_ptr<ui::Button> createWithSystemTheme(const ui::Rect& frame) {
  return createWithSystemTheme(frame, std::nullopt, {});
}

std::shared_ptr<ui::Button> createWithColorTheme(const ui::Color& color, const ui::Rect& frame,
                                                 std::optional<std::string> title, ui::TargetAction action) {
  auto button = ui::Button::create(frame);
  styleFilled(*button, color, frame, std::move(title), std::move(action));
  return button;
}

void setWithColorTheme(ui::Button& button, const ui::Color& color, const ui::Rect& rect,
                       std::optional<std::string> title, ui::TargetAction action) {
  styleFilled(button, color, rect, std::move(title), std::move(action));
  // The radius is fixed, so it does not grow with the rect.
  roundCorners(button, kThemeCornerRadius);
}

// Unlike setWithColorTheme, this moves and resizes the button to the given frame. A background
// image set earlier stays, as nothing here touches it.
void setLineColorTheme(ui::Button& button, const ui::Color& lineColor, const ui::Rect& frame,
                       std::optional<std::string> title, const ui::Font& font, ui::TargetAction action) {
  button.setTitle(std::move(title));
  button.setTitleColor(lineColor);
  addTouchUpInside(button, std::move(action));
  button.titleLabel()->setFont(font);
  button.setFrame(frame);
  button.layer().setBorderWidth(1);
  button.layer().setBorderColor(lineColor);
  roundCorners(button, kLineCornerRadius);
}

}  // namespace WQFramework
