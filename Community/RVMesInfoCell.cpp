/*
 * Shows one activity message as a card with title, time, picture, text and an optional top mark.
 * The constructor builds the fixed layout from the screen's width, and setData() then overwrites
 * the changing parts on each use, including those the row lacks, so a reused cell carries nothing
 * over.
 */
#include "Community/RVMesInfoCell.hpp"

#include "AppCore/AppUtils.hpp"
#include "AppCore/Dates.hpp"
#include "Platform/base/Strings.hpp"
#include "Platform/kit/ImageLoader.hpp"
#include "Platform/ui/Font.hpp"
#include "Platform/ui/Image.hpp"
#include "Platform/ui/Screen.hpp"
#include "Widgets/UIColor+WQFramework.hpp"
#include "Widgets/VerticallyAlignedLabel.hpp"

#include <utility>

namespace {

constexpr size_t kMesInfoTitleLimit = 15;
// One less than the limit: a title of 15 UTF-16 units is shown whole, while one of 16 is cut to 14
// followed by three dots.
constexpr size_t kMesInfoTitleKept = 14;
constexpr size_t kMesInfoDateLength = 10;
constexpr double kMesInfoGap = 8;

std::string mesInfoText(const base::Value& value) {
  return value.isNil() ? std::string() : value.description();
}

}  // namespace

std::shared_ptr<RVMesInfoCell> RVMesInfoCell::create(ui::TableViewCellStyle style, std::string reuseIdentifier) {
  return std::shared_ptr<RVMesInfoCell>(new RVMesInfoCell(style, std::move(reuseIdentifier)));
}

RVMesInfoCell::RVMesInfoCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {
  const double width = ui::Screen::mainScreen()->bounds().width();
  setFrame(ui::Rect(0, 0, width, kRowHeight));
  auto content = contentView();
  // Title and time share one line without overlapping: for a width of 320 the title spans 10 to
  // 230 and the time 230 to 310.
  title_ = ui::Label::create(ui::Rect(10, 10, width - 100, 20));
  title_->setFont(ui::Font::boldSystem(14));
  title_->setTextColor(WQFramework::themeTxtDarkColor());
  time_ = ui::Label::create(ui::Rect(width - 90, 10, 80, 20));
  time_->setFont(ui::Font::system(12));
  time_->setTextColor(WQFramework::themeTxtGrayColor());
  time_->setTextAlignment(ui::TextAlignment::right);
  picture_ = ui::ImageView::create(ui::Rect(10, 38, 120, 100));
  picture_->setContentMode(ui::ContentMode::scaleAspectFill);
  picture_->setClipsToBounds(true);
  // The local variable keeps the derived type because the vertical alignment is set through it;
  // content_ then takes over the same object.
  auto text = VerticallyAlignedLabel::create(ui::Rect(140, 38, width - 150, 100));
  text->setVerticalAlignment(VerticallyAlignedLabel::kTop);
  text->setNumberOfLines(5);
  text->setFont(ui::Font::system(13));
  text->setTextColor(WQFramework::themeTxtGrayColor());
  content_ = text;
  topMark_ = ui::ImageView::create(ui::Rect(10, 38, 32, 18));
  topMark_->setImage(ui::Image::named("mesinfo_top"));
  topMark_->setHidden(true);
  // The strip in the page's background colour fills the lowest 8 points of the row and so looks
  // like a gap between cards.
  bg_ = ui::View::create(ui::Rect(0, kRowHeight - kMesInfoGap, width, kMesInfoGap));
  bg_->setBackgroundColor(WQFramework::themeBgColor());
  content->addSubview(bg_);
  content->addSubview(title_);
  content->addSubview(time_);
  content->addSubview(picture_);
  content->addSubview(content_);
  content->addSubview(topMark_);
  // As the interface file wakes it: a white row with the top mark over the picture.
  content->setBackgroundColor(ui::Color::white());
  content->bringSubviewToFront(topMark_);
}

void RVMesInfoCell::setData(const base::Value& row) {
  std::string title = mesInfoText(row["activityname"]);
  if (base::utf16Length(title) > kMesInfoTitleLimit) {
    title = base::utf16Substring(title, 0, kMesInfoTitleKept) + "...";
  }
  title_->setText(title);
  content_->setText(mesInfoText(row["content"]));
  std::string time = mesInfoText(row["createtime"]);
  // Text of up to 10 units is shown unchanged. Longer text goes through the date conversion, and
  // if that yields no value the time is left blank.
  if (base::utf16Length(time) > kMesInfoDateLength) { time = dates::strFormatToYMD(time).value_or(""); }
  time_->setText(time);
  ui::ImageLoader::loadImage(picture_, mesInfoText(row["activityimg"]), ui::Image::named("default_picture_crossbeam"));
  // The mark's visibility is set both ways, since the cell may last have shown a topped row.
  topMark_->setHidden(row["istop"].integerValue() != 1);
}
