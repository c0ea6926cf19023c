// The order detail, refunds and comments: the detail of some of the user's orders with
// their dealer, product and parameters, the refund request of a paid order and its
// progress, and the comment on a product the user bought.
#include "Platform/base/Strings.hpp"
#include "tools/sandbox/Database.hpp"
#include "tools/sandbox/Operations.hpp"
#include "tools/sandbox/ops/Rows.hpp"

#include <fmt/format.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sandbox {

namespace order_detail_ops {
namespace {

using json = nlohmann::ordered_json;

// Answers four session requests, each reading its fields first and stopping on an invalid call
// before it touches the database. Orders are looked up together with the session's user id, so
// another user's order looks the same as an unknown one. A refund moves the order from paid to
// refund pending and writes a refunds row, which the progress request later reads back. Amounts
// are compared as whole cents, and the detail answer is built from one joined row per order.
constexpr std::string_view kMyOrders = "/commons/orders/MyOrders.quenx?behavior=";
constexpr size_t kMaxDetailOrders = 50;
// Values of orders.state. Confirming in Orders.cpp also starts from 1 and moves on to 4, so an
// order that has entered a refund can no longer be confirmed there, and a confirmed one can no
// longer be refunded here.
constexpr std::int64_t kPaid = 1;
constexpr std::int64_t kRefundPending = 2;
// The request must carry one of these texts byte for byte. The first has a full-width stroke and
// the fifth an ASCII one, so evening out the punctuation would refuse a client that still sends
// the old text.
constexpr std::array<std::string_view, 6> kRefundGrounds = {
    "买多了／买错了", "计划有变，暂时不需要", "商家说不接受团购", "评价不好", "商家说可以现金/刷卡付款来享受团购折扣",
    "其他原因"};

std::string detailApi(std::string_view behavior) {
  return std::string(kMyOrders) + std::string(behavior);
}

// Yuan with at most two decimals ("500", "99999.99") as cents; nothing for anything else.
std::optional<std::int64_t> detailCents(const std::string& text) {
  // Builds the cents digit by digit, with no floating point that could round. "500.5" gives 500,
  // then 5005 after one decimal, then 50050 once the missing decimal is filled in.
  std::int64_t cents = 0;
  size_t i = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    // At most 12 digits before the point, which leaves the cents at 14 digits, well inside 64
    // bits.
    if (i >= 12) { return std::nullopt; }
    cents = cents * 10 + (text[i] - '0');
  }
  // A number must start with a digit, so "" and ".5" are refused.
  if (i == 0) { return std::nullopt; }
  int decimals = 0;
  if (i < text.size() && text[i] == '.') {
    for (++i; i < text.size() && text[i] >= '0' && text[i] <= '9' && decimals < 2; ++i, ++decimals) {
      cents = cents * 10 + (text[i] - '0');
    }
    // A point needs a decimal after it: "5." is refused.
    if (decimals == 0) { return std::nullopt; }
  }
  // Whatever the loops did not consume makes the text invalid: a sign, a blank, or the third
  // decimal of "1.234".
  if (i != text.size()) { return std::nullopt; }
  for (; decimals < 2; ++decimals) { cents *= 10; }
  return cents;
}

// A picture path kept relative to the context path, as an address the app can load.
std::string detailPictureUrl(const Call& call, const std::string& stored) {
  // An empty path stays empty, so that a missing picture does not turn into the bare base address.
  // A full http or https address passes unchanged.
  if (stored.empty() || stored.rfind("http", 0) == 0) { return stored; }
  return call.baseUrl() + (stored.front() == '/' ? "" : "/") + stored;
}

// The group-buy terms a car offer carries; other products have none.
json detailPromotions(std::int64_t productType) {
  if (productType != 0) { return json::array(); }
  return json::array({json{{"labelContent", "到店试驾送精美礼品一份"}}, json{{"labelContent", "首年保养工时费全免"}}});
}
json detailDiscounts(std::int64_t productType) {
  if (productType != 0) { return json::array(); }
  return json::array({json{{"labelContent", "团购价在店内最低价上再减2000元"}}});
}

// One of the user's orders as the detail shows it; nothing for another user's or an
// unknown order.
std::optional<json> detailRecord(Call& call, const std::string& orderId) {
  auto row = orderJoinRow(call.db(), orderId, call.userId());
  if (!row) { return std::nullopt; }
  auto& r = *row;
  const std::int64_t type = Database::integer(r[kJoinProductType]);
  const std::string productId = Database::text(r[kJoinProductId]);
  // The state, productstate and producttype fields go out as numbers here, while the order list in
  // Orders.cpp sends the same fields as text. The params take a further query by product id.
  return json{{"ordersid", Database::text(r[kJoinOrderId])},
              {"ordernum", Database::text(r[kJoinOrderNum])},
              {"createtime", Database::text(r[kJoinCreateTime])},
              {"state", Database::integer(r[kJoinState])},
              {"productstate", Database::integer(r[kJoinProductState])},
              {"mounts", Database::text(r[kJoinMounts])},
              {"intention", Database::text(r[kJoinIntention])},
              {"productid", productId},
              {"productname", Database::text(r[kJoinProductName])},
              {"producttype", type},
              {"carurl", detailPictureUrl(call, Database::text(r[kJoinCarUrl]))},
              {"distributorid", Database::text(r[kJoinDealerId])},
              {"disshopname", Database::text(r[kJoinShopName])},
              {"disaddress", Database::text(r[kJoinAddress])},
              {"dischiefname", Database::text(r[kJoinChief])},
              {"disphone", Database::text(r[kJoinPhone])},
              {"disusernamehx", Database::text(r[kJoinDealerHx])},
              {"params", productParamsRow(call.db(), productId)},
              {"promoteList", detailPromotions(type)},
              {"discountLabel", detailDiscounts(type)}};
}

// Answers all or nothing: one malformed or unknown id fails the whole request. The records keep
// the order of the ids asked for.
Reply orderDetail(Call& call) {
  const std::string text = call.text("orders", 4096);
  if (!call.valid()) { return call.invalid(); }
  // With exceptions off, malformed text comes back as a discarded value, which the next check
  // refuses along with anything that is not a filled list.
  json ids = json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (ids.is_discarded() || !ids.is_array() || ids.empty()) {
    return Reply::refused("订单信息有误", "orders 须为订单号的列表");
  }
  if (ids.size() > kMaxDetailOrders) { return Reply::failed(fmt::format("一次最多 {} 个订单", kMaxDetailOrders)); }
  json records = json::array();
  for (const auto& id : ids) {
    const std::string orderId = idInJson(id).value_or("");
    // An id that could not be read has become "" and is refused here too. Any 18-digit number fits
    // a signed 64-bit integer.
    if (orderId.empty() || orderId.size() > 18) { return Reply::refused("订单信息有误", "orders 须为订单号的列表"); }
    auto record = detailRecord(call, orderId);
    if (!record) { return Reply::failed(fmt::format("订单 {} 不存在", orderId)); }
    records.push_back(std::move(*record));
  }
  auto buyer = call.db().query("SELECT nickname, phone, usernamehx FROM accounts WHERE userid = ?", {call.userId()});
  if (buyer.ok() && !buyer.value().empty()) {
    auto& b = buyer.value()[0];
    // The buyer's details go on the first record only. It exists because an empty id list was
    // refused above. If the account cannot be read, the answer still succeeds without them.
    records[0]["nickname"] = Database::text(b[0]);
    records[0]["phone"] = Database::text(b[1]);
    records[0]["usernamehx"] = Database::text(b[2]);
  }
  return Reply::ok(records);
}

Reply refund(Call& call) {
  const std::string orderId = call.id("ordersid");
  const std::int64_t count = call.integer("count", 1, 100000);
  const std::string money = call.text("money", 20);
  const std::int64_t type = call.integer("type", 0, 1);
  const std::string accounts = call.text("accounts", 64);
  const std::string grounds = call.text("grounds", 128);
  if (!call.valid()) { return call.invalid(); }
  // Blanks alone name no account to pay into.
  if (base::trimWhitespaceAndNewlines(accounts).empty()) { return Reply::failed("请填写退款帐户"); }
  bool knownGrounds = false;
  for (auto g : kRefundGrounds) { knownGrounds = knownGrounds || g == grounds; }
  if (!knownGrounds) { return Reply::failed("退款原因不对"); }
  auto rows = call.db().query("SELECT state, mounts, intention FROM orders WHERE ordersid = ? AND userid = ?",
                              {orderId, call.userId()});
  if (!rows.ok() || rows.value().empty()) { return Reply::failed("订单不存在"); }
  auto& r = rows.value()[0];
  // The update below sets the state to 2, so a repeated request stops here while the first is
  // pending.
  if (Database::integer(r[0]) != kPaid) { return Reply::failed("只有已付款的订单可以退款"); }
  if (count > Database::integer(r[1])) { return Reply::failed("数量不能超过原购买数"); }
  const auto deposit = detailCents(Database::text(r[2]));
  const auto asked = detailCents(money);
  if (!asked) { return Reply::refused("退款金额有误", "money 须为金额（元，最多两位小数）"); }
  // The intention column is the deposit for one unit. With "500" and a count of 2, the money must
  // come to 100000 cents, so "1000" and "1000.00" both match. A stored deposit that does not parse
  // is refused before it is dereferenced.
  if (!deposit || *asked != count * *deposit) { return Reply::failed("退款金额与数量不符"); }
  // The update names only the order id; the query above has already tied the order to this user.
  if (auto s = call.db().exec("UPDATE orders SET state = ? WHERE ordersid = ?", {kRefundPending, orderId}); !s.ok()) {
    return Reply::failed("退款申请失败");
  }
  // The refund has its own state, starting at 0, apart from the order's state 2. It is the one
  // refundInfo reports.
  if (auto s = call.db().exec(
          "INSERT OR REPLACE INTO refunds (ordersid, userid, count, money, type, accounts, grounds, state) "
          "VALUES (?, ?, ?, ?, ?, ?, ?, 0)",
          {orderId, call.userId(), count, money, type, accounts, grounds});
      !s.ok()) {
    return Reply::failed("退款申请失败");
  }
  return Reply::ok();
}

Reply refundInfo(Call& call) {
  const std::string orderId = call.id("ordersid");
  if (!call.valid()) { return call.invalid(); }
  auto rows = call.db().query(
      "SELECT r.money, r.count, o.orderalipay, r.accounts, r.state FROM refunds r JOIN orders o USING (ordersid) "
      "WHERE r.ordersid = ? AND r.userid = ?",
      {orderId, call.userId()});
  if (!rows.ok() || rows.value().empty()) { return Reply::failed("没有退款记录"); }
  auto& r = rows.value()[0];
  return Reply::ok(json{{"money", Database::text(r[0])},
                        {"count", std::to_string(Database::integer(r[1]))},
                        {"orderalipay", Database::text(r[2])},
                        {"accounts", Database::text(r[3])},
                        {"state", Database::integer(r[4])}});
}

Reply commenting(Call& call) {
  const std::string content = call.text("commentcontent", 1000);
  const std::string productId = call.id("productid");
  const std::string dealerId = call.id("distributorid");
  if (!call.valid()) { return call.invalid(); }
  if (base::trimWhitespaceAndNewlines(content).empty()) { return Reply::failed("内容不能为空"); }
  // Product and dealer must match the same product row of an order. State 0 is an order awaiting
  // payment, so it does not count as bought, while one with a pending refund does.
  auto bought = call.db().query(
      "SELECT 1 FROM orders o JOIN products p USING (saleproductid) WHERE o.userid = ? AND p.productid = ? "
      "AND p.distributorid = ? AND o.state <> 0 LIMIT 1",
      {call.userId(), productId, dealerId});
  if (!bought.ok() || bought.value().empty()) { return Reply::failed("没有购买过该商品"); }
  if (auto s = call.db().exec(
          "INSERT INTO comments (userid, productid, distributorid, content, created) VALUES (?, ?, ?, ?, "
          "strftime('%s','now'))",
          {call.userId(), productId, dealerId, content});
      !s.ok()) {
    return Reply::failed("评论失败");
  }
  return Reply::ok();
}

}  // namespace
}  // namespace order_detail_ops

void addOrderDetailOperations(Operations& ops) {
  using namespace order_detail_ops;
  ops.add(detailApi("getorderdetail"), Access::session, orderDetail);
  ops.add(detailApi("refund"), Access::session, refund);
  ops.add(detailApi("getRefundInfo"), Access::session, refundInfo);
  // Written out whole because it lies under /common/shopping, outside the kMyOrders prefix that
  // detailApi adds.
  ops.add("/common/shopping/Order.quenx?behavior=commenting", Access::session, commenting);
}

}  // namespace sandbox
