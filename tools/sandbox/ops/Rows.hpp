#pragma once

#include "tools/sandbox/Database.hpp"

#include <nlohmann/json.hpp>

#include <string>

namespace sandbox {

/// A product's parameters as the cart, order and order detail rows carry them: a list of
/// {"deparamname", "deparamvalue"} in their stored order; an empty list when none can be read.
nlohmann::ordered_json productParamsRow(Database& db, const std::string& productId);

}  // namespace sandbox
