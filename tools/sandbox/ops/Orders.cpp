// My orders: the user's orders by state, newest first and ten at a time, cancelling an
// order that awaits payment, and the group-buy confirmation of a paid order. An order
// row joins its product, the product's dealer and the product's parameters.
#include "Platform/crypto/Md5.hpp"
#include "tools/sandbox/Database.hpp"
#include "tools/sandbox/Operations.hpp"
#include "tools/sandbox/ops/Rows.hpp"

#include <algorithm>
#include <cctype>
#include <string>
#include <variant>
#include <vector>

namespace sandbox {

namespace orders_ops {
namespace {

using json = nlohmann::ordered_json;

constexpr std::string_view kMyOrders = "/commons/orders/MyOrders.quenx?behavior=";
// "type" 3 lists every order; 0, 1, 2 and 4 the orders in that state.
constexpr std::int64_t kOrdersAll = 3;
constexpr std::int64_t kOrdersAwaitingPayment = 0;
constexpr std::int64_t kOrdersPaid = 1;
constexpr std::int64_t kOrdersCompleted = 4;

std::string ordersApi(std::string_view behavior) {
  return std::string(kMyOrders) + std::string(behavior);
}

// The user's order ids of the filter, newest first.
std::vector<std::int64_t> orderIds(Database& db, const std::string& userId, std::int64_t type) {
  std::vector<std::int64_t> ids;
  auto rows = type == kOrdersAll
                  ? db.query("SELECT ordersid FROM orders WHERE userid = ? ORDER BY ordersid DESC", {userId})
                  : db.query("SELECT ordersid FROM orders WHERE userid = ? AND state = ? ORDER BY ordersid DESC",
                             {userId, type});
  if (!rows.ok()) { return ids; }
  for (auto& r : rows.value()) { ids.push_back(Database::integer(r[0])); }
  return ids;
}

json orderRow(Database& db, std::int64_t orderId, const std::string& userId) {
  auto row = orderJoinRow(db, orderId, userId);
  if (!row) { return json(); }
  auto& r = *row;
  return json{{"ordersid", Database::text(r[kJoinOrderId])},
              {"ordernum", Database::text(r[kJoinOrderNum])},
              {"createtime", Database::text(r[kJoinCreateTime])},
              {"state", Database::text(r[kJoinState])},
              {"productstate", Database::text(r[kJoinProductState])},
              {"mounts", Database::text(r[kJoinMounts])},
              {"intention", Database::text(r[kJoinIntention])},
              {"saleproductid", Database::text(r[kJoinSaleProductId])},
              {"productid", Database::text(r[kJoinProductId])},
              {"productname", Database::text(r[kJoinProductName])},
              {"producttype", Database::text(r[kJoinProductType])},
              {"carurl", Database::text(r[kJoinCarUrl])},
              {"distributorid", Database::text(r[kJoinDealerId])},
              {"disshopname", Database::text(r[kJoinShopName])},
              {"disaddress", Database::text(r[kJoinAddress])},
              {"dischiefname", Database::text(r[kJoinChief])},
              {"disphone", Database::text(r[kJoinPhone])},
              {"disusernamehx", Database::text(r[kJoinDealerHx])},
              {"params", productParamsRow(db, Database::text(r[kJoinProductId]))}};
}

Reply ordersList(Call& call) {
  const std::int64_t type = call.integer("type", 0, 4);
  const std::string startId = call.id("startid");
  const std::int64_t size = call.integer("offset", 1, 50);
  if (!call.valid()) { return call.invalid(); }
  const auto ids = orderIds(call.db(), call.userId(), type);
  // The start id is the last order the list shows: one the list cannot show is a
  // mistake, not the end of the list.
  auto from = ids.begin();
  if (startId != "0") {
    const std::int64_t after = std::stoll(startId);
    from = std::find(ids.begin(), ids.end(), after);
    if (from == ids.end()) { return Reply::refused("订单列表已变化，请刷新后重试", "startid 不在该订单列表中"); }
    ++from;
  }
  json rows = json::array();
  for (auto it = from; it != ids.end() && static_cast<std::int64_t>(rows.size()) < size; ++it) {
    json row = orderRow(call.db(), *it, call.userId());
    if (!row.is_null()) { rows.push_back(std::move(row)); }
  }
  return Reply::ok(rows);
}

// The group-buy password is the login password as typed; a password set by binding or a
// change is kept as "md5:" and the upper-case digest.
bool ordersPasswordMatches(const std::string& stored, const std::string& typed) {
  if (stored.rfind("md5:", 0) != 0) { return stored == typed; }
  std::string digest = crypto::md5Hex(typed);
  for (char& c : digest) { c = static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }
  return stored.substr(4) == digest;
}

struct OwnOrder {
  std::int64_t state = 0;
};

// The user's order, or the failure to answer.
std::variant<OwnOrder, Reply> ownOrder(Call& call, const std::string& orderId) {
  auto rows = call.db().query("SELECT userid, state FROM orders WHERE ordersid = ?", {orderId});
  if (!rows.ok()) { return Reply::failed("服务器繁忙"); }
  if (rows.value().empty() || Database::text(rows.value()[0][0]) != call.userId()) {
    return Reply::failed("订单不存在");
  }
  return OwnOrder{Database::integer(rows.value()[0][1])};
}

Reply delOrder(Call& call) {
  const std::string orderId = call.id("ordersid");
  if (!call.valid()) { return call.invalid(); }
  auto order = ownOrder(call, orderId);
  if (auto* failed = std::get_if<Reply>(&order)) { return *failed; }
  if (std::get<OwnOrder>(order).state != kOrdersAwaitingPayment) { return Reply::failed("只能取消待付款的订单"); }
  if (auto s = call.db().exec("DELETE FROM orders WHERE ordersid = ?", {orderId}); !s.ok()) {
    return Reply::failed("服务器繁忙");
  }
  return Reply::ok();
}

Reply tradeState(Call& call) {
  const std::string orderId = call.id("ordersid");
  const std::string password = call.text("password");
  if (!call.valid()) { return call.invalid(); }
  auto order = ownOrder(call, orderId);
  if (auto* failed = std::get_if<Reply>(&order)) { return *failed; }
  auto account = call.db().query("SELECT password FROM accounts WHERE userid = ?", {call.userId()});
  if (!account.ok() || account.value().empty() ||
      !ordersPasswordMatches(Database::text(account.value()[0][0]), password)) {
    return Reply::failed("密码错误");
  }
  if (std::get<OwnOrder>(order).state != kOrdersPaid) { return Reply::failed("只有已付款的团购订单可以确认"); }
  if (auto s = call.db().exec("UPDATE orders SET state = ? WHERE ordersid = ?", {kOrdersCompleted, orderId}); !s.ok()) {
    return Reply::failed("服务器繁忙");
  }
  return Reply::ok();
}

}  // namespace
}  // namespace orders_ops

void addOrdersOperations(Operations& ops) {
  using namespace orders_ops;
  ops.add(ordersApi("getOrdersList"), Access::session, ordersList);
  ops.add(ordersApi("delOrder"), Access::session, delOrder);
  ops.add(ordersApi("tradestate"), Access::session, tradeState);
}

}  // namespace sandbox
