/*
 * Lets the user type a comment on a product and sends it with the ids from the record the screen
 * was given. The record arrives through initWithDic or the init message and is read only when the
 * comment is sent. The text view reports its edits back here, which drives the prompt and the
 * return key. sending_ guards the request from the tap until a failure, or until the screen closes
 * after a success.
 */
#include "Shopping/RVOrderCommentCtr.hpp"

#include "AppCore/AppUtils.hpp"
#include "AppCore/ComData.hpp"
#include "Platform/ui/Font.hpp"
#include "Platform/ui/Screen.hpp"
#include "Widgets/AlertUtils.hpp"
#include "Widgets/FormDone.hpp"
#include "Widgets/ScreenReply.hpp"

#include <utility>

std::shared_ptr<RVOrderCommentCtr> RVOrderCommentCtr::initWithDic(base::Value record) {
  auto screen = std::shared_ptr<RVOrderCommentCtr>(new RVOrderCommentCtr());
  screen->mutdic_ = std::move(record);
  return screen;
}

RVOrderCommentCtr::RVOrderCommentCtr() {
  answer(kInitMessage, [this](const base::Value& record) { mutdic_ = record; });
}

void RVOrderCommentCtr::viewDidLoad() {
  BaseController::viewDidLoad();
  initUI();
}

// The button is placed from the text view's frame, so the text view is made first: it spans 10 to
// 180, which puts the button at 200 to 240. The prompt is a subview of the text view and lies over
// its first line.
void RVOrderCommentCtr::initUI() {
  auto strong = base::weakSelf(this).lock();
  const double width = ui::Screen::mainScreen()->bounds().width();
  setTitle("评论");
  textView_ = ui::TextView::create(ui::Rect(0, 10, width, 170));
  textView_->setDelegate(std::static_pointer_cast<ui::TextViewDelegate>(strong));
  textView_->setFont(ui::Font::system(14));
  textView_->layer().setBorderWidth(0.5);
  textView_->layer().setBorderColor(ui::Color::gray());
  textView_->setBackgroundColor(ui::Color::white());
  textView_->setAccessibilityIdentifier("commentText");
  view()->addSubview(textView_);

  const double lineHeight = ui::Font::system(14).lineHeight();
  lblPromt_ = AppUtils::initUILabel("请留下您的评论", 14, ui::Color::gray(), ui::Rect(10, 10, width - 20, lineHeight));
  textView_->addSubview(lblPromt_);

  commentButton_ = ui::Button::buttonWithType(ui::ButtonType::custom);
  commentButton_->setFrame(ui::Rect(20, textView_->frame().maxY() + 20, width - 40, 40));
  commentButton_->setBackgroundColor(ui::Color::fromRGB(37, 172, 223));
  commentButton_->setTitle(std::string("评论"));
  commentButton_->setTitleColor(ui::Color::white());
  commentButton_->titleLabel()->setFont(ui::Font::system(16));
  commentButton_->layer().setCornerRadius(10);
  commentButton_->setClipsToBounds(true);
  commentButton_->setAccessibilityIdentifier("commentSubmit");
  commentButton_->addTarget(ui::makeTargetAction(strong, "qureyPromt:", &RVOrderCommentCtr::qureyPromt),
                            ui::ControlEvent::kTouchUpInside);
  view()->addSubview(commentButton_);
}

// Only a change that is exactly one line break counts as the return key; pasting "a\nb" goes in
// whole.
bool RVOrderCommentCtr::shouldChangeTextInRange(ui::TextView& textView, ui::TextRange, const std::string& text) {
  if (text == "\n") {  // the return key ends editing; pasted line breaks stay
    textView.resignFirstResponder();
    return false;
  }
  return true;
}

void RVOrderCommentCtr::textViewDidChange(ui::TextView& textView) {
  lblPromt_->setHidden(!textView.text().empty());
}

// The empty check comes before sending_ is set, so a refused tap does not lock the button. The
// text is not trimmed: a single space passes the check and is sent.
void RVOrderCommentCtr::qureyPromt() {
  if (sending_) { return; }  // the comment already sent is still pending
  const std::string content = textView_->text();
  if (content.empty()) {
    AlertUtils::showToastWithMessage("内容不能为空", view());
    return;
  }
  sending_ = true;
  AlertUtils::showToastWithMessage("请稍候..", view());
  auto [onReply, onFailure] = replyTo(
      this,
      [](RVOrderCommentCtr& screen, const base::Value&) {
        // sending_ stays true on success, so taps during the one-second delay before the screen
        // closes cannot send the comment twice.
        FormDone::toastThenPop(screen, "评论成功", kCloseDelaySeconds);
      },
      [](RVOrderCommentCtr& screen, const std::string& message) {
        // Clearing the flag lets the user try again; the typed text is still in the view.
        screen.sending_ = false;
        AlertUtils::showToastWithMessage(message, screen.view());
      });
  ComData::shareInstance()->commentWithContent(content, mutdic_["distributorid"], mutdic_["productid"], onReply,
                                               onFailure);
}
