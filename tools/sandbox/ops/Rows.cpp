/*
 * Reads rows that several replies share and formats the server's clock; a failed query comes back
 * as an empty list or no row, so callers cannot tell it from missing data.
 */
#include "tools/sandbox/ops/Rows.hpp"

#include <ctime>
#include <utility>

namespace sandbox {

nlohmann::ordered_json productParamsRow(Database& db, const std::string& productId) {
  nlohmann::ordered_json params = nlohmann::ordered_json::array();
  auto rows =
      db.query("SELECT deparamname, deparamvalue FROM params WHERE productid = ? ORDER BY position", {productId});
  if (!rows.ok()) { return params; }
  for (auto& r : rows.value()) {
    params.push_back(
        nlohmann::ordered_json{{"deparamname", Database::text(r[0])}, {"deparamvalue", Database::text(r[1])}});
  }
  return params;
}

std::optional<Database::Row> orderJoinRow(Database& db, const Database::Param& orderId, const std::string& userId) {
  // The select list must keep the order of OrderJoinColumn, which names these positions. The joins
  // are inner, so an order whose product or dealer row is gone also yields nothing.
  auto rows = db.query(
      "SELECT o.ordersid, o.ordernum, o.createtime, o.state, o.productstate, o.mounts, o.intention, o.saleproductid, "
      "p.productid, p.productname, p.producttype, p.carurl, d.distributorid, d.disshopname, d.disaddress, d.chief, "
      "d.phone, d.usernamehx FROM orders o JOIN products p USING (saleproductid) "
      "JOIN dealers d ON d.distributorid = p.distributorid WHERE o.ordersid = ? AND o.userid = ?",
      {orderId, userId});
  if (!rows.ok() || rows.value().empty()) { return std::nullopt; }
  return std::move(rows.value()[0]);
}

std::string serverNowText() {
  // Shifting the epoch by eight hours and then formatting it as UTC keeps the host's time zone out
  // of the result: 20:00 UTC gives 04:00 the next day.
  const std::time_t now = std::time(nullptr) + 8 * 3600;
  std::tm parts{};
  gmtime_r(&now, &parts);
  char buffer[32];
  std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S", &parts);
  return buffer;
}

}  // namespace sandbox
