// Order generation and the Alipay hand-off: generateorder turns the confirmed groups into
// orders awaiting payment, alipayrequest signs the payment order for some of them, and
// the payment service's notice to the notify URL marks them paid.
#include "Platform/crypto/Md5.hpp"
#include "tools/sandbox/Database.hpp"
#include "tools/sandbox/Operations.hpp"
#include "tools/sandbox/ops/Rows.hpp"

#include <fmt/format.h>

#include <charconv>
#include <chrono>
#include <ctime>
#include <optional>
#include <set>
#include <vector>

namespace sandbox {

namespace payment_ops {
namespace {

using json = nlohmann::json;

constexpr std::string_view kPayCarts = "/commons/orders/MyCarts.quenx?behavior=";
constexpr std::string_view kAlipay = "/commons/pay/alipay/AlipayRequest.quenx?behavior=alipayrequest";
// Where the payment service reports a payment (its "notify_url").
constexpr std::string_view kAlipayNotify = "/commons/pay/alipay/AlipayNotify.quenx?behavior=notify";
constexpr size_t kMaxOrderJsonBytes = 64 * 1024;
constexpr size_t kMaxOrdersPerPayment = 50;
constexpr std::int64_t kMaxAmount = 99;
// Beyond any order (and far from overflowing 64 bits in cents): not an amount.
constexpr std::int64_t kMaxPaymentYuan = 999'999'999'999;
constexpr int kPaymentPaidStatus = 9000;
// The sandbox's merchant: the partner id and the key its order strings are signed with.
constexpr const char* kPaymentPartner = "2088701234567890";
constexpr const char* kPaymentSeller = "pay@velotrix.cn";
constexpr const char* kPaymentSignKey = "velotrix-sandbox-alipay-key";
constexpr const char* kTradePrefix = "VT";

// A decimal text ("500", "0.5", "1200.00") or JSON number as cents; none for anything
// else or more than two decimals.
std::optional<std::int64_t> paymentCents(const json& value) {
  std::string text;
  if (value.is_string()) {
    text = value.get<std::string>();
  } else if (value.is_number_unsigned()) {
    const auto yuan = value.get<std::uint64_t>();
    if (yuan > kMaxPaymentYuan) { return std::nullopt; }
    return static_cast<std::int64_t>(yuan) * 100;
  } else if (value.is_number_integer()) {
    const auto yuan = value.get<std::int64_t>();
    if (yuan < -kMaxPaymentYuan || yuan > kMaxPaymentYuan) { return std::nullopt; }
    return yuan * 100;
  } else if (value.is_number_float()) {
    const double d = value.get<double>();
    if (!(std::abs(d) <= static_cast<double>(kMaxPaymentYuan))) { return std::nullopt; }
    const double cents = d * 100;
    if (std::abs(cents - std::round(cents)) > 1e-6) { return std::nullopt; }
    return static_cast<std::int64_t>(std::llround(cents));
  } else {
    return std::nullopt;
  }
  const size_t dot = text.find('.');
  const std::string whole = text.substr(0, dot);
  const std::string fraction = dot == std::string::npos ? "" : text.substr(dot + 1);
  if (whole.empty() || whole.size() > 12 || fraction.size() > 2) { return std::nullopt; }
  for (char c : whole + fraction) {
    if (c < '0' || c > '9') { return std::nullopt; }
  }
  std::int64_t cents = std::stoll(whole) * 100;
  if (!fraction.empty()) { cents += std::stoll(fraction) * (fraction.size() == 1 ? 10 : 1); }
  return cents;
}

std::string paymentYuan(std::int64_t cents) {
  return fmt::format("{}.{:02}", cents / 100, cents % 100);
}

// A quantity: a whole number ≥ 1, as a JSON number or a decimal text.
std::optional<std::int64_t> paymentAmount(const json& value) {
  std::int64_t n = 0;
  if (value.is_number_integer()) {
    n = value.get<std::int64_t>();
  } else if (value.is_string()) {
    const std::string text = value.get<std::string>();
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) { return std::nullopt; }
  } else {
    return std::nullopt;
  }
  if (n < 1 || n > kMaxAmount) { return std::nullopt; }
  return n;
}

struct NewOrder {
  std::string saleProductId;
  std::int64_t amount = 0;
  std::string intention;  // the product's own deposit text
};

// "orderjson": the confirmed groups; "type" 0 (from the cart: those lines leave it) or 1.
Reply generateOrder(Call& call) {
  const std::string text = call.text("orderjson", kMaxOrderJsonBytes);
  const std::int64_t type = call.integer("type", 0, 1);
  if (!call.valid()) { return call.invalid(); }
  const json groups = json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (groups.is_discarded() || !groups.is_array()) {
    return Reply::refused("订单信息有误", "orderjson 应为订单分组的 JSON 列表");
  }
  if (groups.empty()) { return Reply::failed("没有要生成的订单"); }
  std::vector<NewOrder> orders;
  for (size_t g = 0; g < groups.size(); ++g) {
    const json& group = groups[g];
    if (!group.is_object()) { return Reply::failed(fmt::format("第 {} 组不是对象", g + 1)); }
    const auto dealer = group.contains("distributorid") ? idInJson(group["distributorid"]) : std::nullopt;
    if (!dealer) { return Reply::refused("订单信息有误", fmt::format("第 {} 组缺少有效的 distributorid", g + 1)); }
    if (!group.contains("productList") || !group["productList"].is_array() || group["productList"].empty()) {
      return Reply::failed(fmt::format("第 {} 组没有商品", g + 1));
    }
    for (size_t i = 0; i < group["productList"].size(); ++i) {
      const json& line = group["productList"][i];
      const std::string where = fmt::format("第 {} 组第 {} 件", g + 1, i + 1);
      if (!line.is_object()) { return Reply::failed(where + "不是对象"); }
      const auto sale = line.contains("saleproductid") ? idInJson(line["saleproductid"]) : std::nullopt;
      if (!sale) { return Reply::failed(where + "缺少有效的 saleproductid"); }
      auto rows = call.db().query("SELECT distributorid, intention FROM products WHERE saleproductid = ?", {*sale});
      if (!rows.ok()) { return Reply::failed("查询商品失败"); }
      if (rows.value().empty() || Database::text(rows.value()[0][0]) != *dealer) {
        return Reply::failed(fmt::format("{}：商品 {} 不属于经销商 {}", where, *sale, *dealer));
      }
      const auto amount = line.contains("amount") ? paymentAmount(line["amount"]) : std::nullopt;
      if (!amount) { return Reply::failed(fmt::format("{}：数量应为 1 到 {} 的整数", where, kMaxAmount)); }
      const std::string deposit = Database::text(rows.value()[0][1]);
      const auto sent = line.contains("intention") ? paymentCents(line["intention"]) : std::nullopt;
      if (!sent || sent != paymentCents(json(deposit))) {
        return Reply::failed(fmt::format("{}：意向金与商品不符（应为 {}）", where, deposit));
      }
      orders.push_back({*sale, *amount, deposit});
    }
  }
  auto& db = call.db();
  if (!db.exec("BEGIN").ok()) { return Reply::failed("生成订单失败"); }
  json ids = json::array();
  const std::string created = serverNowText();
  for (const auto& order : orders) {
    // Past every id ever handed out, cancelled ones too: a payment still asked for a
    // cancelled order must not reach a newer one under its number.
    auto next = db.query(
        "SELECT MAX(COALESCE((SELECT MAX(ordersid) FROM orders), 0), "
        "COALESCE((SELECT CAST(value AS INTEGER) FROM settings WHERE key = 'lastordersid'), 0)) + 1");
    if (!next.ok() || next.value().empty()) {
      (void)db.exec("ROLLBACK");
      return Reply::failed("生成订单失败");
    }
    const std::int64_t id = Database::integer(next.value()[0][0]);
    if (!db.exec("INSERT INTO orders (ordersid, userid, ordernum, createtime, state, saleproductid, mounts, intention) "
                 "VALUES (?, ?, ?, ?, 0, ?, ?, ?)",
                 {id, call.userId(), fmt::format("{}{:010}", kTradePrefix, id), created, order.saleProductId,
                  order.amount, order.intention})
             .ok() ||
        (type == 0 &&
         !db.exec("DELETE FROM carts WHERE userid = ? AND saleproductid = ?", {call.userId(), order.saleProductId})
              .ok())) {
      (void)db.exec("ROLLBACK");
      return Reply::failed("生成订单失败");
    }
    if (!db.exec("INSERT OR REPLACE INTO settings (key, value) VALUES ('lastordersid', ?)", {std::to_string(id)})
             .ok()) {
      (void)db.exec("ROLLBACK");
      return Reply::failed("生成订单失败");
    }
    ids.push_back(std::to_string(id));
  }
  if (!db.exec("COMMIT").ok()) { return Reply::failed("生成订单失败"); }
  return Reply::ok(ids);
}

// The orders of a payment: "out_trade_no" names the user and the ids ("VT<user>-<id>_<id>").
std::string paymentTradeNo(const std::string& user, const std::vector<std::string>& ids) {
  std::string out = fmt::format("{}{}-", kTradePrefix, user);
  for (size_t i = 0; i < ids.size(); ++i) { out += (i ? "_" : "") + ids[i]; }
  return out;
}

bool parseTradeNo(const std::string& tradeNo, std::string& user, std::vector<std::string>& ids) {
  if (tradeNo.rfind(kTradePrefix, 0) != 0) { return false; }
  const size_t dash = tradeNo.find('-');
  if (dash == std::string::npos) { return false; }
  user = tradeNo.substr(2, dash - 2);
  if (!idInJson(json(user))) { return false; }
  size_t at = dash + 1;
  while (at <= tradeNo.size()) {
    const size_t end = std::min(tradeNo.find('_', at), tradeNo.size());
    const std::string id = tradeNo.substr(at, end - at);
    if (!idInJson(json(id))) { return false; }
    ids.push_back(id);
    at = end + 1;
  }
  return !ids.empty();
}

// Where an order stands: its state and the payment's trade number that paid it ("" while unpaid).
struct OrderStanding {
  std::int64_t state = 0;
  std::string alipayNo;
};

// The total of the user's orders in cents and where each stands; an error text when one is
// not the user's.
std::optional<std::string> paymentTotal(Database& db, const std::string& user, const std::vector<std::string>& ids,
                                        std::int64_t& total, std::vector<OrderStanding>& standings) {
  total = 0;
  for (const auto& id : ids) {
    auto rows = db.query("SELECT state, mounts, intention, orderalipay FROM orders WHERE ordersid = ? AND userid = ?",
                         {id, user});
    if (!rows.ok()) { return "查询订单失败"; }
    if (rows.value().empty()) { return fmt::format("订单 {} 不存在", id); }
    const auto& row = rows.value()[0];
    const auto deposit = paymentCents(json(Database::text(row[2])));
    total += deposit.value_or(0) * Database::integer(row[1]);
    standings.push_back({Database::integer(row[0]), Database::text(row[3])});
  }
  return std::nullopt;
}

// "ordersid": the JSON list of the ids to pay (all the user's, all awaiting payment).
Reply alipayRequest(Call& call) {
  const std::string text = call.text("ordersid", 4096);
  const std::string platform = call.text("type", 16);
  if (!call.valid()) { return call.invalid(); }
  if (platform != "android") { return Reply::refused("支付请求有误", "type 应为 android"); }
  const json list = json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (list.is_discarded() || !list.is_array()) {
    return Reply::refused("订单信息有误", "ordersid 应为订单号的 JSON 列表");
  }
  if (list.empty()) { return Reply::failed("没有要支付的订单"); }
  if (list.size() > kMaxOrdersPerPayment) { return Reply::failed("一次支付的订单太多"); }
  std::vector<std::string> ids;
  std::set<std::string> seen;
  for (const auto& item : list) {
    const auto id = idInJson(item);
    if (!id) { return Reply::refused("订单信息有误", "ordersid 含有无效的订单号"); }
    if (!seen.insert(*id).second) { return Reply::failed(fmt::format("订单 {} 重复", *id)); }
    ids.push_back(*id);
  }
  std::int64_t total = 0;
  std::vector<OrderStanding> standings;
  if (auto problem = paymentTotal(call.db(), call.userId(), ids, total, standings)) { return Reply::failed(*problem); }
  for (size_t i = 0; i < ids.size(); ++i) {
    if (standings[i].state != 0) { return Reply::failed(fmt::format("订单 {} 不是待付款订单", ids[i])); }
  }
  // The payment service's order form, signed with the merchant's key.
  const std::string content = fmt::format(
      "partner=\"{}\"&seller_id=\"{}\"&out_trade_no=\"{}\"&subject=\"路骁会订单\"&body=\"{} 个订单的意向金\""
      "&total_fee=\"{}\"&notify_url=\"{}{}\"&service=\"mobile.securitypay.pay\"&payment_type=\"1\""
      "&_input_charset=\"utf-8\"&it_b_pay=\"30m\"&show_url=\"m.alipay.com\"",
      kPaymentPartner, kPaymentSeller, paymentTradeNo(call.userId(), ids), ids.size(), paymentYuan(total),
      call.baseUrl(), kAlipayNotify);
  return Reply::ok(fmt::format("{}&sign=\"{}\"&sign_type=\"MD5\"", content, crypto::md5Hex(content + kPaymentSignKey)));
}

// The payment service's notice: "resultStatus" 9000 pays the orders of "out_trade_no"
// when "total_fee" is their total; "trade_no" is kept as their "orderalipay". The service
// sends a notice until it is taken, so the same payment may be told more than once: an
// order already paid by that same trade number takes it as a repeat (paid once). An order
// paid by another trade number was charged twice: that notice is refused as paid already
// and changes nothing, so the second charge shows instead of passing for a repeat.
Reply alipayNotify(Call& call) {
  const std::string tradeNo = call.text("out_trade_no", 1024);
  const std::string alipayNo = call.text("trade_no", 64);
  const std::string fee = call.text("total_fee", 32);
  const std::int64_t status = call.integer("resultStatus", 0, 99999);
  if (!call.valid()) { return call.invalid(); }
  std::string user;
  std::vector<std::string> ids;
  if (!parseTradeNo(tradeNo, user, ids)) { return Reply::refused("交易号无效", "out_trade_no 无效"); }
  if (alipayNo.empty()) { return Reply::refused("交易号无效", "trade_no 不能为空"); }
  if (status != kPaymentPaidStatus) { return Reply::ok(); }  // an unpaid notice changes nothing
  std::int64_t total = 0;
  std::vector<OrderStanding> standings;
  if (auto problem = paymentTotal(call.db(), user, ids, total, standings)) { return Reply::failed(*problem); }
  const auto paid = paymentCents(json(fee));
  if (!paid || *paid != total) { return Reply::failed(fmt::format("金额不符（应为 {}）", paymentYuan(total))); }
  for (size_t i = 0; i < ids.size(); ++i) {
    if (standings[i].state != 0 && standings[i].alipayNo != alipayNo) {
      return Reply::refused(fmt::format("订单 {} 已支付，不能再次支付", ids[i]),
                            fmt::format("已由交易 {} 支付，又收到交易 {}", standings[i].alipayNo, alipayNo));
    }
  }
  auto& db = call.db();
  if (!db.exec("BEGIN").ok()) { return Reply::failed("更新订单失败"); }
  for (size_t i = 0; i < ids.size(); ++i) {
    if (standings[i].state != 0) { continue; }  // a repeat for this one
    if (!db.exec("UPDATE orders SET state = 1, orderalipay = ? WHERE ordersid = ? AND state = 0", {alipayNo, ids[i]})
             .ok()) {
      (void)db.exec("ROLLBACK");
      return Reply::failed("更新订单失败");
    }
  }
  if (!db.exec("COMMIT").ok()) { return Reply::failed("更新订单失败"); }
  return Reply::ok();
}

}  // namespace
}  // namespace payment_ops

void addPaymentOperations(Operations& ops) {
  using namespace payment_ops;
  ops.add(std::string(kPayCarts) + "generateorder", Access::session, generateOrder);
  ops.add(std::string(kAlipay), Access::session, alipayRequest);
  ops.add(std::string(kAlipayNotify), Access::open, alipayNotify);
}

}  // namespace sandbox
