/*
 * Holds what one controller puts in the navigation bar and tells the bar when it changes. The
 * setters here store the new value and then call changed(), which runs the one handler the bar has
 * set, if there is one. The handler gets no arguments, so it has to read the item's getters to
 * learn the new state.
 */
#include "Platform/ui/NavigationItem.hpp"

#include "Platform/ui/View.hpp"

namespace ui {

std::shared_ptr<NavigationItem> NavigationItem::create(std::string title) {
  auto item = std::shared_ptr<NavigationItem>(new NavigationItem);
  // Written directly rather than through setTitle(), as a new item has no handler to call yet.
  item->title_ = std::move(title);
  return item;
}

void NavigationItem::setTitle(std::string title) {
  title_ = std::move(title);
  changed();
}

void NavigationItem::setTitleView(std::shared_ptr<View> view) {
  titleView_ = std::move(view);
  changed();
}

std::shared_ptr<BarButtonItem> NavigationItem::leftBarButtonItem() const {
  return left_.empty() ? nullptr : left_.front();
}

void NavigationItem::setLeftBarButtonItem(std::shared_ptr<BarButtonItem> item, bool animated) {
  std::vector<std::shared_ptr<BarButtonItem>> items;
  if (item) { items.push_back(std::move(item)); }
  setLeftBarButtonItems(std::move(items), animated);
}

void NavigationItem::setLeftBarButtonItems(std::vector<std::shared_ptr<BarButtonItem>> items, bool animated) {
  left_ = std::move(items);
  // Stored before changed() runs, so that the handler already reads the right value from
  // lastChangeAnimated().
  lastAnimated_ = animated;
  changed();
}

std::shared_ptr<BarButtonItem> NavigationItem::rightBarButtonItem() const {
  return right_.empty() ? nullptr : right_.front();
}

void NavigationItem::setRightBarButtonItem(std::shared_ptr<BarButtonItem> item, bool animated) {
  std::vector<std::shared_ptr<BarButtonItem>> items;
  if (item) { items.push_back(std::move(item)); }
  setRightBarButtonItems(std::move(items), animated);
}

void NavigationItem::setRightBarButtonItems(std::vector<std::shared_ptr<BarButtonItem>> items, bool animated) {
  right_ = std::move(items);
  lastAnimated_ = animated;
  changed();
}

void NavigationItem::setBackBarButtonItem(std::shared_ptr<BarButtonItem> item) {
  // Leaves lastAnimated_ alone, so a handler run from here still reads the flag of an earlier
  // change.
  back_ = std::move(item);
  changed();
}

void NavigationItem::setHidesBackButton(bool hides, bool animated) {
  hidesBackButton_ = hides;
  lastAnimated_ = animated;
  changed();
}

void NavigationItem::setLeftItemsSupplementBackButton(bool supplement) {
  supplementBack_ = supplement;
  changed();
}

void NavigationItem::changed() {
  if (changed_) {
    auto handler = changed_;  // the handler may replace itself
    handler();
  }
}

}  // namespace ui
