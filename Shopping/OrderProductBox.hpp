#pragma once

#include "Platform/base/Value.hpp"
#include "Platform/ui/AttributedString.hpp"

#include <memory>
#include <string>

namespace ui {
class View;
}  // namespace ui

/// The product box that the order detail's rows and the refund form both show: the
/// deposit line of an OrderRecord (its parameter lines: Widgets/ProductParamBox).
namespace OrderProductBox {

// "意向金：¥<intention>": the caption 11-pt, the amount 12-pt, all orange.
ui::AttributedString intentionText(const base::Value& record);
// The deposit of `count` units to the cent: count × cents("intention").
std::int64_t depositCents(const base::Value& record, std::int64_t count);

}  // namespace OrderProductBox
