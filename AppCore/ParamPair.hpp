#pragma once

#include "Platform/base/Value.hpp"

#include <string>

/// One parameter of a product ({"deparamname", "deparamvalue"}), as product, cart and
/// order records carry them in their "params" lists. How a pair is shown belongs to each
/// screen; these are the keys.
namespace ParamPair {

inline constexpr const char* kName = "deparamname";
inline constexpr const char* kValue = "deparamvalue";

// The "%@" text of a value as a label shows it: a missing or null value is "".
std::string text(const base::Value& value);

}  // namespace ParamPair
