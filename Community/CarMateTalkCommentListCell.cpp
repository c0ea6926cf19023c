/*
 * Builds and lays out one comment row of a talk. The constructor creates the subviews once with
 * their fixed styling, and setData then fills them for each comment and computes the frames from
 * top to bottom. Each frame builds on earlier ones: the nickname follows the avatar, the text
 * follows the nickname, the time line follows the text, and the cell's height follows the time
 * line, so the order of the steps in setData matters.
 */
#include "Community/CarMateTalkCommentListCell.hpp"

#include "AppCore/AppUtils.hpp"
#include "Community/TalkCommentRecord.hpp"
#include "Community/TalkRecord.hpp"
#include "Platform/kit/ImageLoader.hpp"
#include "Platform/ui/Font.hpp"
#include "Platform/ui/Image.hpp"
#include "Platform/ui/Screen.hpp"
#include "Widgets/UIColor+WQFramework.hpp"

#include <fmt/format.h>

#include <utility>

namespace {

constexpr double kCommentCellFont = 13;

std::shared_ptr<ui::Label> commentCellLabel(const ui::Color& color) {
  auto label = ui::Label::create();
  label->setFont(ui::Font::system(kCommentCellFont));
  label->setTextColor(color);
  return label;
}

}  // namespace

std::shared_ptr<CarMateTalkCommentListCell> CarMateTalkCommentListCell::create(ui::TableViewCellStyle style,
                                                                               std::string reuseIdentifier) {
  // The constructor is private, which std::make_shared could not reach, so the object is made with
  // new here.
  return std::shared_ptr<CarMateTalkCommentListCell>(new CarMateTalkCommentListCell(style, std::move(reuseIdentifier)));
}

CarMateTalkCommentListCell::CarMateTalkCommentListCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {
  setBackgroundColor(ui::Color::white());
  headImgView_ = ui::ImageView::create(ui::Rect(20, 12, 40, 40));
  headImgView_->layer().setCornerRadius(5);
  // Without clipping, the image would be drawn past the rounded corners.
  headImgView_->setClipsToBounds(true);
  nameLb_ = commentCellLabel(WQFramework::themeTxtDarkColor());
  brandImg_ = ui::ImageView::create();
  cengLabel_ = commentCellLabel(WQFramework::themeTxtDarkColor());
  cengLabel_->setTextAlignment(ui::TextAlignment::right);
  louzhuLabel_ = commentCellLabel(ui::Color::fromRGB(244, 166, 0));
  louzhuLabel_->setTextAlignment(ui::TextAlignment::right);
  louzhuLabel_->setText("楼主");
  comment_ = commentCellLabel(WQFramework::themeTxtDarkColor());
  // Zero lifts the line limit, so the text can wrap into the height that setData measures.
  comment_->setNumberOfLines(0);
  timeAndPlace_ = commentCellLabel(ui::Color::systemGray());
  for (const auto& view : std::initializer_list<std::shared_ptr<ui::View>>{headImgView_, nameLb_, brandImg_, cengLabel_,
                                                                           louzhuLabel_, comment_, timeAndPlace_}) {
    contentView()->addSubview(view);
  }
}

void CarMateTalkCommentListCell::setData(const base::Value& comment, long row, const base::Value& publishId) {
  // Widths come from the screen, not from the cell's current frame.
  const double width = ui::Screen::mainScreen()->bounds().width();
  ui::ImageLoader::loadImage(headImgView_, TalkRecord::text(comment, "avator"), ui::Image::named("defaultAvator"));
  const ui::Rect head = headImgView_->frame();

  const std::string nickname = TalkRecord::text(comment, "nickname");
  nameLb_->setText(nickname);
  // The label is only as wide as the nickname, because the brand logo is placed right after its
  // end.
  nameLb_->setFrame(
      ui::Rect(head.maxX() + 10, 12, AppUtils::sizeWithFont(ui::Font::system(kCommentCellFont), nickname).width, 20));
  const ui::Rect name = nameLb_->frame();

  const std::string brand = TalkRecord::text(comment, "probrandimg");
  brandImg_->setFrame(ui::Rect(name.maxX() + 2, name.y(), 20, 20));
  // Set on every call, since a reused cell may still show or hide the logo for its previous
  // comment.
  brandImg_->setHidden(brand.empty());
  if (!brand.empty()) { ui::ImageLoader::loadImage(brandImg_, brand, ui::Image::named("defaultAvator")); }

  cengLabel_->setText(TalkCommentRecord::floorText(row));
  // On a screen 320 wide this spans x 235 to 310, leaving 10 at the right edge; the poster mark
  // below takes the same x.
  cengLabel_->setFrame(ui::Rect(width - 85, 12, 75, 20));
  louzhuLabel_->setFrame(ui::Rect(cengLabel_->frame().x(), cengLabel_->frame().maxY() + 2, 75, 15));
  louzhuLabel_->setHidden(!TalkCommentRecord::isByPoster(comment, publishId));

  // Measured at the label's own width, so a long comment gets every line it needs.
  const std::string text = TalkRecord::text(comment, "trcontent");
  // The name starts at 20 + 40 + 10 = 70, so a screen 320 wide leaves 320 - 70 - 40 = 210 for the
  // text.
  const double textWidth = width - name.x() - 40;
  comment_->setText(text);
  comment_->setFrame(
      ui::Rect(name.x(), name.maxY() + 5, textWidth, AppUtils::getsize(text, textWidth, kCommentCellFont).height));

  timeAndPlace_->setText(fmt::format("{} {}", TalkRecord::timeText(comment), TalkRecord::text(comment, "cityname")));
  timeAndPlace_->setFrame(ui::Rect(name.x(), comment_->frame().maxY() + 5, width - name.maxX() - 10, 15));

  const ui::Rect own = frame();
  // The text starts at y 37, so a text of height 16 ends at 53, the time line spans 58 to 73 and
  // the cell becomes 78 high. Position and width stay as they were.
  setFrame(ui::Rect(own.x(), own.y(), own.width(), timeAndPlace_->frame().maxY() + 5));
}
