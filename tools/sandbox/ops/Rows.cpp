#include "tools/sandbox/ops/Rows.hpp"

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

}  // namespace sandbox
