/*
 * Lays out one order's detail as a column of blocks (dealer, promotions, order data, product) and
 * fills them from a record. create() builds the views once, and loadCellData can then run for any
 * number of records, keeping the latest in dict_. The two tap handlers read dict_: clickLeft turns
 * the order's state into a delegate call, and clickBuyInfo opens a pop-up over the key window. The
 * button's caption and its action are chosen in separate switches over the same state, so a change
 * to one usually needs the other.
 */
#include "Shopping/RVNewOrderDetailCell.hpp"

#include "AppCore/Openers.hpp"
#include "AppCore/ParamPair.hpp"
#include "Platform/kit/ImageLoader.hpp"
#include "Platform/ui/Application.hpp"
#include "Platform/ui/Font.hpp"
#include "Platform/ui/Image.hpp"
#include "Platform/ui/Screen.hpp"
#include "Platform/ui/TapGestureRecognizer.hpp"
#include "Platform/ui/Window.hpp"
#include "Shopping/Money.hpp"
#include "Shopping/OrderProductBox.hpp"
#include "Widgets/ProductParamBox.hpp"
#include "Widgets/UIButton+WQFramework.hpp"
#include "Widgets/UIColor+WQFramework.hpp"
#include "Widgets/UILabel+WQFramework.hpp"

#include <utility>

namespace {

// Vertical space between neighbouring blocks, added to y after each block but the last.
constexpr double kOrderDetailCellGap = 7;

std::shared_ptr<ui::Label> orderDetailLabel(ui::View& parent, const ui::Rect& frame, const ui::Color& color,
                                            double size, std::string text = "") {
  auto label =
      WQFramework::createWithFrame(frame, std::move(text), color, ui::Font::system(size), ui::TextAlignment::left);
  parent.addSubview(label);
  return label;
}

// Spans the full screen width whatever the parent's width; y counts from the parent's top edge.
std::shared_ptr<ui::View> orderDetailBlock(ui::View& parent, double y, double height, const ui::Color& color) {
  auto block = ui::View::create(ui::Rect(0, y, ui::Screen::mainScreen()->bounds().width(), height));
  block->setBackgroundColor(color);
  parent.addSubview(block);
  return block;
}

void orderDetailImage(ui::View& parent, const ui::Rect& frame, const char* name) {
  auto image = ui::ImageView::create(frame);
  image->setImage(ui::Image::named(name));
  parent.addSubview(image);
}

// The "促" and "惠" badges.
void orderDetailBadge(ui::View& parent, double y, const char* text, const ui::Color& color) {
  auto badge = orderDetailLabel(parent, ui::Rect(15, y, 14, 14), ui::Color::white(), 12, text);
  badge->setBackgroundColor(color);
  badge->setTextAlignment(ui::TextAlignment::center);
}

}  // namespace

// Building is a separate step after construction because build() needs a shared pointer to the
// cell for its tap targets, and none exists while the constructor runs.
std::shared_ptr<RVNewOrderDetailCell> RVNewOrderDetailCell::create(ui::TableViewCellStyle style,
                                                                   std::string reuseIdentifier,
                                                                   std::weak_ptr<RVNewOrderDetailCellDelegate> delegate,
                                                                   unsigned long orderState) {
  auto cell = std::shared_ptr<RVNewOrderDetailCell>(new RVNewOrderDetailCell(style, std::move(reuseIdentifier)));
  cell->delegate_ = std::move(delegate);
  cell->myOrderstate_ = orderState;
  cell->build();
  return cell;
}

RVNewOrderDetailCell::RVNewOrderDetailCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {}

void RVNewOrderDetailCell::build() {
  auto self = base::weakSelf(this).lock();
  const double width = ui::Screen::mainScreen()->bounds().width();
  const ui::Color dark = WQFramework::themeTxtDarkColor();
  const ui::Color grey = WQFramework::themeTxtGrayColor();
  const ui::Color boxColor = ui::Color::fromRGB(239, 239, 239);
  auto content = contentView();
  content->setBackgroundColor(boxColor);

  // Running top edge of the next block: 10, then 97, 154 and 226. The product block is 185 high,
  // so the content ends at 411, and a row lower than that would not hold it.
  double y = 10;
  auto dealer = orderDetailBlock(*content, y, 80, ui::Color::white());
  orderDetailImage(*dealer, ui::Rect(15, 10, 15, 15), "product_detail_go_dealer");
  distributorName_ = orderDetailLabel(*dealer, ui::Rect(40, 10, 250, 15), dark, 12);
  distributorAddress_ = orderDetailLabel(*dealer, ui::Rect(40, 25, 250, 15), grey, 12);
  distributorcheifName_ = orderDetailLabel(*dealer, ui::Rect(40, 40, 250, 15), grey, 12);
  distributorPhone_ = orderDetailLabel(*dealer, ui::Rect(40, 55, 250, 15), grey, 12);
  y += 80 + kOrderDetailCellGap;

  buyInfoBlock_ = orderDetailBlock(*content, y, 50, ui::Color::white());
  buyInfoBlock_->addGestureRecognizer(
      ui::TapGestureRecognizer::create(self, "clickBuyInfo", &RVNewOrderDetailCell::clickBuyInfo));
  orderDetailBadge(*buyInfoBlock_, 7, "促", ui::Color::fromRGB(35, 175, 231));
  // Starts at 34 and is width - 64 wide, so it ends at width - 30, exactly where the arrow begins;
  // on a 320-point screen that is 290.
  cuInfoLabel_ = orderDetailLabel(*buyInfoBlock_, ui::Rect(34, 7, width - 64, 15), grey, 12);
  orderDetailBadge(*buyInfoBlock_, 28, "惠", ui::Color::fromRGB(252, 139, 0));
  huiInfoLabel_ = orderDetailLabel(*buyInfoBlock_, ui::Rect(34, 28, width - 64, 15), grey, 12);
  orderDetailImage(*buyInfoBlock_, ui::Rect(width - 30, 19, 8, 12), "ic_right_arrow");
  y += 50 + kOrderDetailCellGap;

  auto order = orderDetailBlock(*content, y, 65, ui::Color::white());
  orderDetailImage(*order, ui::Rect(15, 10, 15, 15), "order_detail_info_flag");
  orderIntention_ = orderDetailLabel(*order, ui::Rect(35, 7, 250, 23), dark, 14);
  orderNum_ = orderDetailLabel(*order, ui::Rect(35, 30, 250, 15), grey, 12);
  orderTime_ = orderDetailLabel(*order, ui::Rect(35, 45, 250, 15), grey, 12);
  y += 65 + kOrderDetailCellGap;

  auto product = orderDetailBlock(*content, y, 185, ui::Color::white());
  // The box covers 15 to 135 of the white block. The total is a child of the box placed at 135, so
  // it appears at 150 to 170 of the white block, still inside its 185.
  auto box = orderDetailBlock(*product, 15, 120, boxColor);
  productName_ = orderDetailLabel(*box, ui::Rect(15, 15, 250, 15), dark, 12);
  productCount_ = orderDetailLabel(*box, ui::Rect(265, 15, width - 265 - 20, 15), dark, 12);
  carImg_ = ui::ImageView::create(ui::Rect(15, 35, 115, 70));
  box->addSubview(carImg_);
  contentV_ = ui::View::create(ui::Rect(135, 35, width - 130 - 10, 60));
  box->addSubview(contentV_);
  intention_ = orderDetailLabel(*box, ui::Rect(140, 95, 125, 10), dark, 12);
  leftBt_ = ui::Button::buttonWithType(ui::ButtonType::custom);
  // The caption is empty here because it depends on the order's state; loadCellData sets it. The
  // right edge stays ten points from the screen's edge.
  WQFramework::setLineColorTheme(*leftBt_, ui::Color::fromRGB(255, 142, 51), ui::Rect(width - 74, 90, 64, 25), "",
                                 ui::Font::system(13),
                                 ui::makeTargetAction(self, "clickLeft", &RVNewOrderDetailCell::clickLeft));
  leftBt_->layer().setCornerRadius(3);
  box->addSubview(leftBt_);
  // Below the grey box's lower edge, on the white block.
  totalMoney_ = orderDetailLabel(*box, ui::Rect(210, 135, 110, 20), dark, 13);
}

void RVNewOrderDetailCell::loadCellData(const base::Value& record) {
  // Kept for the tap handlers, which run later and get no record of their own.
  dict_ = record;
  distributorName_->setText(ParamPair::text(record["disshopname"]));
  distributorAddress_->setText("地址：" + ParamPair::text(record["disaddress"]));
  distributorcheifName_->setText("联系人：" + ParamPair::text(record["dischiefname"]));
  distributorPhone_->setText("联系电话：" + ParamPair::text(record["disphone"]));
  cuInfoLabel_->setText("");
  huiInfoLabel_->setText("");
  orderIntention_->setText("订单意向金：¥" + ParamPair::text(record["intention"]));
  orderNum_->setText("订单号：" + ParamPair::text(record["ordernum"]));
  orderTime_->setText("订单时间：" + ParamPair::text(record["createtime"]));
  productName_->setText(ParamPair::text(record["productname"]));
  productCount_->setText("x" + ParamPair::text(record["mounts"]));
  // The named image is the placeholder for the product picture.
  ui::ImageLoader::loadImage(carImg_, ParamPair::text(record["carurl"]), ui::Image::named("default_picture_crossbeam"));
  ProductParamBox::fill(*contentV_, record, ": ");
  intention_->setAttributedText(OrderProductBox::intentionText(record));

  const std::int64_t units = record["mounts"].integerValue();
  // The deposit for all units is computed in whole cents and turned into text only here, which
  // keeps rounding out of the sum.
  ui::AttributedString total("合计:¥" + Money::format(OrderProductBox::depositCents(record, units)));
  // Positions 0 to 2 cover "合计:" and the rest, from the ¥ on, is the sum in orange. A prefix of
  // another length needs all four ranges changed.
  total.setFont(0, 3, ui::Font::system(11));
  total.setColor(0, 3, WQFramework::themeTxtDarkColor());
  total.setFont(3, total.length() - 3, ui::Font::system(12));
  total.setColor(3, total.length() - 3, ui::Color::fromRGB(254, 148, 0));
  totalMoney_->setAttributedText(std::move(total));

  // Hidden first because cells are reused: a row that last showed a state 1 order would otherwise
  // keep its refund button for an order whose state has no caption.
  leftBt_->setHidden(true);
  const char* title = nullptr;
  switch (record["state"].integerValue()) {
    case 1:
      title = "申请退款";
      break;
    case 2:
      title = "待退款";
      break;
    case 3:
      title = "已退款";
      break;
    default:
      break;
  }
  if (title) {
    leftBt_->setTitle(std::string(title));
    leftBt_->setHidden(false);
  }
}

void RVNewOrderDetailCell::clickLeft() {
  auto delegate = delegate_.lock();
  if (!delegate) { return; }
  const base::Value record = dict_;  // the delegate may reload this row
  // States 2 and 3 share the refund detail, since both already have a refund request behind them.
  // Each call is preceded by asking the delegate whether it answers that request, so a delegate
  // can leave some out; unknown states do nothing.
  switch (record["state"].integerValue()) {
    case 1:
      if (delegate->answersClickOrderRefundReqCallBack()) { delegate->clickOrderRefundReqCallBack(record); }
      break;
    case 2:
    case 3:
      if (delegate->answersClickRefundDetailCallBack()) { delegate->clickRefundDetailCallBack(record); }
      break;
    case 4:
      if (delegate->answersClickCommentCallBack()) { delegate->clickCommentCallBack(record); }
      break;
    default:
      break;
  }
}

void RVNewOrderDetailCell::clickBuyInfo() {
  const base::Value promotions = dict_["promoteList"];
  const base::Value discounts = dict_["discountLabel"];
  // Both lists must be arrays with at least one entry: an order with three promotions but no
  // discount label opens nothing. This also covers a tap before any record was loaded.
  if (!promotions.isArray() || promotions.size() == 0 || !discounts.isArray() || discounts.size() == 0) { return; }
  auto app = ui::Application::sharedApplication();
  auto window = app ? app->keyWindow() : nullptr;
  // The pop-up is laid over the whole window rather than the cell, so without a key window there
  // is nowhere to put it.
  if (!window) { return; }
  // The pop-up belongs to the catalogue; while its opener is unset there is nothing to show.
  if (auto popup = openers().buyInfoPopup(promotions, discounts)) { window->addSubview(popup); }
}
