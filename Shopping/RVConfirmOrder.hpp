#pragma once

#include "AppCore/BaseController.hpp"
#include "Platform/base/Value.hpp"
#include "Platform/kit/ChoiceSheet.hpp"
#include "Platform/ui/Button.hpp"
#include "Platform/ui/Label.hpp"
#include "Platform/ui/TableView.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>

/// The order confirmation, last screen of every purchase: the lines to buy grouped by
/// dealer, the buyer's contact line and the total. "结算" has the server generate the
/// orders (once per screen), the sheet "请选择支付方式" fetches the signed order string
/// for their ids and hands it to the payment service; a paid result ("resultStatus" 9000)
/// runs the caller's block and opens the order detail of the paid orders. Lines that
/// already carry their "ordersid" (a waiting order from my orders) are paid as they are,
/// without a generation. The total is worked out here from the lines, whatever the road
/// in, so that it is the amount the payment charges (every unit of every line) in the
/// cart's format. Other subsystems reach it through openers().confirmOrder; the automation
/// channel's scene answers "setIsFromProduct:" and "initWithArrData:andPrice:initWithBlock:"
/// ({"arrData"}).
class RVConfirmOrder : public BaseController,
                       public ui::TableViewDataSource,
                       public ui::TableViewDelegate,
                       public ui::ChoiceSheetDelegate {
 public:
  using Block = std::function<void()>;

  static constexpr const char* kReuseIdentifier = "RVConfirmOrder";
  static constexpr const char* kPaymentScheme = "veloTrix";
  static constexpr const char* kSheetTitle = "请选择支付方式";
  static constexpr const char* kAlipayTitle = "支付宝支付";
  static constexpr double kBottomBarHeight = 50;

  // `arrData`: list of ShopGroupRecord; `block` runs once per successful payment, before
  // the order detail opens (may be empty).
  static std::shared_ptr<RVConfirmOrder> initWithArrData(base::Value arrData, Block block);
  // "合计：¥%.2f" of Σ units × "intention" over every line of every group, the units being
  // the line's "amount" or, for an order of my orders, its "mounts".
  static std::string totalText(const base::Value& arrData);

  static constexpr base::ClassInfo kClass{"RVConfirmOrder", &BaseController::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  void viewDidLoad() override;
  void UIInit();

  // "结算". A settle while the generation is on its way does nothing.
  void calAction();
  // The payment service's answer: 9000 (number or text) is paid, anything else failed.
  void paymentFinished(const base::Value& result);
  // "type" of the generation: 0 on the cart tab or when opened by a cart, else 1.
  int buyType() const;

  void setIsFromProduct(bool isFromProduct) { isFromProduct_ = isFromProduct; }
  bool isFromProduct() const { return isFromProduct_; }
  const base::Value& arrData() const { return arrData_; }
  // The total shown (totalText of the groups).
  const std::string& price() const { return price_; }
  // The ids to pay; unset until generated (or collected from the lines).
  const std::optional<base::Value>& orderIdArr() const { return orderIdArr_; }
  bool isGernegateOrder() const { return isGernegateOrder_; }
  const std::shared_ptr<ui::TableView>& tabShop() const { return tabShop_; }
  const std::shared_ptr<ui::Label>& priceLbl() const { return priceLbl_; }
  const std::shared_ptr<ui::Button>& settleBt() const { return settleBt_; }

  // Table.
  int numberOfRowsInSection(ui::TableView& tableView, int section) override;
  std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                           const ui::IndexPath& indexPath) override;
  bool answersHeightForRowAtIndexPath() const override { return true; }
  double heightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
  void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
  // Payment sheet: 0 is "支付宝支付"; the cancel button keeps the ids.
  void clickedButtonAtIndex(ui::ChoiceSheet& sheet, long index) override;

 protected:
  RVConfirmOrder();

 private:
  void ordersGenerated(const base::Value& reply);
  void payUrlReceived(const base::Value& reply);
  // The ids of the first group's lines when every one carries "ordersid"; none otherwise.
  std::optional<base::Value> existingOrderIds() const;
  void generateOrders();
  void showPaySheet();
  void payWithAlipay();
  void showPaidAlert();

  base::Value arrData_ = base::Value::array();
  std::string price_;
  Block fBlock_;
  bool isFromProduct_ = false;
  std::optional<base::Value> orderIdArr_;
  bool isGernegateOrder_ = false;
  // A request of each kind at a time: two quick taps made two sets of orders.
  bool generating_ = false;
  bool fetchingPayUrl_ = false;
  std::shared_ptr<ui::TableView> tabShop_;
  std::shared_ptr<ui::Label> priceLbl_;
  std::shared_ptr<ui::Button> settleBt_;
};
