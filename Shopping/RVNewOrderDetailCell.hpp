#pragma once

#include "Platform/base/Value.hpp"
#include "Platform/ui/Button.hpp"
#include "Platform/ui/ImageView.hpp"
#include "Platform/ui/Label.hpp"
#include "Platform/ui/TableViewCell.hpp"

#include <memory>
#include <string>

/// What an order-detail row asks of its list. Each request is optional: the row sends it
/// only when the delegate says it answers it.
class RVNewOrderDetailCellDelegate {
 public:
  virtual ~RVNewOrderDetailCellDelegate() = default;
  virtual bool answersClickOrderRefundReqCallBack() const { return false; }
  virtual void clickOrderRefundReqCallBack(const base::Value& /*record*/) {}
  virtual bool answersClickRefundDetailCallBack() const { return false; }
  virtual void clickRefundDetailCallBack(const base::Value& /*record*/) {}
  virtual bool answersClickCommentCallBack() const { return false; }
  virtual void clickCommentCallBack(const base::Value& /*record*/) {}
};

/// One order of the order detail: the dealer, the group-buy information, the order and
/// the product with its deposit, total and the refund button. It shows the list's record
/// object itself, so a state changed in place shows at the next fill.
class RVNewOrderDetailCell : public ui::TableViewCell {
 public:
  static constexpr double kHeight = 462;

  static std::shared_ptr<RVNewOrderDetailCell> create(ui::TableViewCellStyle style, std::string reuseIdentifier,
                                                      std::weak_ptr<RVNewOrderDetailCellDelegate> delegate,
                                                      unsigned long orderState);

  static constexpr base::ClassInfo kClass{"RVNewOrderDetailCell", &ui::TableViewCell::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  // Fills the row from the record (kept by reference). Absent values show as "".
  void loadCellData(const base::Value& record);
  // The row button: by the record's "state", 1 asks for the refund form, 2 and 3 for the
  // refund detail, 4 for the comment; others nothing.
  void clickLeft();
  // The group-buy pop-up, when the record has promotions and discounts and the pop-up is
  // available; otherwise nothing.
  void clickBuyInfo();

  unsigned long myOrderstate() const { return myOrderstate_; }
  const base::Value& dict() const { return dict_; }
  const std::shared_ptr<ui::Label>& distributorName() const { return distributorName_; }
  const std::shared_ptr<ui::Label>& distributorAddress() const { return distributorAddress_; }
  const std::shared_ptr<ui::Label>& distributorcheifName() const { return distributorcheifName_; }
  const std::shared_ptr<ui::Label>& distributorPhone() const { return distributorPhone_; }
  const std::shared_ptr<ui::Label>& orderIntention() const { return orderIntention_; }
  const std::shared_ptr<ui::Label>& orderNum() const { return orderNum_; }
  const std::shared_ptr<ui::Label>& orderTime() const { return orderTime_; }
  const std::shared_ptr<ui::Label>& productName() const { return productName_; }
  const std::shared_ptr<ui::Label>& productCount() const { return productCount_; }
  const std::shared_ptr<ui::ImageView>& carImg() const { return carImg_; }
  const std::shared_ptr<ui::View>& contentV() const { return contentV_; }
  const std::shared_ptr<ui::Label>& intention() const { return intention_; }
  const std::shared_ptr<ui::Label>& totalMoney() const { return totalMoney_; }
  const std::shared_ptr<ui::Button>& leftBt() const { return leftBt_; }
  const std::shared_ptr<ui::View>& buyInfoBlock() const { return buyInfoBlock_; }

 protected:
  RVNewOrderDetailCell(ui::TableViewCellStyle style, std::string reuseIdentifier);

 private:
  void build();

  unsigned long myOrderstate_ = 0;
  std::weak_ptr<RVNewOrderDetailCellDelegate> delegate_;
  base::Value dict_;
  std::shared_ptr<ui::Label> distributorName_;
  std::shared_ptr<ui::Label> distributorAddress_;
  std::shared_ptr<ui::Label> distributorcheifName_;
  std::shared_ptr<ui::Label> distributorPhone_;
  std::shared_ptr<ui::Label> cuInfoLabel_;
  std::shared_ptr<ui::Label> huiInfoLabel_;
  std::shared_ptr<ui::Label> orderIntention_;
  std::shared_ptr<ui::Label> orderNum_;
  std::shared_ptr<ui::Label> orderTime_;
  std::shared_ptr<ui::Label> productName_;
  std::shared_ptr<ui::Label> productCount_;
  std::shared_ptr<ui::ImageView> carImg_;
  std::shared_ptr<ui::View> contentV_;
  std::shared_ptr<ui::Label> intention_;
  std::shared_ptr<ui::Label> totalMoney_;
  std::shared_ptr<ui::Button> leftBt_;
  std::shared_ptr<ui::View> buyInfoBlock_;
};
