/*
 * Turns a talk's raw dictionary into what the screens draw: plain texts, a styled body, a relative
 * time and a grid of photos. The readers text and urls absorb missing and null values, so the
 * functions built on them work with empty strings and lists instead. Nothing is kept between
 * calls; the grid is rebuilt from the record whenever it is filled.
 */
#include "Community/TalkRecord.hpp"

#include "AppCore/AppUtils.hpp"
#include "AppCore/Dates.hpp"
#include "AppCore/F.hpp"
#include "Platform/base/Strings.hpp"
#include "Platform/kit/ImageLoader.hpp"
#include "Platform/ui/Font.hpp"
#include "Platform/ui/Image.hpp"
#include "Widgets/UIColor+WQFramework.hpp"

namespace {

constexpr double kTalkPhotoSide = 70;
// The pitch is a photo's side plus a 5-point gap.
constexpr double kTalkPhotoPitch = 75;
constexpr double kTalkSinglePhotoSide = 130;

}  // namespace

namespace TalkRecord {

std::string text(const base::Value& record, std::string_view key) {
  const base::Value value = record[key];
  return value.isNil() ? std::string() : value.description();
}

bool isFeatured(const base::Value& record) {
  return record["topicisgood"].integerValue() == 1;
}

std::vector<std::string> urls(const base::Value& record, std::string_view key) {
  std::vector<std::string> out;
  const base::Value list = record[key];
  if (!list.isArray()) { return out; }
  // A null entry keeps its place as "", so an index here, and the tag made from it, still matches
  // the server's list.
  for (const auto& item : list.items()) { out.push_back(item.isNil() ? std::string() : item.description()); }
  return out;
}

ui::AttributedString displayText(const base::Value& record, double fontSize, const ui::Color& color) {
  const std::string content = text(record, "topiccontent");
  ui::TextAttributes plain;
  plain.font = ui::Font::system(fontSize);
  plain.color = color;
  if (!isFeatured(record)) { return ui::AttributedString(content, plain); }
  ui::AttributedString shown("精 " + content, plain);
  ui::TextAttributes mark;
  mark.color = ui::Color::white();
  // The range covers the mark alone; the space and the content keep the caller's colour.
  shown.addAttributes(0, 1, mark);
  return shown;
}

ui::Rect featuredMarkFrame(const ui::Rect& textFrame, double fontSize) {
  // Measured at the size displayText was given; with another fontSize the orange would not fit the
  // character above it.
  const ui::Size mark = AppUtils::sizeWithFont(ui::Font::system(fontSize), "精");
  return ui::Rect(textFrame.x(), textFrame.y(), mark.width, mark.height);
}

std::string timeText(const base::Value& record) {
  return dates::convertWithTimeStr(text(record, "createtime"), 1).value_or("");
}

ui::Rect photoFrame(size_t index, size_t count) {
  // A single photo sits 5 points down: 5 + 130 + 5 makes the 140 that photoGridHeight answers.
  if (count == 1) { return ui::Rect(0, 5, kTalkSinglePhotoSide, kTalkSinglePhotoSide); }
  // Four photos form a square: index 3 goes to column 1, row 1, at (75, 75).
  const size_t columns = count == 4 ? 2 : 3;
  return ui::Rect(static_cast<double>(index % columns) * kTalkPhotoPitch,
                  static_cast<double>(index / columns) * kTalkPhotoPitch, kTalkPhotoSide, kTalkPhotoSide);
}

double photoGridHeight(size_t count) {
  if (count == 0) { return 0; }
  if (count == 1) { return 140; }
  if (count == 4) { return 150; }
  const double rows = static_cast<double>(count / 3);
  return count == 3 || count == 6 ? rows * kTalkPhotoSide : rows * kTalkPhotoSide + kTalkPhotoSide;
}

std::vector<std::shared_ptr<ui::ImageView>> fillPhotoGrid(ui::View& grid, const base::Value& record) {
  // Walks a copy of the list, since removing a view changes the grid's own list during the loop.
  for (const auto& old : std::vector<std::shared_ptr<ui::View>>(grid.subviews())) { old->removeFromSuperview(); }
  const std::vector<std::string> photos = urls(record, "topicimgarr");
  std::vector<std::shared_ptr<ui::ImageView>> views;
  for (size_t i = 0; i < photos.size(); ++i) {
    auto photo = ui::ImageView::create(photoFrame(i, photos.size()));
    ui::ImageLoader::loadImage(photo, photos[i], ui::Image::named("default_picture_crossbeam"));
    photo->setTag(static_cast<int>(i));
    grid.addSubview(photo);
    views.push_back(photo);
  }
  return views;
}

std::shared_ptr<ui::Button> countButton(const char* image) {
  auto button = ui::Button::create();
  button->setImage(ui::Image::named(image));
  button->titleLabel()->setFont(ui::Font::system(11));
  button->setTitleColor(WQFramework::themeColor());
  button->setTitleEdgeInsets(ui::EdgeInsets{0, 0, 0, -8});
  return button;
}

}  // namespace TalkRecord
