#include "tests/tools/Session.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

using tools::test::Session;
using Json = Session::Json;

// From the home tab's dealer list to a dealer's product and its detail; `need` is the
// home's need overlay choice ("" keeps the stored need).
void openProduct(Session& s, const std::string& product, const std::string& need = "") {
  if (!need.empty()) {
    ASSERT_TRUE(s.waitFor("class", "TabBar"));
    ASSERT_TRUE(s.idle());
    s.closeAdIfShown();
    ASSERT_TRUE(s.tapWhenUncovered("id", "needButton"));
    ASSERT_TRUE(s.idle());
    ASSERT_TRUE(s.tapWhenUncovered("text", need));
    ASSERT_TRUE(s.idle());
  }
  ASSERT_TRUE(s.openProduct("上海徐汇奔驰4S店", product));
  ASSERT_TRUE(s.waitFor("text", "产品详情"));
}

// A signed-in sandbox user with a bound phone opens a car, reads its parameters and the
// group-buy policy, switches to its insurance offer, puts it in the cart, reports the
// dealer, contacts it and buys at once, on real time against the sandbox.
TEST(ProductDetailWalkTest, ACarFromParametersToBuyingItsInsurance) {
  Session s(tools::test::signedInDefaults(tools::test::kTestOwnerCarNeed), {});
  ASSERT_TRUE(s.ready());
  openProduct(s, "奔驰 E级 2024款");
  ASSERT_TRUE(s.waitFor("text", "意向金:¥1000.50"));
  ASSERT_TRUE(s.idle());

  ASSERT_TRUE(s.tapWhenUncovered("text", "配置参数"));
  ASSERT_TRUE(s.waitFor("text", "发动机"));
  ASSERT_TRUE(s.idle());
  EXPECT_TRUE(s.screenshot("product-walk-parameters"));

  ASSERT_TRUE(s.tapWhenUncovered("text", "到店礼、分期免息"));
  ASSERT_TRUE(s.waitFor("text", "团购政策必读"));
  EXPECT_TRUE(s.screenshot("product-walk-policy"));
  ASSERT_TRUE(s.tapWhenUncovered("id", "buyInfoClose"));
  EXPECT_EQ(s.call({{"command", "find"}, {"using", "text"}, {"value", "团购政策必读"}})["error"]["error"],
            "no such element");

  ASSERT_TRUE(s.tapWhenUncovered("text", "车险"));
  ASSERT_TRUE(s.waitFor("text", "意向金：¥200"));
  ASSERT_TRUE(s.idle());
  ASSERT_TRUE(s.tapWhenUncovered("text", "加入购物车"));
  ASSERT_TRUE(s.waitFor("text", "加入成功"));

  ASSERT_TRUE(s.tapWhenUncovered("id", "productDetailMore"));
  ASSERT_TRUE(s.tapWhenUncovered("text", "报错"));
  ASSERT_TRUE(s.waitFor("text", "商户重复"));
  EXPECT_EQ(s.value({{"command", "press"}, {"title", "其他"}}), true);
  ASSERT_TRUE(s.type("class", "UIPlaceHolderTextView", "门店已搬到新址"));
  ASSERT_TRUE(s.tapWhenUncovered("text", "提交"));
  ASSERT_TRUE(s.waitFor("text", "上传错误信息成功"));
  ASSERT_TRUE(s.waitFor("text", "联系"));  // the report closed itself a second later

  ASSERT_TRUE(s.tapWhenUncovered("text", "联系"));
  ASSERT_TRUE(s.waitFor("text", "联系商户"));
  EXPECT_EQ(s.value({{"command", "press"}, {"title", "联系商户"}}), true);
  ASSERT_TRUE(s.waitFor("text", "张经理"));
  ASSERT_TRUE(s.idle());
  ASSERT_TRUE(s.back());
  ASSERT_TRUE(s.waitFor("text", "马上抢"));
  ASSERT_TRUE(s.idle());

  ASSERT_TRUE(s.tapWhenUncovered("text", "马上抢"));
  ASSERT_TRUE(s.waitFor("text", "确认订单"));  // the confirmation
  // One unit of the insurance's ¥200 deposit, in the cart's money format.
  EXPECT_TRUE(s.waitFor("text", "合计：¥200.00"));
  EXPECT_TRUE(s.screenshot("product-walk-confirmation"));
  EXPECT_TRUE(s.quit());
}

// Types into the field that shows `shown`, once no toast covers it.
void detailType(Session& s, const std::string& shown, const std::string& text) {
  ASSERT_TRUE(s.tapWhenUncovered("text", shown));
  EXPECT_EQ(s.value({{"command", "clear"}}), true);
  EXPECT_EQ(s.value({{"command", "type"}, {"text", text}}), true);
}

// A WeChat user without a phone (the sandbox's "sandbox-wx-9102", signed in through its
// thirdLogin) taps "马上抢": the binding screen comes first; once the phone is bound and the
// screen has gone, "马上抢" reaches the confirmation.
TEST(ProductDetailWalkTest, BuyingAtOnceAsksForAPhoneFirst) {
  Session s(tools::test::returningUser("0"), {});
  ASSERT_TRUE(s.ready());
  Json social =
      s.sandboxPost("/common/unvalidate/UnvalidateService.quenx?behavior=thirdLogin", {{"openid", "sandbox-wx-9102"}});
  ASSERT_EQ(social.value("status", 0), 1) << social.dump();
  const Json& user = social["data"];
  ASSERT_EQ(user["username"], "");
  Json defaults = tools::test::signedInDefaults({.userId = user.value("userid", ""),
                                                 .userName = "",
                                                 .nickname = user.value("nickname", ""),
                                                 .userType = user.value("usertype", ""),
                                                 .avatar = user.value("avator", "")});
  defaults["tokenid"] = user["tokenid"];
  defaults["isChoiceNeed"] = "0";
  // Merged once the first app has ended: written earlier, the first app could take it in
  // or not, as its start happened to race the write.
  ASSERT_TRUE(s.restartApp(defaults));

  openProduct(s, "奔驰 E级 2024款");
  ASSERT_TRUE(s.waitFor("text", "意向金:¥1000.50"));
  ASSERT_TRUE(s.idle());
  ASSERT_TRUE(s.tapWhenUncovered("text", "马上抢"));
  ASSERT_TRUE(s.waitFor("text", "绑定手机号码"));
  EXPECT_FALSE(s.call({{"command", "find"}, {"using", "text"}, {"value", "确认订单"}}).contains("value"));
  detailType(s, "请输入手机号码", "13800000556");
  ASSERT_TRUE(s.tapWhenUncovered("text", "获取验证码"));
  // The countdown ticks every second, so the app is never idle until it ends: wait for the code.
  std::string code;
  s.poll([&] { return !(code = s.sandboxCode("13800000556", "bind")).empty(); });
  ASSERT_EQ(code.size(), 6u);
  detailType(s, "请输入6-16位密码", "newpass1");
  detailType(s, "请输入验证码", code);
  EXPECT_TRUE(s.screenshot("product-walk-binding"));
  ASSERT_TRUE(s.tapWhenUncovered("text", "绑定"));
  // Bound at the server and signed in to chat, the screen goes by itself a second later and
  // the detail is back (the countdown keeps the app busy, so wait for the screen to go).
  s.poll([&] {
    return !s.call({{"command", "find"}, {"using", "text"}, {"value", "绑定手机号码"}}).contains("value");
  });
  EXPECT_FALSE(s.call({{"command", "find"}, {"using", "text"}, {"value", "绑定手机号码"}}).contains("value"));
  Json bound =
      s.sandboxPost("/common/unvalidate/UnvalidateService.quenx?behavior=thirdLogin", {{"openid", "sandbox-wx-9102"}});
  EXPECT_EQ(bound["data"]["username"], "13800000556");

  ASSERT_TRUE(s.tapWhenUncovered("text", "马上抢"));
  ASSERT_TRUE(s.waitFor("text", "确认订单"));
  EXPECT_TRUE(s.quit());
}

// With maintenance chosen on the home tab, a maintenance package opens on "保养".
TEST(ProductDetailWalkTest, AMaintenancePackageOpensOnItsPage) {
  Session s(tools::test::signedInDefaults(tools::test::kTestOwnerCarNeed), {});
  ASSERT_TRUE(s.ready());
  openProduct(s, "E级 常规保养套餐", "我要保养");
  ASSERT_TRUE(s.waitFor("text", "意向金：¥150"));
  ASSERT_TRUE(s.idle());
  EXPECT_TRUE(s.screenshot("product-walk-maintenance"));
  EXPECT_TRUE(s.quit());
}

// A maintenance package whose dealer sells no car of its series: its "车价" tab has no
// offer and sells nothing (the cart stays as it was), its own "保养" tab sells.
TEST(ProductDetailWalkTest, ATabWithoutAnOfferSellsNothing) {
  Session s(tools::test::signedInDefaults(tools::test::kTestOwner));
  ASSERT_TRUE(s.ready());
  s.settle();
  s.closeAdIfShown();
  const Json product{{"productid", "20085"},
                     {"distributorid", "1023"},
                     {"producttype", "2"},
                     {"productname", "A4L 常规保养套餐"},
                     {"disshopname", "杭州余杭奥迪4S店"},
                     {"amount", "1"}};
  ASSERT_EQ(s.value({{"command", "pushScene"},
                     {"storyboard", "Main"},
                     {"identifier", "ProductDetailCtr"},
                     {"messages", Json::array({{{"name", "setInformation:"}, {"value", product}}})}}),
            true);
  ASSERT_TRUE(s.waitFor("text", "马上抢"));
  s.settle();
  ASSERT_TRUE(s.waitFor("text", "马上抢"));  // the package sells on its own tab

  const auto cart = s.rows("SELECT COUNT(*), IFNULL(SUM(counts), 0) FROM carts");
  ASSERT_TRUE(s.tapWhenUncovered("text", "车价"));
  s.settle();
  ASSERT_TRUE(s.waitFor("text", "已抢光"));
  EXPECT_TRUE(s.screenshot("product-walk-no-offer"));
  for (const char* button : {"加入购物车", "已抢光"}) {
    Json found = s.onScreen("text", button);
    ASSERT_TRUE(found.is_object()) << button;
    s.call({{"command", "tap"}, {"element", found["element"]}});  // a grey button takes no touch
  }
  s.settle();
  EXPECT_EQ(s.rows("SELECT COUNT(*), IFNULL(SUM(counts), 0) FROM carts"), cart);
  EXPECT_TRUE(s.onScreen("text", "产品详情").is_object());  // no order confirmation either
  EXPECT_TRUE(s.quit());
}

}  // namespace
