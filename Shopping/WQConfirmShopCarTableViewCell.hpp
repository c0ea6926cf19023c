#pragma once

#include "Platform/base/Value.hpp"
#include "Platform/ui/TableView.hpp"
#include "Platform/ui/TableViewCell.hpp"
#include "Shopping/WQConfirmShopItemTableViewCell.hpp"

#include <memory>
#include <string>

/// One dealer group of the order confirmation: the dealer's name under a shop mark, then
/// one WQConfirmShopItemTableViewCell per line in a nested table that does not scroll.
class WQConfirmShopCarTableViewCell : public ui::TableViewCell,
                                      public ui::TableViewDataSource,
                                      public ui::TableViewDelegate {
 public:
  static constexpr const char* kLineReuseIdentifier = "WQConfirmShopCarTableViewCell";
  static constexpr double kHeaderHeight = 40;
  static constexpr double kFooterHeight = 10;

  static std::shared_ptr<WQConfirmShopCarTableViewCell> create(
      ui::TableViewCellStyle style, std::string reuseIdentifier,
      std::weak_ptr<RVConfirmShopItemTableViewCellDelegate> delegate = {});

  static constexpr base::ClassInfo kClass{"WQConfirmShopCarTableViewCell", &ui::TableViewCell::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  // Shows the group and reloads the lines; a null group does nothing.
  void loadCellData(const base::Value& group, const base::Value& status);
  // Every line as high as the first, plus the header and footer. A group without lines
  // is 50.
  static double cellHeight(const base::Value& group);

  void layoutSubviews() override;

  const base::Value& dicData() const { return dicData_; }
  const std::shared_ptr<ui::TableView>& tabView() const { return tabView_; }

  int numberOfRowsInSection(ui::TableView& tableView, int section) override;
  std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                           const ui::IndexPath& indexPath) override;
  bool answersHeightForRowAtIndexPath() const override { return true; }
  double heightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
  bool answersHeightForHeaderInSection() const override { return true; }
  double heightForHeaderInSection(ui::TableView& tableView, int section) override;
  bool answersHeightForFooterInSection() const override { return true; }
  double heightForFooterInSection(ui::TableView& tableView, int section) override;
  bool answersViewForHeaderInSection() const override { return true; }
  std::shared_ptr<ui::View> viewForHeaderInSection(ui::TableView& tableView, int section) override;
  void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

 protected:
  WQConfirmShopCarTableViewCell(ui::TableViewCellStyle style, std::string reuseIdentifier,
                                std::weak_ptr<RVConfirmShopItemTableViewCellDelegate> delegate);

 private:
  base::Value dicData_;
  base::Value dicStatus_;
  std::weak_ptr<RVConfirmShopItemTableViewCellDelegate> delegate_;
  std::shared_ptr<ui::TableView> tabView_;
};
