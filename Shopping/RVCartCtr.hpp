#pragma once

#include "AppCore/BaseController.hpp"
#include "Platform/base/Value.hpp"
#include "Platform/ui/Button.hpp"
#include "Platform/ui/Label.hpp"
#include "Platform/ui/TableView.hpp"
#include "Shopping/WQShopCarTableViewCell.hpp"

#include <cstdint>
#include <memory>
#include <string>

class WQButton;

/// The cart: the user's lines grouped by dealer, reloaded from the server at every
/// appearance. Selections, edit modes and quantities live only here (in dicStats) until
/// the next load; the settle button hands the selected lines to the order confirmation.
/// The root of the cart tab, and pushed by the product detail (openers().cartFromProduct).
class RVCartCtr : public BaseController,
                  public ui::TableViewDataSource,
                  public ui::TableViewDelegate,
                  public WQShopCarDelegate {
 public:
  static constexpr const char* kReuseIdentifier = "RVCartCtr";
  static constexpr double kBottomBarHeight = 40;

  static std::shared_ptr<RVCartCtr> create();

  static constexpr base::ClassInfo kClass{"RVCartCtr", &BaseController::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  // Pushed from a product detail: no tab bar below, and the confirmation is told so.
  // Set before the view loads (also as the message "setIsFromProduct:").
  void setIsFromProduct(bool isFromProduct) { isFromProduct_ = isFromProduct; }
  bool isFromProduct() const { return isFromProduct_; }

  void viewDidLoad() override;
  // Every appearance reloads the cart and so clears selections, edit modes and local
  // quantities (the select-all control keeps its state).
  void viewWillAppear(bool animated) override;

  void UIInit();
  // A failure keeps what was shown.
  void loadData();
  // "合计：¥%.2f" of Σ deposit × local quantity over the selected lines.
  void reCalPrice();
  void clickSelectAll();
  // Settle: needs a bound phone and a selected line; pushes the confirmation with the
  // selected lines grouped by dealer, in cart order.
  void calAction();

  void resetStatuCallBack(base::Value statuses) override;
  // Deletes the line at the server, then here. A reply for a group that a reload has
  // removed meanwhile only redraws.
  void deleteStatuCallBack(const base::Value& group, const base::Value& line) override;

  const base::Value& arrData() const { return arrData_; }
  const base::Value& dicStats() const { return dicStats_; }
  bool isAllSelect() const { return isAllSelect_; }
  const std::shared_ptr<ui::Label>& priceLbl() const { return priceLbl_; }
  const std::shared_ptr<ui::TableView>& tabShop() const { return tabShop_; }
  const std::shared_ptr<WQButton>& yBtn() const { return yBtn_; }
  const std::shared_ptr<ui::Button>& settleBtn() const { return settleBtn_; }
  const std::shared_ptr<ui::View>& bottomBar() const { return bottomBar_; }

  int numberOfRowsInSection(ui::TableView& tableView, int section) override;
  std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                           const ui::IndexPath& indexPath) override;
  bool answersHeightForRowAtIndexPath() const override { return true; }
  double heightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
  void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

 protected:
  RVCartCtr();

 private:
  void applyCart(const base::Value& data);
  void removeLine(const base::Value& group, const base::Value& line);
  void setAllFlags(const char* flag);
  bool hasSelectedLine() const;
  base::Value settleInput() const;

  bool isFromProduct_ = false;
  bool isAllSelect_ = false;
  base::Value arrData_ = base::Value::array();
  base::Value dicStats_ = base::Value::dictionary();
  std::shared_ptr<ui::TableView> tabShop_;
  std::shared_ptr<ui::View> bottomBar_;
  std::shared_ptr<WQButton> yBtn_;
  std::shared_ptr<ui::Button> settleBtn_;
  std::shared_ptr<ui::Label> priceLbl_;
};
