/*
 * Posts forms to the sandbox's talk endpoints and checks the JSON that comes back: listing with
 * paging and filters, praise, comments, and publishing with uploaded pictures. The helpers fill in
 * default form fields, so a test names just the fields it is about, and postAs sends them for a
 * given user, or for none when the name is empty. Expected ids and counts are tied to the fixture
 * rows, so changing those rows breaks the expectations. The order of posts within a test matters,
 * because praise, comments and publishing change what later reads must return.
 */
#include "tests/tools/SandboxFixture.hpp"

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <map>
#include <string>
#include <vector>

namespace {

using nlohmann::json;

constexpr const char* kTopicList = "/commons/message/TopicInfo.quenx?behavior=getInfoList";
constexpr const char* kTopicDetail = "/commons/message/TopicInfo.quenx?behavior=getDetails";
constexpr const char* kTopicPraise = "/commons/message/TopicInfo.quenx?behavior=putPraise";
constexpr const char* kTopicComments = "/commons/message/TopicInfo.quenx?behavior=getComList";
constexpr const char* kTopicComment = "/commons/message/TopicInfo.quenx?behavior=putComment";
constexpr const char* kTopicPublish = "/commons/message/TopicInfo.quenx?behavior=putInfo";
// Four signature bytes and 64 filler letters, 68 bytes in all. The publishing test compares a
// downloaded picture with this string byte for byte.
const std::string kTopicJpeg = std::string("\xFF\xD8\xFF\xE0", 4) + std::string(64, 't');

/// The sandbox's car-mate talks over real HTTP, on the fixture talks (12, ids 1 to 12,
/// the newest last) and the standing sessions of 9001 and 9004.
class SandboxTopicTest : public sandbox::test::SandboxServerTest {
 protected:
  json list(std::map<std::string, std::string> fields, const std::string& user = "") {
    // emplace leaves a key that is already there, so the caller's fields win over these defaults:
    // {"startid", "10"} stays 10 while offset still becomes 10.
    fields.emplace("startid", "0");
    fields.emplace("offset", "10");
    fields.emplace("protype", "3");
    fields.emplace("brandid", "0");
    fields.emplace("keyword", "");
    return postAs(user, kTopicList, std::move(fields));
  }
  // Keeps the order of the reply, so comparing the result checks the sorting as well as the
  // selection.
  static std::vector<std::string> ids(const json& reply) {
    std::vector<std::string> out;
    for (const auto& row : reply["data"]) { out.push_back(row["carmatetopicid"]); }
    return out;
  }
  std::vector<std::string> upload(int count, const std::string& user) {
    httplib::MultipartFormDataItems parts;
    for (int i = 0; i < count; ++i) {
      parts.push_back({"imgName" + std::to_string(i), kTopicJpeg, "fileName" + std::to_string(i), "image/png"});
    }
    // The user and token travel in the query, because the body is taken up by the multipart
    // pictures.
    const std::string target = "/velotrix-web/commons/other/UploadImage.quenx?behavior=uploadimage&userid=" + user +
                               "&tokenid=sandbox-token-" + user;
    auto res = client_->Post(target.c_str(), parts);
    std::vector<std::string> out;
    // A transport error is recorded here without ending the test; the empty list then fails the
    // caller's size check before any id is used.
    if (!res) {
      ADD_FAILURE() << "upload: " << httplib::to_string(res.error());
      return out;
    }
    const json reply = json::parse(res->body);
    EXPECT_EQ(reply["status"], 1) << res->body;
    for (const auto& each : reply["data"]) { out.push_back(each["id"]); }
    return out;
  }
  // With no fields given this is a valid talk without pictures, so a refusal can be put down to
  // the one field a caller overrides.
  json publish(std::map<std::string, std::string> fields, const std::string& user = "9001") {
    fields.emplace("content", "新车上路，求推荐好用的行车记录仪");
    fields.emplace("topicimgarr", "[]");
    fields.emplace("protype", "0");
    fields.emplace("brandid", "1");
    return postAs(user, kTopicPublish, std::move(fields));
  }
};

TEST_F(SandboxTopicTest, ListsNewestFirstInPagesByOffsetAndFilters) {
  json first = list({});
  ASSERT_EQ(first["status"], 1) << first.dump();
  // A page of 10 out of 12 talks runs from 12 down to 3. Row n holds talk 12 - n, which is why
  // index 6 below is talk 6 and index 7 is talk 5.
  EXPECT_EQ(ids(first), (std::vector<std::string>{"12", "11", "10", "9", "8", "7", "6", "5", "4", "3"}));
  json row = first["data"][6];  // talk 6: 静静 asks about the GL8
  EXPECT_EQ(row["nickname"], "静静");
  EXPECT_EQ(row["topiccomnum"], "2");
  EXPECT_EQ(row["topiczan"], "0");
  EXPECT_EQ(row["topicimgarr"], json::array());
  EXPECT_NE(row["probrandimg"].get<std::string>().find("/static/brand/bieke.png"), std::string::npos);
  json featured = first["data"][7];  // talk 5: six photos, featured
  EXPECT_EQ(featured["topicisgood"], "1");
  EXPECT_EQ(featured["topicimgarr"].size(), 6u);
  EXPECT_EQ(featured["topiczan"], "7");

  // startid counts rows to skip and is not a talk id: skipping 10 of 12 leaves talks 2 and 1, and
  // skipping all 12 gives an empty array with no error.
  EXPECT_EQ(ids(list({{"startid", "10"}})), (std::vector<std::string>{"2", "1"}));
  EXPECT_EQ(list({{"startid", "12"}})["data"], json::array());

  // The defaults protype 3 and brandid 0 filter nothing. When both are set, a talk must match
  // both.
  EXPECT_EQ(ids(list({{"protype", "1"}})), (std::vector<std::string>{"12", "8", "3"}));
  EXPECT_EQ(ids(list({{"brandid", "10"}})), (std::vector<std::string>{"7", "1"}));
  EXPECT_EQ(ids(list({{"protype", "2"}, {"brandid", "1"}})), (std::vector<std::string>{"10", "4"}));
  EXPECT_EQ(ids(list({{"keyword", "保养"}})), (std::vector<std::string>{"2"}));
  EXPECT_EQ(ids(list({{"keyword", "老司机"}})), (std::vector<std::string>{"3", "1"}));  // text, or the nickname of 1
  EXPECT_EQ(ids(list({{"keyword", "%"}})), std::vector<std::string>{});                 // no wildcard
}

TEST_F(SandboxTopicTest, RefusesListFiltersOutOfRange) {
  // Each case changes one field of an otherwise valid request, so the refusal must come from that
  // field. The protype values sit just outside the accepted range of 0 to 3.
  for (auto [name, value] : std::vector<std::pair<std::string, std::string>>{
           {"protype", "4"}, {"protype", "-1"}, {"brandid", "999"}, {"offset", "0"}, {"startid", "x"}}) {
    // The cases share the same expectations, so the trace is what tells which one failed.
    SCOPED_TRACE(name + "=" + value);
    json reply = list({{name, value}});
    EXPECT_EQ(reply["status"], 0) << reply.dump();
    EXPECT_FALSE(reply["msg"].get<std::string>().empty());
  }
}

TEST_F(SandboxTopicTest, PraiseCountsOncePerUserAndTheDetailTellsWhoPraised) {
  json before = postAs("9004", kTopicDetail, {{"topicid", "10"}});
  ASSERT_EQ(before["status"], 1) << before.dump();
  EXPECT_EQ(before["data"]["isPraise"], "0");
  EXPECT_EQ(before["data"]["topiczan"], "0");
  EXPECT_EQ(before["data"]["cityname"], "上海");
  EXPECT_EQ(before["data"]["province"], "");  // a municipality

  // Of these four posts just the second may count: the others have no session, repeat the praise,
  // or name an unknown talk. That is why topiczan must go from 0 to exactly 1.
  EXPECT_EQ(postAs("", kTopicPraise, {{"topicid", "10"}})["status"], -899);
  EXPECT_EQ(postAs("9004", kTopicPraise, {{"topicid", "10"}})["status"], 1);
  json again = postAs("9004", kTopicPraise, {{"topicid", "10"}});
  EXPECT_EQ(again["status"], 0);
  EXPECT_EQ(again["msg"], "您已经赞过了");
  EXPECT_EQ(postAs("9004", kTopicPraise, {{"topicid", "999"}})["msg"], "话题不存在");

  json after = postAs("9004", kTopicDetail, {{"topicid", "10"}});
  EXPECT_EQ(after["data"]["isPraise"], "1");
  EXPECT_EQ(after["data"]["topiczan"], "1");
  ASSERT_EQ(after["data"]["praise"].size(), 1u);
  EXPECT_NE(after["data"]["praise"][0].get<std::string>().find("/static/avatar/9004.png"), std::string::npos);
  // isPraise depends on who reads: the same talk says "1" to 9004 and "0" to 9001.
  EXPECT_EQ(postAs("9001", kTopicDetail, {{"topicid", "10"}})["data"]["isPraise"], "0");

  // The detail can be read without a session, and isPraise is then "0". Unlike the municipality
  // above, this talk's city comes with a province.
  json guangzhou = postAs("", kTopicDetail, {{"topicid", "2"}});
  EXPECT_EQ(guangzhou["data"]["province"], "广东");
  EXPECT_EQ(guangzhou["data"]["isPraise"], "0");
}

TEST_F(SandboxTopicTest, CommentsListOldestFirstAndANewOneComesLast) {
  // Talk 5 starts with four comments. This page takes the first three, so after one is added the
  // page from 3 holds the fourth and the new one, and the total becomes 5.
  json page = postAs("", kTopicComments, {{"topicid", "5"}, {"startid", "0"}, {"offset", "3"}});
  ASSERT_EQ(page["status"], 1) << page.dump();
  ASSERT_EQ(page["data"].size(), 3u);
  EXPECT_EQ(page["data"][0]["nickname"], "静静");
  EXPECT_EQ(page["data"][1]["userid"], "5001");  // the poster answers
  EXPECT_EQ(page["data"][0]["cityname"], "北京");
  EXPECT_FALSE(page["data"][0]["probrandimg"].get<std::string>().empty());

  // Text of nothing but whitespace is refused like empty text. The total of 5 at the end also
  // shows that no refused comment was stored.
  for (const std::string blank : {"", "  \n"}) {
    json refused = postAs("9001", kTopicComment, {{"topicid", "5"}, {"content", blank}});
    EXPECT_EQ(refused["status"], 0);
    EXPECT_EQ(refused["msg"], "评论内容不能为空");
  }
  EXPECT_EQ(postAs("", kTopicComment, {{"topicid", "5"}, {"content", "好"}})["status"], -899);
  EXPECT_EQ(postAs("9001", kTopicComment, {{"topicid", "5"}, {"content", "下次带上我"}})["status"], 1);

  json rest = postAs("", kTopicComments, {{"topicid", "5"}, {"startid", "3"}, {"offset", "10"}});
  ASSERT_EQ(rest["data"].size(), 2u);
  EXPECT_EQ(rest["data"][1]["trcontent"], "下次带上我");
  EXPECT_EQ(rest["data"][1]["nickname"], "测试车主");
  EXPECT_EQ(postAs("", kTopicDetail, {{"topicid", "5"}})["data"]["topiccomnum"], "5");
}

TEST_F(SandboxTopicTest, PublishesWithTheUsersOwnUploadsOnly) {
  // Two users upload, so that one case below can name a picture that exists but belongs to someone
  // else.
  const auto mine = upload(2, "9001");
  const auto theirs = upload(1, "9004");
  ASSERT_EQ(mine.size(), 2u);
  ASSERT_EQ(theirs.size(), 1u);
  struct Refusal {
    std::map<std::string, std::string> fields;
    const char* msg;
  };
  // A picture of another user gets the message for a picture that does not exist. The ids come
  // from the uploads above, so this table must be built after them.
  const std::vector<Refusal> refusals{
      {{{"content", ""}}, "话题内容不能为空"},
      {{{"topicimgarr", "not json"}}, "图片信息有误"},
      {{{"topicimgarr", json::array({theirs[0]}).dump()}}, "图片不存在，请重新上传"},
      {{{"topicimgarr", json::array({mine[0], mine[0]}).dump()}}, "图片重复"},
      {{{"brandid", "999"}}, "品牌不存在"},
  };
  for (const auto& r : refusals) {
    json reply = publish(r.fields);
    EXPECT_EQ(reply["status"], 0) << reply.dump();
    EXPECT_EQ(reply["msg"], r.msg);
  }
  EXPECT_EQ(publish({{"protype", "4"}})["status"], 0);
  EXPECT_EQ(publish({}, "")["status"], -899);
  EXPECT_EQ(ids(list({})).front(), "12");  // nothing was published

  // The same uploads are used again, so the refused attempts must not have used them up. dump(2)
  // spreads the array over several lines, so the server has to accept JSON with whitespace in it.
  json published = publish({{"topicimgarr", json::array({mine[0], mine[1]}).dump(2)}});
  ASSERT_EQ(published["status"], 1) << published.dump();
  json top = list({})["data"][0];
  EXPECT_EQ(top["carmatetopicid"], "13");
  EXPECT_EQ(top["nickname"], "测试车主");
  EXPECT_EQ(top["topiccontent"], "新车上路，求推荐好用的行车记录仪");
  ASSERT_EQ(top["topicimgarr"].size(), 2u);
  const std::string url = top["topicimgarr"][0];
  ASSERT_NE(url.find("/velotrix-web/upload/9001/"), std::string::npos) << url;
  // client_ already knows the host, so only the path is requested. The check above must come
  // first, as it makes sure that the find here succeeds.
  auto picture = client_->Get(url.substr(url.find("/velotrix-web")).c_str());
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->body, kTopicJpeg);
  // No fixture talk has this pair of protype and brandid, so the new one stands alone.
  EXPECT_EQ(ids(list({{"protype", "0"}, {"brandid", "1"}})), (std::vector<std::string>{"13"}));
}

}  // namespace
