/*
 * Lays out one talk row by hand from top to bottom: setData sizes each view from its content,
 * places the next from the frame just set, and ends with the cell's own height. heightForRecord
 * reaches that height by arithmetic, using the constants here and the same text and grid
 * measurements. A spacing changed in setData must therefore be changed in the constants too, or
 * the list's row heights no longer fit the cells.
 */
#include "Community/RVCarmateTalkCell.hpp"

#include "AppCore/AppUtils.hpp"
#include "Community/TalkRecord.hpp"
#include "Platform/kit/ImageLoader.hpp"
#include "Platform/ui/Font.hpp"
#include "Platform/ui/Image.hpp"
#include "Platform/ui/Screen.hpp"
#include "Widgets/UIColor+WQFramework.hpp"

#include <algorithm>
#include <utility>

namespace {

constexpr double kTalkCellFont = 13;
// The fixed parts of a row: the avatar's column, and from the top the name line (12 +
// 20), the gaps around the text (5) and the photo grid (10, 5) and the count strip (30).
constexpr double kHeadMaxX = 20 + 40;
constexpr double kTextTop = 12 + 20 + 5;
// 37 + 10 + 5 + 30 = 82 points, the height of a row before its text and photo grid are added.
constexpr double kRowFixedHeight = kTextTop + 10 + 5 + 30;

ui::Color talkCellTextColor() {
  return ui::Color::fromRGB(51, 51, 51);
}

}  // namespace

std::shared_ptr<RVCarmateTalkCell> RVCarmateTalkCell::create(ui::TableViewCellStyle style,
                                                             std::string reuseIdentifier) {
  return std::shared_ptr<RVCarmateTalkCell>(new RVCarmateTalkCell(style, std::move(reuseIdentifier)));
}

RVCarmateTalkCell::RVCarmateTalkCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {
  auto content = contentView();
  headImgView_ = ui::ImageView::create(ui::Rect(20, 12, 40, 40));
  headImgView_->layer().setCornerRadius(5);
  headImgView_->setClipsToBounds(true);
  nameLb_ = ui::Label::create();
  nameLb_->setFont(ui::Font::system(kTalkCellFont));
  nameLb_->setTextColor(talkCellTextColor());
  brandImg_ = ui::ImageView::create();
  featuredMark_ = ui::View::create();
  featuredMark_->setBackgroundColor(TalkRecord::featuredMarkColor());
  contentLabel_ = VerticallyAlignedLabel::create();
  contentLabel_->setVerticalAlignment(VerticallyAlignedLabel::kTop);
  // Zero means no limit on lines; the limit comes from the frame's height, which textHeight caps.
  contentLabel_->setNumberOfLines(0);
  contentLabel_->setFont(ui::Font::system(kTalkCellFont));
  contentLabel_->setTextColor(talkCellTextColor());
  contentLabel_->setBackgroundColor(ui::Color::clear());
  // Text beyond the capped frame is cut off here instead of running over the photo grid.
  contentLabel_->setClipsToBounds(true);
  mutilImgView_ = ui::View::create();
  bottomView_ = ui::View::create();
  timeLabel_ = ui::Label::create();
  timeLabel_->setFont(ui::Font::system(12));
  timeLabel_->setTextColor(talkCellTextColor());
  commentBt_ = TalkRecord::countButton("comment_flag");
  commentBt_->setImageEdgeInsets(ui::EdgeInsets{2, -5, 0, 0});
  zanBt_ = TalkRecord::countButton("zan_flag");
  zanBt_->setImageEdgeInsets(ui::EdgeInsets{0, -5, 0, 0});
  // As children of the strip these three are placed relative to it, so setData gives them y = 0
  // and moves only the strip.
  bottomView_->addSubview(timeLabel_);
  bottomView_->addSubview(zanBt_);
  bottomView_->addSubview(commentBt_);
  // The order is the drawing order: featuredMark_ goes in before contentLabel_, whose clear
  // background lets the mark show behind the text.
  for (const auto& view : std::initializer_list<std::shared_ptr<ui::View>>{
           headImgView_, nameLb_, brandImg_, featuredMark_, contentLabel_, mutilImgView_, bottomView_}) {
    content->addSubview(view);
  }
}

// May run many times on one cell, so hidden flags, texts and frames are set on each call;
// otherwise a reused cell would keep those of its last record.
void RVCarmateTalkCell::setData(const base::Value& record) {
  dict_ = record;
  const double width = ui::Screen::mainScreen()->bounds().width();
  const ui::Font font = ui::Font::system(kTalkCellFont);

  ui::ImageLoader::loadImage(headImgView_, TalkRecord::text(record, "avator"), ui::Image::named("defaultAvator"));
  const ui::Rect head = headImgView_->frame();

  const std::string nickname = TalkRecord::text(record, "nickname");
  nameLb_->setText(nickname);
  // The label gets just the measured width of the nickname, because the brand logo is placed 2
  // points after its right edge.
  nameLb_->setFrame(ui::Rect(head.maxX() + 10, head.y(), AppUtils::sizeWithFont(font, nickname).width, 20));
  const ui::Rect name = nameLb_->frame();

  const std::string brand = TalkRecord::text(record, "probrandimg");
  brandImg_->setFrame(ui::Rect(name.maxX() + 2, name.y(), 20, 20));
  brandImg_->setHidden(brand.empty());
  if (!brand.empty()) { ui::ImageLoader::loadImage(brandImg_, brand, ui::Image::named("defaultAvator")); }

  // Must equal the width textHeight measures with. On a 320-point screen that is 320 - 60 - 20 =
  // 240, and since the text starts at x = 70 it ends at 310.
  const double textWidth = width - head.maxX() - 20;
  contentLabel_->setFrame(ui::Rect(name.x(), name.maxY() + 5, textWidth, textHeight(record, width)));
  contentLabel_->setAttributedText(TalkRecord::displayText(record, kTalkCellFont, talkCellTextColor()));
  const ui::Rect text = contentLabel_->frame();
  featuredMark_->setHidden(!TalkRecord::isFeatured(record));
  featuredMark_->setFrame(TalkRecord::featuredMarkFrame(text, kTalkCellFont));

  // Filled before it is framed, since the height follows from the number of photos returned.
  // heightForRecord counts the topicimgarr urls instead, so the two counts have to agree.
  const auto photos = TalkRecord::fillPhotoGrid(*mutilImgView_, record);
  const double gridHeight = TalkRecord::photoGridHeight(photos.size());
  // Without photos the width is 0, but the gaps of 10 and 5 around the grid remain, as
  // kRowFixedHeight assumes.
  mutilImgView_->setFrame(ui::Rect(text.x(), text.maxY() + 10, photos.empty() ? 0 : text.width(), gridHeight));

  bottomView_->setFrame(ui::Rect(0, mutilImgView_->frame().maxY() + 5, width, 30));
  const ui::Font countFont = ui::Font::system(14);
  const std::string comments = TalkRecord::text(record, "topiccomnum");
  const double c = AppUtils::sizeWithFont(countFont, comments).width;
  commentBt_->setTitle(comments);
  // The count's width c cancels out: (width - 28 - c) + (c + 13) = width - 15, so the right edge
  // stays put for counts of any length.
  commentBt_->setFrame(ui::Rect(width - 20 - c - 8, 0, c + 13, 30));
  const std::string praises = TalkRecord::text(record, "topiczan");
  const double z = AppUtils::sizeWithFont(countFont, praises).width;
  zanBt_->setTitle(praises);
  // Needs the comment button's frame first: this one ends 20 points to its left, whatever the
  // width z of its own count.
  zanBt_->setFrame(ui::Rect(commentBt_->frame().x() - 13 - z - 20, 0, z + 13, 30));
  timeLabel_->setText(TalkRecord::timeText(record));
  timeLabel_->setFrame(ui::Rect(text.x(), 0, 120, 30));

  const ui::Rect own = frame();
  setFrame(ui::Rect(own.x(), own.y(), own.width(), bottomView_->frame().maxY()));
}

double RVCarmateTalkCell::textHeight(const base::Value& record, double screenWidth) {
  // Measured on the text alone: a featured talk's "精 " may cost a line that the 50-point
  // cap hides anyway.
  const double textWidth = screenWidth - kHeadMaxX - 20;
  // Text measuring 80 points counts as 50, while text measuring 16 stays 16.
  return std::min(kTextMaxHeight,
                  AppUtils::getsize(TalkRecord::text(record, "topiccontent"), textWidth, kTalkCellFont).height);
}

// Text at the 50-point cap gives 82 + 50 = 132, plus the grid's height.
double RVCarmateTalkCell::heightForRecord(const base::Value& record) {
  const double width = ui::Screen::mainScreen()->bounds().width();
  return kRowFixedHeight + textHeight(record, width) +
         TalkRecord::photoGridHeight(TalkRecord::urls(record, "topicimgarr").size());
}
