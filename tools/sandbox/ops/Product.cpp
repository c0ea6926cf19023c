// The product detail: the offer of each need for a product at its dealer, the car's
// parameters, adding an offer to the cart, reports of wrong dealer information, and the
// pages the detail opens (the purchase explanation and each offer's group-buy page).
// Offers of the three needs for one car are the dealer's products of the same series.
#include "tools/sandbox/Database.hpp"
#include "tools/sandbox/Operations.hpp"
#include "tools/sandbox/ops/Series.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace sandbox {

namespace product_ops {
namespace {

using json = nlohmann::ordered_json;

constexpr std::string_view kDetailService = "/commons/product/ProductDetail.quenx";
constexpr std::string_view kCartsService = "/commons/orders/MyCarts.quenx";
constexpr std::string_view kExplanationPage = "/commons/product/BuyExplanation.quenx";
constexpr std::string_view kTeamBuyPage = "/commons/product/TeamBuy.quenx";
// The one offer with promotions and no discounts.
constexpr std::int64_t kPromotionsOnlyOffer = 30154;
// The one insurance offer whose middle cover has no prices yet.
constexpr std::int64_t kNoMiddleCoverOffer = 30154;
// The car whose parameters are not ready on the first ask (empty list), then are.
constexpr std::string_view kLateParamsProduct = "20153";
constexpr size_t kMaxErrorReportBytes = 20000;
// The most pieces of one product an order takes (and so one cart line holds).
constexpr std::int64_t kMaxCartCounts = 99;
// The insurers the insurance chart's legend names.
constexpr int kInsurersCharted = 3;

std::string productApi(std::string_view service, std::string_view behavior) {
  return fmt::format("{}?behavior={}", service, behavior);
}

double productNow() {
  return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

struct Offer {
  std::int64_t saleId = 0;
  std::string productId;
  std::string dealerId;
  std::int64_t need = 0;
  std::string name;
  std::string intention;
  std::int64_t extra = 0;
  std::string dealerPrice;  // "carprice": what the dealer sells it for
};

constexpr const char* kOfferColumns =
    "SELECT saleproductid, productid, distributorid, producttype, productname, intention, extra, carprice "
    "FROM products ";

Offer offerOf(const Database::Row& r) {
  return Offer{Database::integer(r[0]), Database::text(r[1]), Database::text(r[2]),    Database::integer(r[3]),
               Database::text(r[4]),    Database::text(r[5]), Database::integer(r[6]), Database::text(r[7])};
}

std::vector<Offer> queryOffers(Database& db, const std::string& where, const std::vector<Database::Param>& params) {
  std::vector<Offer> offers;
  auto rows = db.query(std::string(kOfferColumns) + where, params);
  if (!rows.ok()) { return offers; }
  for (const auto& r : rows.value()) { offers.push_back(offerOf(r)); }
  return offers;
}

// The largest amount the sandbox takes, in yuan.
constexpr std::int64_t kProductMaxYuan = 1'000'000'000'000;

// Money as whole cents, half away from zero at the third decimal; nothing for text that
// is not a plain decimal number or is beyond kProductMaxYuan.
std::optional<std::int64_t> productCents(const std::string& text) {
  if (text.empty() || text.size() > 20) { return std::nullopt; }
  size_t at = text[0] == '-' ? 1 : 0;
  std::int64_t whole = 0;
  size_t digits = 0;
  for (; at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])); ++at, ++digits) {
    // Beyond any price (and beyond 64 bits once in cents): not an amount.
    if (whole > (kProductMaxYuan - (text[at] - '0')) / 10) { return std::nullopt; }
    whole = whole * 10 + (text[at] - '0');
  }
  std::int64_t fraction = 0;
  int fractionDigits = 0;
  bool roundUp = false;
  if (at < text.size() && text[at] == '.') {
    for (++at; at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])); ++at, ++digits) {
      if (fractionDigits < 2) {
        fraction = fraction * 10 + (text[at] - '0');
        ++fractionDigits;
      } else if (fractionDigits == 2) {
        roundUp = text[at] >= '5';
        ++fractionDigits;
      }
    }
  }
  if (digits == 0 || at != text.size()) { return std::nullopt; }
  while (fractionDigits < 2) {
    fraction *= 10;
    ++fractionDigits;
  }
  std::int64_t cents = whole * 100 + fraction + (roundUp ? 1 : 0);
  return text[0] == '-' ? -cents : cents;
}

// An amount in cents as the offers write yuan: whole yuan bare, otherwise with its two decimals.
std::string yuanText(std::int64_t cents) {
  return cents % 100 == 0 ? std::to_string(cents / 100) : fmt::format("{}.{:02}", cents / 100, cents % 100);
}

json titledList(std::initializer_list<std::pair<const char*, std::string>> entries) {
  json list = json::array();
  for (const auto& [title, content] : entries) {
    list.push_back(json{{"labelTitle", title}, {"labelContent", content}});
  }
  return list;
}

json paramsOf(Database& db, const std::string& productId) {
  json list = json::array();
  auto rows =
      db.query("SELECT deparamname, deparamvalue FROM params WHERE productid = ? ORDER BY position", {productId});
  if (!rows.ok()) { return list; }
  for (const auto& r : rows.value()) {
    list.push_back(json{{"deparamname", Database::text(r[0])}, {"deparamvalue", Database::text(r[1])}});
  }
  return list;
}

// The insurers' yearly prices of the three cover sets, one per insurer of the chart's legend, in
// its order. The full cover of the offer's own insurer is what the offer costs at this dealer;
// the other insurers quote a few percent apart, and the smaller sets cost a share of the full one.
json insuranceIndexOf(const Offer& offer) {
  static const char* const kInsurers[kInsurersCharted] = {"人保", "平安", "太平洋"};
  int own = 1;  // the middle one for an offer that names none of them
  for (int insurer = 0; insurer < kInsurersCharted; ++insurer) {
    if (offer.name.starts_with(kInsurers[insurer])) { own = insurer; }
  }
  const double full = static_cast<double>(productCents(offer.dealerPrice).value_or(0)) / 100;
  const double base = full > 0 ? full
                               : static_cast<double>(productCents(offer.intention).value_or(10000)) / 100 * 20 +
                                     static_cast<double>(offer.saleId % 13) * 50;
  auto prices = [&](double factor) {
    json list = json::array();
    for (int insurer = 0; insurer < kInsurersCharted; ++insurer) {
      list.push_back(std::lround(base * factor * (1 + 0.04 * (insurer - own))));
    }
    return list;
  };
  json index{{"basic", json::array({"交强险+车损险", "交强险+车损险+第三者责任险（100万）", "全险（含不计免赔）"})},
             {"price0", prices(0.6)},
             {"price1", offer.saleId == kNoMiddleCoverOffer ? json::array() : prices(0.8)},
             {"price2", prices(1.0)}};
  return index;
}

json maintainIndexOf(const Offer& offer, json& record) {
  static const char* const kDue[] = {"更换机油、机滤",
                                     "更换机油、机滤、空气滤芯",
                                     "更换机油、机滤、空调滤芯、刹车油",
                                     "更换机油、机滤、空气滤芯、火花塞",
                                     "更换机油、机滤、变速箱油",
                                     "全面检查与保养"};
  // Five or six stops, so the chart pages see both.
  const int stops = offer.saleId % 2 == 0 ? 6 : 5;
  const std::int64_t unit = productCents(offer.intention).value_or(10000) / 100;
  json rows = json::array();
  std::int64_t total = 0;
  for (int i = 0; i < stops; ++i) {
    const std::int64_t km = 5000 + i * 10000;
    total += km;
    rows.push_back(json{{"km", std::to_string(km)},
                        {"bytype", kDue[i]},
                        {"price", fmt::format("{}.00", unit * (3 + i) + (i % 2) * 180)}});
  }
  record["max"] = std::to_string(5000 + (stops - 1) * 10000);
  record["min"] = "5000";
  record["distance"] = std::to_string(total / stops);
  return rows;
}

Reply productDetail(Call& call) {
  const std::string dealerId = call.id("distributorid");
  const std::string productId = call.id("productid");
  const std::int64_t need = call.integer("type", 0, 2);
  if (!call.valid()) { return call.invalid(); }
  auto dealerRows = call.db().query("SELECT chief, usernamehx FROM dealers WHERE distributorid = ?", {dealerId});
  if (!dealerRows.ok() || dealerRows.value().empty()) { return Reply::failed("商户不存在"); }
  auto products = queryOffers(call.db(), "WHERE productid = ? AND distributorid = ?", {productId, dealerId});
  if (products.empty()) { return Reply::failed("该商户没有这个产品"); }
  const Offer& product = products.front();
  std::optional<Offer> offer;
  if (product.need == need) {
    offer = product;
  } else {
    const std::string series = seriesOf(product.name, product.need);
    for (const auto& other : queryOffers(
             call.db(), "WHERE distributorid = ? AND producttype = ? ORDER BY saleproductid", {dealerId, need})) {
      if (seriesOf(other.name, other.need) == series) {
        offer = other;
        break;
      }
    }
  }
  if (!offer) {
    return Reply::failed(need == 1 ? "该车型暂无车险报价" : need == 2 ? "该车型暂无保养套餐" : "该商户暂无此车型报价");
  }

  const std::int64_t sold = offer->saleId % 7 * 3 + 4;
  const std::int64_t left = std::max<std::int64_t>(offer->extra, 0);
  json record{{"saleproductid", std::to_string(offer->saleId)},
              {"productid", offer->productId},
              {"productname", offer->name},
              {"producttype", std::to_string(offer->need)},
              {"intention", offer->intention},
              {"extra", offer->extra},
              {"hadsold", std::to_string(sold)},
              {"hadsoldpercent", fmt::format("{}%", sold * 100 / (sold + left))},
              {"chief", Database::text(dealerRows.value()[0][0])},
              {"usernamehx", Database::text(dealerRows.value()[0][1])},
              {"deparam", json{{"params", paramsOf(call.db(), offer->productId)}}}};
  if (offer->extra != 0) {
    record["teambuyTitle"] = fmt::format("{}团购进行中，已有{}人报名", seriesOf(offer->name, offer->need), sold);
    record["teambuyUrl"] = fmt::format("{}{}?saleproductid={}", call.baseUrl(), kTeamBuyPage, offer->saleId);
  } else {
    record["teambuyTitle"] = "";
    record["teambuyUrl"] = "";
  }
  record["promoteList"] = titledList({{"到店礼", "到店即送精美车模一台，先到先得。"},
                                      {"分期免息", "首付三成起，24期零利率，手续费全免（以金融机构审批为准）。"}});
  record["discountLabel"] =
      offer->saleId == kPromotionsOnlyOffer
          ? json::array()
          : titledList({{"意向金翻倍", fmt::format("交意向金¥{}，到店购买抵¥{}。", offer->intention,
                                                   yuanText(productCents(offer->intention).value_or(0) * 2))},
                        {"老客户专享", "老客户凭原车行驶证再享额外优惠，详询门店。"}});
  if (offer->need == 1) { record["insuranceIndex"] = insuranceIndexOf(*offer); }
  if (offer->need == 2) { record["maintainIndex"] = maintainIndexOf(*offer, record); }
  return Reply::ok(record);
}

Reply carParams(Call& call) {
  const std::string productId = call.id("productid");
  // The paged form of the same operation sends these too.
  call.optionalText("startid", 18);
  call.optionalText("offset", 4);
  if (!call.valid()) { return call.invalid(); }
  auto known = call.db().query("SELECT 1 FROM products WHERE productid = ? LIMIT 1", {productId});
  if (!known.ok() || known.value().empty()) { return Reply::failed("产品不存在"); }
  if (productId == kLateParamsProduct) {
    const std::string key = fmt::format("params-asked-{}", productId);
    auto asked = call.db().query("SELECT value FROM settings WHERE key = ?", {key});
    if (asked.ok() && asked.value().empty()) {
      if (!call.db().exec("INSERT INTO settings (key, value) VALUES (?, '1')", {key}).ok()) {
        return Reply::failed("读取参数失败");
      }
      return Reply::ok(json::array());  // not entered yet on the first ask
    }
  }
  return Reply::ok(paramsOf(call.db(), productId));
}

Reply addToCart(Call& call) {
  const std::string saleId = call.id("saleproductid");
  const std::string deposit = call.text("deposit", 24);
  if (!call.valid()) { return call.invalid(); }
  const auto depositCents = productCents(deposit);
  if (!depositCents) { return Reply::refused("意向金有误", "参数 deposit 应为金额"); }
  auto offers = queryOffers(call.db(), "WHERE saleproductid = ?", {saleId});
  if (offers.empty()) { return Reply::failed("产品不存在"); }
  const Offer& offer = offers.front();
  // A negative stock counts as in stock, as the app reads it.
  if (offer.extra == 0) { return Reply::failed("该产品已抢光"); }
  if (productCents(offer.intention) != depositCents) { return Reply::failed("意向金与产品不符"); }
  auto existing = call.db().query("SELECT cartsid, counts FROM carts WHERE userid = ? AND saleproductid = ?",
                                  {call.userId(), saleId});
  if (!existing.ok()) { return Reply::failed("加入购物车失败"); }
  if (!existing.value().empty()) {
    const std::string cartId = Database::text(existing.value()[0][0]);
    // No more than an order takes: the cart would hold what settling refuses.
    if (Database::integer(existing.value()[0][1]) >= kMaxCartCounts) {
      return Reply::failed(fmt::format("购物车中该产品已达 {} 件", kMaxCartCounts));
    }
    if (!call.db().exec("UPDATE carts SET counts = counts + 1 WHERE cartsid = ?", {cartId}).ok()) {
      return Reply::failed("加入购物车失败");
    }
    return Reply::ok(json{{"cartsid", cartId}});
  }
  if (!call.db()
           .exec("INSERT INTO carts (userid, saleproductid, counts, added) VALUES (?, ?, 1, ?)",
                 {call.userId(), saleId, productNow()})
           .ok()) {
    return Reply::failed("加入购物车失败");
  }
  auto id = call.db().query("SELECT last_insert_rowid()");
  return Reply::ok(json{{"cartsid", id.ok() && !id.value().empty() ? Database::text(id.value()[0][0]) : ""}});
}

Reply errorReport(Call& call) {
  const std::string dealerId = call.id("distributorid");
  const std::string content = call.text("errorContent", kMaxErrorReportBytes);
  if (!call.valid()) { return call.invalid(); }
  if (content.empty()) { return Reply::failed("错误信息不能为空"); }
  auto dealer = call.db().query("SELECT 1 FROM dealers WHERE distributorid = ?", {dealerId});
  if (!dealer.ok() || dealer.value().empty()) { return Reply::failed("商户不存在"); }
  return Reply::ok();
}

std::string productPage(const std::string& title, const std::string& body) {
  return fmt::format(
      "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>{}</title></head><body><h1>{}</h1>{}</body></html>",
      title, title, body);
}

std::optional<std::string> explanationPage(Call&) {
  return productPage("购买说明",
                     "<p>1. 在线支付的意向金用于锁定团购名额，到店购买时全额抵扣车款或服务费。</p>"
                     "<p>2. 团购结束前未到店，可在“我的订单”中申请退款，意向金原路退回。</p>"
                     "<p>3. 商品以门店实际交付为准，如有疑问请联系商户。</p>");
}

std::optional<std::string> teamBuyPage(Call& call) {
  const std::string saleId = call.id("saleproductid");
  if (!call.valid()) { return std::nullopt; }
  auto offers = queryOffers(call.db(), "WHERE saleproductid = ?", {saleId});
  if (offers.empty() || offers.front().extra == 0) { return std::nullopt; }
  return productPage(fmt::format("{}团购", offers.front().name),
                     fmt::format("<p>团购价以门店报价为准，意向金¥{}。</p><p>剩余名额：{}</p>",
                                 offers.front().intention, offers.front().extra));
}

}  // namespace
}  // namespace product_ops

void addProductOperations(Operations& ops) {
  using namespace product_ops;
  ops.add(productApi(kDetailService, "getProductDetail"), Access::open, productDetail);
  ops.add(productApi(kDetailService, "getCarParam"), Access::open, carParams);
  ops.add(productApi(kDetailService, "pushAppErrorMsg"), Access::open, errorReport);
  ops.add(productApi(kCartsService, "addtoshopcar"), Access::session, addToCart);
  ops.addPage(std::string(kExplanationPage), explanationPage);
  ops.addPage(std::string(kTeamBuyPage), teamBuyPage);
}

}  // namespace sandbox
