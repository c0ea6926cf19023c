/*
 * Builds bar items from a title, an image, a custom view or a system item, and runs their action
 * when pressed. The factories fill the fields directly, while the setters that affect the item's
 * appearance store the value and then call changed(), which tells the registered handler. Pressing
 * goes a separate way, through sendTargetAction with the item as sender.
 */
#include "Platform/ui/BarButtonItem.hpp"

#include "Platform/ui/View.hpp"

namespace ui {

namespace {

std::string systemTitle(BarButtonSystemItem item) {
  switch (item) {
    case BarButtonSystemItem::done:
      return "完成";
    case BarButtonSystemItem::cancel:
      return "取消";
    case BarButtonSystemItem::edit:
      return "编辑";
    case BarButtonSystemItem::save:
      return "保存";
    case BarButtonSystemItem::undo:
      return "撤销";
    case BarButtonSystemItem::redo:
      return "重做";
    case BarButtonSystemItem::add:
      return "+";
    // Spaces and the system items without a text here get an empty title; systemItem() still tells
    // them apart.
    default:
      return "";
  }
}

}  // namespace

std::shared_ptr<BarButtonItem> BarButtonItem::create(std::string title, BarButtonItemStyle style, TargetAction action) {
  // The constructor is private, so std::make_shared could not reach it.
  auto item = std::shared_ptr<BarButtonItem>(new BarButtonItem);
  item->title_ = std::move(title);
  item->style_ = style;
  item->action_ = std::move(action);
  return item;
}

std::shared_ptr<BarButtonItem> BarButtonItem::createWithImage(ImagePtr image, BarButtonItemStyle style,
                                                              TargetAction action) {
  auto item = std::shared_ptr<BarButtonItem>(new BarButtonItem);
  item->image_ = std::move(image);
  item->style_ = style;
  item->action_ = std::move(action);
  return item;
}

std::shared_ptr<BarButtonItem> BarButtonItem::createWithCustomView(std::shared_ptr<View> view) {
  auto item = std::shared_ptr<BarButtonItem>(new BarButtonItem);
  item->customView_ = std::move(view);
  return item;
}

std::shared_ptr<BarButtonItem> BarButtonItem::createWithSystemItem(BarButtonSystemItem system, TargetAction action) {
  auto item = std::shared_ptr<BarButtonItem>(new BarButtonItem);
  item->systemItem_ = system;
  item->title_ = systemTitle(system);
  // Only the done item gets the done style; the others, spaces included, are bordered.
  item->style_ = system == BarButtonSystemItem::done ? BarButtonItemStyle::done : BarButtonItemStyle::bordered;
  item->action_ = std::move(action);
  return item;
}

bool BarButtonItem::isSpace() const {
  // An unset systemItem_ equals neither value, so items from the other factories are not spaces.
  return systemItem_ == BarButtonSystemItem::fixedSpace || systemItem_ == BarButtonSystemItem::flexibleSpace;
}

void BarButtonItem::setTitle(std::string title) {
  title_ = std::move(title);
  changed();
}

void BarButtonItem::setImage(ImagePtr image) {
  image_ = std::move(image);
  changed();
}

void BarButtonItem::setStyle(BarButtonItemStyle style) {
  style_ = style;
  changed();
}

void BarButtonItem::setCustomView(std::shared_ptr<View> view) {
  customView_ = std::move(view);
  changed();
}

void BarButtonItem::setWidth(double width) {
  width_ = width;
  changed();
}

void BarButtonItem::setEnabled(bool enabled) {
  enabled_ = enabled;
  changed();
}

void BarButtonItem::setTintColor(std::optional<Color> color) {
  tintColor_ = std::move(color);
  changed();
}

// Passing nullopt removes the state's entry, so a later query reports it as unset rather than as
// empty attributes.
void BarButtonItem::setTitleTextAttributes(std::optional<TextAttributes> attributes, unsigned state) {
  if (attributes) {
    titleAttributes_[state] = *attributes;
  } else {
    titleAttributes_.erase(state);
  }
  changed();
}

// Looks up exactly this state; falling back to the normal state's attributes is left to the
// caller.
std::optional<TextAttributes> BarButtonItem::titleTextAttributesForState(unsigned state) const {
  auto it = titleAttributes_.find(state);
  if (it == titleAttributes_.end()) { return std::nullopt; }
  return it->second;
}

void BarButtonItem::press() {
  if (!enabled_) { return; }
  // An action counts as present when it has either a name or a callable.
  if (action_.action.empty() && !action_.call) { return; }
  // The action may drop the last outside reference to this item, for instance by replacing the
  // bar's items; this one keeps it alive until the call returns.
  auto keep = shared_from_this();
  sendTargetAction(action_, keep);
}

void BarButtonItem::changed() {
  // Runs on each setter call, even when the new value equals the old one.
  if (changed_) {
    auto handler = changed_;  // the handler may replace itself
    handler();
  }
}

}  // namespace ui
