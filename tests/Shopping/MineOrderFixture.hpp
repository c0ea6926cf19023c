/*
 * Prepares a signed-in user and scripted order lists for tests of the order screens. The
 * constructor replaces two openers with recorders, so a test can inspect what a screen passed on
 * when it opened a detail. List requests stay pending in the transport until a test answers them:
 * pendingLists finds them by filter, replyList or answer sends a body, and the task environment
 * then runs until idle so that the screen has taken the reply in.
 */
#pragma once

#include "AppCore/AppUtils.hpp"
#include "AppCore/Openers.hpp"
#include "AppCore/SessionStore.hpp"
#include "Platform/kit/KitTransport.hpp"
#include "Platform/kit/ProgressOverlay.hpp"
#include "tests/support/ScreenFixture.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace shopping::test {

/// A screen opened through an opener: it keeps what it was given.
class SceneRecorderCtr : public ui::ViewController {
 public:
  // The title is the only mark that tells one recorder from another, so tests recognise the opened
  // screen by it.
  static std::shared_ptr<SceneRecorderCtr> create(std::string name) {
    auto screen = std::shared_ptr<SceneRecorderCtr>(new SceneRecorderCtr());
    screen->setTitle(std::move(name));
    return screen;
  }
  // Each opener fills one of these two fields; the other keeps its default value.
  base::Value information;
  std::string orderId;

 protected:
  SceneRecorderCtr() = default;
};

/// A signed-in user, the product detail and refund detail as recorders, pictures
/// that never leave the process, and helpers to answer the order requests by filter.
class MineOrderTest : public appcore::test::ScreenWithImagesTest {
 protected:
  MineOrderTest() {
    openers().productDetail = [](const base::Value& product) {
      auto detail = SceneRecorderCtr::create("ProductDetailCtr");
      detail->information = product;
      return detail;
    };
    openers().refundDetail = [](const std::string& orderId) {
      auto detail = SceneRecorderCtr::create("RVRefundReqDetailCtr");
      detail->orderId = orderId;
      return detail;
    };
    SessionStore::current().setRecord("9001", "", "token9001", "1", "13800000001", "小王");
    SessionStore::current().setSignedIn(true);
  }

  // `count` orders in `state` with ids from `firstId` downwards (newest first), maintenance
  // products with five parameters.
  static base::Value orders(int firstId, int count, int state = 0) {
    // Ids count down: orders(105, 3) gives 105, 104 and 103. A count of zero gives an empty array,
    // which serves as the page after the last one.
    base::Value rows = base::Value::array();
    for (int i = 0; i < count; ++i) {
      base::Value params = base::Value::array();
      for (int p = 1; p <= 5; ++p) {
        params.append(base::Value::dictionary(
            {{"deparamname", "参数" + std::to_string(p)}, {"deparamvalue", "值" + std::to_string(p)}}));
      }
      // Numbers are written as text here, the state included.
      rows.append(base::Value::dictionary({{"ordersid", std::to_string(firstId - i)},
                                           {"state", std::to_string(state)},
                                           {"productstate", "0"},
                                           {"distributorid", "1001"},
                                           {"disshopname", "北京海淀福特4S店"},
                                           {"productid", "20301"},
                                           {"productname", "蒙迪欧 常规保养套餐"},
                                           {"producttype", "2"},
                                           {"carurl", "/static/product/20301.jpg"},
                                           {"intention", "500"},
                                           {"mounts", "2"},
                                           {"params", params}}));
    }
    return rows;
  }
  // Follows the same countdown as orders, so ids(105, 3) is what idsOf returns for orders(105, 3).
  static std::vector<std::string> ids(int firstId, int count) {
    std::vector<std::string> out;
    for (int i = 0; i < count; ++i) { out.push_back(std::to_string(firstId - i)); }
    return out;
  }
  static std::vector<std::string> idsOf(const base::Value& list) {
    std::vector<std::string> out;
    for (const auto& row : list.items()) { out.push_back(row["ordersid"].description()); }
    return out;
  }

  // Pending order-list requests of the filter, oldest first.
  std::vector<net::TransferId> pendingLists(int type) const {
    // Keeps the transport's own order. The URL is checked first so that other requests with a type
    // field are not mistaken for lists.
    std::vector<net::TransferId> found;
    for (auto id : transport_->pendingIds()) {
      const auto* request = transport_->request(id);
      if (request->url.find("behavior=getOrdersList") == std::string::npos) { continue; }
      if (field(net::test::ScriptedTransport::formFields(*request), "type") == std::to_string(type)) {
        found.push_back(id);
      }
    }
    return found;
  }
  std::string startIdOf(net::TransferId id) const {
    return field(net::test::ScriptedTransport::formFields(*transport_->request(id)), "startid");
  }
  void answer(net::TransferId id, const base::Value& body) {
    // A fatal assertion leaves only this helper, so the calling test carries on after a failure
    // here.
    ASSERT_TRUE(transport_->replyJson(id, body));
    env_.runUntilIdle();
  }
  // Answers the oldest pending list request of the filter.
  ::testing::AssertionResult replyList(int type, const base::Value& body) {
    auto pending = pendingLists(type);
    // Reports a missing request as a failed assertion instead of reading the front of an empty
    // vector.
    if (pending.empty()) { return ::testing::AssertionFailure() << "no pending list of type " << type; }
    transport_->replyJson(pending.front(), body);
    env_.runUntilIdle();
    return ::testing::AssertionSuccess();
  }
};

}  // namespace shopping::test
