#pragma once

#include "Platform/ui/BarButtonItem.hpp"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ui {

class View;

/// What a controller shows in the navigation bar while it is on top: a title or a title
/// view, left and right bar button items (the first of each list sits at the bar's edge),
/// and the back item that the bar shows for it while a controller above it is on top.
/// Every controller has one. Changes show at once in the bar that shows the item.
class NavigationItem : public std::enable_shared_from_this<NavigationItem> {
 public:
  static std::shared_ptr<NavigationItem> create(std::string title = "");

  const std::string& title() const { return title_; }
  void setTitle(std::string title);
  // Replaces the title in the bar; null shows the title again.
  const std::shared_ptr<View>& titleView() const { return titleView_; }
  void setTitleView(std::shared_ptr<View> view);
  const std::string& prompt() const { return prompt_; }
  void setPrompt(std::string prompt) { prompt_ = std::move(prompt); }

  // The first item of the list, or null; setting null empties the list.
  std::shared_ptr<BarButtonItem> leftBarButtonItem() const;
  void setLeftBarButtonItem(std::shared_ptr<BarButtonItem> item, bool animated = false);
  const std::vector<std::shared_ptr<BarButtonItem>>& leftBarButtonItems() const { return left_; }
  void setLeftBarButtonItems(std::vector<std::shared_ptr<BarButtonItem>> items, bool animated = false);
  std::shared_ptr<BarButtonItem> rightBarButtonItem() const;
  void setRightBarButtonItem(std::shared_ptr<BarButtonItem> item, bool animated = false);
  const std::vector<std::shared_ptr<BarButtonItem>>& rightBarButtonItems() const { return right_; }
  void setRightBarButtonItems(std::vector<std::shared_ptr<BarButtonItem>> items, bool animated = false);

  // The item the bar shows as the back button while this item is just below the top
  // (its title; else this item's title; else "返回").
  const std::shared_ptr<BarButtonItem>& backBarButtonItem() const { return back_; }
  void setBackBarButtonItem(std::shared_ptr<BarButtonItem> item);
  bool hidesBackButton() const { return hidesBackButton_; }
  void setHidesBackButton(bool hides, bool animated = false);
  // With left items, the back button shows too only when this is set.
  bool leftItemsSupplementBackButton() const { return supplementBack_; }
  void setLeftItemsSupplementBackButton(bool supplement);

  // The animated flag of the last change of items.
  bool lastChangeAnimated() const { return lastAnimated_; }

  // The bar showing the item rebuilds its views through this when the item changes.
  void setChangeHandler(std::function<void()> handler) { changed_ = std::move(handler); }

 private:
  NavigationItem() = default;
  void changed();

  std::string title_;
  std::shared_ptr<View> titleView_;
  std::string prompt_;
  std::vector<std::shared_ptr<BarButtonItem>> left_;
  std::vector<std::shared_ptr<BarButtonItem>> right_;
  std::shared_ptr<BarButtonItem> back_;
  bool hidesBackButton_ = false;
  bool supplementBack_ = false;
  bool lastAnimated_ = false;
  std::function<void()> changed_;
};

}  // namespace ui
