/*
 * Rebuilds the box from scratch on each call: it clears the old views, decides how many pairs the
 * product type allows, and places one line per pair by its index. The second pair of a maintenance
 * product takes its own path with separate name and value labels, and the third line's position
 * depends on the room that path needs.
 */
#include "Widgets/ProductParamBox.hpp"

#include "AppCore/AppUtils.hpp"
#include "AppCore/ParamPair.hpp"
#include "Platform/ui/Font.hpp"
#include "Platform/ui/Label.hpp"
#include "Platform/ui/View.hpp"
#include "Widgets/UIColor+WQFramework.hpp"
#include "Widgets/UILabel+WQFramework.hpp"
#include "Widgets/VerticallyAlignedLabel.hpp"

#include <algorithm>
#include <string>
#include <vector>

namespace ProductParamBox {

namespace {

constexpr double kParamBoxLineHeight = 14;
constexpr double kParamBoxLineWidth = 140;
// Two lines of the wrapped maintenance content, from the top of its row.
constexpr double kParamBoxWrappedHeight = 42;
constexpr std::int64_t kParamBoxMaintenanceType = 2;
constexpr size_t kParamBoxMaintenanceLimit = 3;
constexpr size_t kParamBoxLimit = 4;

}  // namespace

void fill(ui::View& box, const base::Value& record, std::string_view separator) {
  // Walks a copy of the list, since removing a view changes the box's own list.
  for (const auto& view : std::vector<std::shared_ptr<ui::View>>(box.subviews())) { view->removeFromSuperview(); }
  const base::Value params = record["params"];
  const bool maintenance = record["producttype"].integerValue() == kParamBoxMaintenanceType;
  // A dictionary's size counts its entries: only a list has parameter lines.
  const size_t available = params.isArray() ? params.size() : 0;
  // Six pairs give four lines, or three for maintenance; a record without a list leaves the box
  // empty.
  const size_t count = std::min(available, maintenance ? kParamBoxMaintenanceLimit : kParamBoxLimit);
  const ui::Font font = ui::Font::system(11);
  const ui::Color gray = WQFramework::themeTxtGrayColor();
  for (size_t i = 0; i < count; ++i) {
    const base::Value pair = params.at(i);
    const double y = kParamBoxLineHeight * static_cast<double>(i);
    if (maintenance && i == 1) {
      // The content of a maintenance package may need two lines beside its name.
      const std::string name = ParamPair::text(pair[ParamPair::kName]) + ":";
      auto nameLabel =
          WQFramework::createWithFrame(ui::Rect(5, y, AppUtils::sizeWithFont(font, name).width, kParamBoxLineHeight),
                                       name, gray, font, ui::TextAlignment::left);
      // The value gets what the name leaves of the line up to x 140: a name ending at x 55 leaves
      // 85.
      const double right = nameLabel->frame().maxX();
      auto value =
          VerticallyAlignedLabel::create(ui::Rect(right, y, kParamBoxLineWidth - right, kParamBoxWrappedHeight));
      // The label is 42 high but its row only 14, so the text is held at the top to keep a
      // one-line value level with its name.
      value->setVerticalAlignment(VerticallyAlignedLabel::kTop);
      value->setText(ParamPair::text(pair[ParamPair::kValue]));
      value->setFont(ui::Font::system(12));
      value->setTextColor(gray);
      value->setTextAlignment(ui::TextAlignment::left);
      value->setNumberOfLines(2);
      box.addSubview(nameLabel);
      box.addSubview(value);
      continue;
    }
    // The line after a two-line value starts below it.
    const double top = maintenance && i == 2 ? kParamBoxWrappedHeight : y;
    // The caller's separator is used only for these single-label lines; the split line above has a
    // fixed ":".
    const std::string text =
        ParamPair::text(pair[ParamPair::kName]) + std::string(separator) + ParamPair::text(pair[ParamPair::kValue]);
    box.addSubview(WQFramework::createWithFrame(ui::Rect(5, top, kParamBoxLineWidth, kParamBoxLineHeight), text, gray,
                                                font, ui::TextAlignment::left));
  }
}

}  // namespace ProductParamBox
