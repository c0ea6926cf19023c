/*
 * Keeps a row of tab buttons in step with a list of items. Changing the items, the selection or an
 * item's own content leads to TabBar::refresh, which matches buttons to items, gives each its
 * selected state and tints, and lays them out. A button then re-reads its item and places image,
 * title and badge itself. Taps travel back from the button through tapped, to the handler if there
 * is one and otherwise straight to the selection.
 */
#include "Platform/ui/TabBar.hpp"

#include "Platform/ui/Appearance.hpp"
#include "Platform/ui/ImageContext.hpp"
#include "Platform/ui/ImageView.hpp"
#include "Platform/ui/Label.hpp"
#include "Platform/ui/TabBarItem.hpp"
#include "Platform/ui/TextLayout.hpp"

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

Color barColor() {
  return Color::fromRGB(248, 248, 248);
}
Color unselectedGray() {
  return Color::fromRGB(146, 146, 146);
}
Color badgeRed() {
  return Color::fromRGB(255, 59, 48);
}
constexpr double kBadgeHeight = 18;
constexpr double kImageTop = 5;
constexpr double kTitleBottom = 3;

// The item's own attributes replace the registry's as a whole and are not merged with them: an own
// set holding just a font hides a colour registered for the same state.
std::optional<TextAttributes> titleAttributes(const TabBarItem& item, unsigned state) {
  if (auto own = item.titleTextAttributesForState(state)) { return own; }
  auto& registry = Appearance::tabBarItem().titleTextAttributes;
  if (auto it = registry.find(state); it != registry.end()) { return it->second; }
  return std::nullopt;
}

}  // namespace

// ---- TabBarButton

std::shared_ptr<TabBarButton> TabBarButton::create(std::shared_ptr<TabBarItem> item) {
  return std::shared_ptr<TabBarButton>(new TabBarButton(std::move(item)));
}

TabBarButton::TabBarButton(std::shared_ptr<TabBarItem> item) : Control(Rect()), item_(std::move(item)) {}

void TabBarButton::stateDidChange() {
  // Repeats the refresh with the tints from the last one, since a state change brings no colours
  // of its own.
  refresh(selectedTint_, unselectedTint_);
}

// Subviews are made on first use and kept, so repeated calls update them in place. The tints are
// stored for stateDidChange.
void TabBarButton::refresh(const Color& selectedTint, const Color& unselectedTint) {
  selectedTint_ = selectedTint;
  unselectedTint_ = unselectedTint;
  if (!imageView_) {
    imageView_ = ImageView::create();
    imageView_->setContentMode(ContentMode::center);
    addSubview(imageView_);
  }
  if (!titleLabel_) {
    titleLabel_ = Label::create();
    titleLabel_->setTextAlignment(TextAlignment::center);
    addSubview(titleLabel_);
  }
  bool selected = isSelected();
  ImagePtr image = selected && item_->selectedImage() ? item_->selectedImage() : item_->image();
  // Images marked as always original keep their own colours; others are recoloured to show the
  // selection.
  if (image && image->renderingMode() != Image::RenderingMode::alwaysOriginal) {
    image = image->tinted(selected ? selectedTint : unselectedTint);
  }
  imageView_->setImage(image);
  imageView_->setHidden(!image);

  titleLabel_->setText(item_->title());
  titleLabel_->setHidden(item_->title().empty());
  auto normal = titleAttributes(*item_, ControlState::kNormal);
  auto attributes = selected ? titleAttributes(*item_, ControlState::kSelected) : normal;
  // Without attributes for the selected state the normal ones are borrowed, but for the font
  // alone: the colour test below then leaves the tint in place.
  if (!attributes) { attributes = normal; }
  Font font = attributes && attributes->font ? *attributes->font : Font::system(10);
  // The selected title takes the tint unless the selected state has its own colour.
  Color color = selected ? selectedTint : unselectedTint;
  if (attributes && attributes->color && (!selected || titleAttributes(*item_, ControlState::kSelected))) {
    color = *attributes->color;
  }
  titleLabel_->setFont(font);
  titleLabel_->setTextColor(color);

  if (item_->badgeValue()) {
    if (!badgeView_) {
      badgeView_ = View::create();
      badgeView_->setBackgroundColor(badgeRed());
      badgeView_->setUserInteractionEnabled(false);
      badgeLabel_ = Label::create();
      badgeLabel_->setFont(Font::system(13));
      badgeLabel_->setTextColor(Color::white());
      badgeLabel_->setTextAlignment(TextAlignment::center);
      badgeView_->addSubview(badgeLabel_);
      addSubview(badgeView_);
    }
    badgeLabel_->setText(*item_->badgeValue());
  } else if (badgeView_) {
    // Both pointers are dropped with the view, so layoutSubviews can take a badge view to mean
    // that its label exists too.
    badgeView_->removeFromSuperview();
    badgeView_.reset();
    badgeLabel_.reset();
  }
  setEnabled(item_->isEnabled());
  setNeedsLayout();
  layoutIfNeeded();
}

// Can run before the first refresh has made the subviews, hence the null tests. The image is
// placed before the badge, which hangs on the image's right edge.
void TabBarButton::layoutSubviews() {
  Rect b = bounds();
  Size titleSize = titleLabel_ && !titleLabel_->isHidden() ? titleLabel_->sizeThatFits({}) : Size{};
  titleSize.width = std::min(titleSize.width, b.width());
  Offset offset = item_->titlePositionAdjustment();
  if (titleLabel_) {
    titleLabel_->setFrame(Rect(b.midX() - titleSize.width / 2 + offset.horizontal,
                               b.maxY() - kTitleBottom - titleSize.height + offset.vertical, titleSize.width,
                               titleSize.height));
  }
  Rect imageRect;
  if (imageView_) {
    Size size = imageView_->image() ? imageView_->image()->size() : Size{};
    EdgeInsets insets = item_->imageInsets();
    double areaBottom = b.maxY() - kTitleBottom - (titleSize.height > 0 ? titleSize.height : 0) - 1;
    double top = titleSize.height > 0 ? kImageTop : (b.height() - size.height) / 2;
    // Moves a tall image up to clear the title, but not above the top edge. In a button 49 high
    // with a title 12 high the area ends at 33, so an image 30 high starts at 3 instead of 5.
    if (titleSize.height > 0) { top = std::max(0.0, std::min(top, areaBottom - size.height)); }
    // Insets shift the image without resizing it: left 6 and right -6 move it 12 points to the
    // right.
    imageRect = Rect(b.midX() - size.width / 2 + insets.left - insets.right, top + insets.top - insets.bottom,
                     size.width, size.height);
    imageView_->setFrame(imageRect);
  }
  if (badgeView_) {
    std::string text = badgeLabel_->text();
    double textWidth = text.empty() ? 0 : TextLayout::singleLineSize(text, badgeLabel_->font()).width;
    // Empty text gives a dot of 10 by 10. A text 7.2 wide gives 8 + 10 = 18, a circle, and one
    // 15.3 wide gives a pill of 26.
    double width = text.empty() ? 10 : std::max(kBadgeHeight, std::ceil(textWidth) + 10);
    double height = text.empty() ? 10 : kBadgeHeight;
    double anchorX = imageRect.width() > 0 ? imageRect.maxX() : b.midX() + 12;
    badgeView_->setFrame(Rect(anchorX - width / 2 + 2, 2, width, height));
    badgeView_->layer().setCornerRadius(height / 2);
    badgeLabel_->setFrame(Rect(0, 0, width, height));
  }
}

// ---- TabBar

std::shared_ptr<TabBar> TabBar::create(const Rect& frame) {
  return std::shared_ptr<TabBar>(new TabBar(frame));
}

TabBar::TabBar(const Rect& frame) : View(frame) {
  setAutoresizingMask(Autoresizing::kFlexibleWidth | Autoresizing::kFlexibleTopMargin);
}

void TabBar::setItems(std::vector<std::shared_ptr<TabBarItem>> items, bool animated) {
  (void)animated;
  // Null items go first, because the code below and refresh dereference each entry.
  std::erase(items, nullptr);
  // Detaches the old items so that one leaving the bar no longer refreshes it. Those that stay are
  // attached again in refresh.
  for (auto& old : items_) { old->setChangeHandler(nullptr); }
  items_ = std::move(items);
  if (selected_ && std::find(items_.begin(), items_.end(), selected_) == items_.end()) { selected_.reset(); }
  refresh();
}

void TabBar::setSelectedItem(std::shared_ptr<TabBarItem> item) {
  // An item that is not in the bar is ignored, while null clears the selection.
  if (item && std::find(items_.begin(), items_.end(), item) == items_.end()) { return; }
  selected_ = std::move(item);
  refresh();
}

std::shared_ptr<TabBarButton> TabBar::buttonAtIndex(size_t index) const {
  return index < buttons_.size() ? buttons_[index] : nullptr;
}

Color TabBar::selectedTintColor() const {
  if (auto& tint = Appearance::tabBar().tintColor) { return *tint; }
  return tintColor();
}

void TabBar::refresh() {
  if (weak_from_this().expired()) { return; }  // still being made
  auto keep = shared_from_this();
  std::weak_ptr<TabBar> weak = std::static_pointer_cast<TabBar>(keep);
  // Reuse the buttons of items still shown, so tests holding one keep a live view.
  std::vector<std::shared_ptr<TabBarButton>> buttons;
  for (size_t i = 0; i < items_.size(); ++i) {
    std::shared_ptr<TabBarButton> button;
    for (auto& old : buttons_) {
      if (old->item() == items_[i]) { button = old; }
    }
    if (!button) {
      button = TabBarButton::create(items_[i]);
      button->addTarget(
          makeTargetAction(std::static_pointer_cast<const void>(keep), "tabTapped",
                           [weak, item = std::weak_ptr<TabBarItem>(items_[i])](const std::shared_ptr<base::Object>&) {
                             // Weak references keep the button from holding the bar that owns it.
                             // The index is looked up at tap time, because a reused button may
                             // have moved since this action was made.
                             auto bar = weak.lock();
                             auto tapped = item.lock();
                             if (!bar || !tapped) { return; }
                             auto it = std::find(bar->items_.begin(), bar->items_.end(), tapped);
                             if (it != bar->items_.end()) {
                               bar->tapped(static_cast<size_t>(it - bar->items_.begin()));
                             }
                           }),
          ControlEvent::kTouchUpInside);
    }
    items_[i]->setChangeHandler([weak] {
      if (auto bar = weak.lock()) { bar->refresh(); }
    });
    buttons.push_back(button);
  }
  for (auto& old : buttons_) {
    if (std::find(buttons.begin(), buttons.end(), old) == buttons.end()) { old->removeFromSuperview(); }
  }
  buttons_ = std::move(buttons);
  for (auto& button : buttons_) {
    if (button->superview().get() != this) { addSubview(button); }
    // Must come before the button's refresh, which picks image and colours by isSelected().
    button->setSelected(button->item() == selected_);
    button->refresh(selectedTintColor(), unselectedGray());
  }
  layoutSubviews();
}

void TabBar::tapped(size_t index) {
  if (tapHandler_) {
    // Runs a copy, so a handler that sets another tap handler does not destroy the function being
    // executed.
    auto handler = tapHandler_;
    handler(index);
  } else if (index < items_.size()) {
    setSelectedItem(items_[index]);
  }
}

void TabBar::layoutSubviews() {
  if (buttons_.empty()) { return; }
  Rect b = bounds();
  double width = b.width() / static_cast<double>(buttons_.size());
  for (size_t i = 0; i < buttons_.size(); ++i) {
    // Rounding shared edges instead of widths leaves no gaps: three buttons in 320 points get
    // edges 0, 107, 213 and 320, so widths 107, 106 and 107.
    double x = std::round(width * static_cast<double>(i));
    double next = std::round(width * static_cast<double>(i + 1));
    buttons_[i]->setFrame(Rect(x, 0, next - x, b.height()));
    buttons_[i]->layoutIfNeeded();
  }
}

void TabBar::renderContent(ImageContext& context) const {
  Rect b = bounds();
  // An image from either source beats every colour, so a registered background image hides even
  // the bar's own bar tint.
  ImagePtr background = backgroundImage_ ? backgroundImage_ : Appearance::tabBar().backgroundImage;
  if (background) {
    context.drawImage(background, b);
  } else {
    Color color = barTintColor_                       ? *barTintColor_
                  : Appearance::tabBar().barTintColor ? *Appearance::tabBar().barTintColor
                                                      : barColor();
    context.fillRect(b, color);
  }
  // A half-point line just above the bar's top edge.
  context.fillRect(Rect(b.x(), b.y() - 0.5, b.width(), 0.5), Color::fromWhite(0, 0.3));
  ImagePtr indicator = selectionIndicator_ ? selectionIndicator_ : Appearance::tabBar().selectionIndicatorImage;
  if (indicator && selected_) {
    for (auto& button : buttons_) {
      if (button->item() == selected_) { context.drawImage(indicator, button->frame()); }
    }
  }
}

}  // namespace ui
