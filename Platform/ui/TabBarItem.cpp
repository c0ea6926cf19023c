/*
 * Holds what one tab shows and reports edits through a callback. The create functions fill a new
 * item silently, since no handler can be installed yet; after that each setter here stores its
 * value and ends in changed(), which runs the single installed handler. Values are not compared
 * first, so setting an equal one notifies too.
 */
#include "Platform/ui/TabBarItem.hpp"

namespace ui {

std::shared_ptr<TabBarItem> TabBarItem::create(std::string title, ImagePtr image, ImagePtr selectedImage) {
  auto item = std::shared_ptr<TabBarItem>(new TabBarItem);
  item->title_ = std::move(title);
  item->image_ = std::move(image);
  item->selectedImage_ = std::move(selectedImage);
  return item;
}

std::shared_ptr<TabBarItem> TabBarItem::createWithTag(std::string title, ImagePtr image, int tag) {
  auto item = create(std::move(title), std::move(image));
  item->tag_ = tag;
  return item;
}

void TabBarItem::setTitle(std::string title) {
  title_ = std::move(title);
  changed();
}

void TabBarItem::setImage(ImagePtr image) {
  image_ = std::move(image);
  changed();
}

void TabBarItem::setSelectedImage(ImagePtr image) {
  selectedImage_ = std::move(image);
  changed();
}

void TabBarItem::setBadgeValue(std::optional<std::string> value) {
  badgeValue_ = std::move(value);
  changed();
}

void TabBarItem::setEnabled(bool enabled) {
  enabled_ = enabled;
  changed();
}

void TabBarItem::setTitleTextAttributes(std::optional<TextAttributes> attributes, unsigned state) {
  if (attributes) {
    titleAttributes_[state] = *attributes;
  } else {
    titleAttributes_.erase(state);
  }
  changed();
}

std::optional<TextAttributes> TabBarItem::titleTextAttributesForState(unsigned state) const {
  // The state is matched as a whole number: a combination finds only attributes stored under that
  // same combination.
  auto it = titleAttributes_.find(state);
  if (it == titleAttributes_.end()) { return std::nullopt; }
  return it->second;
}

void TabBarItem::setTitlePositionAdjustment(Offset offset) {
  titleOffset_ = offset;
  changed();
}

void TabBarItem::setImageInsets(EdgeInsets insets) {
  imageInsets_ = insets;
  changed();
}

void TabBarItem::changed() {
  if (changed_) {
    // Without the copy, a handler that calls setChangeHandler() would destroy its own captures
    // while still running.
    auto handler = changed_;  // the handler may replace itself
    handler();
  }
}

}  // namespace ui
