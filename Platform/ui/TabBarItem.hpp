#pragma once

#include "Platform/base/Object.hpp"
#include "Platform/ui/Appearance.hpp"
#include "Platform/ui/AttributedString.hpp"
#include "Platform/ui/Geometry.hpp"
#include "Platform/ui/Image.hpp"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace ui {

/// One tab of a tab bar: a title, an image and a selected image (drawn in the tab bar's
/// tint unless their rendering mode is alwaysOriginal), and a badge (a red oval with the
/// text) while the badge value is set. Changes show at once in the bar.
class TabBarItem : public base::Object {
 public:
  static std::shared_ptr<TabBarItem> create(std::string title = "", ImagePtr image = nullptr,
                                            ImagePtr selectedImage = nullptr);
  static std::shared_ptr<TabBarItem> createWithTag(std::string title, ImagePtr image, int tag);

  static constexpr base::ClassInfo kClass{"TabBarItem", &base::Object::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  const std::string& title() const { return title_; }
  void setTitle(std::string title);
  const ImagePtr& image() const { return image_; }
  void setImage(ImagePtr image);
  // Falls back to image() when unset.
  const ImagePtr& selectedImage() const { return selectedImage_; }
  void setSelectedImage(ImagePtr image);
  // Nullopt: no badge. An empty text shows a small dot-sized badge, as the original.
  const std::optional<std::string>& badgeValue() const { return badgeValue_; }
  void setBadgeValue(std::optional<std::string> value);
  int tag() const { return tag_; }
  void setTag(int tag) { tag_ = tag; }
  bool isEnabled() const { return enabled_; }
  void setEnabled(bool enabled);
  // Per ControlState (normal, selected); the registry's apply where none is set here.
  void setTitleTextAttributes(std::optional<TextAttributes> attributes, unsigned state);
  std::optional<TextAttributes> titleTextAttributesForState(unsigned state) const;
  Offset titlePositionAdjustment() const { return titleOffset_; }
  void setTitlePositionAdjustment(Offset offset);
  EdgeInsets imageInsets() const { return imageInsets_; }
  void setImageInsets(EdgeInsets insets);

  // The bar showing the item rebuilds its views through this when the item changes.
  void setChangeHandler(std::function<void()> handler) { changed_ = std::move(handler); }

 private:
  TabBarItem() = default;
  void changed();

  std::string title_;
  ImagePtr image_;
  ImagePtr selectedImage_;
  std::optional<std::string> badgeValue_;
  int tag_ = 0;
  bool enabled_ = true;
  std::map<unsigned, TextAttributes> titleAttributes_;
  Offset titleOffset_;
  EdgeInsets imageInsets_;
  std::function<void()> changed_;
};

}  // namespace ui
