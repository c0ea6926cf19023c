#pragma once

#include "Platform/ui/Control.hpp"
#include "Platform/ui/View.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace ui {

class ImageView;
class Label;
class TabBarItem;

/// One tab's button in a tab bar: the item's image (or selected image) over its title,
/// and the badge at the image's top right while the item has a badge value. The
/// image, title and badge are real subviews (badgeLabel() is null without a badge).
class TabBarButton : public Control {
 public:
  static std::shared_ptr<TabBarButton> create(std::shared_ptr<TabBarItem> item);

  static constexpr base::ClassInfo kClass{"TabBarButton", &Control::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  const std::shared_ptr<TabBarItem>& item() const { return item_; }
  const std::shared_ptr<ImageView>& imageView() const { return imageView_; }
  const std::shared_ptr<Label>& titleLabel() const { return titleLabel_; }
  const std::shared_ptr<View>& badgeView() const { return badgeView_; }
  const std::shared_ptr<Label>& badgeLabel() const { return badgeLabel_; }

  // Re-reads the item (title, images, badge) for the colours given.
  void refresh(const Color& selectedTint, const Color& unselectedTint);
  void layoutSubviews() override;

 protected:
  explicit TabBarButton(std::shared_ptr<TabBarItem> item);
  void stateDidChange() override;

 private:
  std::shared_ptr<TabBarItem> item_;
  std::shared_ptr<ImageView> imageView_;
  std::shared_ptr<Label> titleLabel_;
  std::shared_ptr<View> badgeView_;
  std::shared_ptr<Label> badgeLabel_;
  Color selectedTint_;
  Color unselectedTint_;
};

/// The bar of tabs at the bottom of a tab bar controller, 49 points high: one button per
/// item side by side, the selected one in the tint colour. A tap on a button goes to the
/// tap handler (the tab bar controller decides whether it selects). Own settings win over
/// the appearance registry's.
class TabBar : public View {
 public:
  static constexpr double kHeight = 49;

  static std::shared_ptr<TabBar> create(const Rect& frame = Rect(0, 519, 320, kHeight));

  static constexpr base::ClassInfo kClass{"TabBar", &View::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  const std::vector<std::shared_ptr<TabBarItem>>& items() const { return items_; }
  void setItems(std::vector<std::shared_ptr<TabBarItem>> items, bool animated = false);
  std::shared_ptr<TabBarItem> selectedItem() const { return selected_; }
  void setSelectedItem(std::shared_ptr<TabBarItem> item);
  // The button showing the item at `index`, or null.
  std::shared_ptr<TabBarButton> buttonAtIndex(size_t index) const;
  const std::vector<std::shared_ptr<TabBarButton>>& buttons() const { return buttons_; }

  bool isTranslucent() const { return translucent_; }
  void setTranslucent(bool translucent) { translucent_ = translucent; }
  const std::optional<Color>& barTintColor() const { return barTintColor_; }
  void setBarTintColor(std::optional<Color> color) { barTintColor_ = std::move(color); }
  const ImagePtr& backgroundImage() const { return backgroundImage_; }
  void setBackgroundImage(ImagePtr image) { backgroundImage_ = std::move(image); }
  const ImagePtr& selectionIndicatorImage() const { return selectionIndicator_; }
  void setSelectionIndicatorImage(ImagePtr image) { selectionIndicator_ = std::move(image); }
  // The selected item's colour: the registry's tint, else the inherited tint.
  Color selectedTintColor() const;

  // Called with the index of a tapped button.
  void setTapHandler(std::function<void(size_t index)> handler) { tapHandler_ = std::move(handler); }
  // Rebuilds the buttons from the items (after an item changed).
  void refresh();

  void layoutSubviews() override;
  void renderContent(ImageContext& context) const override;

 protected:
  explicit TabBar(const Rect& frame);

 private:
  void tapped(size_t index);

  std::vector<std::shared_ptr<TabBarItem>> items_;
  std::shared_ptr<TabBarItem> selected_;
  std::vector<std::shared_ptr<TabBarButton>> buttons_;
  bool translucent_ = true;
  std::optional<Color> barTintColor_;
  ImagePtr backgroundImage_;
  ImagePtr selectionIndicator_;
  std::function<void(size_t)> tapHandler_;
};

}  // namespace ui
