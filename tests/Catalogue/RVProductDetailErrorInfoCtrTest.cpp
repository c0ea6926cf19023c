/*
 * Covers the screen where a user reports wrong product information, from typing to the request and
 * the closing of the screen. The tests type into the text view, tap send, look at the captured
 * pushAppErrorMsg requests and answer them by hand, so the state between sending and reply can be
 * examined. Time is moved forward explicitly, which makes the toast and the delayed close exact to
 * check.
 */
#include "Catalogue/RVProductDetailErrorInfoCtr.hpp"

#include "Widgets/AlertUtils.hpp"
#include "tests/Catalogue/ProductDetailFixture.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace catalogue::test {
namespace {

using base::Value;

class RVProductDetailErrorInfoCtrTest : public ProductDetailTest {
 protected:
  // The distributor id is set before the push, and the request is later expected to carry it.
  void openReport() {
    report_ = RVProductDetailErrorInfoCtr::create();
    report_->setDistributorId("1017");
    push(report_);
  }
  // The tap gives the text view focus before typing. A failed ASSERT here leaves only this helper,
  // not the calling test.
  void typeText(const std::string& text) {
    ASSERT_TRUE(ui().tap(report_->errorContentTextView()));
    ASSERT_TRUE(ui().type(text));
  }

  std::shared_ptr<RVProductDetailErrorInfoCtr> report_;
};

TEST_F(RVProductDetailErrorInfoCtrTest, AnEmptyTextIsRefusedAndAnyOtherSentAsTyped) {
  openReport();
  EXPECT_EQ(report_->errorContentTextView()->placeholder(), RVProductDetailErrorInfoCtr::kPlaceholder);
  EXPECT_EQ(report_->errorContentTextView()->backgroundColor(), ui::Color::white());
  ASSERT_TRUE(ui().tap(report_->sendButton()));
  EXPECT_EQ(overlayText(report_->view()), "请填写错误信息");
  EXPECT_TRUE(sent("pushAppErrorMsg").empty());
  // The refusal toast has to run out first, so that the overlay read after the next send is the
  // upload message.
  env_.fastForwardBy(AlertUtils::kToastSeconds);
  const std::string text = "   " + std::string(520, 'a');  // spaces kept, 500 not enforced
  typeText(text);
  ASSERT_TRUE(ui().tap(report_->sendButton()));
  EXPECT_EQ(overlayText(report_->view()), "上传中");
  ASSERT_EQ(sent("pushAppErrorMsg").size(), 1u);
  EXPECT_EQ(field(sent("pushAppErrorMsg")[0], "errorContent"), text);
  EXPECT_EQ(field(sent("pushAppErrorMsg")[0], "distributorid"), "1017");
  ASSERT_TRUE(replyFail("pushAppErrorMsg", "服务器忙"));
  EXPECT_EQ(overlayText(report_->view()), "");  // silent; the text stays for another try
  EXPECT_EQ(nav_->topViewController(), report_);
}

TEST_F(RVProductDetailErrorInfoCtrTest, ClosesASecondAfterSuccessOnlyWhileOnTop) {
  openReport();
  typeText("地址搬迁了");
  ASSERT_TRUE(ui().tap(report_->sendButton()));
  report_->postError();  // sent again under the spinner: a second report
  EXPECT_EQ(sent("pushAppErrorMsg").size(), 2u);
  ASSERT_TRUE(replyOk("pushAppErrorMsg", Value("")));
  EXPECT_EQ(overlayText(report_->view()), "上传错误信息成功");
  // Stopping 0.01 s short and then adding the rest pins the close to the delay itself, neither
  // earlier nor later.
  env_.fastForwardBy(RVProductDetailErrorInfoCtr::kCloseDelaySeconds - 0.01);
  EXPECT_EQ(nav_->topViewController(), report_);
  env_.fastForwardBy(0.01);
  EXPECT_NE(nav_->topViewController(), report_);
  // The depth is taken after the first close. If the second success popped again, it would remove
  // an unrelated screen and this number would drop.
  const size_t depth = nav_->viewControllers().size();
  ASSERT_TRUE(replyOk("pushAppErrorMsg", Value("")));  // the second success finds it gone
  env_.fastForwardBy(RVProductDetailErrorInfoCtr::kCloseDelaySeconds);
  EXPECT_EQ(nav_->viewControllers().size(), depth);

  // The user went on to another screen: the report does not take them back.
  openReport();
  typeText("电话不对");
  ASSERT_TRUE(ui().tap(report_->sendButton()));
  ASSERT_TRUE(replyOk("pushAppErrorMsg", Value("")));
  auto next = ui::ViewController::create();
  // The new screen goes on top before the delay ends, so the timer fires while the report lies
  // beneath it.
  push(next);
  env_.fastForwardBy(RVProductDetailErrorInfoCtr::kCloseDelaySeconds);
  EXPECT_EQ(nav_->topViewController(), next);
}

}  // namespace
}  // namespace catalogue::test
