#pragma once

#include "Platform/base/Value.hpp"
#include "Platform/ui/AttributedString.hpp"
#include "Platform/ui/Button.hpp"
#include "Platform/ui/Color.hpp"
#include "Platform/ui/Geometry.hpp"
#include "Platform/ui/ImageView.hpp"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

/// One car-mate talk as the product server sends it, a dictionary of texts (the photo
/// and praiser lists aside) shared by the talk list and the talk detail: "carmatetopicid",
/// "userid", "avator", "nickname", "topicisgood", "topiccontent", "probrandimg",
/// "topicimgarr", "topiccomnum", "topiczan", "createtime"; the detail reply adds
/// "province", "cityname", "praise" and "isPraise".
namespace TalkRecord {

// A value as a label shows it: its "%@" text, "" for missing or null.
std::string text(const base::Value& record, std::string_view key);
// "topicisgood" reads 1.
bool isFeatured(const base::Value& record);
// The entries of a list of URL texts ("topicimgarr", "praise"); none when the value is
// missing, null, an empty text or not a list.
std::vector<std::string> urls(const base::Value& record, std::string_view key);
// "topiccontent", for a featured talk after "精 " whose "精" is white; the orange
// behind it is a view of featuredMarkFrame under the top-aligned text.
ui::AttributedString displayText(const base::Value& record, double fontSize, const ui::Color& color);
ui::Rect featuredMarkFrame(const ui::Rect& textFrame, double fontSize);
inline ui::Color featuredMarkColor() {
  return ui::Color::fromRGB(254, 137, 7);
}
// The relative time of "createtime" ("" when it does not read as a server time).
std::string timeText(const base::Value& record);

// The photo grid of `count` photos: where photo `index` sits, and the grid's height
// (one 130-point photo; four in two columns; otherwise rows of three 70-point photos).
ui::Rect photoFrame(size_t index, size_t count);
double photoGridHeight(size_t count);
// Replaces the grid view's photos by the record's "topicimgarr" pictures, each loading
// over the placeholder and tagged with its index; answers them in order.
std::vector<std::shared_ptr<ui::ImageView>> fillPhotoGrid(ui::View& grid, const base::Value& record);
// A praise or comment count button: the image left of an 11-point title in the theme colour.
std::shared_ptr<ui::Button> countButton(const char* image);

}  // namespace TalkRecord
