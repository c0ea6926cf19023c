#include "Shopping/OrderProductBox.hpp"

#include "AppCore/AppUtils.hpp"
#include "AppCore/ParamPair.hpp"
#include "Platform/ui/Font.hpp"
#include "Platform/ui/Label.hpp"
#include "Platform/ui/View.hpp"
#include "Shopping/Money.hpp"
#include "Widgets/UIColor+WQFramework.hpp"
#include "Widgets/UILabel+WQFramework.hpp"
#include "Widgets/VerticallyAlignedLabel.hpp"

#include <algorithm>

namespace OrderProductBox {

namespace {

constexpr double kParamLineHeight = 14;
constexpr double kParamLineWidth = 140;
constexpr int kMaintenanceType = 2;

}  // namespace

void fillParams(ui::View& box, const base::Value& record) {
  const auto old = box.subviews();  // a copy: removing changes the list
  for (const auto& view : old) { view->removeFromSuperview(); }
  const bool maintenance = record["producttype"].integerValue() == kMaintenanceType;
  const base::Value params = record["params"];
  const size_t limit = maintenance ? 3 : 4;
  const size_t count = std::min(params.isArray() ? params.size() : 0, limit);
  const ui::Color grey = WQFramework::themeTxtGrayColor();
  const ui::Font small = ui::Font::system(11);
  for (size_t i = 0; i < count; ++i) {
    const base::Value pair = params.at(i);
    const std::string name = ParamPair::text(pair[ParamPair::kName]);
    const std::string value = ParamPair::text(pair[ParamPair::kValue]);
    if (maintenance && i == 1) {
      // The second line of a maintenance package (its content) may need two lines.
      const std::string caption = name + ":";
      const double width = AppUtils::sizeWithFont(small, caption).width;
      box.addSubview(WQFramework::createWithFrame(ui::Rect(5, kParamLineHeight, width, kParamLineHeight), caption, grey,
                                                  small, ui::TextAlignment::left));
      auto wrapped = VerticallyAlignedLabel::create(
          ui::Rect(5 + width, kParamLineHeight, kParamLineWidth - (5 + width), 3 * kParamLineHeight));
      wrapped->setVerticalAlignment(VerticallyAlignedLabel::kTop);
      wrapped->setTextColor(grey);
      wrapped->setFont(ui::Font::system(12));
      wrapped->setTextAlignment(ui::TextAlignment::left);
      wrapped->setNumberOfLines(2);
      wrapped->setText(value);
      box.addSubview(wrapped);
      continue;
    }
    const double y = (maintenance && i == 2) ? 3 * kParamLineHeight : kParamLineHeight * static_cast<double>(i);
    box.addSubview(WQFramework::createWithFrame(ui::Rect(5, y, kParamLineWidth, kParamLineHeight), name + ": " + value,
                                                grey, small, ui::TextAlignment::left));
  }
}

ui::AttributedString intentionText(const base::Value& record) {
  const ui::Color orange = ui::Color::fromRGB(254, 148, 0);
  ui::AttributedString text("意向金：¥" + ParamPair::text(record["intention"]));
  text.setColor(0, text.length(), orange);
  text.setFont(0, 4, ui::Font::system(11));
  text.setFont(4, text.length() - 4, ui::Font::system(12));
  return text;
}

std::int64_t depositCents(const base::Value& record, std::int64_t count) {
  return count * Money::cents(record["intention"]);
}

}  // namespace OrderProductBox
