#pragma once

#include "Platform/base/Value.hpp"

#include <string_view>

namespace ui {
class View;
}  // namespace ui

/// The parameter box of a product, cart or order line: one place draws it for every list
/// and detail row that shows a product's "params".
namespace ProductParamBox {

// Replaces the box's views with the record's first parameters: four lines ("name<separator>value",
// grey 11, 14 pt apart, 140 wide), three for a maintenance product ("producttype" 2), whose second
// value may wrap onto two lines beside its name "name:" and pushes the third line down to y 42.
// `separator` is ": " on the shopping screens and ":" on the dealer's product list.
void fill(ui::View& box, const base::Value& record, std::string_view separator);

}  // namespace ProductParamBox
