#pragma once

#include "AppCore/BaseController.hpp"
#include "Platform/base/Value.hpp"
#include "Platform/ui/Button.hpp"
#include "Platform/ui/ImageView.hpp"
#include "Platform/ui/Label.hpp"
#include "Platform/ui/ScrollView.hpp"
#include "Platform/ui/TableView.hpp"
#include "Platform/ui/TextField.hpp"

#include <functional>
#include <memory>

/// The refund request ("申请退款") of a paid order (an OrderRecord, shared with the
/// opener): how many units, the amount, the Alipay or WeChat account and one of six
/// reasons. `handleBlock` runs once the server accepted the request; the form then
/// leaves a second later. One request at a time.
class RVRefundReqCtr : public BaseController, public ui::TableViewDataSource, public ui::TableViewDelegate {
 public:
  using Handle = std::function<void()>;
  static constexpr double kCloseDelaySeconds = 1;
  static constexpr const char* kReasonCellIdentifier = "reasonCellIdentifier";

  static std::shared_ptr<RVRefundReqCtr> initWithData(base::Value record, Handle handleBlock);

  static constexpr base::ClassInfo kClass{"RVRefundReqCtr", &BaseController::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  const base::Value& dict() const { return dict_; }

  void viewDidLoad() override;
  void UIInit();
  void loadCellData(const base::Value& record);
  // "-" and "+": the count stays within 1 … the units bought.
  void numAction(const std::shared_ptr<base::Object>& sender);
  // Tapping either method selects it, or the other one when it was selected.
  void clickAliPay(const std::shared_ptr<base::Object>& sender);
  void clickWechatPay(const std::shared_ptr<base::Object>& sender);
  bool checkData();
  void refundReq();

  int numberOfRowsInSection(ui::TableView& tableView, int section) override;
  std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                           const ui::IndexPath& indexPath) override;
  void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
  // The keyboard goes when the form scrolls.
  void scrollViewDidScroll(ui::ScrollView& scrollView) override;

  const std::shared_ptr<ui::ScrollView>& mainScrollView() const { return mainScrollView_; }
  const std::shared_ptr<ui::Label>& lblNum() const { return lblNum_; }
  const std::shared_ptr<ui::Label>& refundMoney() const { return refundMoney_; }
  const std::shared_ptr<ui::Button>& btnLeft() const { return btnLeft_; }
  const std::shared_ptr<ui::Button>& btnRight() const { return btnRight_; }
  const std::shared_ptr<ui::Button>& alipayBt() const { return alipayBt_; }
  const std::shared_ptr<ui::Button>& wechatpayBt() const { return wechatpayBt_; }
  const std::shared_ptr<ui::TextField>& alipayField() const { return alipayField_; }
  const std::shared_ptr<ui::TextField>& wechatField() const { return wechatField_; }
  const std::shared_ptr<ui::TableView>& reasonTable() const { return reasonTable_; }
  const std::shared_ptr<ui::Button>& submitButton() const { return submitButton_; }
  const std::shared_ptr<ui::Label>& orderTime() const { return orderTime_; }
  const std::shared_ptr<ui::View>& contentV() const { return contentV_; }
  const base::Value& reasonArr() const { return reasonArr_; }

 protected:
  RVRefundReqCtr();

 private:
  void selectMethod(bool alipay);

  std::shared_ptr<ui::ScrollView> mainScrollView_;
  base::Value dict_;
  std::shared_ptr<ui::Label> distributorName_;
  std::shared_ptr<ui::Label> productName_;
  std::shared_ptr<ui::Label> productCount_;
  std::shared_ptr<ui::ImageView> carImg_;
  std::shared_ptr<ui::View> contentV_;
  std::shared_ptr<ui::Label> intention_;
  std::shared_ptr<ui::Label> orderNum_;
  std::shared_ptr<ui::Label> orderTime_;
  std::shared_ptr<ui::Button> btnLeft_;
  std::shared_ptr<ui::Button> btnRight_;
  std::shared_ptr<ui::Label> lblNum_;
  std::shared_ptr<ui::Label> refundMoney_;
  std::shared_ptr<ui::Button> alipayBt_;
  std::shared_ptr<ui::Button> wechatpayBt_;
  std::shared_ptr<ui::TextField> alipayField_;
  std::shared_ptr<ui::TextField> wechatField_;
  std::shared_ptr<ui::TableView> reasonTable_;
  std::shared_ptr<ui::Button> submitButton_;
  base::Value reasonArr_ = base::Value::array();
  Handle handleBlock_;
  bool sending_ = false;
};
