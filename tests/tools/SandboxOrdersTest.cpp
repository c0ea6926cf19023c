/*
 * Checks the order list with its filters and paging, the cancelling of an unpaid order and the
 * confirming of a group buy. list() fetches one page and all() chains pages until an empty one, so
 * a test can count everything a filter shows. The expected counts and ids rest on the fixture
 * orders of 9001, which run from 50023 down to 50001. Tests that change an order read the list
 * again afterwards to see the effect.
 */
#include "tests/tools/SandboxFixture.hpp"

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using nlohmann::json;

constexpr const char* kOrdersList = "/commons/orders/MyOrders.quenx?behavior=getOrdersList";
constexpr const char* kOrdersCancel = "/commons/orders/MyOrders.quenx?behavior=delOrder";
constexpr const char* kOrdersGroupBuy = "/commons/orders/MyOrders.quenx?behavior=tradestate";

/// The sandbox with the test account 9001 on its standing session.
class SandboxOrdersTest : public sandbox::test::SandboxServerTest {
 protected:
  json post(const std::string& api, std::map<std::string, std::string> fields, const std::string& user = "9001") {
    return postAs(user, api, std::move(fields));
  }
  // Type 3 means orders of every state; the other accepted types, 0, 1, 2 and 4, select the state
  // of the same number.
  json list(int type, const std::string& startId) {
    return post(kOrdersList, {{"type", std::to_string(type)}, {"startid", startId}, {"offset", "10"}});
  }
  // Every order of the filter, paging as the app does until an empty page.
  std::vector<json> all(int type, int* pages = nullptr) {
    std::vector<json> rows;
    std::string start = "0";
    // The bound stops a server that never sends an empty page. For 23 orders the requests bring
    // 10, 10, 3 and then 0 rows, so the fourth ends the loop and *pages becomes 3. If no empty
    // page comes, *pages is left as it was.
    for (int page = 1; page < 10; ++page) {
      json reply = list(type, start);
      EXPECT_EQ(reply["status"], 1) << reply.dump();
      if (reply["data"].empty()) {
        if (pages) { *pages = page - 1; }
        break;
      }
      for (auto& row : reply["data"]) { rows.push_back(row); }
      // The next page starts after the last row seen. The rows cannot be empty here, because an
      // empty page has already left the loop.
      start = rows.back()["ordersid"];
    }
    return rows;
  }
};

TEST_F(SandboxOrdersTest, TheUsersOrdersComeNewestFirstTenAPageAcrossEveryState) {
  int pages = 0;
  auto rows = all(3, &pages);
  EXPECT_EQ(pages, 3);
  ASSERT_EQ(rows.size(), 23u);
  std::set<std::string> states;
  for (size_t i = 0; i < rows.size(); ++i) {
    // The ids fall without a gap, from 50023 at i = 0 to 50001 at i = 22.
    EXPECT_EQ(rows[i]["ordersid"], std::to_string(50023 - i));
    states.insert(rows[i]["state"]);
  }
  EXPECT_EQ(states, (std::set<std::string>{"0", "1", "2", "3", "4"}));

  // A row joins its product, the dealer and the product's parameters.
  json maintenance;
  for (auto& row : rows) {
    if (row["producttype"] == "2") { maintenance = row; }
  }
  // The row stays null if no order has product type "2"; stopping here keeps the checks below from
  // reading a null value.
  ASSERT_FALSE(maintenance.is_null());
  EXPECT_EQ(maintenance["params"].size(), 5u);
  EXPECT_EQ(maintenance["params"][0]["deparamname"], "适用车型");
  for (const char* key : {"ordernum", "createtime", "productname", "carurl", "intention", "mounts", "disshopname",
                          "distributorid", "dischiefname", "disphone", "disusernamehx", "productid"}) {
    EXPECT_FALSE(maintenance[key].get<std::string>().empty()) << key;
  }

  struct Filter {
    int type;
    size_t count;
  };
  // These counts add up to 22 of the 23 orders. The one left is in state 3, which has no filter of
  // its own since type 3 lists everything.
  for (const Filter f : {Filter{0, 12}, Filter{1, 5}, Filter{2, 2}, Filter{4, 3}}) {
    SCOPED_TRACE(f.type);
    auto some = all(f.type);
    EXPECT_EQ(some.size(), f.count);
    for (auto& row : some) { EXPECT_EQ(row["state"], std::to_string(f.type)); }
  }
}

TEST_F(SandboxOrdersTest, AStartIdTheListCannotShowAndBadFieldsAreFailures) {
  struct Case {
    const char* what;
    std::map<std::string, std::string> fields;
  };
  // Order 50023 belongs to the user but is paid, so it is no valid start in the list of state 0. A
  // start id has to be a row of the list being paged.
  const Case cases[] = {
      {"an unknown order", {{"type", "3"}, {"startid", "49999"}, {"offset", "10"}}},
      {"another user's order", {{"type", "3"}, {"startid", "50090"}, {"offset", "10"}}},
      {"an order of another state", {{"type", "0"}, {"startid", "50023"}, {"offset", "10"}}},
      {"an unknown filter", {{"type", "9"}, {"startid", "0"}, {"offset", "10"}}},
      {"no page size", {{"type", "3"}, {"startid", "0"}, {"offset", "0"}}},
      {"a start id that is no id", {{"type", "3"}, {"startid", "abc"}, {"offset", "10"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    json reply = post(kOrdersList, c.fields);
    EXPECT_EQ(reply["status"], 0) << reply.dump();
    EXPECT_FALSE(reply["msg"].get<std::string>().empty());
  }
  // The fields are good and only the session is refused, which has a status of its own rather than
  // the 0 of a bad field.
  EXPECT_EQ(post(kOrdersList, {{"type", "3"}, {"startid", "0"}, {"offset", "10"}}, "9999")["status"], -899);
}

TEST_F(SandboxOrdersTest, OnlyTheUsersOwnWaitingOrderCanBeCancelledOnce) {
  json first = post(kOrdersCancel, {{"ordersid", "50022"}});
  ASSERT_EQ(first["status"], 1) << first.dump();
  json again = post(kOrdersCancel, {{"ordersid", "50022"}});
  EXPECT_EQ(again["status"], 0);
  EXPECT_FALSE(again["msg"].get<std::string>().empty());
  // A cancelled order leaves the list altogether: 11 of the 12 waiting ones remain.
  auto waiting = all(0);
  EXPECT_EQ(waiting.size(), 11u);
  for (auto& row : waiting) { EXPECT_NE(row["ordersid"], "50022"); }

  for (const char* refused : {"50023" /* paid */, "50090" /* another user's */, "49999"}) {
    SCOPED_TRACE(refused);
    json reply = post(kOrdersCancel, {{"ordersid", refused}});
    EXPECT_EQ(reply["status"], 0);
    EXPECT_FALSE(reply["msg"].get<std::string>().empty());
  }
  // One less than the 23 at the start, so the three refused requests removed nothing.
  EXPECT_EQ(all(3).size(), 22u);
}

TEST_F(SandboxOrdersTest, AGroupBuyIsConfirmedWithTheLoginPassword) {
  // The refusals come first and must leave 50023 paid, or the confirmation after them would fail.
  // One has the right order with a wrong password, the other the right password with an unpaid
  // order.
  EXPECT_EQ(post(kOrdersGroupBuy, {{"ordersid", "50023"}, {"password", "wrong"}})["status"], 0);
  EXPECT_EQ(post(kOrdersGroupBuy, {{"ordersid", "50022"}, {"password", "123456"}})["status"], 0);  // not paid
  ASSERT_EQ(post(kOrdersGroupBuy, {{"ordersid", "50023"}, {"password", "123456"}})["status"], 1);
  // Order 50023 is the newest and so the first row; confirming has taken it from state 1 to 4.
  EXPECT_EQ(list(3, "0")["data"][0]["state"], "4");
}

}  // namespace
