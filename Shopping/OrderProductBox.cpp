/*
 * Styles the deposit caption of an order record and computes the deposit for a number of units in
 * integer cents.
 */
#include "Shopping/OrderProductBox.hpp"

#include "AppCore/ParamPair.hpp"
#include "Platform/ui/Font.hpp"
#include "Shopping/Money.hpp"

#include <cstdint>

namespace OrderProductBox {

ui::AttributedString intentionText(const base::Value& record) {
  const ui::Color orange = ui::Color::fromRGB(254, 148, 0);
  ui::AttributedString text("意向金：¥" + ParamPair::text(record["intention"]));
  text.setColor(0, text.length(), orange);
  text.setFont(0, 4, ui::Font::system(11));
  text.setFont(4, text.length() - 4, ui::Font::system(12));
  return text;
}

std::int64_t depositCents(const base::Value& record, std::int64_t count) {
  // The unit price is rounded before multiplying: "0.125" for 3 units is 39 cents, not 38.
  return count * Money::cents(record["intention"]);
}

}  // namespace OrderProductBox
