#pragma once

#include "Platform/base/Value.hpp"
#include "Platform/ui/AttributedString.hpp"

#include <cstdint>

/// The deposit of an OrderRecord's product box, as the order list, the order detail and the
/// refund form show it (its parameter lines: Widgets/ProductParamBox).
namespace OrderProductBox {

// "意向金：¥<intention>": the caption 11-pt, the amount 12-pt, all orange.
ui::AttributedString intentionText(const base::Value& record);
// The deposit of `count` units to the cent: count × cents("intention").
std::int64_t depositCents(const base::Value& record, std::int64_t count);

}  // namespace OrderProductBox
