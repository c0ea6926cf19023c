/*
 * Checks the sandbox's activity news list, its page for a single news item and the car mate
 * profile over HTTP against the fixture data. The list tests go through list(), which lays a
 * test's changes over a full set of default fields, and ids(), which cuts a reply down to its
 * activityid values so that selection and order are compared at once. The profile test varies the
 * asking user to show what depends on the session.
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

constexpr const char* kActivityList = "/commons/message/ActivityInfo.quenx?behavior=getInfoList";
constexpr const char* kActivityMateInfo = "/commons/home/Home.quenx?behavior=getCarMateInfo";

class SandboxActivityTest : public sandbox::test::SandboxServerTest {
 protected:
  json list(std::map<std::string, std::string> changes) {
    std::map<std::string, std::string> fields{
        {"startid", "0"}, {"offset", "10"}, {"protype", "3"}, {"brandid", "0"}, {"keyword", ""}};
    // A change replaces the default of the same name, so a case that names only brandid still asks
    // with protype 3 and for the first 10 rows.
    for (auto& [k, v] : changes) { fields[k] = v; }
    return postAs("9001", kActivityList, fields);
  }
  // The reply must carry a data array whose activityid values are strings, since a number would
  // throw here. An empty array gives an empty vector.
  static std::vector<std::string> ids(const json& reply) {
    std::vector<std::string> out;
    for (const auto& row : reply["data"]) { out.push_back(row["activityid"]); }
    return out;
  }
};

TEST_F(SandboxActivityTest, PagesPinnedNewsFirstThenTheNewest) {
  json first = list({});
  ASSERT_EQ(first["status"], 1) << first.dump();
  ASSERT_EQ(first["data"].size(), 10u);
  // The two pinned items lead, each newest first.
  EXPECT_EQ(ids(first)[0], "7001");
  EXPECT_EQ(ids(first)[1], "7005");
  EXPECT_EQ(ids(first)[2], "7002");
  const json& row = first["data"][0];
  EXPECT_EQ(row["istop"], 1);
  EXPECT_EQ(row["createtime"], "2026-12-10 09:30:00");
  EXPECT_EQ(row["activityimg"], server_->baseUrl() + "/static/activity/7001.jpg");
  for (const char* key : {"activityname", "content"}) { EXPECT_FALSE(row[key].get<std::string>().empty()) << key; }

  // startid counts the rows to skip and is not an activityid: of the 13 matching rows, 10 leaves
  // three and 13 leaves an empty list.
  json second = list({{"startid", "10"}});
  EXPECT_EQ(ids(second), (std::vector<std::string>{"7011", "7012", "7013"}));
  EXPECT_TRUE(list({{"startid", "13"}})["data"].empty());
}

TEST_F(SandboxActivityTest, FiltersByNeedBrandAndKeyword) {
  struct Case {
    std::map<std::string, std::string> fields;
    std::vector<std::string> expected;
  };
  // Filters narrow together: 保养 finds 7001 and 7007 under the default protype 3, but just 7001
  // with protype 0. Brand 44 has no news and still answers status 1, unlike the unknown brand 999
  // in the next test.
  const Case cases[] = {
      // Insurance news and the news for every need.
      {{{"protype", "1"}}, {"7004", "7008", "7010", "7011"}},
      {{{"brandid", "2"}}, {"7002"}},
      {{{"keyword", "保养"}}, {"7001", "7007"}},
      {{{"protype", "0"}, {"keyword", "保养"}}, {"7001"}},
      {{{"brandid", "44"}}, {}},
  };
  for (const auto& c : cases) {
    json reply = list(c.fields);
    SCOPED_TRACE(reply.dump());
    ASSERT_EQ(reply["status"], 1);
    EXPECT_EQ(ids(reply), c.expected);
  }
}

TEST_F(SandboxActivityTest, RefusesAnUnknownBrandAndAnOutOfRangeNeed) {
  EXPECT_EQ(list({{"brandid", "999"}})["msg"], "品牌不存在");
  json need = list({{"protype", "4"}});
  EXPECT_EQ(need["status"], 0);
  EXPECT_EQ(need["msg"], "填写的内容有误");
}

TEST_F(SandboxActivityTest, ServesAPagePerNewsItem) {
  auto page = client_->Get("/velotrix-web/commons/message/ActivityDetail.quenx?activityid=7002");
  // The result is empty when no response arrived, so it is tested before it is read; a 404 is
  // still a response.
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 200);
  EXPECT_NE(page->body.find("丰田双擎车主冬季关怀"), std::string::npos);
  EXPECT_NE(page->body.find("2026-12-09"), std::string::npos);
  auto missing = client_->Get("/velotrix-web/commons/message/ActivityDetail.quenx?activityid=1");
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->status, 404);
}

TEST_F(SandboxActivityTest, MateProfileCarriesWhatTheProfileScreenShows) {
  json mate = postAs("9004", kActivityMateInfo, {{"memberid", "5005"}});
  ASSERT_EQ(mate["status"], 1) << mate.dump();
  EXPECT_EQ(mate["data"]["username"], "13917205005");
  EXPECT_EQ(mate["data"]["usernamehx"], "vrq5005");
  EXPECT_EQ(mate["data"]["requirementtype"], 2);
  EXPECT_EQ(mate["data"]["requirementbatch"], "吉利");
  EXPECT_EQ(mate["data"]["isfriend"], 0);
  // 5005 is on 9001's friend list; without a session nobody is a friend.
  EXPECT_EQ(postAs("9001", kActivityMateInfo, {{"memberid", "5005"}})["data"]["isfriend"], 1);
  EXPECT_EQ(postAs("", kActivityMateInfo, {{"memberid", "5005"}})["data"]["isfriend"], 0);
  // 5012's chat account is incomplete.
  EXPECT_EQ(postAs("9004", kActivityMateInfo, {{"memberid", "5012"}})["data"]["usernamehx"], "");
  // A signed-up account reads its own chat name.
  EXPECT_EQ(postAs("9004", kActivityMateInfo, {{"memberid", "9001"}})["data"]["usernamehx"], "vrq9001");
}

}  // namespace
