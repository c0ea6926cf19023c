#pragma once

#include "Platform/base/Value.hpp"
#include "Platform/ui/Button.hpp"
#include "Platform/ui/ImageView.hpp"
#include "Platform/ui/Label.hpp"
#include "Platform/ui/TableViewCell.hpp"

#include <memory>
#include <string>

/// What an order row asks of its list. Each request carries the row's OrderRecord (the
/// list's own object). A row sends a request only when answersRequest says so, so a
/// list may leave a request unanswered.
class RVOrderListCellDelegate {
 public:
  enum class Request {
    kCancel,          // left button, awaiting payment
    kPay,             // right button, awaiting payment
    kOrderDetail,     // right button, every other state
    kOrderRefundReq,  // left button, paid
    kOrderSuc,        // group-buy confirmation; no row sends it
    kRefundDetail,    // left button, refund requested or refunded
    kComment,         // left button, completed
  };

  virtual ~RVOrderListCellDelegate() = default;
  virtual bool answersRequest(Request request) const = 0;

  virtual void clickCancelCallBack(const base::Value& /*record*/) {}
  virtual void clickPayCallBack(const base::Value& /*record*/) {}
  virtual void clickOrderDetailCallBack(const base::Value& /*record*/) {}
  virtual void clickOrderRefundReqCallBack(const base::Value& /*record*/) {}
  virtual void clickOrderSucCallBack(const base::Value& /*record*/) {}
  virtual void clickRefundDetailCallBack(const base::Value& /*record*/) {}
  virtual void clickCommentCallBack(const base::Value& /*record*/) {}
};

/// One order of a my-orders page, 190 points of a 200-point row: the shop and the state
/// text in a white header, the product's name, count, picture, parameters and unit
/// deposit in a grey body, the total and up to two action buttons in a white footer.
/// The buttons and the request a tap sends follow the record's "state" read at tap time.
class RVOrderListCell : public ui::TableViewCell {
 public:
  static constexpr const char* kReuseIdentifier = "RVOrderDetail";
  static constexpr double kRowHeight = 200;

  static std::shared_ptr<RVOrderListCell> create(ui::TableViewCellStyle style, std::string reuseIdentifier,
                                                 std::weak_ptr<RVOrderListCellDelegate> delegate,
                                                 unsigned long orderState);

  static constexpr base::ClassInfo kClass{"RVOrderListCell", &ui::TableViewCell::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  // Shows the record (kept by reference); a reused row drops everything of its earlier order.
  void loadCellData(const base::Value& record);
  void clickLeft();
  void clickRight();

  // The filter of the page that made the row.
  unsigned long myOrderstate() const { return myOrderstate_; }
  std::shared_ptr<RVOrderListCellDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<RVOrderListCellDelegate> delegate) { delegate_ = std::move(delegate); }
  const base::Value& dict() const { return dict_; }
  const std::shared_ptr<ui::Label>& distributorName() const { return distributorName_; }
  const std::shared_ptr<ui::Label>& orderStateLabel() const { return orderStateLabel_; }
  const std::shared_ptr<ui::Label>& productName() const { return productName_; }
  const std::shared_ptr<ui::Label>& productCount() const { return productCount_; }
  const std::shared_ptr<ui::ImageView>& carImg() const { return carImg_; }
  const std::shared_ptr<ui::View>& contentV() const { return contentV_; }
  const std::shared_ptr<ui::Label>& intention() const { return intention_; }
  const std::shared_ptr<ui::Label>& totalMoney() const { return totalMoney_; }
  const std::shared_ptr<ui::Button>& leftBt() const { return leftBt_; }
  const std::shared_ptr<ui::Button>& rightBt() const { return rightBt_; }

 protected:
  RVOrderListCell(ui::TableViewCellStyle style, std::string reuseIdentifier);

 private:
  void layOut();
  void fillParams();
  void fillButtons();
  void send(RVOrderListCellDelegate::Request request);

  unsigned long myOrderstate_ = 0;
  std::weak_ptr<RVOrderListCellDelegate> delegate_;
  base::Value dict_;
  std::shared_ptr<ui::Label> distributorName_;
  std::shared_ptr<ui::Label> orderStateLabel_;
  std::shared_ptr<ui::Label> productName_;
  std::shared_ptr<ui::Label> productCount_;
  std::shared_ptr<ui::ImageView> carImg_;
  std::shared_ptr<ui::View> contentV_;
  std::shared_ptr<ui::Label> intention_;
  std::shared_ptr<ui::Label> totalMoney_;
  std::shared_ptr<ui::Button> leftBt_;
  std::shared_ptr<ui::Button> rightBt_;
};
