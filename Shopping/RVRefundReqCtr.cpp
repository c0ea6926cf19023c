/*
 * Shows a refund form for one order and sends the request. viewDidLoad builds the views and then
 * fills them from the record, after which the user changes the count, the payment method and the
 * reason. The form keeps little state of its own: the count and the amount live in their label
 * texts, the method in the selected button, and the reason in the "issel" marks of reasonArr_.
 * refundReq reads all of these back when the user submits, and sending_ holds off further requests
 * while one is pending or once one has succeeded.
 */
#include "Shopping/RVRefundReqCtr.hpp"

#include "AppCore/AppUtils.hpp"
#include "AppCore/ComData.hpp"
#include "AppCore/ParamPair.hpp"
#include "Platform/base/Strings.hpp"
#include "Platform/kit/ImageLoader.hpp"
#include "Platform/ui/Font.hpp"
#include "Platform/ui/Image.hpp"
#include "Platform/ui/Screen.hpp"
#include "Shopping/Money.hpp"
#include "Shopping/OrderProductBox.hpp"
#include "Widgets/AlertUtils.hpp"
#include "Widgets/FormDone.hpp"
#include "Widgets/ProductParamBox.hpp"
#include "Widgets/ScreenReply.hpp"
#include "Widgets/UIColor+WQFramework.hpp"
#include "Widgets/UILabel+WQFramework.hpp"

#include <string>
#include <utility>

namespace {

// The first reason is preselected. UIInit sizes the table for exactly six rows, so adding or
// removing an entry means changing the height and the submit offset there too.
constexpr const char* kRefundReasons[] = {
    "买多了／买错了", "计划有变，暂时不需要", "商家说不接受团购", "评价不好", "商家说可以现金/刷卡付款来享受团购折扣",
    "其他原因"};
constexpr int kRefundReasonMarkTag = 1000;

// The parent keeps the label as its subview, so fixed captions can ignore the returned pointer;
// only labels that change later are stored in a field.
std::shared_ptr<ui::Label> refundLabel(ui::View& parent, const ui::Rect& frame, const std::string& text,
                                       const ui::Color& color, double size) {
  auto label = WQFramework::createWithFrame(frame, text, color, ui::Font::system(size), ui::TextAlignment::left);
  parent.addSubview(label);
  return label;
}

std::shared_ptr<ui::View> refundBox(ui::View& parent, const ui::Rect& frame, const ui::Color& color) {
  auto box = ui::View::create(frame);
  box->setBackgroundColor(color);
  parent.addSubview(box);
  return box;
}

void refundIcon(ui::View& parent, const ui::Rect& frame, const char* name) {
  auto icon = ui::ImageView::create(frame);
  icon->setImage(ui::Image::named(name));
  parent.addSubview(icon);
}

// Shared by the Alipay and WeChat rows so both fields look the same. The caller sets the delegate
// and the accessibility identifier.
std::shared_ptr<ui::TextField> refundAccountField(ui::View& parent, const ui::Rect& frame) {
  auto field = ui::TextField::create(frame);
  field->layer().setBorderColor(ui::Color::fromRGB(243, 243, 243));
  field->layer().setBorderWidth(0.5);
  field->layer().setCornerRadius(3);
  field->setFont(ui::Font::system(12));
  field->setTextAlignment(ui::TextAlignment::center);
  field->setPlaceholder("输入退款到的账户");
  parent.addSubview(field);
  return field;
}

}  // namespace

// Only stores the record and the callback. No view exists until viewDidLoad, so the label and
// button accessors return null before that.
std::shared_ptr<RVRefundReqCtr> RVRefundReqCtr::initWithData(base::Value record, Handle handleBlock) {
  auto screen = std::shared_ptr<RVRefundReqCtr>(new RVRefundReqCtr());
  screen->dict_ = std::move(record);
  screen->handleBlock_ = std::move(handleBlock);
  return screen;
}

RVRefundReqCtr::RVRefundReqCtr() = default;

void RVRefundReqCtr::viewDidLoad() {
  BaseController::viewDidLoad();
  // Must come before loadCellData, which writes straight into the labels created here.
  UIInit();
  loadCellData(dict_);
}

// Lays the form out from top to bottom in one scroll view, each block's offset following from the
// one above. The object must already be owned by a shared_ptr, as initWithData ensures, because
// the targets and delegates are made from it.
void RVRefundReqCtr::UIInit() {
  auto self = base::weakSelf(this);
  auto strong = self.lock();
  const ui::Rect screen = ui::Screen::mainScreen()->bounds();
  const double width = screen.width();
  const ui::Color dark = WQFramework::themeTxtDarkColor();
  const ui::Color grey = WQFramework::themeTxtGrayColor();
  const ui::Color boxGrey = ui::Color::fromRGB(239, 239, 239);
  setTitle("申请退款");

  mainScrollView_ = ui::ScrollView::create(ui::Rect(0, 0, width, screen.height() - 44 - 20));
  mainScrollView_->setBackgroundColor(boxGrey);
  mainScrollView_->setAccessibilityIdentifier("refundForm");
  mainScrollView_->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(strong));
  view()->addSubview(mainScrollView_);
  ui::View& scroll = *mainScrollView_;

  auto dealer = refundBox(scroll, ui::Rect(0, 0, width, 35), ui::Color::white());
  refundIcon(*dealer, ui::Rect(15, 10, 15, 15), "product_detail_go_dealer");
  distributorName_ = refundLabel(*dealer, ui::Rect(40, 10, 200, 15), "", dark, 13);

  auto product = refundBox(scroll, ui::Rect(0, 35, width, 120), boxGrey);
  productName_ = refundLabel(*product, ui::Rect(15, 15, 250, 15), "", dark, 12);
  productCount_ = refundLabel(*product, ui::Rect(265, 15, width - 265 - 20, 15), "", dark, 12);
  carImg_ = ui::ImageView::create(ui::Rect(15, 35, 115, 70));
  product->addSubview(carImg_);
  contentV_ = ui::View::create(ui::Rect(135, 35, width - 140, 60));
  product->addSubview(contentV_);
  intention_ = refundLabel(*product, ui::Rect(140, 95, 125, 10), "", dark, 12);

  auto order = refundBox(scroll, ui::Rect(0, 155, width, 44), ui::Color::white());
  orderNum_ = refundLabel(*order, ui::Rect(15, 5, width, 17), "", grey, 11);
  orderTime_ = refundLabel(*order, ui::Rect(15, 22, width, 17), "", grey, 11);

  // The blocks above end at 155 + 44 = 199, and 7 points of grey follow, so the amount block
  // starts at 206 and ends at 286.
  const double amountY = 155 + 44 + 7;
  auto amount = refundBox(scroll, ui::Rect(0, amountY, width, 80), ui::Color::white());
  refundLabel(*amount, ui::Rect(15, 5, 90, 30), "退款数量", dark, 13);
  refundBox(*amount, ui::Rect(15, 40, width - 15, 1), ui::Color::fromRGB(243, 243, 243));
  refundLabel(*amount, ui::Rect(15, 45, 90, 30), "退款金额", dark, 13);
  auto counter = ui::ImageView::create(ui::Rect(width - 105, 10, 95, 20));
  counter->setImage(ui::Image::named("num_cal_bg"));
  // Image views ignore touches by default, and their subviews then get none either; without this
  // line the "-" and "+" buttons would be dead.
  counter->setUserInteractionEnabled(true);
  amount->addSubview(counter);
  // Both buttons share numAction, which tells them apart by comparing the sender with btnLeft_ and
  // btnRight_, so the returned pointers have to be stored in those fields.
  auto counterButton = [&](const ui::Rect& frame, const char* title) {
    auto button = ui::Button::buttonWithType(ui::ButtonType::custom);
    button->setFrame(frame);
    button->setTitle(std::string(title));
    button->setTitleColor(dark);
    button->titleLabel()->setFont(ui::Font::system(12));
    button->addTarget(ui::makeTargetAction(strong, "numAction:", &RVRefundReqCtr::numAction),
                      ui::ControlEvent::kTouchUpInside);
    counter->addSubview(button);
    return button;
  };
  btnLeft_ = counterButton(ui::Rect(0, 0, 20, 20), "-");
  btnRight_ = counterButton(ui::Rect(75, 0, 20, 20), "+");
  btnLeft_->setAccessibilityIdentifier("refundFewer");
  btnRight_->setAccessibilityIdentifier("refundMore");
  // Centred in the 95-point counter: (95 - 45) / 2 = 25, so it covers 25 to 70, between the
  // buttons ending at 20 and starting at 75. This text is the only place the chosen count is kept;
  // numAction parses it and refundReq sends it.
  lblNum_ = AppUtils::initUILabel("1", 12, dark, ui::Rect((95 - 45) / 2.0, 0, 45, 20));
  lblNum_->setTextAlignment(ui::TextAlignment::center);
  counter->addSubview(lblNum_);
  refundMoney_ =
      refundLabel(*amount, ui::Rect(width - 110, 50, 100, 20), "", WQFramework::themeColor().value_or(dark), 12);
  refundMoney_->setTextAlignment(ui::TextAlignment::right);

  const double amountBottom = amountY + 80;
  refundLabel(scroll, ui::Rect(15, amountBottom + 5, 100, 20), "退款方式", dark, 12);
  auto methods = refundBox(scroll, ui::Rect(0, amountBottom + 30, width, 80), ui::Color::white());
  // One row per method, 40 points apart. The selected image is the only sign of the choice on the
  // button, so selectMethod just flips the selected state.
  auto methodButton = [&](double y, auto method, const char* action) {
    auto button = ui::Button::buttonWithType(ui::ButtonType::custom);
    button->setFrame(ui::Rect(15, y, 30, 30));
    button->setImage(ui::Image::named("back_pay_nochoiced"), ui::ControlState::kNormal);
    button->setImage(ui::Image::named("back_pay_choiced"), ui::ControlState::kSelected);
    button->addTarget(ui::makeTargetAction(strong, action, method), ui::ControlEvent::kTouchUpInside);
    methods->addSubview(button);
    return button;
  };
  alipayBt_ = methodButton(5, &RVRefundReqCtr::clickAliPay, "clickAliPay:");
  alipayBt_->setAccessibilityIdentifier("alipay");
  refundIcon(*methods, ui::Rect(50, 10, 20, 20), "alipay_pay_icon");
  refundLabel(*methods, ui::Rect(75, 12, 50, 15), "支付宝", grey, 12);
  alipayField_ = refundAccountField(*methods, ui::Rect(130, 10, 120, 20));
  alipayField_->setAccessibilityIdentifier("alipayAccount");
  wechatpayBt_ = methodButton(45, &RVRefundReqCtr::clickWechatPay, "clickWechatPay:");
  wechatpayBt_->setAccessibilityIdentifier("wechat");
  refundIcon(*methods, ui::Rect(50, 50, 20, 20), "wechat_pay_icon");
  refundLabel(*methods, ui::Rect(75, 52, 50, 15), "微信", grey, 12);
  wechatField_ = refundAccountField(*methods, ui::Rect(130, 50, 120, 20));
  wechatField_->setAccessibilityIdentifier("wechatAccount");
  for (const auto& field : {alipayField_, wechatField_}) {
    field->setDelegate(std::static_pointer_cast<BaseController>(strong));
  }
  // Needs both buttons and both fields to exist. It makes Alipay the default and hides the WeChat
  // field.
  selectMethod(/*alipay=*/true);

  const double methodsBottom = amountBottom + 30 + 80;
  refundLabel(scroll, ui::Rect(15, methodsBottom + 5, 100, 20), "退款原因", dark, 12);
  // Starts from a fresh array, so building the form again would not double the reasons. Exactly
  // one entry has "issel" set to "1", which the table's marks and refundReq both rely on.
  reasonArr_ = base::Value::array();
  bool first = true;
  for (const char* reason : kRefundReasons) {
    reasonArr_.append(base::Value::dictionary({{"txt", reason}, {"issel", first ? "1" : "0"}}));
    first = false;
  }
  const double tableY = methodsBottom + 30;
  // Tall enough for all six rows of 44, since its own scrolling is turned off and the outer scroll
  // view moves it along with the form.
  reasonTable_ = ui::TableView::create(ui::Rect(0, tableY, width, 6 * 44));
  reasonTable_->setScrollEnabled(false);
  reasonTable_->setDataSource(self);
  reasonTable_->setDelegate(self);
  scroll.addSubview(reasonTable_);

  const double submitY = tableY + 6 * 44;
  auto submitArea = refundBox(scroll, ui::Rect(0, submitY, width, 95), boxGrey);
  submitButton_ = ui::Button::buttonWithType(ui::ButtonType::custom);
  submitButton_->setFrame(ui::Rect(20, 30, width - 40, 50));
  submitButton_->setAccessibilityIdentifier("refundSubmit");
  submitButton_->setBackgroundColor(ui::Color::fromRGB(37, 172, 223));
  submitButton_->setTitle(std::string("申请退款"));
  submitButton_->setTitleColor(ui::Color::white());
  submitButton_->titleLabel()->setFont(ui::Font::system(16));
  submitButton_->layer().setCornerRadius(3);
  submitButton_->addTarget(ui::makeTargetAction(strong, "refundReq", &RVRefundReqCtr::refundReq),
                           ui::ControlEvent::kTouchUpInside);
  submitArea->addSubview(submitButton_);
  // The table starts at 396 + 30 = 426 and is 264 high, so the submit area starts at 690 and the
  // content is 785 points high. A new block has to be added to this chain, or the end of the form
  // cannot be scrolled into view.
  mainScrollView_->setContentSize(ui::Size{width, submitY + 95});
}

// Fills only what comes from the record and leaves the count label at the "1" set by UIInit. It
// needs the views, so it cannot run before viewDidLoad.
void RVRefundReqCtr::loadCellData(const base::Value& record) {
  distributorName_->setText(ParamPair::text(record["disshopname"]));
  productName_->setText(ParamPair::text(record["productname"]));
  productCount_->setText("x" + ParamPair::text(record["mounts"]));
  ui::ImageLoader::loadImage(carImg_, ParamPair::text(record["carurl"]), ui::Image::named("default_picture_crossbeam"));
  ProductParamBox::fill(*contentV_, record, ": ");
  intention_->setAttributedText(OrderProductBox::intentionText(record));
  orderNum_->setText("订单号：" + ParamPair::text(record["ordernum"]));
  orderTime_->setText("付款时间：" + ParamPair::text(record["createtime"]));
  // The deposit as the record gives it until the count changes.
  refundMoney_->setText("¥" + ParamPair::text(record["intention"]));
}

// Reads the count back from its label, moves it by one within the limits and writes it again. With
// 3 units bought, "+" goes from 1 to 2 to 3; the next tap shows the toast and leaves 3.
void RVRefundReqCtr::numAction(const std::shared_ptr<base::Object>& sender) {
  std::int64_t count = base::integerValueOfText(lblNum_->text());
  if (sender == btnLeft_) {
    if (count > 1) {
      --count;
    } else {
      AlertUtils::showToastWithMessage("数量不能少于1", mainScrollView_);
    }
  } else if (sender == btnRight_) {
    if (count < dict_["mounts"].integerValue()) {
      ++count;
    } else {
      AlertUtils::showToastWithMessage("数量不能超过原购买数", mainScrollView_);
    }
  }
  lblNum_->setText(std::to_string(count));
  // Recomputed from the unit deposit in whole cents for the new count, never by adding to the
  // amount shown, so repeated taps build up no rounding error: 33333.33 for two units gives
  // 66666.66.
  refundMoney_->setText("¥" + Money::format(OrderProductBox::depositCents(dict_, count)));
}

void RVRefundReqCtr::clickAliPay(const std::shared_ptr<base::Object>&) {
  // Not selected gives true and picks Alipay; already selected gives false and moves the choice to
  // WeChat.
  selectMethod(/*alipay=*/!alipayBt_->isSelected());
}

void RVRefundReqCtr::clickWechatPay(const std::shared_ptr<base::Object>&) {
  // Passes WeChat's own state as the Alipay flag: if WeChat is off, Alipay becomes false and
  // WeChat is chosen; if it is on, the choice goes back to Alipay.
  selectMethod(/*alipay=*/wechatpayBt_->isSelected());
}

// The only place that changes the choice, and it sets both buttons from one flag, so exactly one
// is selected. That is why checkData and refundReq need to ask only alipayBt_.
void RVRefundReqCtr::selectMethod(bool alipay) {
  alipayBt_->setSelected(alipay);
  wechatpayBt_->setSelected(!alipay);
  alipayField_->setHidden(!alipay);  // a hidden field keeps its text
  wechatField_->setHidden(alipay);
}

bool RVRefundReqCtr::checkData() {
  // Only the field of the chosen method counts; text left in the hidden one neither passes nor
  // blocks the check.
  const auto& field = alipayBt_->isSelected() ? alipayField_ : wechatField_;
  // Blanks alone name no account: the money would have nowhere to go.
  if (base::trimWhitespaceAndNewlines(field->text()).empty()) {
    AlertUtils::showToastWithMessage("请填写退款帐户", view());
    return false;
  }
  return true;
}

// Collects the form's values from the views and sends them. The pending check comes first, so a
// second tap during a request does not even show the missing-account toast.
void RVRefundReqCtr::refundReq() {
  if (sending_) { return; }  // the request already sent is still pending
  if (!checkData()) { return; }
  const bool alipay = alipayBt_->isSelected();
  const std::string account = (alipay ? alipayField_ : wechatField_)->text();
  // Takes the first marked reason. It would stay empty only if none were marked, which UIInit and
  // didSelectRowAtIndexPath rule out.
  std::string grounds;
  for (const auto& reason : reasonArr_.items()) {
    if (reason["issel"].text() == "1") {
      grounds = reason["txt"].text();
      break;
    }
  }
  // The amount is taken from its label, so "¥66666.66" is sent as "66666.66". The sign takes more
  // than one byte in UTF-8, hence erasing by the string's size and not a single char.
  std::string money = refundMoney_->text();
  for (auto at = money.find("¥"); at != std::string::npos; at = money.find("¥")) {
    money.erase(at, std::string("¥").size());
  }
  // Set before the call goes out: a failure reported during the call clears the flag, and setting
  // it afterwards would leave the form locked.
  sending_ = true;
  AlertUtils::showLoadingWithMessage("请稍候", view());
  const base::Value record = dict_;
  // Both handlers work on the screen passed to them and capture nothing, so they hold no pointer
  // to the form themselves.
  auto [onReply, onFailure] = replyTo(
      this,
      [](RVRefundReqCtr& screen, const base::Value&) {
        // sending_ stays true on success, so a tap in the second before the form closes cannot ask
        // for the same refund twice.
        AlertUtils::hideToastInView(screen.view());
        FormDone::toastThenPop(screen, "申请退款成功", kCloseDelaySeconds);
        // The callback may be empty, and calling an empty std::function throws.
        if (screen.handleBlock_) { screen.handleBlock_(); }
      },
      [](RVRefundReqCtr& screen, const std::string& message) {
        // Unlocks the form, whose entries are untouched, so the user can correct them or try
        // again.
        screen.sending_ = false;
        AlertUtils::showToastWithMessage(message, screen.view());
      });
  // The count goes out as the label's text, and the method as "0" for Alipay or "1" for WeChat.
  ComData::shareInstance()->orderRefundReqWithOrderId(record["ordersid"], lblNum_->text(), money, alipay ? "0" : "1",
                                                      account, grounds, onReply, onFailure);
}

int RVRefundReqCtr::numberOfRowsInSection(ui::TableView&, int) {
  return static_cast<int>(reasonArr_.size());
}

// Rebuilds the row's content on each call. A reused cell still holds the label and mark of its
// last use, and without clearing them new ones would pile up on top.
std::shared_ptr<ui::TableViewCell> RVRefundReqCtr::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                         const ui::IndexPath& indexPath) {
  auto cell = tableView.dequeueReusableCellWithIdentifier(kReasonCellIdentifier);
  if (!cell) { cell = ui::TableViewCell::create(ui::TableViewCellStyle::defaultStyle, kReasonCellIdentifier); }
  const auto old = cell->contentView()->subviews();  // a copy: removing changes the list
  for (const auto& view : old) { view->removeFromSuperview(); }
  const double width = ui::Screen::mainScreen()->bounds().width();
  const base::Value reason = reasonArr_.at(static_cast<size_t>(indexPath.row));
  // Ends at 15 + (width - 60) = width - 45, exactly where the mark begins, so a long reason does
  // not run under it.
  cell->contentView()->addSubview(WQFramework::createWithFrame(ui::Rect(15, 0, width - 60, 44), reason["txt"].text(),
                                                               ui::Color::darkGray(), ui::Font::system(13),
                                                               ui::TextAlignment::left));
  auto mark = ui::ImageView::create(ui::Rect(width - 45, 12, 20, 20));
  mark->setTag(kRefundReasonMarkTag);
  // The mark is drawn from the stored flag, so a change of choice shows only after the table is
  // reloaded.
  mark->setImage(ui::Image::named(reason["issel"].text() == "1" ? "back_pay_choiced" : "back_pay_nochoiced"));
  cell->contentView()->addSubview(mark);
  return cell;
}

// Marks the tapped row and clears the others in one pass, keeping a single choice: tapping row 2
// leaves "1" on entry 2 and "0" on the other five. Tapping the chosen row again keeps it chosen.
void RVRefundReqCtr::didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) {
  for (size_t i = 0; i < reasonArr_.size(); ++i) {
    // set has to reach the dictionary inside reasonArr_, so this relies on a copied Value sharing
    // its contents with the original. With a deep copy the choice would be lost.
    base::Value reason = reasonArr_.at(i);
    reason.set("issel", static_cast<int>(i) == indexPath.row ? "1" : "0");
  }
  tableView.reloadData();
}

// Ends editing in whichever account field is active, as the call goes to the whole view; true
// forces the field to give up the keyboard.
void RVRefundReqCtr::scrollViewDidScroll(ui::ScrollView&) {
  view()->endEditing(true);
}
