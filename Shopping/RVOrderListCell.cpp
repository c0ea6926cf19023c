/*
 * Builds and fills one row of an order list and turns its two buttons into requests to the list.
 * create lays out the fixed views once; loadCellData may then run many times as the row is reused,
 * and it stores the record in dict_ before any view is filled from it. The button titles and the
 * request behind a tap are both worked out from that stored record's state, in separate switches
 * that have to agree. A tap goes from clickLeft or clickRight through send, the one place that
 * talks to the delegate.
 */
#include "Shopping/RVOrderListCell.hpp"

#include "AppCore/ParamPair.hpp"
#include "Platform/kit/ImageLoader.hpp"
#include "Platform/ui/AttributedString.hpp"
#include "Platform/ui/Font.hpp"
#include "Platform/ui/Image.hpp"
#include "Platform/ui/Screen.hpp"
#include "Shopping/Money.hpp"
#include "Shopping/OrderProductBox.hpp"
#include "Shopping/OrderRecord.hpp"
#include "Widgets/ProductParamBox.hpp"
#include "Widgets/UIButton+WQFramework.hpp"
#include "Widgets/UIColor+WQFramework.hpp"
#include "Widgets/UILabel+WQFramework.hpp"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// Used for both header and footer: 35 + 120 + 35 = 190, so the last 10 points of kRowHeight stay
// grey and separate one order from the next.
constexpr double kOrderCellStripHeight = 35;
constexpr double kOrderCellBodyHeight = 120;

ui::Color orderCellGrey() {
  return ui::Color::fromRGB(239, 239, 239);
}

std::shared_ptr<ui::Label> orderCellLabel(const ui::Rect& frame, const ui::Color& color, double size,
                                          ui::TextAlignment alignment) {
  return WQFramework::createWithFrame(frame, "", color, ui::Font::system(size), alignment);
}

}  // namespace

// The constructor is protected, so rows come from here, and layOut runs only once the shared_ptr
// exists because it calls shared_from_this; calling it from the constructor would fail.
std::shared_ptr<RVOrderListCell> RVOrderListCell::create(ui::TableViewCellStyle style, std::string reuseIdentifier,
                                                         std::weak_ptr<RVOrderListCellDelegate> delegate,
                                                         unsigned long orderState) {
  auto cell = std::shared_ptr<RVOrderListCell>(new RVOrderListCell(style, std::move(reuseIdentifier)));
  cell->delegate_ = std::move(delegate);
  // Kept only for the accessor. The texts and buttons follow the state in the record, not this
  // page filter.
  cell->myOrderstate_ = orderState;
  cell->layOut();
  return cell;
}

RVOrderListCell::RVOrderListCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {}

// Creates the views with empty texts and untitled buttons; loadCellData supplies the content. It
// only ever adds subviews, so a second call would stack a second set over the first.
void RVOrderListCell::layOut() {
  const double width = ui::Screen::mainScreen()->bounds().width();
  setFrame(ui::Rect(0, 0, width, kRowHeight));
  auto content = contentView();
  content->setBackgroundColor(orderCellGrey());
  const ui::Color dark = WQFramework::themeTxtDarkColor();
  const ui::Color gray = WQFramework::themeTxtGrayColor();

  auto header = ui::View::create(ui::Rect(0, 0, width, kOrderCellStripHeight));
  header->setBackgroundColor(ui::Color::white());
  content->addSubview(header);
  auto icon = ui::ImageView::create(ui::Rect(15, 10, 15, 15));
  icon->setImage(ui::Image::named("product_detail_go_dealer"));
  header->addSubview(icon);
  distributorName_ =
      orderCellLabel(ui::Rect(icon->frame().maxX() + 10, 10, 200, 15), dark, 13, ui::TextAlignment::left);
  header->addSubview(distributorName_);
  // The name spans 40 to 240, and the state text takes what is left up to 10 points from the right
  // edge: 70 points on a 320-point screen.
  const double nameRight = distributorName_->frame().maxX();
  orderStateLabel_ = orderCellLabel(ui::Rect(nameRight, 10, width - nameRight - 10, 15), ui::Color::gray(), 13,
                                    ui::TextAlignment::right);
  header->addSubview(orderStateLabel_);

  auto body = ui::View::create(ui::Rect(0, kOrderCellStripHeight, width, kOrderCellBodyHeight));
  body->setBackgroundColor(orderCellGrey());
  content->addSubview(body);
  productName_ = orderCellLabel(ui::Rect(15, 15, 250, 15), dark, 12, ui::TextAlignment::left);
  body->addSubview(productName_);
  const double productRight = productName_->frame().maxX();
  productCount_ =
      orderCellLabel(ui::Rect(productRight, 15, width - productRight - 20, 15), dark, 12, ui::TextAlignment::left);
  body->addSubview(productCount_);
  carImg_ = ui::ImageView::create(ui::Rect(15, productName_->frame().maxY() + 5, 115, 70));
  body->addSubview(carImg_);
  // The picture covers x 15 to 130 and y 35 to 105 of the body. The parameters start at x 135 and
  // end at y 95, where the deposit line begins, so moving the picture shifts both.
  const ui::Rect pic = carImg_->frame();
  contentV_ = ui::View::create(ui::Rect(pic.maxX() + 5, pic.y(), width - pic.maxX() - 10, 60));
  body->addSubview(contentV_);
  intention_ =
      orderCellLabel(ui::Rect(pic.maxX() + 10, contentV_->frame().maxY(), 125, 10), dark, 12, ui::TextAlignment::left);
  body->addSubview(intention_);

  auto footer =
      ui::View::create(ui::Rect(0, kOrderCellStripHeight + kOrderCellBodyHeight, width, kOrderCellStripHeight));
  footer->setBackgroundColor(ui::Color::white());
  content->addSubview(footer);
  // Right-aligned and ending at x 130, level with the right edge of the picture above.
  totalMoney_ = orderCellLabel(ui::Rect(15, 10, 115, 20), dark, 13, ui::TextAlignment::right);
  footer->addSubview(totalMoney_);
  auto self = std::static_pointer_cast<RVOrderListCell>(shared_from_this());
  leftBt_ = ui::Button::create();
  // Left button from x 160 to 224, right one from 234 to 298, so the pair still fits a 320-point
  // screen.
  WQFramework::setLineColorTheme(*leftBt_, gray, ui::Rect(pic.maxX() + 30, 5, 64, 25), "", ui::Font::system(13),
                                 ui::makeTargetAction(self, "clickLeft", &RVOrderListCell::clickLeft));
  leftBt_->layer().setCornerRadius(3);
  footer->addSubview(leftBt_);
  rightBt_ = ui::Button::create();
  WQFramework::setLineColorTheme(*rightBt_, WQFramework::themeColor().value_or(dark),
                                 ui::Rect(leftBt_->frame().maxX() + 10, 5, 64, 25), "", ui::Font::system(13),
                                 ui::makeTargetAction(self, "clickRight", &RVOrderListCell::clickRight));
  rightBt_->layer().setCornerRadius(3);
  footer->addSubview(rightBt_);
}

// Every label is set on each call, even to an empty text, because a reused row still shows its
// previous order.
void RVOrderListCell::loadCellData(const base::Value& record) {
  dict_ = record;
  distributorName_->setText(ParamPair::text(dict_["disshopname"]));
  const std::int64_t state = OrderRecord::state(dict_);
  // Only two states have a text here; the others clear the label, which also removes the text of
  // an earlier order.
  orderStateLabel_->setText(state == static_cast<int>(OrderState::kAwaitingPayment) ? "等待付款"
                            : state == static_cast<int>(OrderState::kCompleted)     ? "交易成功"
                                                                                    : "");
  productName_->setText(ParamPair::text(dict_["productname"]));
  productCount_->setText("x" + ParamPair::text(dict_["mounts"]));
  ui::ImageLoader::loadImage(carImg_, ParamPair::text(dict_["carurl"]), ui::Image::named("default_picture_crossbeam"));
  fillParams();

  intention_->setAttributedText(OrderProductBox::intentionText(dict_));
  intention_->setTextColor(ui::Color::fromRGB(254, 148, 0));
  // In cents, so 33333.33 × 3 is 99999.99 and not a float's 100000.00.
  const std::int64_t total = OrderProductBox::depositCents(dict_, dict_["mounts"].integerValue());
  totalMoney_->setText("合计:¥" + Money::format(total));
  fillButtons();
}

void RVOrderListCell::fillParams() {
  ProductParamBox::fill(*contentV_, dict_, ": ");
}

// Starts from hidden, untitled buttons so that nothing survives from the row's last order, then
// shows what the state allows. A paid order, for example, ends with "申请退款" on the left and "查看详情"
// on the right. An unknown state returns early and shows no button.
void RVOrderListCell::fillButtons() {
  leftBt_->setHidden(true);
  rightBt_->setHidden(true);
  leftBt_->setTitle("");
  rightBt_->setTitle("");
  // Stays null only on the paths that return inside the switch. A new case that breaks out must
  // assign it, since it is passed to setTitle below.
  const char* left = nullptr;
  switch (static_cast<OrderState>(OrderRecord::state(dict_))) {
    case OrderState::kAwaitingPayment:
      left = "取消订单";
      rightBt_->setTitle("付款");
      break;
    case OrderState::kPaid:
      left = "申请退款";
      break;
    case OrderState::kRefundRequested:
      left = "待退款";
      break;
    case OrderState::kRefunded:
      left = "已退款";
      break;
    case OrderState::kCompleted:
      // Commenting is not offered: the title is set but the button stays hidden.
      if (dict_["productstate"].integerValue() == 0) { leftBt_->setTitle("评论"); }
      rightBt_->setTitle("查看详情");
      rightBt_->setHidden(false);
      return;
    default:
      return;
  }
  leftBt_->setTitle(left);
  leftBt_->setHidden(false);
  if (OrderRecord::state(dict_) != static_cast<int>(OrderState::kAwaitingPayment)) { rightBt_->setTitle("查看详情"); }
  rightBt_->setHidden(false);
}

// The numbers must stay in step with the OrderState values that fillButtons uses for the titles,
// or a button would send a request other than the one it names. Unknown states send nothing.
void RVOrderListCell::clickLeft() {
  using Request = RVOrderListCellDelegate::Request;
  switch (OrderRecord::state(dict_)) {
    case 0:
      return send(Request::kCancel);
    case 1:
      return send(Request::kOrderRefundReq);
    case 2:
    case 3:
      return send(Request::kRefundDetail);
    case 4:
      return send(Request::kComment);
    default:
      return;
  }
}

// State 0 pays; any other value opens the order's detail, matching the two titles the right button
// can carry.
void RVOrderListCell::clickRight() {
  using Request = RVOrderListCellDelegate::Request;
  send(OrderRecord::state(dict_) == 0 ? Request::kPay : Request::kOrderDetail);
}

void RVOrderListCell::send(RVOrderListCellDelegate::Request request) {
  using Request = RVOrderListCellDelegate::Request;
  // The delegate is held weakly, so the list can own its rows without a cycle. The locked pointer
  // keeps it alive until the callback returns; with no delegate left, or one that declines the
  // request, the tap does nothing.
  auto delegate = delegate_.lock();
  if (!delegate || !delegate->answersRequest(request)) { return; }
  const base::Value record = dict_;  // the delegate may refill this row
  switch (request) {
    case Request::kCancel:
      return delegate->clickCancelCallBack(record);
    case Request::kPay:
      return delegate->clickPayCallBack(record);
    case Request::kOrderDetail:
      return delegate->clickOrderDetailCallBack(record);
    case Request::kOrderRefundReq:
      return delegate->clickOrderRefundReqCallBack(record);
    case Request::kOrderSuc:
      return delegate->clickOrderSucCallBack(record);
    case Request::kRefundDetail:
      return delegate->clickRefundDetailCallBack(record);
    case Request::kComment:
      return delegate->clickCommentCallBack(record);
  }
}
