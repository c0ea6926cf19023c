/*
 * Drives the friend list, add and delete operations through the fixture's HTTP client and checks
 * the JSON replies. The server is started anew on a fresh database for each test, so a friendship
 * added or deleted in one cannot reach another. Reads go through page(), which builds the list
 * request, and nicknames(), which reduces a reply to the names in order. Changes are sent with
 * postAs() and then checked by reading the lists of both users again.
 */
#include "tests/tools/SandboxFixture.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace {

using nlohmann::json;

constexpr const char* kFriendListApi = "/commons/message/FriendList.quenx?behavior=getFriendList";
constexpr const char* kFriendAddApi = "/commons/message/FriendList.quenx?behavior=addfriend";
constexpr const char* kFriendDelApi = "/commons/message/FriendList.quenx?behavior=delfriend";

/// The sandbox's friend list over real HTTP: the test owner 9001 has twelve friends,
/// 9004 (老客户) among them, and 9004 has 9001.
class SandboxFriendTest : public sandbox::test::SandboxServerTest {
 protected:
  // A startId of "0" asks for the top of the list; otherwise it is the "maillistid" of the last
  // row already seen. The "offset" field is the page size, not a position.
  json page(const std::string& user, const std::string& keyword, const std::string& startId,
            const std::string& offset = "10") {
    return postAs(user, kFriendListApi, {{"keyword", keyword}, {"startid", startId}, {"offset", offset}});
  }
  // Call it on a reply that carries "data": the const operator[] of nlohmann::json does not add a
  // missing key.
  static std::vector<std::string> nicknames(const json& reply) {
    std::vector<std::string> names;
    for (const auto& row : reply["data"]) { names.push_back(row.value("nickname", "")); }
    return names;
  }
};

TEST_F(SandboxFriendTest, PagesAfterTheLastRowsListIdNewestFirst) {
  json first = page("9001", "", "0");
  ASSERT_EQ(first["status"], 1) << first.dump();
  ASSERT_EQ(first["data"].size(), 10u);
  const json& top = first["data"][0];
  EXPECT_EQ(top["nickname"], "老客户");
  EXPECT_EQ(top["usernamehx"], "vrq9004");
  EXPECT_EQ(top["username"], "13800000004");
  EXPECT_TRUE(top["avator"].get<std::string>().find("/velotrix-web/static/avatar/9004.png") != std::string::npos);
  // The ids must be texts as well, since the paging below reads "maillistid" with
  // get<std::string>(), which throws on a number.
  for (const char* key : {"maillistid", "friendid", "usernamehx", "username", "nickname", "avator"}) {
    EXPECT_TRUE(top[key].is_string()) << key;
  }

  // Row 9 is the last of the ten, and the next page starts after it without repeating it: 12
  // friends less 10 leaves 2.
  json second = page("9001", "", first["data"][9]["maillistid"].get<std::string>());
  ASSERT_EQ(second["status"], 1);
  EXPECT_EQ(second["data"].size(), 2u);
  // Running past the end is a success with an empty list, not a failure.
  json past = page("9001", "", second["data"][1]["maillistid"].get<std::string>());
  EXPECT_EQ(past["status"], 1);
  EXPECT_TRUE(past["data"].empty());

  EXPECT_EQ(nicknames(page("9004", "", "0")), std::vector<std::string>{"测试车主"});
  EXPECT_TRUE(page("9002", "", "0")["data"].empty());
}

TEST_F(SandboxFriendTest, SearchesByNicknameOrPhoneLiterally) {
  // Part of a nickname is enough: 客户 finds 老客户.
  EXPECT_EQ(nicknames(page("9001", "客户", "0")), std::vector<std::string>{"老客户"});
  EXPECT_EQ(nicknames(page("9001", "13800000004", "0")), std::vector<std::string>{"老客户"});
  EXPECT_TRUE(page("9001", "%", "0")["data"].empty());  // no wildcard
  EXPECT_TRUE(page("9001", "没有这个人", "0")["data"].empty());
}

TEST_F(SandboxFriendTest, RejectsBadFieldsAndMissingSessions) {
  struct Case {
    const char* user;
    std::map<std::string, std::string> fields;
  };
  // In turn: a start id that is no number, a page size of zero, no keyword field at all, and no
  // session, as postAs() adds neither userid nor tokenid for an empty user.
  const std::vector<Case> cases = {
      {"9001", {{"keyword", ""}, {"startid", "abc"}, {"offset", "10"}}},
      {"9001", {{"keyword", ""}, {"startid", "0"}, {"offset", "0"}}},
      {"9001", {{"startid", "0"}, {"offset", "10"}}},
      {"", {{"keyword", ""}, {"startid", "0"}, {"offset", "10"}}},
  };
  for (const auto& c : cases) {
    json reply = postAs(c.user, kFriendListApi, c.fields);
    EXPECT_NE(reply["status"], 1) << reply.dump();
    EXPECT_FALSE(reply.value("msg", "").empty()) << reply.dump();
  }
}

TEST_F(SandboxFriendTest, AddingByChatNameMakesBothFriendsOnce) {
  json added = postAs("9002", kFriendAddApi, {{"friendusernamehx", "vrq9004"}});
  ASSERT_EQ(added["status"], 1) << added.dump();
  EXPECT_EQ(nicknames(page("9002", "", "0")), std::vector<std::string>{"老客户"});
  // Newest first again: 9002 has just been added and stands before 9001.
  EXPECT_EQ(nicknames(page("9004", "", "0")), (std::vector<std::string>{"新用户", "测试车主"}));
  // Adding a friend again is answered as a success, yet the list keeps one row.
  EXPECT_EQ(postAs("9002", kFriendAddApi, {{"friendusernamehx", "vrq9004"}})["status"], 1);
  EXPECT_EQ(page("9002", "", "0")["data"].size(), 1u);  // not twice

  json unknown = postAs("9002", kFriendAddApi, {{"friendusernamehx", "vrq-nobody"}});
  EXPECT_EQ(unknown["status"], 0);
  EXPECT_EQ(unknown["msg"], "该用户不存在");
  EXPECT_EQ(postAs("9002", kFriendAddApi, {{"friendusernamehx", "vrq9002"}})["msg"], "不能添加自己为好友");
}

TEST_F(SandboxFriendTest, DeletingEndsTheFriendshipOnBothSidesOnlyForItsOwner) {
  // The id comes from the row in 9001's list. 9004 is the other side of that friendship and still
  // cannot delete with it.
  const std::string id = page("9001", "老客户", "0")["data"][0]["friendid"];
  json notMine = postAs("9004", kFriendDelApi, {{"friendid", id}});
  EXPECT_EQ(notMine["status"], 0);
  EXPECT_EQ(notMine["msg"], "好友不存在");

  ASSERT_EQ(postAs("9001", kFriendDelApi, {{"friendid", id}})["status"], 1);
  EXPECT_TRUE(page("9001", "老客户", "0")["data"].empty());
  // 9001 was the only friend of 9004, so the deletion leaves his list empty too.
  EXPECT_TRUE(page("9004", "", "0")["data"].empty());
  EXPECT_EQ(postAs("9001", kFriendDelApi, {{"friendid", id}})["msg"], "好友不存在");
}

}  // namespace
