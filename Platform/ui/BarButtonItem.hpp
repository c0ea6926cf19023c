#pragma once

#include "Platform/base/Object.hpp"
#include "Platform/ui/Action.hpp"
#include "Platform/ui/AttributedString.hpp"
#include "Platform/ui/Color.hpp"
#include "Platform/ui/Image.hpp"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace ui {

class View;

// Numbered as the original's.
enum class BarButtonItemStyle { plain = 0, bordered = 1, done = 2 };
enum class BarButtonSystemItem {
  done = 0,
  cancel = 1,
  edit = 2,
  save = 3,
  add = 4,
  flexibleSpace = 5,
  fixedSpace = 6,
  compose = 7,
  reply = 8,
  action = 9,
  organize = 10,
  bookmarks = 11,
  search = 12,
  refresh = 13,
  stop = 14,
  camera = 15,
  trash = 16,
  play = 17,
  pause = 18,
  rewind = 19,
  fastForward = 20,
  undo = 21,
  redo = 22,
};

/// A button of a navigation bar: a title, an image, a custom view, or a space (a fixed
/// space moves its neighbours by its width, negative widths included, as screens use it
/// to pull a custom view to the bar's edge). Its action runs with the item as sender;
/// an item with a custom view has no tap of its own: the view handles its touches.
class BarButtonItem : public base::Object {
 public:
  static std::shared_ptr<BarButtonItem> create(std::string title, BarButtonItemStyle style, TargetAction action = {});
  static std::shared_ptr<BarButtonItem> createWithImage(ImagePtr image, BarButtonItemStyle style,
                                                        TargetAction action = {});
  static std::shared_ptr<BarButtonItem> createWithCustomView(std::shared_ptr<View> view);
  // System items have the system's titles ("完成", "取消", "编辑", "保存"); spaces have none.
  static std::shared_ptr<BarButtonItem> createWithSystemItem(BarButtonSystemItem item, TargetAction action = {});

  static constexpr base::ClassInfo kClass{"BarButtonItem", &base::Object::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  const std::string& title() const { return title_; }
  void setTitle(std::string title);
  const ImagePtr& image() const { return image_; }
  void setImage(ImagePtr image);
  BarButtonItemStyle style() const { return style_; }
  void setStyle(BarButtonItemStyle style);
  const std::shared_ptr<View>& customView() const { return customView_; }
  void setCustomView(std::shared_ptr<View> view);
  std::optional<BarButtonSystemItem> systemItem() const { return systemItem_; }
  bool isSpace() const;
  // A fixed space's width; for other items a width of 0 means "as wide as it needs".
  double width() const { return width_; }
  void setWidth(double width);
  bool isEnabled() const { return enabled_; }
  void setEnabled(bool enabled);
  int tag() const { return tag_; }
  void setTag(int tag) { tag_ = tag; }
  const std::optional<Color>& tintColor() const { return tintColor_; }
  void setTintColor(std::optional<Color> color);
  // Per ControlState; the normal state's apply where a state has none.
  void setTitleTextAttributes(std::optional<TextAttributes> attributes, unsigned state);
  std::optional<TextAttributes> titleTextAttributesForState(unsigned state) const;

  const TargetAction& action() const { return action_; }
  void setAction(TargetAction action) { action_ = std::move(action); }
  // Runs the action as a tap would (nothing for a disabled item or one without action).
  void press();

  // The bar showing the item rebuilds its views through this when the item changes.
  void setChangeHandler(std::function<void()> handler) { changed_ = std::move(handler); }

 private:
  BarButtonItem() = default;
  void changed();

  std::string title_;
  ImagePtr image_;
  BarButtonItemStyle style_ = BarButtonItemStyle::plain;
  std::shared_ptr<View> customView_;
  std::optional<BarButtonSystemItem> systemItem_;
  double width_ = 0;
  bool enabled_ = true;
  int tag_ = 0;
  std::optional<Color> tintColor_;
  std::map<unsigned, TextAttributes> titleAttributes_;
  TargetAction action_;
  std::function<void()> changed_;
};

}  // namespace ui
