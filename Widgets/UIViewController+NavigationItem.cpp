/*
 * Builds bar button items and puts them on a screen's navigation item, with their presses routed
 * to the screen's own click methods. The back-title variants look up the screen below in the
 * navigation stack and end in the plain title call, and the ready-made right items share one
 * button builder that differs in images and width. A null controller is ignored by the calls that
 * take a shared pointer. setLeftBackButton stands apart: it places a button the caller has already
 * made and attaches no action to it.
 */
#include "AppCore/BaseController.hpp"
#include "Platform/ui/BarButtonItem.hpp"
#include "Platform/ui/Button.hpp"
#include "Platform/ui/NavigationController.hpp"
#include "Platform/ui/NavigationItem.hpp"
#include "Platform/ui/TextLayout.hpp"
#include "Widgets/UIViewController+NavigationItem.hpp"

#include <algorithm>

namespace NavigationItem {

namespace {

constexpr ui::Rect kImageButtonFrame(0, 0, 21, 21);
// The edge strips that keep their size when a bar image is stretched to the button's width.
constexpr ui::EdgeInsets kBarButtonCaps{0, 5, 0, 15};
constexpr double kBarButtonPadding = 24;
constexpr double kBarButtonFontSize = 12;

ui::TargetAction leftAction(const std::shared_ptr<BaseController>& controller) {
  return ui::makeTargetAction(controller, "leftItemClick:", &BaseController::leftItemClick);
}

ui::TargetAction rightAction(const std::shared_ptr<BaseController>& controller) {
  return ui::makeTargetAction(controller, "rightItemClick:", &BaseController::rightItemClick);
}

std::shared_ptr<ui::BarButtonItem> imageItem(const ui::ImagePtr& image, ui::TargetAction action) {
  auto button = ui::Button::create(kImageButtonFrame);
  button->setBackgroundImage(image);
  button->addTarget(std::move(action), ui::ControlEvent::kTouchUpInside);
  return ui::BarButtonItem::createWithCustomView(button);
}

// The plain button on a stretched bar image that the two ready-made right items share.
std::shared_ptr<ui::Button> barImageButton(std::string_view normal, std::string_view highlighted,
                                           const std::shared_ptr<BaseController>& controller, double width) {
  auto background = ui::Image::named(normal);
  auto backgroundSelected = ui::Image::named(highlighted);
  auto button = ui::Button::create();
  // A missing image asset leaves that state without a background instead of dereferencing null.
  button->setBackgroundImage(background ? background->resizable(kBarButtonCaps) : nullptr);
  button->setBackgroundImage(backgroundSelected ? backgroundSelected->resizable(kBarButtonCaps) : nullptr,
                             ui::ControlState::kHighlighted);
  button->titleLabel()->setFont(ui::Font::boldSystem(kBarButtonFontSize));
  for (unsigned state : {ui::ControlState::kNormal, ui::ControlState::kHighlighted}) {
    button->setTitleColor(ui::Color::black(), state);
    button->setTitleShadowColor(ui::Color::clear(), state);
  }
  button->titleLabel()->setShadowOffset({0, 1});
  // The width follows the content, but the height is that of the normal image, so a missing normal
  // image gives a button of height 0.
  button->setFrame(ui::Rect(0, 0, width, background ? background->size().height : 0));
  // Fixed to the right-hand action, so a left item built here would call rightItemClick.
  button->addTarget(rightAction(controller), ui::ControlEvent::kTouchUpInside);
  return button;
}

// The screen just below this one in its navigation stack, or null.
std::shared_ptr<ui::ViewController> controllerBelow(const BaseController& controller) {
  auto navigation = controller.navigationController();
  if (!navigation) { return nullptr; }
  const auto& stack = navigation->viewControllers();
  // Counts from the top of the stack, not from the controller's own position: in a stack of 3 it
  // returns index 1. The controller therefore has to be the top screen when this is called. The
  // size check keeps size() - 2 from wrapping on a stack of 0 or 1.
  return stack.size() > 1 ? stack[stack.size() - 2] : nullptr;
}

}  // namespace

void addBackButtonItemWithTitle(const std::shared_ptr<BaseController>& controller, std::string title) {
  if (!controller) { return; }
  controller->navigationItem()->setLeftBarButtonItem(
      ui::BarButtonItem::create(std::move(title), ui::BarButtonItemStyle::bordered, leftAction(controller)));
}

void addBackButtonItemWithImage(const std::shared_ptr<BaseController>& controller, const ui::ImagePtr& image) {
  if (!controller) { return; }
  controller->navigationItem()->setLeftBarButtonItem(imageItem(image, leftAction(controller)));
}

void addRightButtonItemWithImage(const std::shared_ptr<BaseController>& controller, const ui::ImagePtr& image) {
  if (!controller) { return; }
  controller->navigationItem()->setRightBarButtonItem(imageItem(image, rightAction(controller)));
}

void addRightButtonItemWithTitle(const std::shared_ptr<BaseController>& controller, std::string title) {
  if (!controller) { return; }
  controller->navigationItem()->setRightBarButtonItem(
      ui::BarButtonItem::create(std::move(title), ui::BarButtonItemStyle::bordered, rightAction(controller)));
}

void setNavBackItemByLastControllerTitle(const std::shared_ptr<BaseController>& controller) {
  if (!controller) { return; }
  if (auto below = controllerBelow(*controller)) {
    // The title is read once, so a later change of the lower screen's title does not reach this
    // button.
    addBackButtonItemWithTitle(controller, below->navigationItem()->title());
  }
}

void setNavBackItemByLastControllerBackTitle(const std::shared_ptr<BaseController>& controller) {
  if (!controller) { return; }
  if (auto below = controllerBelow(*controller)) {
    auto back = below->navigationItem()->backBarButtonItem();
    // A lower screen without a back item still gets a button set here, with an empty title.
    addBackButtonItemWithTitle(controller, back ? back->title() : std::string());
  }
}

void setNavRightItemWithImage(const std::shared_ptr<BaseController>& controller, const ui::ImagePtr& image) {
  if (!controller) { return; }
  // Without an image the button is just the padding, 24 points wide; a 16-point image gives 40.
  double imageWidth = image ? image->size().width : 0;
  auto button = barImageButton("nav_top_detail_btn.png", "nav_top_detail_btn_sel.png", controller,
                               imageWidth + kBarButtonPadding);
  button->setImage(image);
  controller->navigationItem()->setRightBarButtonItem(ui::BarButtonItem::createWithCustomView(button));
}

void setLeftBackButton(ui::ViewController& controller, const std::shared_ptr<ui::Button>& button) {
  // The button must not be null. Without a current image the arrow counts as 0 wide, and the shift
  // becomes half the button's width.
  const double arrow = button->currentImage() ? button->currentImage()->size().width : 0;
  auto space = ui::BarButtonItem::createWithSystemItem(ui::BarButtonSystemItem::fixedSpace);
  // A negative fixed space pulls the item after it towards the screen edge. A button 44 wide with
  // an arrow 12 wide has (44 - 12) / 2 = 16 points on each side of the arrow, so the space is -16.
  // The max keeps an arrow wider than its button from pushing the button inwards.
  space->setWidth(-std::max(0.0, button->bounds().width() - arrow) / 2);
  // The space has to come first, because it moves what follows it.
  controller.navigationItem()->setLeftBarButtonItems({space, ui::BarButtonItem::createWithCustomView(button)});
}

void setNavRightArrowItemWithTitle(const std::shared_ptr<BaseController>& controller, const std::string& title) {
  if (!controller) { return; }
  // Measured in the same font that barImageButton gives the title, so the two must change
  // together. A title 40 points wide gives a 64-point button, and the two spaces added below are
  // taken out of the 24 points of padding.
  double titleWidth = ui::TextLayout::singleLineSize(title, ui::Font::boldSystem(kBarButtonFontSize)).width;
  auto button = barImageButton("nav_top_right_arrow_btn.png", "nav_top_right_arrow_btn_sel.png", controller,
                               titleWidth + kBarButtonPadding);
  button->setTitle(title + "  ");
  controller->navigationItem()->setRightBarButtonItem(ui::BarButtonItem::createWithCustomView(button));
}

}  // namespace NavigationItem
