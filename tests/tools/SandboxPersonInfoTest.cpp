/*
 * Looks up the card behind a chat name, a nickname and an avatar address, for members, dealers and
 * the platform contact, and checks the refusals. Every request goes through the fixture's postAs,
 * whose first argument is the asking user and not the one looked up.
 */
#include "tests/tools/SandboxFixture.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <map>
#include <string>

namespace {

using nlohmann::json;

constexpr const char* kPersonInfoOp = "/commons/other/Setting.quenx?behavior=getPersionInfo";

class SandboxPersonInfoTest : public sandbox::test::SandboxServerTest {};

TEST_F(SandboxPersonInfoTest, AChatNameGivesItsOwnersNicknameAndWholeAvatarAddress) {
  json member = postAs("9001", kPersonInfoOp, {{"usernamehx", "vrq9004"}});
  ASSERT_EQ(member["status"], 1) << member.dump();
  EXPECT_EQ(member["data"]["nickname"], "老客户");
  const std::string avatar = member["data"]["avator"];
  // The address holds the port the server is running on, so it can't be a fixed string. For an
  // account without a picture the field must be empty, not the bare server address.
  EXPECT_EQ(avatar, "http://127.0.0.1:" + std::to_string(server_->port()) + "/velotrix-web/static/avatar/9004.png");

  json noPicture = postAs("9001", kPersonInfoOp, {{"usernamehx", "vrq9002"}});
  ASSERT_EQ(noPicture["status"], 1) << noPicture.dump();
  EXPECT_EQ(noPicture["data"]["nickname"], "新用户");
  EXPECT_EQ(noPicture["data"]["avator"], "");

  json dealer = postAs("9001", kPersonInfoOp, {{"usernamehx", "dealer1001"}});
  ASSERT_EQ(dealer["status"], 1) << dealer.dump();
  EXPECT_FALSE(dealer["data"]["nickname"].get<std::string>().empty());
  EXPECT_EQ(dealer["data"]["avator"], "");

  // The platform contact a dealer's contact sheet opens a chat with has its card too.
  json contact =
      postAs("9001", "/commons/product/ProductDetail.quenx?behavior=getVelotrix", {{"distributorid", "1010"}});
  ASSERT_EQ(contact["status"], 1) << contact.dump();
  // The chat name is taken from the contact reply, so the two endpoints must agree on both name
  // and nickname.
  json platform = postAs("9001", kPersonInfoOp, {{"usernamehx", contact["data"]["usernamehx"]}});
  ASSERT_EQ(platform["status"], 1) << platform.dump();
  EXPECT_EQ(platform["data"]["nickname"], contact["data"]["nickname"]);
  EXPECT_EQ(platform["data"]["avator"], "");
}

TEST_F(SandboxPersonInfoTest, UnknownEmptyOrMissingNamesAndNoSessionFailWithAReason) {
  struct Case {
    const char* label;
    std::string user;
    std::map<std::string, std::string> fields;
    int status;
    std::string msg;
  };
  // An empty name and a missing field are told apart by their messages. The 65 letters are refused
  // for their length before any search for an owner.
  const Case cases[] = {
      {"unknown", "9001", {{"usernamehx", "nobody42"}}, 0, "该用户不存在"},
      {"empty", "9001", {{"usernamehx", ""}}, 0, "聊天账号不能为空"},
      {"missing", "9001", {}, 0, "请求不完整，请更新应用后重试"},
      {"too long", "9001", {{"usernamehx", std::string(65, 'a')}}, 0, "填写的内容太长"},
      // Not the empty name of the WeChat account 9102 either.
      {"no session", "", {{"usernamehx", "vrq9004"}}, -899, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    json reply = postAs(c.user, kPersonInfoOp, c.fields);
    EXPECT_EQ(reply["status"], c.status) << reply.dump();
    // An empty msg in a case means that the text is not checked, only the status.
    if (!c.msg.empty()) { EXPECT_EQ(reply["msg"], c.msg); }
    EXPECT_FALSE(reply.contains("data") && reply["data"].is_object()) << reply.dump();
  }
}

}  // namespace
