#pragma once

#include "Platform/base/Value.hpp"
#include "Platform/ui/AttributedString.hpp"

#include <memory>
#include <string>

namespace ui {
class View;
}  // namespace ui

/// The product box that the order detail's rows and the refund form both show: the
/// parameter lines of an OrderRecord and its deposit line.
namespace OrderProductBox {

// Replaces the box's views with the record's first parameters: four lines ("name: value",
// grey 11), three for a maintenance product ("producttype" 2), whose second value may wrap
// onto two lines beside its name.
void fillParams(ui::View& box, const base::Value& record);
// "意向金：¥<intention>": the caption 11-pt, the amount 12-pt, all orange.
ui::AttributedString intentionText(const base::Value& record);
// The deposit of `count` units to the cent: count × cents("intention").
std::int64_t depositCents(const base::Value& record, std::int64_t count);

}  // namespace OrderProductBox
