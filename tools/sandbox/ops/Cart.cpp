// The cart: a user's cart lines grouped by dealer, and deleting one line. Lines join their
// sale product, its dealer and its parameters; quantities stay whole numbers.
#include "tools/sandbox/Database.hpp"
#include "tools/sandbox/Operations.hpp"
#include "tools/sandbox/ops/Rows.hpp"

#include <string>
#include <vector>

namespace sandbox {

namespace cart_ops {
namespace {

using json = nlohmann::ordered_json;

constexpr std::string_view kCartApi = "/commons/orders/MyCarts.quenx?behavior=";

// Groups in the order their dealer's first line was added; lines in the order added.
Reply getCartsList(Call& call) {
  if (!call.valid()) { return call.invalid(); }
  // The inner joins leave out a line whose product or dealer row no longer exists. Lines with the
  // same added value fall back to cartsid, so the order stays the same between calls. The r[]
  // indices below follow this column list, so a column inserted in the middle shifts them.
  auto rows = call.db().query(
      "SELECT c.cartsid, c.counts, p.saleproductid, p.productid, p.producttype, p.productname, p.price, p.carprice, "
      "p.intention, p.carurl, d.distributorid, d.disshopname FROM carts c "
      "JOIN products p ON p.saleproductid = c.saleproductid JOIN dealers d ON d.distributorid = p.distributorid "
      "WHERE c.userid = ? ORDER BY c.added, c.cartsid",
      {call.userId()});
  if (!rows.ok()) { return Reply::failed("购物车读取失败"); }
  json groups = json::array();
  std::vector<std::string> dealers;
  for (auto& r : rows.value()) {
    const std::string dealer = Database::text(r[10]);
    // Finds the dealer's slot by a linear search. dealers and groups grow together, so one index
    // serves both: lines from dealers 1001, 1002, 1001 get slots 0, 1, 0, and the third joins the
    // first group.
    size_t at = 0;
    while (at < dealers.size() && dealers[at] != dealer) { ++at; }
    if (at == dealers.size()) {
      dealers.push_back(dealer);
      groups.push_back(
          json{{"distributorid", dealer}, {"disshopname", Database::text(r[11])}, {"productList", json::array()}});
    }
    const std::string productId = Database::text(r[3]);
    // The parameters are looked up by productid, not saleproductid, with one lookup per cart line.
    groups[at]["productList"].push_back(json{{"cartsid", Database::text(r[0])},
                                             {"counts", Database::integer(r[1])},
                                             {"saleproductid", Database::text(r[2])},
                                             {"productid", productId},
                                             {"producttype", Database::text(r[4])},
                                             {"productname", Database::text(r[5])},
                                             {"price", Database::text(r[6])},
                                             {"carprice", Database::text(r[7])},
                                             {"intention", Database::text(r[8])},
                                             {"carurl", Database::text(r[9])},
                                             {"distributorid", dealer},
                                             {"params", productParamsRow(call.db(), productId)}});
  }
  // An empty cart is a success with an empty array, not a failure.
  return Reply::ok(std::move(groups));
}

// Only the caller's own entry; one that is gone (or someone else's) is refused alike.
Reply delGoodShopCar(Call& call) {
  const std::string cartsId = call.id("cartsid");
  if (!call.valid()) { return call.invalid(); }
  // A DELETE that matches no row still succeeds, so this lookup is what lets a missing line be
  // reported as a failure.
  auto owned = call.db().query("SELECT cartsid FROM carts WHERE cartsid = ? AND userid = ?", {cartsId, call.userId()});
  if (!owned.ok()) { return Reply::failed("删除失败"); }
  if (owned.value().empty()) { return Reply::failed("购物车中没有这件商品"); }
  // The user id is repeated here so that the statement itself is limited to the caller's lines,
  // whatever the lookup above found.
  if (!call.db().exec("DELETE FROM carts WHERE cartsid = ? AND userid = ?", {cartsId, call.userId()}).ok()) {
    return Reply::failed("删除失败");
  }
  return Reply::ok();
}

}  // namespace
}  // namespace cart_ops

void addCartOperations(Operations& ops) {
  using namespace cart_ops;
  // The name given here, prefix plus behavior, is what a request is matched by, so its spelling is
  // part of the interface.
  ops.add(std::string(kCartApi) + "getCartsList", Access::session, getCartsList);
  ops.add(std::string(kCartApi) + "delgoodshopcar", Access::session, delGoodShopCar);
}

}  // namespace sandbox
