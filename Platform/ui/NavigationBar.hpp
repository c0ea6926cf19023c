#pragma once

#include "Platform/ui/AttributedString.hpp"
#include "Platform/ui/View.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace ui {

class BarButtonItem;
class Button;
class Label;
class NavigationItem;

// Numbered as the original's.
enum class BarStyle { defaultStyle = 0, black = 1 };

/// The bar at the top of a navigation controller: it shows the top navigation item (its
/// title or title view, its left and right bar button items) and, for a stack of more
/// than one item, a back button titled after the item below. Items with a title or an
/// image become buttons (tap them to run the item's action); custom views are placed as
/// they are. The background (own image, else the registry's, else the bar tint, else
/// the system's light grey) also covers the status bar strip above a bar that sits
/// just below it, as on the phone. Own settings win over the appearance registry's.
class NavigationBar : public View {
 public:
  static constexpr double kHeight = 44;
  static constexpr double kEdgeMargin = 8;
  static constexpr double kItemSpacing = 8;

  static std::shared_ptr<NavigationBar> create(const Rect& frame = Rect(0, 0, 320, kHeight));

  static constexpr base::ClassInfo kClass{"NavigationBar", &View::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  // The item stack (bottom first).
  const std::vector<std::shared_ptr<NavigationItem>>& items() const { return items_; }
  void setItems(std::vector<std::shared_ptr<NavigationItem>> items, bool animated = false);
  void pushNavigationItem(const std::shared_ptr<NavigationItem>& item, bool animated = false);
  // Null when only one item (or none) is left.
  std::shared_ptr<NavigationItem> popNavigationItemAnimated(bool animated = false);
  std::shared_ptr<NavigationItem> topItem() const;
  std::shared_ptr<NavigationItem> backItem() const;

  // Look.
  BarStyle barStyle() const { return barStyle_; }
  void setBarStyle(BarStyle style);
  bool isTranslucent() const { return translucent_; }
  void setTranslucent(bool translucent) { translucent_ = translucent; }
  const std::optional<Color>& barTintColor() const { return barTintColor_; }
  void setBarTintColor(std::optional<Color> color) { barTintColor_ = std::move(color); }
  // For the default bar metrics.
  const ImagePtr& backgroundImage() const { return backgroundImage_; }
  void setBackgroundImage(ImagePtr image) { backgroundImage_ = std::move(image); }
  const ImagePtr& shadowImage() const { return shadowImage_; }
  void setShadowImage(ImagePtr image) { shadowImage_ = std::move(image); }
  const std::optional<TextAttributes>& titleTextAttributes() const { return titleAttributes_; }
  void setTitleTextAttributes(std::optional<TextAttributes> attributes);
  // What is drawn: own values, else the appearance registry's.
  ImagePtr effectiveBackgroundImage() const;
  Color itemTintColor() const;

  // The views that show the top item now (null / empty when not shown).
  const std::shared_ptr<Label>& titleLabel() const { return titleLabel_; }
  const std::shared_ptr<Button>& backButton() const { return backButton_; }
  const std::vector<std::shared_ptr<View>>& leftItemViews() const { return leftViews_; }
  const std::vector<std::shared_ptr<View>>& rightItemViews() const { return rightViews_; }
  // The button or custom view that shows `item`, or null.
  std::shared_ptr<View> viewForItem(const BarButtonItem& item) const;

  // What the back button does (the navigation controller pops); without a handler the
  // bar pops its own item stack.
  void setBackHandler(std::function<void()> handler) { backHandler_ = std::move(handler); }
  // Taps the back button's action, as a tap on it would. False when none is shown.
  bool pressBack();

  Size sizeThatFits(Size size) const override;
  void layoutSubviews() override;
  void renderContent(ImageContext& context) const override;

 protected:
  explicit NavigationBar(const Rect& frame);

 private:
  void rebuild();
  void watchItems();
  void placeItems();
  std::shared_ptr<View> makeItemView(const std::shared_ptr<BarButtonItem>& item);
  std::string backTitle() const;

  std::vector<std::shared_ptr<NavigationItem>> items_;
  std::vector<std::weak_ptr<NavigationItem>> watched_;
  std::vector<std::weak_ptr<BarButtonItem>> watchedButtons_;
  BarStyle barStyle_ = BarStyle::defaultStyle;
  bool translucent_ = true;
  std::optional<Color> barTintColor_;
  ImagePtr backgroundImage_;
  ImagePtr shadowImage_;
  std::optional<TextAttributes> titleAttributes_;

  std::shared_ptr<Label> titleLabel_;
  std::shared_ptr<View> titleView_;
  std::shared_ptr<Button> backButton_;
  std::vector<std::shared_ptr<View>> leftViews_;
  std::vector<std::shared_ptr<View>> rightViews_;
  // Each left / right item with its view (null for spaces), in the items' order.
  struct Entry {
    std::shared_ptr<BarButtonItem> item;
    std::shared_ptr<View> view;
  };
  std::vector<Entry> leftEntries_;
  std::vector<Entry> rightEntries_;
  std::function<void()> backHandler_;
};

}  // namespace ui
