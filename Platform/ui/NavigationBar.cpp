/*
 * Holds a stack of navigation items and shows the top one, with a back button drawn from the item
 * beneath. Changes to the stack, style or title attributes go through rebuild, which discards the
 * old views, makes new ones and ends in placeItems; a layout pass only runs placeItems. rebuild
 * also hangs change handlers on the items in view, so editing one rebuilds the bar. Title
 * attributes, background, bar colour and shadow set on the bar win over the shared Appearance
 * values.
 */
#include "Platform/ui/NavigationBar.hpp"

#include "Platform/ui/Appearance.hpp"
#include "Platform/ui/BarButtonItem.hpp"
#include "Platform/ui/Button.hpp"
#include "Platform/ui/ImageContext.hpp"
#include "Platform/ui/Label.hpp"
#include "Platform/ui/NavigationItem.hpp"

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

constexpr double kBackSpacing = 6;
// Offsets this far away put the back button's title off the bar (the app's way of
// showing the arrow alone).
constexpr double kOffscreenOffset = 1e4;

Color defaultBarColor() {
  return Color::fromRGB(247, 247, 247);
}
Color blackBarColor() {
  return Color::fromRGB(23, 23, 23);
}

// A 12 × 21 chevron pointing left, as the back button's default image.
ImagePtr chevron(const Color& color) {
  // The line's two ends stay 1.5, half its width, from the top, bottom and right edges so its
  // thickness fits in the image.
  ImageContext context({12, 21}, /*opaque=*/false, 2);
  context.setStrokeColor(color);
  context.setLineWidth(3);
  context.beginPath();
  context.moveTo({10.5, 1.5});
  context.addLineTo({2, 10.5});
  context.addLineTo({10.5, 19.5});
  context.strokePath();
  return context.image();
}

// Fields left unset keep what the button already has. Colours go by state, but the font is taken
// only with the normal state, because it is set on the one title label.
void applyAttributes(Button& button, const std::optional<TextAttributes>& attributes, unsigned state) {
  if (!attributes) { return; }
  if (attributes->color) { button.setTitleColor(attributes->color, state); }
  if (attributes->font && state == ControlState::kNormal) { button.titleLabel()->setFont(*attributes->font); }
}

}  // namespace

std::shared_ptr<NavigationBar> NavigationBar::create(const Rect& frame) {
  return std::shared_ptr<NavigationBar>(new NavigationBar(frame));
}

// No rebuild can happen here: no shared_ptr owns the bar until create returns.
NavigationBar::NavigationBar(const Rect& frame) : View(frame) {
  setAutoresizingMask(Autoresizing::kFlexibleWidth);
}

// ---- items

void NavigationBar::setItems(std::vector<std::shared_ptr<NavigationItem>> items, bool animated) {
  (void)animated;
  // Nulls are dropped so that the other methods can use any entry without a check.
  std::erase(items, nullptr);
  items_ = std::move(items);
  rebuild();
}

void NavigationBar::pushNavigationItem(const std::shared_ptr<NavigationItem>& item, bool animated) {
  (void)animated;
  if (!item) { return; }
  items_.push_back(item);
  rebuild();
}

std::shared_ptr<NavigationItem> NavigationBar::popNavigationItemAnimated(bool animated) {
  (void)animated;
  // The last item is never popped; the caller gets null and the stack stays as it was.
  if (items_.size() <= 1) { return nullptr; }
  auto item = items_.back();
  items_.pop_back();
  rebuild();
  return item;
}

std::shared_ptr<NavigationItem> NavigationBar::topItem() const {
  return items_.empty() ? nullptr : items_.back();
}

std::shared_ptr<NavigationItem> NavigationBar::backItem() const {
  // With three items this is index 1, the one a pop would reveal.
  return items_.size() < 2 ? nullptr : items_[items_.size() - 2];
}

// ---- look

void NavigationBar::setBarStyle(BarStyle style) {
  barStyle_ = style;
  // The style decides the default title colour, which is fixed when the label is made, so a redraw
  // alone would not do.
  rebuild();
}

void NavigationBar::setTitleTextAttributes(std::optional<TextAttributes> attributes) {
  titleAttributes_ = std::move(attributes);
  rebuild();
}

ImagePtr NavigationBar::effectiveBackgroundImage() const {
  return backgroundImage_ ? backgroundImage_ : Appearance::navigationBar().backgroundImage;
}

Color NavigationBar::itemTintColor() const {
  // Here Appearance comes first and the bar's own tint is the fallback, the reverse of the
  // background image.
  if (auto& tint = Appearance::navigationBar().tintColor) { return *tint; }
  return tintColor();
}

// ---- views of the top item

std::shared_ptr<View> NavigationBar::viewForItem(const BarButtonItem& item) const {
  for (auto* entries : {&leftEntries_, &rightEntries_}) {
    for (auto& entry : *entries) {
      // Matched by identity, not by title. A space item is in the list but has no view, so it also
      // gives null.
      if (entry.item.get() == &item) { return entry.view; }
    }
  }
  return nullptr;
}

std::string NavigationBar::backTitle() const {
  auto back = backItem();
  if (!back) { return ""; }
  // A back bar button item decides the title even when its own title is empty; the later choices
  // are not tried then.
  if (auto& item = back->backBarButtonItem()) { return item->title(); }
  if (!back->title().empty()) { return back->title(); }
  return "返回";
}

std::shared_ptr<View> NavigationBar::makeItemView(const std::shared_ptr<BarButtonItem>& item) {
  // Null tells rebuild that there is nothing to add, and placeItems to treat the entry as a gap.
  if (item->isSpace()) { return nullptr; }
  // A custom view is used as it is, with its own size and no tint, press action or enabled state
  // from here.
  if (item->customView()) { return item->customView(); }
  auto button = Button::buttonWithType(ButtonType::system);
  Color tint = item->tintColor().value_or(itemTintColor());
  button->setTitleColor(tint, ControlState::kNormal);
  button->setTitleColor(tint.withAlpha(0.2), ControlState::kHighlighted);
  button->setTitleColor(Color::fromWhite(0.56), ControlState::kDisabled);
  if (item->image()) {
    auto image = item->image();
    // Images are recoloured with the tint unless they ask to keep their own colours.
    if (image->renderingMode() != Image::RenderingMode::alwaysOriginal) { image = image->tinted(tint); }
    button->setImage(image, ControlState::kNormal);
  } else {
    button->setTitle(item->title(), ControlState::kNormal);
    button->titleLabel()->setFont(item->style() == BarButtonItemStyle::done ? Font::boldSystem(17) : Font::system(17));
    auto& registry = Appearance::barButtonItem();
    for (unsigned state : {ControlState::kNormal, ControlState::kHighlighted, ControlState::kDisabled}) {
      auto own = item->titleTextAttributesForState(state);
      // The item's attributes for a state replace the shared ones whole: if they set only a font,
      // the shared colour is not merged in and the tint set above stays.
      if (!own) {
        if (auto it = registry.titleTextAttributes.find(state); it != registry.titleTextAttributes.end()) {
          own = it->second;
        }
      }
      applyAttributes(*button, own, state);
    }
  }
  button->setEnabled(item->isEnabled());
  // The closure holds the item weakly, so a press after the item is gone does nothing.
  std::weak_ptr<BarButtonItem> weak = item;
  button->addTarget(makeTargetAction(std::static_pointer_cast<const void>(item), item->action().action,
                                     [weak](const std::shared_ptr<base::Object>&) {
                                       if (auto strong = weak.lock()) { strong->press(); }
                                     }),
                    ControlEvent::kTouchUpInside);
  Size size = button->sizeThatFits({});
  // A width set on the item wins, otherwise 22 is the least; the height is at least 30. A fitted
  // size of 18 by 20 becomes 22 by 30.
  double width = item->width() > 0 ? item->width() : std::max(size.width, 22.0);
  button->setFrame(Rect(0, 0, width, std::max(size.height, 30.0)));
  return button;
}

void NavigationBar::watchItems() {
  // Old handlers come off first, so an item that is no longer on top or just beneath stops
  // rebuilding this bar.
  for (auto& weak : watched_) {
    if (auto item = weak.lock()) { item->setChangeHandler(nullptr); }
  }
  for (auto& weak : watchedButtons_) {
    if (auto item = weak.lock()) { item->setChangeHandler(nullptr); }
  }
  watched_.clear();
  watchedButtons_.clear();
  auto weakSelf = base::weakSelf(this);
  auto refresh = [weakSelf] {
    if (auto bar = weakSelf.lock()) { bar->rebuild(); }
  };
  // The item beneath is watched too, because its title feeds the back button.
  for (auto& item : {topItem(), backItem()}) {
    if (!item) { continue; }
    item->setChangeHandler(refresh);
    watched_.push_back(item);
  }
  if (auto top = topItem()) {
    // Only the top item's buttons are shown, so only they are watched.
    for (auto* list : {&top->leftBarButtonItems(), &top->rightBarButtonItems()}) {
      for (auto& button : *list) {
        button->setChangeHandler(refresh);
        watchedButtons_.push_back(button);
      }
    }
  }
}

void NavigationBar::rebuild() {
  if (weak_from_this().expired()) { return; }  // still being made
  // Keeps the bar alive while views are taken down and serves as the back button's target below.
  auto keep = shared_from_this();
  // Take down the views of the last top item (custom views belong to their items and
  // are only removed from the bar).
  if (titleLabel_) { titleLabel_->removeFromSuperview(); }
  // The view may have been put into another parent meanwhile, so it is removed only if it is still
  // in this bar.
  if (titleView_ && titleView_->superview().get() == this) { titleView_->removeFromSuperview(); }
  if (backButton_) { backButton_->removeFromSuperview(); }
  for (auto* entries : {&leftEntries_, &rightEntries_}) {
    for (auto& entry : *entries) {
      if (entry.view && entry.view->superview().get() == this) { entry.view->removeFromSuperview(); }
    }
    entries->clear();
  }
  leftViews_.clear();
  rightViews_.clear();
  titleLabel_.reset();
  titleView_.reset();
  backButton_.reset();
  // Must come before the return for an empty stack, or items taken off the bar would keep their
  // handlers.
  watchItems();

  auto top = topItem();
  if (!top) { return; }

  if (top->titleView()) {
    titleView_ = top->titleView();
    addSubview(titleView_);
  } else {
    titleLabel_ = Label::create();
    titleLabel_->setText(top->title());
    titleLabel_->setTextAlignment(TextAlignment::center);
    // One set is chosen whole: with attributes on the bar, an unset font or colour falls to the
    // default and not to Appearance.
    auto attributes = titleAttributes_ ? titleAttributes_ : Appearance::navigationBar().titleTextAttributes;
    titleLabel_->setFont(attributes && attributes->font ? *attributes->font : Font::boldSystem(17));
    Color defaultColor = barStyle_ == BarStyle::black ? Color::white() : Color::black();
    titleLabel_->setTextColor(attributes && attributes->color ? *attributes->color : defaultColor);
    addSubview(titleLabel_);
  }

  // Left items take the back button's place unless the top item says they stand beside it. A
  // single item on the stack has nothing to go back to.
  bool showBack = backItem() && !top->hidesBackButton() &&
                  (top->leftBarButtonItems().empty() || top->leftItemsSupplementBackButton());
  if (showBack) {
    auto& registry = Appearance::barButtonItem();
    backButton_ = Button::create();
    backButton_->setAccessibilityIdentifier("navigation.back");
    std::string title = backTitle();
    Color tint = itemTintColor();
    bool titleOffscreen = registry.backButtonTitlePositionAdjustment &&
                          (std::abs(registry.backButtonTitlePositionAdjustment->horizontal) > kOffscreenOffset ||
                           std::abs(registry.backButtonTitlePositionAdjustment->vertical) > kOffscreenOffset);
    // The label keeps the title even when the adjustment moves it off the bar and only the arrow
    // is seen.
    backButton_->setAccessibilityLabel(title);
    backButton_->setTitle(titleOffscreen ? "" : title, ControlState::kNormal);
    backButton_->setTitleColor(tint, ControlState::kNormal);
    backButton_->setTitleColor(tint.withAlpha(0.2), ControlState::kHighlighted);
    if (auto it = registry.titleTextAttributes.find(ControlState::kNormal); it != registry.titleTextAttributes.end()) {
      applyAttributes(*backButton_, it->second, ControlState::kNormal);
    }
    if (!titleOffscreen) { backButton_->titleLabel()->setFont(Font::system(17)); }
    auto background = registry.backButtonBackgroundImage.find(ControlState::kNormal);
    Size size;
    if (background != registry.backButtonBackgroundImage.end() && background->second) {
      const auto& image = background->second;
      backButton_->setBackgroundImage(image, ControlState::kNormal);
      if (auto pressed = registry.backButtonBackgroundImage.find(ControlState::kHighlighted);
          pressed != registry.backButtonBackgroundImage.end()) {
        backButton_->setBackgroundImage(pressed->second, ControlState::kHighlighted);
      }
      EdgeInsets caps = image->capInsets();
      // The caps are added to the insets so the title stays clear of the image's end pieces, such
      // as an arrow on the left.
      backButton_->setContentEdgeInsets({0, caps.left + 2, 0, caps.right + 4});
      Size fitted = backButton_->sizeThatFits({});
      // The button is never narrower than its image, and a hidden title adds no width. The height
      // is at least 30 but no more than the bar's standard height.
      size = {std::max(image->size().width, titleOffscreen ? 0.0 : fitted.width),
              std::min(std::max(image->size().height, 30.0), kHeight)};
    } else {
      backButton_->setImage(chevron(tint), ControlState::kNormal);
      // Equal and opposite insets shift the title 6 to the right without narrowing it; the frame
      // is then made 6 wider to hold it.
      backButton_->setTitleEdgeInsets({0, kBackSpacing, 0, -kBackSpacing});
      Size fitted = backButton_->sizeThatFits({});
      size = {fitted.width + kBackSpacing, std::max(fitted.height, 30.0)};
    }
    backButton_->setFrame(Rect(0, 0, size.width, size.height));
    // The bar owns the button, so its closure holds the bar weakly to avoid a cycle.
    std::weak_ptr<NavigationBar> weakSelf = std::static_pointer_cast<NavigationBar>(keep);
    backButton_->addTarget(makeTargetAction(std::static_pointer_cast<const void>(keep), "back",
                                            [weakSelf](const std::shared_ptr<base::Object>&) {
                                              if (auto bar = weakSelf.lock()) { bar->pressBack(); }
                                            }),
                           ControlEvent::kTouchUpInside);
    addSubview(backButton_);
  }

  for (auto& item : top->leftBarButtonItems()) {
    auto view = makeItemView(item);
    // Spaces are stored with a null view because placeItems needs their width, while leftViews_
    // holds real views only.
    leftEntries_.push_back({item, view});
    if (view) {
      addSubview(view);
      leftViews_.push_back(view);
    }
  }
  for (auto& item : top->rightBarButtonItems()) {
    auto view = makeItemView(item);
    rightEntries_.push_back({item, view});
    if (view) {
      addSubview(view);
      rightViews_.push_back(view);
    }
  }
  placeItems();
}

bool NavigationBar::pressBack() {
  if (!backButton_) { return false; }
  if (backHandler_) {
    // Called through a copy, since the handler may replace backHandler_ while it runs. With a
    // handler set the bar pops nothing itself.
    auto handler = backHandler_;
    handler();
  } else {
    popNavigationItemAnimated(true);
  }
  return true;
}

// ---- layout

Size NavigationBar::sizeThatFits(Size size) const {
  return {size.width > 0 ? size.width : bounds().width(), kHeight};
}

void NavigationBar::layoutSubviews() {
  placeItems();
}

// Works inwards from both edges, then fits the title into the gap. Items keep the sizes rebuild
// gave them and only move, so it can run again on every layout pass.
void NavigationBar::placeItems() {
  double w = bounds().width();
  double h = bounds().height();
  auto centreY = [h](const View& view) { return (h - view.bounds().height()) / 2; };

  double left = kEdgeMargin;
  if (backButton_) {
    backButton_->setFrame(
        Rect(left, centreY(*backButton_), backButton_->bounds().width(), backButton_->bounds().height()));
    left += backButton_->bounds().width() + kItemSpacing;
  }
  for (auto& entry : leftEntries_) {
    if (!entry.view) {
      // Only a fixed space takes up room; other spaces are passed over.
      if (entry.item->systemItem() == BarButtonSystemItem::fixedSpace) { left += entry.item->width(); }
      continue;
    }
    Size size = entry.view->bounds().size;
    entry.view->setFrame(Rect(left, centreY(*entry.view), size.width, size.height));
    left += size.width + kItemSpacing;
  }
  // The first right item ends up nearest the edge, and later ones go to its left.
  double right = w - kEdgeMargin;
  for (auto& entry : rightEntries_) {
    if (!entry.view) {
      if (entry.item->systemItem() == BarButtonSystemItem::fixedSpace) { right -= entry.item->width(); }
      continue;
    }
    Size size = entry.view->bounds().size;
    right -= size.width;
    entry.view->setFrame(Rect(right, centreY(*entry.view), size.width, size.height));
    right -= kItemSpacing;
  }
  // Each loop leaves one spacing beyond its last item. Taking it back makes left and right the
  // true edges of the items, kept within the bar.
  left = std::max(0.0, left - kItemSpacing);
  right = std::min(w, right + kItemSpacing);

  // The title sits in the middle of the bar, moved aside only as far as the items need.
  auto placeCentred = [&](View& view, double width, double height) {
    // In a bar 320 wide, a title of 100 starts at 110. With right at 180 it would end at 210, so
    // it moves to 80. If both sides are too tight, the left limit wins.
    double x = (w - width) / 2;
    if (x < left) { x = left; }
    if (x + width > right) { x = std::max(left, right - width); }
    view.setFrame(Rect(x, (h - height) / 2, width, height));
  };
  if (titleView_) {
    placeCentred(*titleView_, titleView_->bounds().width(), titleView_->bounds().height());
  } else if (titleLabel_) {
    Size size = titleLabel_->sizeThatFits({});
    // The widest title that can stay centred: with w 320, left 60 and right 280 it is min(200,
    // 240) = 200. A longer one gives up centring and gets the whole gap of 220.
    double space = std::max(0.0, std::min(w - 2 * left, 2 * right - w));
    if (space < size.width) { space = std::max(0.0, right - left); }
    placeCentred(*titleLabel_, std::min(size.width, space), size.height);
  }
}

// ---- drawing

void NavigationBar::renderContent(ImageContext& context) const {
  Rect b = bounds();
  // A bar just below the status bar paints behind it too.
  double above = frame().y() > 0 && frame().y() <= 20 ? frame().y() : 0;
  Rect area(b.x(), b.y() - above, b.width(), b.height() + above);
  // A background image replaces every colour choice below, including a bar tint set on this bar.
  if (auto image = effectiveBackgroundImage()) {
    context.drawImage(image, area);
  } else {
    Color color = barTintColor_                              ? *barTintColor_
                  : Appearance::navigationBar().barTintColor ? *Appearance::navigationBar().barTintColor
                  : barStyle_ == BarStyle::black             ? blackBarColor()
                                                             : defaultBarColor();
    context.fillRect(area, color);
  }
  ImagePtr shadow = shadowImage_ ? shadowImage_ : Appearance::navigationBar().shadowImage;
  // The shadow starts at the bar's lower edge and lies outside its bounds; without an image a line
  // half a point thick takes its place.
  if (shadow) {
    context.drawImage(shadow, Rect(b.x(), b.maxY(), b.width(), shadow->size().height));
  } else {
    context.fillRect(Rect(b.x(), b.maxY(), b.width(), 0.5), Color::fromWhite(0, 0.3));
  }
}

}  // namespace ui
