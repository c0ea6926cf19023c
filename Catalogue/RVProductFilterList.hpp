#pragma once

#include "Platform/base/Value.hpp"
#include "Platform/ui/TableView.hpp"
#include "Platform/ui/View.hpp"

#include <functional>
#include <memory>
#include <string>

/// The car-type drop-down of a dealer's product list: a list that slides in from the
/// right over the screen, leaving its left 180 points clear (the darkened list shows
/// through). Each opening asks the server for the dealer's car types; a chosen type is
/// handed to selectFilterB once the list has slid out.
class RVProductFilterList : public ui::View, public ui::TableViewDataSource, public ui::TableViewDelegate {
 public:
  static constexpr double kSlideSeconds = 0.5;
  static constexpr double kClearWidth = 180;
  using SelectFilterBlock = std::function<void(const std::string& carTypeId)>;

  // initWithDistrId:andReq: — starts just right of the screen.
  static std::shared_ptr<RVProductFilterList> create(base::Value disId, base::Value req);

  static constexpr base::ClassInfo kClass{"RVProductFilterList", &ui::View::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  // Set before show.
  void setSelectFilterB(SelectFilterBlock block) { selectFilterB_ = std::move(block); }
  // Slides in and (unless isReload) loads the car types under a spinner in the key window.
  void show();
  // Slides out without a choice; the view stays in its superview, off screen.
  void hide();

  bool isReload() const { return isReload_; }
  void setIsReload(bool reload) { isReload_ = reload; }
  const base::Value& dataArr() const { return dataArr_; }
  const std::shared_ptr<ui::TableView>& table() const { return table_; }

  int numberOfRowsInSection(ui::TableView& tableView, int section) override;
  std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                           const ui::IndexPath& indexPath) override;
  void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

 protected:
  RVProductFilterList(base::Value disId, base::Value req);

 private:
  void slide(double x, std::function<void(bool)> completion);
  void loadCarTypes();

  base::Value disId_;
  base::Value req_;
  base::Value dataArr_ = base::Value::array();
  std::shared_ptr<ui::TableView> table_;
  SelectFilterBlock selectFilterB_;
  bool isReload_ = false;
};
