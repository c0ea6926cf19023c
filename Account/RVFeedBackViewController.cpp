/*
 * Shows a text box with a submit button and sends what was typed to the server. A tap runs
 * qureyPromt, which refuses an empty text, puts up a loading message and hands ComData the two
 * callbacks made by replyTo. The success callback leads to sent, which thanks the user and
 * schedules popToParent.
 */
#include "Account/RVFeedBackViewController.hpp"

#include "AppCore/ComData.hpp"
#include "Platform/base/RunLoop.hpp"
#include "Platform/ui/Action.hpp"
#include "Platform/ui/Button.hpp"
#include "Platform/ui/NavigationController.hpp"
#include "Platform/ui/Screen.hpp"
#include "Widgets/AlertUtils.hpp"
#include "Widgets/ScreenReply.hpp"
#include "Widgets/UIPlaceHolderTextView.hpp"

// The constructor is protected, so std::make_shared cannot be used; initUI needs the form to be
// owned by a shared_ptr.
std::shared_ptr<RVFeedBackViewController> RVFeedBackViewController::create() {
  return std::shared_ptr<RVFeedBackViewController>(new RVFeedBackViewController());
}

RVFeedBackViewController::RVFeedBackViewController() = default;

void RVFeedBackViewController::viewDidLoad() {
  BaseController::viewDidLoad();
  initUI();
}

void RVFeedBackViewController::initUI() {
  setTitle("意见反馈");
  const double w = ui::Screen::mainScreen()->bounds().width();
  placeHolderTextView_ = UIPlaceHolderTextView::create(ui::Rect(0, 10, w, 170));
  placeHolderTextView_->setDelegate(base::weakSelf(this));
  placeHolderTextView_->setFont(ui::Font::system(14));
  placeHolderTextView_->setBackgroundColor(ui::Color::white());
  placeHolderTextView_->layer().setBorderWidth(0.5);
  placeHolderTextView_->layer().setBorderColor(ui::Color::systemGray());
  placeHolderTextView_->setPlaceholder("请输入宝贵意见或者建议");
  view()->addSubview(placeHolderTextView_);

  auto submit = ui::Button::buttonWithType(ui::ButtonType::custom);
  submit->setBackgroundColor(ui::Color::fromRGB(37, 172, 223));
  // Placed from the text view's frame, so that view must be laid out first: it ends at 10 + 170 =
  // 180 and the button starts at 200.
  submit->setFrame(ui::Rect(20, placeHolderTextView_->frame().maxY() + 20, w - 40, 40));
  submit->setTitle("确认提交");
  submit->layer().setCornerRadius(10);
  submit->setClipsToBounds(true);
  submit->titleLabel()->setFont(ui::Font::system(16));
  submit->addTarget(
      ui::makeTargetAction(base::weakSelf(this).lock(), "qureyPromt:", &RVFeedBackViewController::qureyPromt),
      ui::ControlEvent::kTouchUpInside);
  view()->addSubview(submit);
}

void RVFeedBackViewController::qureyPromt(const std::shared_ptr<ui::Button>&) {
  const std::string content = placeHolderTextView_->text();
  // The text is not trimmed, so one made only of spaces passes and is sent.
  if (content.empty()) {
    AlertUtils::showToastWithMessage("内容不能为空", view());
    return;
  }
  AlertUtils::showLoadingWithMessage("请稍候..", view());
  auto [onReply, onFailure] = replyTo(this, &RVFeedBackViewController::sent);
  ComData::shareInstance()->upfeedbackWithContent(content, onReply, onFailure);
}

void RVFeedBackViewController::sent(const base::Value& /*reply*/) {
  AlertUtils::showToastWithMessage("反馈成功", view());
  // Captured weakly: if the form is released within that second, lock() fails and nothing is
  // popped.
  base::RunLoop::main().postDelayed(kPopDelay, [weak = base::weakSelf(this)] {
    if (auto screen = weak.lock()) { screen->popToParent(); }
  });
}

// Does nothing when the form is not inside a navigation controller.
void RVFeedBackViewController::popToParent() {
  if (auto nav = navigationController()) { nav->popViewControllerAnimated(/*animated=*/true); }
}
