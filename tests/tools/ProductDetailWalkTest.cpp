#include "tests/tools/Session.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

using tools::test::Session;
using Json = Session::Json;

constexpr double kDetailWalkTimeout = 20;

std::string detailShot(const std::string& name) {
  auto folder = std::filesystem::current_path() / "shots";
  std::filesystem::create_directories(folder);
  return (folder / (name + ".png")).string();
}

bool detailWait(Session& s, const std::string& by, const std::string& what) {
  return s.value({{"command", "wait"}, {"using", by}, {"value", what}, {"timeout", kDetailWalkTimeout}}).is_object();
}

bool detailIdle(Session& s) {
  return s.value({{"command", "idle"}, {"timeout", kDetailWalkTimeout}}) == true;
}

// Taps once no toast or spinner covers the element (a toast stays a second of real time).
bool detailTap(Session& s, const std::string& by, const std::string& what) {
  for (int attempt = 0; attempt < 60; ++attempt) {
    // Found again each time: a transition may replace what was found.
    Json found = s.value({{"command", "wait"}, {"using", by}, {"value", what}, {"timeout", kDetailWalkTimeout}});
    if (!found.is_object()) { return false; }
    Json reply = s.call({{"command", "tap"}, {"element", found["element"]}});
    if (reply.contains("value")) { return true; }
    if (reply["error"]["error"] != "element not interactable" && reply["error"]["error"] != "stale element reference") {
      ADD_FAILURE() << reply.dump();
      return false;
    }
    s.call({{"command", "wait"}, {"using", "text"}, {"value", "（不会出现）"}, {"timeout", 0.1}});
  }
  ADD_FAILURE() << what << " stayed covered";
  return false;
}

Json detailDefaults() {
  return Json{{"isFirst", "isFirst"},
              {"isChoiceNeed", "0"},
              {"islogin", true},
              {"userid", "9001"},
              {"tokenid", "sandbox-token-9001"},
              {"username", "13800000001"},
              {"nickname", "测试车主"},
              {"usertype", "1"},
              {"avator", ""},
              {"mycityname9001", "上海"},
              {"mycityid9001", "2"}};
}

// From the home tab's dealer list to a dealer's product and its detail; `need` is the
// home's need overlay choice ("" keeps the stored need).
void openProduct(Session& s, const std::string& product, const std::string& need = "") {
  ASSERT_TRUE(detailWait(s, "class", "TabBar"));
  ASSERT_TRUE(detailIdle(s));
  s.closeAdIfShown();
  if (!need.empty()) {
    ASSERT_TRUE(detailTap(s, "id", "needButton"));
    ASSERT_TRUE(detailIdle(s));
    ASSERT_TRUE(detailTap(s, "text", need));
    ASSERT_TRUE(detailIdle(s));
  }
  ASSERT_TRUE(s.tap("id", "mapListButton"));
  ASSERT_TRUE(detailWait(s, "text", "上海徐汇奔驰4S店"));
  ASSERT_TRUE(s.tap("text", "上海徐汇奔驰4S店"));
  ASSERT_TRUE(detailWait(s, "text", product));
  ASSERT_TRUE(detailIdle(s));
  ASSERT_TRUE(s.tap("text", product));
  ASSERT_TRUE(detailWait(s, "text", "产品详情"));
}

// A signed-in sandbox user with a bound phone opens a car, reads its parameters and the
// group-buy policy, switches to its insurance offer, puts it in the cart, reports the
// dealer, contacts it and buys at once, on real time against the sandbox.
TEST(ProductDetailWalkTest, ACarFromParametersToBuyingItsInsurance) {
  Session s(detailDefaults(), {});
  ASSERT_TRUE(s.ready());
  openProduct(s, "奔驰 E级 2024款");
  ASSERT_TRUE(detailWait(s, "text", "意向金:¥1000.50"));
  ASSERT_TRUE(detailIdle(s));

  ASSERT_TRUE(detailTap(s, "text", "配置参数"));
  ASSERT_TRUE(detailWait(s, "text", "发动机"));
  ASSERT_TRUE(detailIdle(s));
  EXPECT_TRUE(s.value({{"command", "screenshot"}, {"path", detailShot("product-walk-parameters")}}).is_object());

  ASSERT_TRUE(detailTap(s, "text", "到店礼、分期免息"));
  ASSERT_TRUE(detailWait(s, "text", "团购政策必读"));
  EXPECT_TRUE(s.value({{"command", "screenshot"}, {"path", detailShot("product-walk-policy")}}).is_object());
  ASSERT_TRUE(detailTap(s, "id", "buyInfoClose"));
  EXPECT_EQ(s.call({{"command", "find"}, {"using", "text"}, {"value", "团购政策必读"}})["error"]["error"],
            "no such element");

  ASSERT_TRUE(detailTap(s, "text", "车险"));
  ASSERT_TRUE(detailWait(s, "text", "意向金：¥200"));
  ASSERT_TRUE(detailIdle(s));
  ASSERT_TRUE(detailTap(s, "text", "加入购物车"));
  ASSERT_TRUE(detailWait(s, "text", "加入成功"));

  ASSERT_TRUE(detailTap(s, "id", "productDetailMore"));
  ASSERT_TRUE(detailTap(s, "text", "报错"));
  ASSERT_TRUE(detailWait(s, "text", "商户重复"));
  EXPECT_EQ(s.value({{"command", "press"}, {"title", "其他"}}), true);
  Json text = s.value({{"command", "wait"}, {"using", "class"}, {"value", "UIPlaceHolderTextView"}, {"timeout", 5}});
  ASSERT_TRUE(text.is_object());
  EXPECT_EQ(s.value({{"command", "type"}, {"element", text["element"]}, {"text", "门店已搬到新址"}}), true);
  ASSERT_TRUE(detailTap(s, "text", "提交"));
  ASSERT_TRUE(detailWait(s, "text", "上传错误信息成功"));
  ASSERT_TRUE(detailWait(s, "text", "联系"));  // the report closed itself a second later

  ASSERT_TRUE(detailTap(s, "text", "联系"));
  ASSERT_TRUE(detailWait(s, "text", "联系商户"));
  EXPECT_EQ(s.value({{"command", "press"}, {"title", "联系商户"}}), true);
  ASSERT_TRUE(detailWait(s, "text", "张经理"));
  ASSERT_TRUE(detailIdle(s));
  EXPECT_EQ(s.value({{"command", "tap"}, {"x", 18}, {"y", 42}}), true);  // back
  ASSERT_TRUE(detailWait(s, "text", "马上抢"));
  ASSERT_TRUE(detailIdle(s));

  ASSERT_TRUE(detailTap(s, "text", "马上抢"));
  ASSERT_TRUE(detailWait(s, "text", "确认订单"));  // the confirmation
  EXPECT_TRUE(s.value({{"command", "screenshot"}, {"path", detailShot("product-walk-confirmation")}}).is_object());
  EXPECT_EQ(s.value({{"command", "quit"}}), true);
  EXPECT_EQ(s.app().wait(30), std::optional<int>(0));
}

// Types into the field that shows `shown`, once no toast covers it.
void detailType(Session& s, const std::string& shown, const std::string& text) {
  ASSERT_TRUE(detailTap(s, "text", shown));
  EXPECT_EQ(s.value({{"command", "clear"}}), true);
  EXPECT_EQ(s.value({{"command", "type"}, {"text", text}}), true);
}

// A WeChat user without a phone (the sandbox's "sandbox-wx-9102", signed in through its
// thirdLogin) taps "马上抢": the binding screen comes first; once the phone is bound and the
// screen has gone, "马上抢" reaches the confirmation.
TEST(ProductDetailWalkTest, BuyingAtOnceAsksForAPhoneFirst) {
  Session s(Json{{"isFirst", "isFirst"}, {"isChoiceNeed", "0"}}, {});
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
  std::ofstream(s.dir() / "defaults.json") << defaults.dump();
  ASSERT_TRUE(s.restartApp());

  openProduct(s, "奔驰 E级 2024款");
  ASSERT_TRUE(detailWait(s, "text", "意向金:¥1000.50"));
  ASSERT_TRUE(detailIdle(s));
  ASSERT_TRUE(detailTap(s, "text", "马上抢"));
  ASSERT_TRUE(detailWait(s, "text", "绑定手机号码"));
  EXPECT_FALSE(s.call({{"command", "find"}, {"using", "text"}, {"value", "确认订单"}}).contains("value"));
  detailType(s, "请输入手机号码", "13800000556");
  ASSERT_TRUE(detailTap(s, "text", "获取验证码"));
  // The countdown ticks every second, so the app is never idle until it ends: wait for the code.
  std::string code;
  for (int i = 0; i < 100 && code.empty(); ++i) {
    s.call({{"command", "wait"}, {"using", "text"}, {"value", "（不会出现）"}, {"timeout", 0.1}});
    code = s.sandboxCode("13800000556", "bind");
  }
  ASSERT_EQ(code.size(), 6u);
  detailType(s, "请输入6-16位密码", "newpass1");
  detailType(s, "请输入验证码", code);
  EXPECT_TRUE(s.value({{"command", "screenshot"}, {"path", detailShot("product-walk-binding")}}).is_object());
  ASSERT_TRUE(detailTap(s, "text", "绑定"));
  // Bound at the server and signed in to chat, the screen goes by itself a second later and
  // the detail is back (the countdown keeps the app busy, so wait for the screen to go).
  for (int i = 0;
       i < 100 && s.call({{"command", "find"}, {"using", "text"}, {"value", "绑定手机号码"}}).contains("value"); ++i) {
    s.call({{"command", "wait"}, {"using", "text"}, {"value", "（不会出现）"}, {"timeout", 0.1}});
  }
  EXPECT_FALSE(s.call({{"command", "find"}, {"using", "text"}, {"value", "绑定手机号码"}}).contains("value"));
  Json bound =
      s.sandboxPost("/common/unvalidate/UnvalidateService.quenx?behavior=thirdLogin", {{"openid", "sandbox-wx-9102"}});
  EXPECT_EQ(bound["data"]["username"], "13800000556");

  ASSERT_TRUE(detailTap(s, "text", "马上抢"));
  ASSERT_TRUE(detailWait(s, "text", "确认订单"));
  EXPECT_EQ(s.value({{"command", "quit"}}), true);
  EXPECT_EQ(s.app().wait(30), std::optional<int>(0));
}

// With maintenance chosen on the home tab, a maintenance package opens on "保养".
TEST(ProductDetailWalkTest, AMaintenancePackageOpensOnItsPage) {
  Session s(detailDefaults(), {});
  ASSERT_TRUE(s.ready());
  openProduct(s, "E级 常规保养套餐", "我要保养");
  ASSERT_TRUE(detailWait(s, "text", "意向金：¥150"));
  ASSERT_TRUE(detailIdle(s));
  EXPECT_TRUE(s.value({{"command", "screenshot"}, {"path", detailShot("product-walk-maintenance")}}).is_object());
  EXPECT_EQ(s.value({{"command", "quit"}}), true);
  EXPECT_EQ(s.app().wait(30), std::optional<int>(0));
}

}  // namespace
