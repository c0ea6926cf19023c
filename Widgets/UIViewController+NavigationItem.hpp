#pragma once

#include "Platform/ui/Image.hpp"

#include <memory>
#include <string>

class BaseController;
namespace ui {
class Button;
class ViewController;
}  // namespace ui

/// Back and right bar buttons of a screen. The back buttons call the screen's
/// leftItemClick and the right ones its rightItemClick (BaseController), so a screen
/// changes what they do by overriding those. Each call replaces the bar's item on that
/// side.
namespace NavigationItem {

// A bordered item with the title.
void addBackButtonItemWithTitle(const std::shared_ptr<BaseController>& controller, std::string title);
// A 21 × 21 button with the image as its background.
void addBackButtonItemWithImage(const std::shared_ptr<BaseController>& controller, const ui::ImagePtr& image);
void addRightButtonItemWithImage(const std::shared_ptr<BaseController>& controller, const ui::ImagePtr& image);
void addRightButtonItemWithTitle(const std::shared_ptr<BaseController>& controller, std::string title);

// A back button titled as the screen below in the navigation stack (its navigation
// item's title / its back item's title); nothing on the bottom screen of a stack or
// outside one.
void setNavBackItemByLastControllerTitle(const std::shared_ptr<BaseController>& controller);
void setNavBackItemByLastControllerBackTitle(const std::shared_ptr<BaseController>& controller);

// A right button drawn on "nav_top_detail_btn" showing the image, 24 points wider than
// it.
void setNavRightItemWithImage(const std::shared_ptr<BaseController>& controller, const ui::ImagePtr& image);
// A right button drawn on "nav_top_right_arrow_btn" titled with the title and two
// spaces, 24 points wider than the title in bold system 12.
void setNavRightArrowItemWithTitle(const std::shared_ptr<BaseController>& controller, const std::string& title);

// A screen's own back button (its arrow image centred in it) as the left item, with its
// arrow where the bar's own back button draws it: the button starts left of the bar's
// margin by the space around the arrow, so the arrow neither hugs the edge nor moves.
void setLeftBackButton(ui::ViewController& controller, const std::shared_ptr<ui::Button>& button);

}  // namespace NavigationItem
