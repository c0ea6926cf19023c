#include "tests/tools/Session.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

using tools::test::Session;
using Json = Session::Json;

constexpr double kOrderWalkTimeout = 20;

// Where the walk's screenshots go: <build>/shots, for a person to look at.
std::string orderWalkShot(const std::string& name) {
  auto folder = std::filesystem::current_path() / "shots";
  std::filesystem::create_directories(folder);
  return (folder / (name + ".png")).string();
}

Json orderWalkWait(Session& s, const std::string& by, const std::string& what) {
  return s.value({{"command", "wait"}, {"using", by}, {"value", what}, {"timeout", kOrderWalkTimeout}});
}

// The order detail as my orders and the payment open it; until those screens lead there on
// the fixture buyer's account, the walk opens its scene directly.
bool openOrderDetail(Session& s, Json orders, int flag) {
  return s.value({{"command", "pushScene"},
                  {"storyboard", "Shopping"},
                  {"identifier", "RVNewOrderDetailCtr"},
                  {"messages", Json::array({{{"name", "initWithOrderArr:with:"},
                                             {"value", {{"orders", orders}, {"flag", flag}}}}})}}) == true;
}

// The test owner sees the detail of three dealers' paid orders, asks for the refund of two
// units of another order to a WeChat account, and follows it to the refund detail.
TEST(OrderDetailWalkTest, PaidOrdersThenARefundFollowedToStepOne) {
  Json defaults{{"isFirst", "isFirst"},
                {"isChoiceNeed", "3"},
                {"islogin", true},
                {"userid", "9004"},
                {"tokenid", "sandbox-token-9004"},
                {"username", "13800000004"},
                {"nickname", "老客户"},
                {"usertype", "1"},
                {"avator", ""},
                {"mycityname9004", "上海"},
                {"mycityid9004", "2"}};
  Session s(defaults, {});
  ASSERT_TRUE(s.ready());
  ASSERT_TRUE(orderWalkWait(s, "class", "TabBar").is_object());
  s.closeAdIfShown();

  // After a payment: the banner, the buyer and the first of three dealers.
  ASSERT_TRUE(openOrderDetail(s, Json::array({"50101", "50102", "50103"}), 1));
  ASSERT_TRUE(orderWalkWait(s, "text", "支付成功").is_object());
  ASSERT_TRUE(orderWalkWait(s, "text", "上海徐汇奔驰4S店").is_object());
  EXPECT_TRUE(orderWalkWait(s, "text", "13800000004").is_object());
  EXPECT_EQ(s.value({{"command", "idle"}, {"timeout", kOrderWalkTimeout}}), true);
  EXPECT_TRUE(s.value({{"command", "screenshot"}, {"path", orderWalkShot("order-detail-walk-paid")}}).is_object());

  // From my orders: one paid order of two units.
  ASSERT_TRUE(openOrderDetail(s, Json::array({"50104"}), 0));
  ASSERT_TRUE(orderWalkWait(s, "text", "合计:¥1000.00").is_object());
  ASSERT_TRUE(s.tap("text", "申请退款"));
  Json form = orderWalkWait(s, "id", "refundForm");
  ASSERT_TRUE(form.is_object());
  ASSERT_TRUE(s.tap("id", "refundMore"));
  ASSERT_TRUE(orderWalkWait(s, "text", "¥1000.00").is_object());
  ASSERT_TRUE(s.tap("id", "wechat"));
  Json account = orderWalkWait(s, "id", "wechatAccount");
  ASSERT_TRUE(account.is_object());
  EXPECT_EQ(s.value({{"command", "type"}, {"element", account["element"]}, {"text", "wx_testowner"}}), true);
  EXPECT_EQ(s.value({{"command", "scroll"}, {"element", form["element"]}, {"direction", "down"}, {"distance", 400}}),
            true);
  EXPECT_EQ(s.value({{"command", "idle"}, {"timeout", kOrderWalkTimeout}}), true);
  EXPECT_TRUE(
      s.value({{"command", "screenshot"}, {"path", orderWalkShot("order-detail-walk-refund-form")}}).is_object());
  ASSERT_TRUE(s.tap("id", "refundSubmit"));
  ASSERT_TRUE(orderWalkWait(s, "text", "申请退款成功").is_object());

  // The form has gone; the row waits for its refund, which is at step one.
  ASSERT_TRUE(orderWalkWait(s, "text", "待退款").is_object());
  EXPECT_EQ(s.value({{"command", "idle"}, {"timeout", kOrderWalkTimeout}}), true);
  ASSERT_TRUE(s.tap("text", "待退款"));
  ASSERT_TRUE(orderWalkWait(s, "text", "退款详情").is_object());
  ASSERT_TRUE(orderWalkWait(s, "text", "¥1000.00").is_object());
  EXPECT_TRUE(orderWalkWait(s, "text", "wx_testowner").is_object());
  Json step = orderWalkWait(s, "id", "currentRefundStep");
  ASSERT_TRUE(step.is_object());
  EXPECT_EQ(step["text"], "退款申请已提交");
  EXPECT_EQ(s.value({{"command", "idle"}, {"timeout", kOrderWalkTimeout}}), true);
  EXPECT_TRUE(
      s.value({{"command", "screenshot"}, {"path", orderWalkShot("order-detail-walk-refund-detail")}}).is_object());
  EXPECT_EQ(s.value({{"command", "quit"}}), true);
  EXPECT_EQ(s.app().wait(30), std::optional<int>(0));
}

}  // namespace
