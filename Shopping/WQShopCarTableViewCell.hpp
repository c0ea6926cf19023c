#pragma once

#include "Platform/base/Value.hpp"
#include "Platform/ui/TableView.hpp"
#include "Platform/ui/TableViewCell.hpp"
#include "Shopping/WQShopItemTableViewCell.hpp"

#include <memory>
#include <string>

/// What a dealer group's cell reports to the cart.
class WQShopCarDelegate {
 public:
  virtual ~WQShopCarDelegate() = default;
  // A group or line flag, an edit mode or a quantity changed; `statuses` is the cart's
  // status dictionary.
  virtual void resetStatuCallBack(base::Value statuses) = 0;
  // A line's delete picture was tapped.
  virtual void deleteStatuCallBack(const base::Value& group, const base::Value& line) = 0;
};

/// One dealer group of the cart: a header with the group's selection, the shop's name
/// and the edit switch ("编辑" / "完成"), over a non-scrolling table of its lines. A line
/// tap opens the product detail.
class WQShopCarTableViewCell : public ui::TableViewCell,
                               public ui::TableViewDataSource,
                               public ui::TableViewDelegate,
                               public WQShopItemDelegate {
 public:
  static constexpr double kHeaderHeight = 30;
  static constexpr double kFooterHeight = 10;
  static constexpr const char* kLineReuseIdentifier = "WQShopCarTableViewCell";

  static std::shared_ptr<WQShopCarTableViewCell> create(const std::string& reuseIdentifier,
                                                        std::weak_ptr<WQShopCarDelegate> delegate);

  static constexpr base::ClassInfo kClass{"WQShopCarTableViewCell", &ui::TableViewCell::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  // Lines × the first line's height + header and footer.
  static double cellHeight(const base::Value& group);

  // Keeps the group and the cart's statuses and reloads the lines; nothing for a missing
  // group.
  void loadCellData(base::Value group, base::Value statuses);

  // The group's "isSel" and "edit".
  std::string strShopSel() const;
  std::string strShopEdit() const;
  // The header's select control: the group and all its lines take the flipped group flag.
  void selectAction();
  // The header's "编辑" / "完成".
  void operatorAction();

  void shopItemCallBack(base::Value statuses) override;
  void productDeleteCallBack(const base::Value& group, const base::Value& line) override;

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
  explicit WQShopCarTableViewCell(const std::string& reuseIdentifier);

 private:
  void build();
  base::Value lines() const;
  base::Value groupStatus() const;
  void report();

  base::Value dicData_;
  base::Value dicStatus_;
  std::weak_ptr<WQShopCarDelegate> delegate_;
  std::shared_ptr<ui::TableView> tabView_;
};
