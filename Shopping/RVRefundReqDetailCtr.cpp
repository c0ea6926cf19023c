/*
 * Builds the refund screen once when its view loads and then fills it from the reply to one
 * request. viewDidLoad first has the value labels and the three steps created, greys the steps,
 * and then loadData asks for the refund of the order whose id was stored beforehand. The reply
 * runs through UIUpdateWithData into the labels kept as members and ends in setStatus, which
 * colours one step. The scene therefore has to exist before data is shown, and the order id has to
 * be set before the view loads.
 */
#include "Shopping/RVRefundReqDetailCtr.hpp"

#include "AppCore/ComData.hpp"
#include "AppCore/ParamPair.hpp"
#include "Platform/ui/Button.hpp"
#include "Platform/ui/Font.hpp"
#include "Platform/ui/Screen.hpp"
#include "Widgets/AlertUtils.hpp"
#include "Widgets/ScreenReply.hpp"
#include "Widgets/UIColor+WQFramework.hpp"
#include "Widgets/UILabel+WQFramework.hpp"

#include <utility>

namespace {

struct RefundStepText {
  const char* status;
  const char* time;
  const char* content;
};
// Step three's text is replaced by the amount's once the information arrived.
constexpr RefundStepText kRefundSteps[] = {
    {"退款申请已提交", "即时", "您的退款申请已提交，等待商家确认"},
    {"商家已确认退款", "1-2个工作日", "商家已同意退款，路骁会正在处理您的退款"},
    {"退款完成", "3-5个工作日", "微信（支付宝）处理完成后退款会在3-5个工作日内退到您的账户"},
};
// Shared by the unlit markers and the rail behind them, so a change here keeps both in the same
// colour.
ui::Color refundStepIdleColor() {
  return ui::Color::fromRGB(187, 187, 187);
}

// `frame` is in the coordinates of `parent`, which keeps the label in its view tree. A caller may
// therefore drop the returned pointer, as the captions do, or keep it to change the text later.
std::shared_ptr<ui::Label> refundDetailLabel(ui::View& parent, const ui::Rect& frame, const std::string& text,
                                             const ui::Color& color, double size) {
  auto label = WQFramework::createWithFrame(frame, text, color, ui::Font::system(size), ui::TextAlignment::left);
  parent.addSubview(label);
  return label;
}

}  // namespace

std::shared_ptr<RVRefundReqDetailCtr> RVRefundReqDetailCtr::create() {
  return std::shared_ptr<RVRefundReqDetailCtr>(new RVRefundReqDetailCtr());
}

RVRefundReqDetailCtr::RVRefundReqDetailCtr() {
  // The handler holds a bare `this`, so it is valid only while the controller lives. The id goes
  // through ParamPair::text because a message carries a base::Value while orderId_ is a string.
  answer("setOrderId:", [this](const base::Value& id) { orderId_ = ParamPair::text(id); });
}

void RVRefundReqDetailCtr::viewDidLoad() {
  BaseController::viewDidLoad();
  setTitle("退款详情");
  // Must come first: until it returns, the pointers in steps_ are null and the loop below would
  // dereference them.
  buildScene();
  for (const auto& step : steps_) {
    // Half of kMarkerSize (16), which makes a circle of the square marker; a new marker size needs
    // a new radius here.
    step.marker->layer().setCornerRadius(8);
    step.marker->setClipsToBounds(true);
    step.marker->setBackgroundColor(refundStepIdleColor());
  }
  // Last, because the reply writes into the labels made above, and the step it lights must not be
  // greyed again by the loop.
  loadData();
}

// Stacks values, steps and button, each block taking its top from the maxY of the one above, so a
// changed height moves all that follows. With the present numbers the values end at 10 + 144 =
// 154, the steps run from 164 to 404 and the button starts at 424.
void RVRefundReqDetailCtr::buildScene() {
  const double width = ui::Screen::mainScreen()->bounds().width();
  const ui::Color dark = WQFramework::themeTxtDarkColor();
  const ui::Color grey = WQFramework::themeTxtGrayColor();

  // The refund's four values, each under its caption.
  auto values = ui::View::create(ui::Rect(0, 10, width, 4 * 36));
  values->setBackgroundColor(ui::Color::white());
  view()->addSubview(values);
  const char* captions[] = {"退款金额", "退款数量", "交易号", "退款账户"};
  // Matched with `captions` by index, so both arrays need the same order and one entry for each
  // round of the loop.
  std::shared_ptr<ui::Label>* slots[] = {&money_, &num_, &orderNum_, &payType_};
  for (int i = 0; i < 4; ++i) {
    const double y = 36.0 * i;
    refundDetailLabel(*values, ui::Rect(15, y + 10, 80, 16), captions[i], grey, 13);
    *slots[i] = refundDetailLabel(*values, ui::Rect(100, y + 10, width - 115, 16), "", dark, 13);
    // The separator lies on the upper edge of its row, so the first row has none.
    if (i > 0) {
      auto line = ui::View::create(ui::Rect(15, y, width - 15, 1));
      line->setBackgroundColor(ui::Color::fromRGB(243, 243, 243));
      values->addSubview(line);
    }
  }
  money_->setTextColor(ui::Color::fromRGB(254, 148, 0));

  // The three steps down a line on the left.
  const double stepsTop = values->frame().maxY() + 10;
  auto progress = ui::View::create(ui::Rect(0, stepsTop, width, 36 + 3 * 68));
  progress->setBackgroundColor(ui::Color::white());
  view()->addSubview(progress);
  refundDetailLabel(*progress, ui::Rect(15, 8, 100, 16), "退款进度", dark, 13);
  // Centred on the markers: 15 + 8 - 0.5 = 22.5, one point wide around their middle at 23. It runs
  // from 40 to 176, starting inside the first marker (36 to 52) and ending inside the third (172
  // to 188). The markers are added after it and so cover its ends.
  auto rail = ui::View::create(ui::Rect(15 + kMarkerSize / 2 - 0.5, 40, 1, 2 * 68));
  rail->setBackgroundColor(refundStepIdleColor());
  progress->addSubview(rail);
  for (int i = 0; i < 3; ++i) {
    const double y = 36 + 68.0 * i;
    Step& step = steps_[i];
    step.marker = ui::View::create(ui::Rect(15, y, kMarkerSize, kMarkerSize));
    progress->addSubview(step.marker);
    auto number = refundDetailLabel(*step.marker, ui::Rect(0, 0, kMarkerSize, kMarkerSize), std::to_string(i + 1),
                                    ui::Color::white(), 11);
    number->setTextAlignment(ui::TextAlignment::center);
    step.status = refundDetailLabel(*progress, ui::Rect(42, y, 150, 16), kRefundSteps[i].status, grey, 14);
    step.time = refundDetailLabel(*progress, ui::Rect(width - 115, y, 100, 16), kRefundSteps[i].time, grey, 11);
    step.time->setTextAlignment(ui::TextAlignment::right);
    step.content =
        refundDetailLabel(*progress, ui::Rect(42, y + 22, width - 57, 30), kRefundSteps[i].content, grey, 11);
    step.content->setNumberOfLines(2);
    // Keeps a text of one line directly under the status instead of in the middle of the 30-point
    // frame.
    WQFramework::setVerticalAlignmentTop(*step.content);
  }

  auto customer = ui::Button::buttonWithType(ui::ButtonType::custom);
  customer->setFrame(ui::Rect(20, progress->frame().maxY() + 20, width - 40, 40));
  customer->setTitle(std::string("联系客服"));
  customer->setTitleColor(dark);
  customer->titleLabel()->setFont(ui::Font::system(14));
  customer->setBackgroundColor(ui::Color::white());
  customer->layer().setCornerRadius(3);
  // weakSelf needs a controller already owned by a shared_ptr. That holds here because buildScene
  // runs from viewDidLoad; in the constructor there would be no owner to lock.
  customer->addTarget(
      ui::makeTargetAction(base::weakSelf(this).lock(), "goToCustomer:", &RVRefundReqDetailCtr::goToCustomer),
      ui::ControlEvent::kTouchUpInside);
  view()->addSubview(customer);
}

void RVRefundReqDetailCtr::loadData() {
  // Shown before the request goes out, so that even a reply delivered at once finds the toast to
  // hide.
  AlertUtils::showLoadingWithMessage("请稍候", view());
  // The handler receives the screen as an argument and captures nothing, so it does not itself
  // keep the controller alive.
  auto [onReply, onFailure] = replyTo(this, [](RVRefundReqDetailCtr& screen, const base::Value& reply) {
    AlertUtils::hideToastInView(screen.view());
    screen.UIUpdateWithData(reply["data"]);
  });
  ComData::shareInstance()->orderRefundInfoWithOrderId(orderId_, onReply, onFailure);
}

void RVRefundReqDetailCtr::UIUpdateWithData(const base::Value& data) {
  // No rounding or padding to cents happens here: the text of "money" is put as it is after the
  // "¥" and into the sentence of step three.
  const std::string amount = ParamPair::text(data["money"]);
  steps_[2].content->setText("微信（支付宝）处理完成后" + amount + "元退款会在3-5个工作日内退到您的微信（支付宝）账户");
  money_->setText("¥" + amount);
  num_->setText(ParamPair::text(data["count"]));
  orderNum_->setText(ParamPair::text(data["orderalipay"]));
  payType_->setText(ParamPair::text(data["accounts"]));
  setStatus(data["state"].integerValue());
}

// Expects all steps still grey, as viewDidLoad leaves them: it colours the current step and resets
// no other.
void RVRefundReqDetailCtr::setStatus(std::int64_t status) {
  const int lit = status == 0 ? 1 : status == 1 ? 2 : 3;
  litStep_ = lit;
  // `lit` counts from 1 and the array from 0: status 1 gives lit 2 and so steps_[1].
  Step& step = steps_[lit - 1];
  step.status->setAccessibilityIdentifier("currentRefundStep");  // for walks, which see no colours
  // themeColor() may hold no value; the dark text colour then still sets this marker apart from
  // the grey ones.
  step.marker->setBackgroundColor(WQFramework::themeColor().value_or(WQFramework::themeTxtDarkColor()));
  for (const auto& label : {step.status, step.time, step.content}) {
    label->setTextColor(WQFramework::themeTxtDarkColor());
  }
}
