/*
 * Shows a text box and a send button and posts what was typed as an error report for one
 * distributor. viewDidLoad() builds the views and wires the button to postError(), which sends
 * through ComData; a success comes back to posted(), which shows a toast and schedules
 * popToParent(). setDistributorId() has to be called before sending, since the id is read at that
 * moment.
 */
#include "Catalogue/RVProductDetailErrorInfoCtr.hpp"

#include "AppCore/ComData.hpp"
#include "Platform/ui/Font.hpp"
#include "Platform/ui/NavigationController.hpp"
#include "Platform/ui/Screen.hpp"
#include "Widgets/AlertUtils.hpp"
#include "Widgets/ScreenReply.hpp"
#include "Widgets/UIButton+WQFramework.hpp"
#include "Widgets/UIColor+WQFramework.hpp"

std::shared_ptr<RVProductDetailErrorInfoCtr> RVProductDetailErrorInfoCtr::create() {
  return std::shared_ptr<RVProductDetailErrorInfoCtr>(new RVProductDetailErrorInfoCtr());
}

void RVProductDetailErrorInfoCtr::viewDidLoad() {
  BaseController::viewDidLoad();
  setTitle("报错");
  const double width = ui::Screen::mainScreen()->bounds().width();
  view()->setBackgroundColor(WQFramework::themeBgColor());
  errorContentTextView_ = UIPlaceHolderTextView::create(ui::Rect(10, 15, width - 20, 160));
  errorContentTextView_->setPlaceholder(kPlaceholder);
  errorContentTextView_->setBackgroundColor(ui::Color::white());
  errorContentTextView_->setFont(ui::Font::system(14));
  view()->addSubview(errorContentTextView_);
  sendButton_ = WQFramework::createWithSystemTheme(
      ui::Rect(10, 195, width - 20, 40), "提交",
      ui::makeTargetAction(base::weakSelf(this).lock(), "postError:", &RVProductDetailErrorInfoCtr::postError));
  view()->addSubview(sendButton_);
}

void RVProductDetailErrorInfoCtr::postError() {
  const std::string text = errorContentTextView_->text();
  // Only a zero-length text is refused; a single space counts as text and is sent.
  if (text.empty()) {
    AlertUtils::showToastWithMessage("请填写错误信息", view());
    return;
  }
  AlertUtils::showLoadingWithMessage("上传中", view());
  auto [onReply, onFailure] = replyTo(this, &RVProductDetailErrorInfoCtr::posted, kQuietFailure);
  ComData::shareInstance()->postProductDetailErrorWithSellerId(distributorId_, text, onReply, onFailure);
}

void RVProductDetailErrorInfoCtr::posted(const base::Value& /*reply*/) {
  AlertUtils::showToastWithMessage("上传错误信息成功", view());
  // The timer holds only a weak reference, so it does not keep a closed screen alive; if the
  // screen is gone by then, the callback does nothing.
  base::RunLoop::main().postDelayed(kCloseDelaySeconds, [self = base::weakSelf(this)] {
    if (auto later = self.lock()) { later->popToParent(); }
  });
}

void RVProductDetailErrorInfoCtr::popToParent() {
  // The screen may have left its navigation stack during the delay, so there may be no navigation
  // controller to ask.
  auto nav = navigationController();
  // Only the screen on top closes: a user who went on or back is not taken elsewhere.
  if (!nav || nav->topViewController().get() != this) { return; }
  nav->popViewControllerAnimated(/*animated=*/true);
}
