/*
 * Builds a fixed-height order card once, refills it for a record and passes taps on to a weakly
 * held delegate. create() makes the cell, stores the delegate and then builds the subviews, whose
 * labels get their frames only at layout. loadCellData() keeps the record and sets the texts and
 * picture; layoutSubviews() reads the kept record again to decide which lines show and where they
 * go. A tap on the card or the button becomes a request, which send() delivers only while the
 * delegate is alive and answers it.
 */
#include "Shopping/MineOrderTableViewCell.hpp"

#include "AppCore/ParamPair.hpp"
#include "Platform/kit/ImageLoader.hpp"
#include "Platform/ui/Font.hpp"
#include "Platform/ui/Image.hpp"
#include "Platform/ui/Screen.hpp"
#include "Platform/ui/TapGestureRecognizer.hpp"
#include "Widgets/UIColor+WQFramework.hpp"
#include "Widgets/UILabel+WQFramework.hpp"

#include <utility>

namespace {

constexpr double kMineOrderCardLine = 18;

std::shared_ptr<ui::Label> mineOrderCardLabel(double size) {
  return WQFramework::createWithFrame(ui::Rect(), "", WQFramework::themeTxtDarkColor(), ui::Font::system(size),
                                      ui::TextAlignment::left);
}

}  // namespace

std::shared_ptr<MineOrderTableViewCell> MineOrderTableViewCell::create(
    ui::TableViewCellStyle style, std::string reuseIdentifier, std::weak_ptr<MineOrderTableViewDelegate> delegate) {
  auto cell = std::shared_ptr<MineOrderTableViewCell>(new MineOrderTableViewCell(style, std::move(reuseIdentifier)));
  cell->delegate_ = std::move(delegate);
  // Runs only once a shared_ptr owns the cell, since build() calls shared_from_this(), which would
  // throw inside the constructor.
  cell->build();
  return cell;
}

MineOrderTableViewCell::MineOrderTableViewCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {}

void MineOrderTableViewCell::build() {
  const double width = ui::Screen::mainScreen()->bounds().width();
  setFrame(ui::Rect(0, 0, width, kCellHeight));
  auto self = std::static_pointer_cast<MineOrderTableViewCell>(shared_from_this());
  card_ = ui::View::create(ui::Rect(10, 5, width - 20, kCellHeight - 10));
  card_->setBackgroundColor(ui::Color::white());
  card_->layer().setBorderWidth(0.5);
  card_->layer().setBorderColor(ui::Color::lightGray());
  card_->addGestureRecognizer(ui::TapGestureRecognizer::create(self, "clickCard", &MineOrderTableViewCell::clickCard));
  contentView()->addSubview(card_);
  picture_ = ui::ImageView::create(ui::Rect(10, 30, 100, 70));
  title_ = mineOrderCardLabel(14);
  status_ = mineOrderCardLabel(12);
  name_ = mineOrderCardLabel(13);
  color_ = mineOrderCardLabel(12);
  type_ = mineOrderCardLabel(12);
  displacement_ = mineOrderCardLabel(12);
  gear_ = mineOrderCardLabel(12);
  money_ = mineOrderCardLabel(12);
  money_->setTextColor(ui::Color::fromRGB(254, 148, 0));
  total_ = mineOrderCardLabel(13);
  // The element type is spelled out because the image view and the labels have different pointer
  // types, from which a bare braced list could not deduce one.
  for (const auto& view : std::initializer_list<std::shared_ptr<ui::View>>{
           picture_, title_, status_, name_, color_, type_, displacement_, gear_, money_, total_}) {
    card_->addSubview(view);
  }
  action_ = ui::Button::create();
  action_->setTitle("预约");
  action_->setTitleColor(ui::Color::white());
  action_->titleLabel()->setFont(ui::Font::system(13));
  action_->setBackgroundColor(ui::Color::fromRGB(37, 172, 223));
  action_->layer().setCornerRadius(5);
  action_->addTarget(ui::makeTargetAction(self, "clickAction", &MineOrderTableViewCell::clickAction),
                     ui::ControlEvent::kTouchUpInside);
  card_->addSubview(action_);
}

void MineOrderTableViewCell::loadCellData(const base::Value& record) {
  record_ = record;
  auto text = [&](const char* key) { return ParamPair::text(record[key]); };
  title_->setText(text("title"));
  status_->setText("状态:" + text("status"));
  ui::ImageLoader::loadImage(picture_, text("url"), ui::Image::named("default_picture_crossbeam"));
  name_->setText(text("name"));
  color_->setText("颜色: " + text("color"));
  type_->setText("型号: " + text("type"));
  displacement_->setText("排量 :" + text("num"));
  gear_->setText("档位 :" + text("aotu"));
  money_->setText("意向金: ￥" + text("money"));
  total_->setText("合计:" + text("total"));
  // The new record may change the product type, and with it the visible lines, so the frames must
  // be worked out again.
  setNeedsLayout();
}

void MineOrderTableViewCell::layoutSubviews() {
  ui::TableViewCell::layoutSubviews();
  const double width = card_->frame().width();
  title_->setFrame(ui::Rect(10, 6, width - 110, kMineOrderCardLine));
  status_->setFrame(ui::Rect(width - 100, 6, 90, kMineOrderCardLine));
  const double x = picture_->frame().maxX() + 10;
  const double lineWidth = width - x - 10;
  double y = picture_->frame().y();
  name_->setFrame(ui::Rect(x, y, lineWidth, kMineOrderCardLine));
  y += kMineOrderCardLine;
  // A record without a product type reads as 0 and so is laid out as a car.
  const bool car = record_["producttype"].integerValue() == 0;
  for (const auto& line : {color_, type_, displacement_, gear_}) {
    // Set in both directions, because an earlier record may have left these lines hidden.
    line->setHidden(!car);
    if (!car) { continue; }
    line->setFrame(ui::Rect(x, y, lineWidth, kMineOrderCardLine));
    y += kMineOrderCardLine;
  }
  // The picture ends at 110, so x is 120. With y starting at 30, a car's name sits at 30, its
  // details at 48, 66, 84 and 102, and the deposit at 120; without the details the deposit moves
  // up to 48.
  money_->setFrame(ui::Rect(x, y, lineWidth, kMineOrderCardLine));
  // The card is 190 high, so bottom is 155 and the footer row spans 160 to 185.
  const double bottom = card_->frame().height() - 35;
  total_->setFrame(ui::Rect(10, bottom + 5, 150, 25));
  action_->setFrame(ui::Rect(width - 80, bottom + 5, 70, 25));
}

void MineOrderTableViewCell::clickCard() {
  send(MineOrderTableViewDelegate::Request::kSelectOrder);
}

void MineOrderTableViewCell::clickAction() {
  send(MineOrderTableViewDelegate::Request::kActionMine);
}

void MineOrderTableViewCell::send(MineOrderTableViewDelegate::Request request) {
  auto delegate = delegate_.lock();
  if (!delegate || !delegate->answersRequest(request)) { return; }
  if (request == MineOrderTableViewDelegate::Request::kSelectOrder) {
    delegate->selectOrderCallBack();
  } else {
    delegate->actionMineCallBack();
  }
}
