/*
 * Checks how the sandbox lists a user's cart and deletes entries from it. Both tests post as user
 * 9001 and reduce the listed groups to "dealer/product" strings, so one comparison covers the
 * lines, their grouping and their order. The delete test reads the list again after its requests,
 * because the cart's content is the proof and the reply's status alone is not.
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

constexpr const char* kSandboxCartList = "/commons/orders/MyCarts.quenx?behavior=getCartsList";
constexpr const char* kSandboxCartDelete = "/commons/orders/MyCarts.quenx?behavior=delgoodshopcar";

/// The sandbox as user 9001 (13800000001) reaches it with the account's standing session.
class SandboxCartTest : public sandbox::test::SandboxServerTest {
 protected:
  json post(const std::string& api, std::map<std::string, std::string> fields, bool session = true) {
    return postAs(session ? "9001" : "", api, std::move(fields));
  }
  // Walks the groups in reply order, so dealer 1002 with two lines gives "1002/30201" and
  // "1002/30202" next to each other. A group without lines adds nothing and would not be noticed
  // here.
  std::vector<std::string> lineIds(const json& groups) {
    std::vector<std::string> ids;
    for (const auto& group : groups) {
      for (const auto& line : group["productList"]) {
        ids.push_back(group["distributorid"].get<std::string>() + "/" + line["saleproductid"].get<std::string>());
      }
    }
    return ids;
  }
};

TEST_F(SandboxCartTest, TheCartListsTheUsersOwnLinesGroupedByDealerInTheOrderAdded) {
  json reply = post(kSandboxCartList, {});
  ASSERT_EQ(reply["status"], 1) << reply.dump();
  const json& groups = reply["data"];
  EXPECT_EQ(lineIds(groups), (std::vector<std::string>{"1002/30201", "1002/30202", "1004/30203"}));
  EXPECT_EQ(groups[0]["disshopname"], "北京东城吉利4S店");
  const json& car = groups[0]["productList"][0];
  // The type is checked apart from the value because the JSON library compares numbers across
  // types, so 1.0 would equal 1 below.
  EXPECT_TRUE(car["counts"].is_number_integer()) << car.dump();
  EXPECT_EQ(car["counts"], 1);
  EXPECT_EQ(car["intention"], "1000.50");  // a deposit with cents, as decimal text
  EXPECT_EQ(car["cartsid"], "7001");
  for (const char* key : {"productid", "productname", "carurl", "producttype", "price", "carprice", "params"}) {
    EXPECT_TRUE(car.contains(key)) << key;
  }
  const json& maintenance = groups[0]["productList"][1];
  EXPECT_EQ(maintenance["producttype"], "2");
  ASSERT_EQ(maintenance["params"].size(), 5u);
  EXPECT_EQ(maintenance["params"][1]["deparamname"], "服务内容");
  EXPECT_EQ(groups[1]["productList"][0]["counts"], 2);

  EXPECT_EQ(post(kSandboxCartList, {}, /*session=*/false)["status"], -899);
}

TEST_F(SandboxCartTest, DeletingTakesOnlyTheUsersOwnEntryAndOnlyOnce) {
  // Entry 7002 is the 1004/30203 line, the one absent from the list that follows.
  json done = post(kSandboxCartDelete, {{"cartsid", "7002"}});
  ASSERT_EQ(done["status"], 1) << done.dump();
  EXPECT_EQ(lineIds(post(kSandboxCartList, {})["data"]), (std::vector<std::string>{"1002/30201", "1002/30202"}));

  struct Refused {
    const char* cartsid;
    const char* why;
  };
  // The first case relies on the deletion above: the same 7002 was accepted once and must now be
  // refused.
  for (const Refused& refused : {Refused{"7002", "deleted already"}, Refused{"7004", "another user's"},
                                 Refused{"abc", "not an id"}, Refused{"", "empty"}}) {
    SCOPED_TRACE(refused.why);
    json reply = post(kSandboxCartDelete, {{"cartsid", refused.cartsid}});
    EXPECT_EQ(reply["status"], 0) << reply.dump();
    EXPECT_FALSE(reply["msg"].get<std::string>().empty());
  }
  // Here the field is absent, not empty as in the last case. The two lines still listed show that
  // no refused request removed one of the user's own.
  json missing = post(kSandboxCartDelete, {});
  EXPECT_EQ(missing["status"], 0);
  EXPECT_EQ(lineIds(post(kSandboxCartList, {})["data"]).size(), 2u);
}

}  // namespace
