/*
 * Builds product and offer records, opens the product detail screen with them and answers its
 * detail requests through the scripted transport. The fixture's constructor replaces two openers,
 * so buying or opening the cart yields a SceneRecorderCtr that keeps what it was handed for the
 * test to read. A test calls open() first, after which the reply helpers find pending requests by
 * their type form field. The helpers run the loop themselves, so a reply has been handled when
 * they return.
 */
#pragma once

#include "AppCore/MessageTab.hpp"
#include "AppCore/Openers.hpp"
#include "Catalogue/ProductDetailCtr.hpp"
#include "Catalogue/RVProductDetailErrorInfoCtr.hpp"
#include "tests/Catalogue/DealerShopFixture.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace catalogue::test {

/// A screen of another subsystem as the product detail opens it: it keeps what it was
/// given (the message tab's root takes page selections).
class SceneRecorderCtr : public ui::ViewController, public MessageTab {
 public:
  // The constructor is protected, which rules out std::make_shared and is why new is used here.
  // The title is what tells one recorder from another.
  static std::shared_ptr<SceneRecorderCtr> create(std::string title) {
    auto screen = std::shared_ptr<SceneRecorderCtr>(new SceneRecorderCtr());
    screen->setTitle(std::move(title));
    return screen;
  }
  // Keeps the order and the repeats, so a test can check how often a page was selected as well as
  // which one.
  void selectPage(long index) override { selectedPages.push_back(index); }
  void setUnapplyCount(long) override {}

  base::Value shopGroups;
  // Stays empty unless the cart opener made this screen.
  std::optional<bool> fromProduct;
  std::vector<long> selectedPages;

 protected:
  SceneRecorderCtr() = default;
};

/// The product detail pushed on the home tab of a signed-in user with a bound phone,
/// with stand-ins for the confirmation and the cart.
class ProductDetailTest : public DealerShopTest {
 protected:
  ProductDetailTest() {
    openers().confirmOrder = [](const base::Value& groups) {
      // Has to return a screen the caller can push; a test gets it back through recorderOnTop().
      auto confirm = SceneRecorderCtr::create("RVConfirmOrder");
      confirm->shopGroups = groups;
      return confirm;
    };
    openers().cartFromProduct = [] {
      auto cart = SceneRecorderCtr::create("RVCartCtr");
      cart->fromProduct = true;
      return cart;
    };
  }

  static base::Value product(base::Value type = "0") {
    // price and carprice differ on purpose, so that a test can tell which one the label shows.
    base::Value record = base::Value::dictionary({{"productid", "20150"},
                                                  {"distributorid", "1017"},
                                                  {"productname", "奥迪 A6L 2024款"},
                                                  {"price", "460000.00"},
                                                  {"carprice", "437000.00"},
                                                  {"carurl", "http://img.test/a6l.jpg"},
                                                  {"disshopname", "深圳宝安奥迪4S店"},
                                                  {"amount", "1"}});
    // A missing type leaves the key out altogether instead of storing an empty one.
    if (!type.isMissing()) { record.set("producttype", type); }
    return record;
  }
  // A detail record with stock, a sale product and a deposit; `extra` replaces the stock.
  static base::Value offer(const std::string& saleId, base::Value extra = 5) {
    base::Value params = base::Value::array();
    params.append(base::Value::dictionary({{"deparamname", "排量"}, {"deparamvalue", "2.0T"}}));
    // extra is a Value so that a test can pass the stock as a number or as a string, such as 0 and
    // "0".
    return base::Value::dictionary({{"saleproductid", saleId},
                                    {"intention", "1000.50"},
                                    {"extra", std::move(extra)},
                                    {"usernamehx", "dealer1017"},
                                    {"chief", "刘经理"},
                                    {"hadsoldpercent", "35%"},
                                    {"hadsold", "12"},
                                    {"teambuyTitle", "A6L团购进行中"},
                                    {"teambuyUrl", "http://team.test/30150"},
                                    {"deparam", base::Value::dictionary({{"params", params}})},
                                    {"promoteList", titled({"到店礼", "分期免息"})},
                                    {"discountLabel", titled({"意向金翻倍"})}});
  }
  static base::Value titled(std::initializer_list<const char*> titles) {
    base::Value list = base::Value::array();
    for (const char* title : titles) {
      // The content is derived from the title: 到店礼 gets 到店礼：详情.
      list.append(base::Value::dictionary({{"labelTitle", title}, {"labelContent", std::string(title) + "：详情"}}));
    }
    return list;
  }

  void open(base::Value record = product()) {
    detail_ = ProductDetailCtr::create();
    // The product is set before the push, so it is already there when the screen loads and picks
    // its first page.
    detail_->setInformation(std::move(record));
    detail_->setHidesBottomBarWhenPushed(true);
    push(detail_);
  }
  // Answers the oldest pending detail request for `need`.
  ::testing::AssertionResult replyDetail(int need, const base::Value& body) {
    // Takes the first match in the order of pendingIds() and answers only that one. A page that
    // asked twice needs two calls.
    for (auto id : transport_->pendingIds()) {
      const auto* request = transport_->request(id);
      if (request->url.find("behavior=getProductDetail") == std::string::npos) { continue; }
      if (field(net::test::ScriptedTransport::formFields(*request), "type") != std::to_string(need)) { continue; }
      transport_->replyJson(id, body);
      // Lets the screen handle the reply before the caller checks anything.
      env_.runUntilIdle();
      return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "no pending detail request for need " << need;
  }
  ::testing::AssertionResult replyOffer(int need, const base::Value& record) { return replyDetail(need, ok(record)); }
  ::testing::AssertionResult failOffer(int need) {
    // Status 0 marks a refusal. The message is the same for each need, so tests should not read a
    // need from it.
    return replyDetail(need, base::Value::dictionary({{"status", 0}, {"msg", "该车型暂无车险报价"}}));
  }
  // Lets page 0's delayed first load start, then answers every pending detail request
  // with an offer in stock, so no loading spinner covers the screen.
  void answerLoads() {
    env_.fastForwardBy(0.1);
    for (int need = 0; need <= 2; ++need) {
      // Loops because a page may have asked more than once, and stops when replyDetail() finds
      // nothing pending. The sale ids are s0, s1 and s2, and a page that never asked is simply
      // skipped.
      while (replyOffer(need, offer("s" + std::to_string(need)))) {}
    }
  }
  size_t detailRequests(int need) const {
    size_t count = 0;
    // Adds 1 for a match and 0 otherwise. Answered requests count as well, so the number only
    // grows during a test.
    for (const auto& each : sent("getProductDetail")) { count += field(each, "type") == std::to_string(need); }
    return count;
  }
  std::shared_ptr<SceneRecorderCtr> recorderOnTop() const {
    // Null when the top screen is no recorder, for example while the product detail itself is on
    // top.
    return std::dynamic_pointer_cast<SceneRecorderCtr>(nav_->topViewController());
  }

  // Keeps the screen alive after it has been popped; the next open() replaces it.
  std::shared_ptr<ProductDetailCtr> detail_;
};

}  // namespace catalogue::test
