/*
 * Builds a row of title buttons and keeps one looking selected. The buttons are built once, after
 * the look, titles and text colour are set, with item 0 drawn selected to match the initial index
 * 0. Later changes, by tap or by code, take the same route: compare with the recorded index,
 * repaint, record the new index, then tell the delegate through the callback for that source. No
 * list of buttons is kept; they are found again among the subviews and told apart by tag.
 */
#include "Widgets/WQSegment.hpp"

#include "AppCore/AppUtils.hpp"
#include "AppCore/ThemeManager.hpp"
#include "Platform/base/RunLoop.hpp"
#include "Platform/ui/Button.hpp"
#include "Platform/ui/Font.hpp"
#include "Platform/ui/Label.hpp"
#include "Widgets/UIColor+WQFramework.hpp"
#include "Widgets/WQImageUtils.hpp"

#include <cmath>

namespace {

constexpr unsigned long kLookImages = 1;
constexpr unsigned long kLookUnderline = 2;
constexpr unsigned long kLookFlat = 3;

const ui::Color kFlatSelected = ui::Color::fromRGB(35, 177, 234);     // #23B1EA
const ui::Color kFlatUnselected = ui::Color::fromRGB(159, 226, 253);  // #9FE2FD

// Caps as (top, left, bottom, right): the rounded end of the outer items is 14 points.
constexpr ui::EdgeInsets kLeftCaps{0, 14, 0, 1};
constexpr ui::EdgeInsets kRightCaps{0, 1, 0, 14};
constexpr ui::EdgeInsets kMiddleCaps{0, 1, 0, 1};

ui::ImagePtr themeImage(const char* name, ui::EdgeInsets caps) {
  return AppUtils::stretchImage(ThemeManager::sharedManager().getImage(name), caps);
}

// Look 1's background of the item at `index` of `count`, selected (hover) or not.
ui::ImagePtr segmentImage(long index, size_t count, bool selected) {
  // A lone item is both first and last; testing index 0 first gives it the left image.
  if (index == 0) { return themeImage(selected ? "segmented_left_hover.png" : "segmented_left_nor.png", kLeftCaps); }
  if (count > 1 && index == static_cast<long>(count) - 1) {
    return themeImage(selected ? "segmented_right_hover.png" : "segmented_right_nor.png", kRightCaps);
  }
  return themeImage(selected ? "segmented_middle_hover.png" : "segmented_middle_nor.png", kMiddleCaps);
}

// The pressed state gets the same image, so an item's background stays put while a finger is on
// it.
void setBackground(ui::Button& button, const ui::ImagePtr& image) {
  button.setBackgroundImage(image, ui::ControlState::kNormal);
  button.setBackgroundImage(image, ui::ControlState::kHighlighted);
}

// The theme colour is optional while a background needs a definite colour, so without one the
// underline is clear.
ui::Color themeColorOrClear() {
  return WQFramework::themeColor().value_or(ui::Color::clear());
}

}  // namespace

std::shared_ptr<WQSegment> WQSegment::create(const ui::Rect& frame) {
  return std::shared_ptr<WQSegment>(new WQSegment(frame));
}

std::shared_ptr<WQSegment> WQSegment::create(const ui::Rect& frame, std::vector<std::string> items,
                                             unsigned long type) {
  // buildItems hands a shared pointer to this control to the buttons as their target, so the
  // control is owned by one before that call.
  auto segment = std::shared_ptr<WQSegment>(new WQSegment(frame));
  segment->type_ = type;
  segment->items_ = std::move(items);
  // The colour of unselected titles. It is set before buildItems, which reads it; a later
  // setTextColor shows at the next restyle.
  segment->textColor_ = type == kLookUnderline ? WQFramework::themeTxtDarkColor() : ui::Color::white();
  segment->buildItems();
  return segment;
}

void WQSegment::buildItems() {
  const size_t n = items_.size();
  // Leaving on an empty list also keeps the width below from being divided by zero.
  if (n == 0 || !hasLook()) { return; }
  const double H = bounds().height();
  const double w = std::floor(bounds().width() / static_cast<double>(n));
  const double h = std::floor(H);
  auto me = std::static_pointer_cast<WQSegment>(self());
  for (size_t index = 0; index < n; ++index) {
    const double i = static_cast<double>(index);
    const bool first = index == 0;
    // Index 0 is excluded, so a single item takes the first item's frame.
    const bool last = !first && index == n - 1;
    ui::Rect frame;
    if (type_ == kLookFlat) {
      // The last block is n − 1 points wider than w to take up what rounding down dropped. Width
      // 320 with three titles gives w = 106: blocks 105 wide at 0 and 106, then one 108 wide at
      // 212, ending at 320.
      frame = first  ? ui::Rect(0, 0, w - 1, h)
              : last ? ui::Rect(w * (n - 1), 0, w + static_cast<double>(n) - 1, H)
                     : ui::Rect(i * w, 0, w - 1, H);
    } else {
      // Items step by w − 1, so neighbours share one point. With w = 106 and three titles they
      // start at 0, 105 and 210.
      frame = first  ? ui::Rect(0, 0, w, h)
              : last ? ui::Rect((w - 1) * (n - 1), 0, w, H)
                     : ui::Rect(i * (w - 1), 0, w, H);
    }
    auto item = ui::Button::create(frame);
    item->titleLabel()->setFont(ui::Font::system(14));
    item->setTitle(items_[index], ui::ControlState::kNormal);
    // The tag is the link from a button back to its title: restyle, itemClicked and
    // setItemTitleForIndex all go by it.
    item->setTag(static_cast<int>(index));
    item->addTarget(me, "itemClicked:", &WQSegment::itemClicked, ui::ControlEvent::kTouchUpInside);
    switch (type_) {
      case kLookImages:
        item->setTitleColor(first ? ui::Color::white() : textColor_, ui::ControlState::kNormal);
        setBackground(*item, segmentImage(static_cast<long>(index), n, first));
        break;
      case kLookUnderline:
        item->setTitleColor(first ? WQFramework::themeColor() : textColor_, ui::ControlState::kNormal);
        break;
      case kLookFlat:
        item->setTitleColor(first ? ui::Color::white() : textColor_, ui::ControlState::kNormal);
        setBackground(*item, WQImageUtils::createImageWithColor(first ? kFlatSelected : kFlatUnselected,
                                                                ui::Rect(0, 0, frame.width(), h)));
        break;
      default:
        break;
    }
    addSubview(item);
    if (first && type_ == kLookUnderline) {
      // With w = 106 and a 30-point item the line is 86 wide and centred at y 29, so it covers the
      // bottom two points, 28 to 30.
      lineLabel_ = ui::Label::create(ui::Rect(0, 0, w - 20, 2));
      lineLabel_->setBackgroundColor(themeColorOrClear());
      lineLabel_->setCenter({item->center().x, frame.height() - 1});
      addSubview(lineLabel_);
    }
  }
}

// Reads the subviews afresh on each call. The underline of look 2 is a subview too and is dropped
// by the class name test.
std::vector<std::shared_ptr<ui::Button>> WQSegment::itemButtons() const {
  std::vector<std::shared_ptr<ui::Button>> buttons;
  for (const auto& view : subviews()) {
    // Only plain buttons are items; anything else a caller adds is left alone.
    if (view->className() != "Button") { continue; }
    if (auto button = std::dynamic_pointer_cast<ui::Button>(view)) { buttons.push_back(button); }
  }
  return buttons;
}

// Repaints all items, not just the two that change, so it needs no knowledge of the previous
// selection. It does not record the index; the callers do. When no tag matches, the underline
// stays where it was.
void WQSegment::restyle(long selected) {
  const size_t n = items_.size();
  for (const auto& item : itemButtons()) {
    const bool isSelected = item->tag() == selected;
    switch (type_) {
      case kLookImages:
        item->setTitleColor(isSelected ? ui::Color::white() : textColor_, ui::ControlState::kNormal);
        setBackground(*item, segmentImage(item->tag(), n, isSelected));
        break;
      case kLookUnderline:
        item->setTitleColor(isSelected ? WQFramework::themeColor() : textColor_, ui::ControlState::kNormal);
        if (isSelected && lineLabel_) {
          const ui::Point centre{item->center().x, item->frame().height() - 1};
          // Capturing locals by reference works because the block runs inside the call.
          ui::View::animateWithDuration(kLineSeconds, [&] { lineLabel_->setCenter(centre); });
        }
        break;
      case kLookFlat: {
        // The origin must be (0, 0), since createImageWithColor fills at the rect's own origin.
        // The frame of a block at x 106, 105 wide, would put the fill outside the image and leave
        // it clear.
        const ui::Rect size(0, 0, item->bounds().width(), item->bounds().height());
        item->setTitleColor(isSelected ? ui::Color::white() : textColor_, ui::ControlState::kNormal);
        setBackground(*item, WQImageUtils::createImageWithColor(isSelected ? kFlatSelected : kFlatUnselected, size));
        break;
      }
      default:
        break;
    }
  }
}

void WQSegment::itemClicked(const std::shared_ptr<ui::Button>& sender) {
  base::assertMainThread();
  if (!sender || !hasLook() || sender->tag() == lastSelectedIndex_) { return; }
  auto keep = self();  // the delegate may take the control away
  restyle(sender->tag());
  // Recorded before the delegate is told: WQSegmentCtr scrolls in that callback, which can come
  // back as setSelectIndex with this same index and must then be ignored.
  lastSelectedIndex_ = sender->tag();
  if (auto d = delegate()) { d->segmentValueChange(sender); }
}

void WQSegment::setSelectIndex(long index) {
  base::assertMainThread();
  if (!hasLook() || index == lastSelectedIndex_) { return; }
  auto keep = self();
  restyle(index);
  lastSelectedIndex_ = index;
  if (auto d = delegate()) { d->segmentSelectEvent(index); }
}

// restyle touches colours and backgrounds but not titles, so the new title outlasts later
// selections.
void WQSegment::setItemTitleForIndex(long index, const std::string& title) {
  for (const auto& item : itemButtons()) {
    if (item->tag() == index) { item->setTitle(title, ui::ControlState::kNormal); }
  }
}
