#pragma once

#include "AppCore/BaseController.hpp"
#include "Platform/base/Value.hpp"
#include "Platform/ui/AlertView.hpp"
#include "Platform/ui/Label.hpp"
#include "Platform/ui/TableView.hpp"
#include "Shopping/RVNewOrderDetailCell.hpp"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class RVDealerDetailContact;

/// The order detail ("订单详情") of one or more of the user's orders, one section each:
/// the buyer above, each order's dealer, deposit, product and refund button, and below
/// "马上联系" (the dealer-contact sheet about the first order's dealer) and "礼包领取说明".
/// Flag 1 (after a payment) shows the "支付成功" banner. Loads once, when its view loads.
class RVNewOrderDetailCtr : public BaseController,
                            public ui::TableViewDataSource,
                            public ui::TableViewDelegate,
                            public ui::AlertViewDelegate,
                            public RVNewOrderDetailCellDelegate {
 public:
  static constexpr double kBarHeight = 35;
  static constexpr double kBannerHeaderHeight = 120;
  static constexpr double kPlainHeaderHeight = 85;
  static constexpr const char* kCellIdentifier = "RVOrderDetail";
  // The scene's way in ({"orders": ids, "flag": n}), before the view loads; the screens
  // of this library make it with initWithOrderArr.
  static constexpr const char* kInitMessage = "initWithOrderArr:with:";

  static std::shared_ptr<RVNewOrderDetailCtr> initWithOrderArr(std::vector<std::string> orderIdArr,
                                                               unsigned long orderDetailState);

  static constexpr base::ClassInfo kClass{"RVNewOrderDetailCtr", &BaseController::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  const std::vector<std::string>& orderIdArr() const { return orderIdArr_; }
  unsigned long orderDetailState() const { return orderDetailState_; }

  void viewDidLoad() override;
  void loadData();
  // "马上联系": after the binding check, nothing until a reply with an order arrived.
  void clickTalk();
  // "礼包领取说明": nothing.
  void clickGetGift() {}
  // Pops this screen when my orders lies below it; otherwise back past the screen that
  // opened it (the order confirmation) to the one before, or one screen when only two
  // are on the stack.
  void back();
  void clickHome();

  // The rows' requests.
  bool answersClickOrderRefundReqCallBack() const override { return true; }
  void clickOrderRefundReqCallBack(const base::Value& record) override;
  bool answersClickRefundDetailCallBack() const override { return true; }
  void clickRefundDetailCallBack(const base::Value& record) override;
  // The group-buy confirmation: asks for the login password, then confirms the order.
  void clickOrderSucCallBack(const base::Value& record);
  void clickedButtonAtIndex(ui::AlertView& alert, long index) override;

  int numberOfSectionsInTableView(ui::TableView& tableView) override;
  int numberOfRowsInSection(ui::TableView& tableView, int section) override;
  std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                           const ui::IndexPath& indexPath) override;
  bool answersHeightForRowAtIndexPath() const override { return true; }
  double heightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

  const base::Value& dataArr() const { return dataArr_; }
  const std::shared_ptr<ui::TableView>& tableView() const { return tableView_; }
  const std::shared_ptr<ui::Label>& userLabel() const { return userLabel_; }
  const std::shared_ptr<ui::Label>& phoneLabel() const { return phoneLabel_; }
  const std::optional<std::string>& distributorId() const { return distributorId_; }
  const std::string& distributorUserName() const { return distributorUserName_; }
  const std::string& distributorUserNamehx() const { return distributorUserNamehx_; }
  const std::shared_ptr<RVDealerDetailContact>& contact() const { return contact_; }
  const std::shared_ptr<ui::Button>& talkButton() const { return talkButton_; }
  const std::shared_ptr<ui::Button>& giftButton() const { return giftButton_; }

  // A list of mutable copies of the reply's records, in order.
  static base::Value handleArr(const base::Value& array);

 protected:
  RVNewOrderDetailCtr();

 private:
  void buildHeader();
  std::shared_ptr<ui::Button> barButton(double x, const char* image, const char* text, double labelWidth);
  void applyDetail(const base::Value& reply);
  // Writes the state into the shared record and redraws its section (the whole table when
  // the record is no longer one of the sections).
  void markRecord(const base::Value& record, const char* state);

  std::shared_ptr<ui::TableView> tableView_;
  base::Value dataArr_ = base::Value::array();
  std::vector<std::string> orderIdArr_;
  unsigned long orderDetailState_ = 0;
  base::Value sucMutDic_;
  std::shared_ptr<ui::Label> userLabel_;
  std::shared_ptr<ui::Label> phoneLabel_;
  std::string distributorUserName_;
  std::string distributorUserNamehx_;
  std::optional<std::string> distributorId_;
  std::shared_ptr<RVDealerDetailContact> contact_;
  std::shared_ptr<ui::Button> talkButton_;
  std::shared_ptr<ui::Button> giftButton_;
};
