/*
 * Shows a single order line in a cell. loadCellData keeps a copy of the line, fills picture, name,
 * deposit and count, and requests a layout. layoutSubviews then places the views, deriving frames
 * from those set just before, and ends with layoutParams, which rebuilds the parameter rows from
 * the stored copy. The click methods hand the stored line and group to a weakly held delegate.
 */
#include "Shopping/WQConfirmShopItemTableViewCell.hpp"

#include "AppCore/AppUtils.hpp"
#include "AppCore/ParamPair.hpp"
#include "Platform/kit/ImageLoader.hpp"
#include "Platform/ui/AttributedString.hpp"
#include "Platform/ui/Font.hpp"
#include "Platform/ui/Image.hpp"
#include "Platform/ui/Screen.hpp"
#include "Shopping/Money.hpp"
#include "Widgets/UIColor+WQFramework.hpp"
#include "Widgets/UIView+Position.hpp"
#include "Widgets/VerticallyAlignedLabel.hpp"

#include <algorithm>
#include <utility>

namespace {

constexpr const char* kConfirmItemPricePrefix = "意向金:¥";
// Counts characters and not bytes. The "¥" is the fifth character of the prefix, so it takes the
// colour of the amount.
constexpr size_t kConfirmItemPricePrefixUnits = 4;  // "意向金:" stays black, the amount red
// A maintenance line ("producttype" 2) shows three rows, its second over two lines.
constexpr long long kConfirmItemMaintenanceType = 2;
constexpr size_t kConfirmItemRows = 4;
constexpr size_t kConfirmItemMaintenanceRows = 3;

double confirmItemScreenWidth() {
  return ui::Screen::mainScreen()->bounds().width();
}

}  // namespace

std::shared_ptr<WQConfirmShopItemTableViewCell> WQConfirmShopItemTableViewCell::create(
    ui::TableViewCellStyle style, std::string reuseIdentifier,
    std::weak_ptr<RVConfirmShopItemTableViewCellDelegate> delegate) {
  return std::shared_ptr<WQConfirmShopItemTableViewCell>(
      new WQConfirmShopItemTableViewCell(style, std::move(reuseIdentifier), std::move(delegate)));
}

// Creates and attaches the views without frames or content; loadCellData brings the content and
// layoutSubviews the frames.
WQConfirmShopItemTableViewCell::WQConfirmShopItemTableViewCell(
    ui::TableViewCellStyle style, std::string reuseIdentifier,
    std::weak_ptr<RVConfirmShopItemTableViewCellDelegate> delegate)
    : ui::TableViewCell(style, std::move(reuseIdentifier)), delegate_(std::move(delegate)) {
  imgShop_ = ui::ImageView::create();
  lblName_ = ui::Label::create();
  lblName_->setFont(ui::Font::system(12));
  lblName_->setTextColor(ui::Color::black());
  lblName_->setNumberOfLines(1);
  contentV_ = ui::View::create();
  lblMoney_ = ui::Label::create();
  lblMoney_->setFont(ui::Font::system(12));
  imgNum_ = ui::ImageView::create();
  // Hides "-" and "+" as well, since both buttons are subviews of this picture. loadCellData sets
  // its image but does not show it.
  imgNum_->setHidden(true);
  btnLeft_ = ui::Button::create();
  btnRight_ = ui::Button::create();
  // The pairs copy the shared pointers and not the buttons, so the loop styles the buttons held as
  // members.
  for (auto& [button, title] : {std::pair{btnLeft_, "-"}, std::pair{btnRight_, "+"}}) {
    button->setTitle(title);
    button->setTitleColor(ui::Color::black());
    button->titleLabel()->setFont(ui::Font::system(12));
  }
  lblNum_ = ui::Label::create();
  lblNum_->setFont(ui::Font::system(14));
  lblNum_->setTextColor(ui::Color::black());
  lblNum_->setTextAlignment(ui::TextAlignment::left);
  optionBt_ = ui::Button::create();
  auto content = contentView();
  // A braced list in a range-for needs one element type, hence the casts to ui::View; contentV_
  // already has it.
  for (const std::shared_ptr<ui::View>& view :
       {std::static_pointer_cast<ui::View>(imgShop_), std::static_pointer_cast<ui::View>(lblName_), contentV_,
        std::static_pointer_cast<ui::View>(lblMoney_), std::static_pointer_cast<ui::View>(imgNum_),
        std::static_pointer_cast<ui::View>(lblNum_), std::static_pointer_cast<ui::View>(optionBt_)}) {
    content->addSubview(view);
  }
  imgNum_->addSubview(btnLeft_);
  imgNum_->addSubview(btnRight_);
}

void WQConfirmShopItemTableViewCell::loadCellData(const base::Value& line, const base::Value& shop,
                                                  const base::Value& status) {
  if (line.isNil()) { return; }
  // A deep copy, so later changes to the cart's shared record alter neither the rows layoutParams
  // draws nor the line the click methods pass on. The group and the status are stored as given.
  dicData_ = line.deepCopy();
  dicShop_ = shop;
  dicStatus_ = status;
  imgShop_->setBackgroundColor(ui::Color::red());
  ui::ImageLoader::loadImage(imgShop_, ParamPair::text(dicData_["carurl"]),
                             ui::Image::named("default_picture_crossbeam"));
  lblName_->setText(ParamPair::text(dicData_["productname"]));
  // Deposits are shown to the cent like every amount of the shopping screens.
  const std::string price = kConfirmItemPricePrefix + Money::format(Money::cents(dicData_["intention"]));
  ui::AttributedString text(price);
  text.setFont(0, text.length(), ui::Font::system(12));
  // The two colour ranges meet at unit 4, and the second takes the remaining length, so together
  // they cover the whole text whatever the amount's length.
  text.setColor(0, kConfirmItemPricePrefixUnits, ui::Color::black());
  text.setColor(kConfirmItemPricePrefixUnits, text.length() - kConfirmItemPricePrefixUnits, ui::Color::red());
  lblMoney_->setAttributedText(text);
  // Lines of my orders carry "mounts" and no "amount".
  const base::Value count = dicData_.contains("amount") ? dicData_["amount"] : dicData_["mounts"];
  lblNum_->setText("x " + ParamPair::text(count));
  // layoutSubviews takes the size of the picture and of both buttons from this image, so it is set
  // before the layout is requested.
  imgNum_->setImage(ui::Image::named("shop_num"));
  setNeedsLayout();
}

// The quantity picture counts although it is hidden, and as 0 when the image cannot be found. With
// a line height of 14 and a picture 25 high the result is 4 * 14 + 40 + 25 = 121.
double WQConfirmShopItemTableViewCell::cellHeight(const base::Value& /*line*/) {
  auto picture = ui::Image::named("shop_num");
  return 4 * ui::Font::system(12).lineHeight() + 40 + (picture ? picture->size().height : 0);
}

void WQConfirmShopItemTableViewCell::clickBook() {
  // Locking keeps the delegate alive during the call; if it is unset or already gone, the click is
  // dropped. The two methods below work the same way.
  if (auto delegate = delegate_.lock()) { delegate->clickShopItemBook(dicData_, dicShop_); }
}

void WQConfirmShopItemTableViewCell::clickConfirm() {
  if (auto delegate = delegate_.lock()) { delegate->clickShopItemConfrim(dicData_, dicShop_); }
}

void WQConfirmShopItemTableViewCell::clickComment() {
  if (auto delegate = delegate_.lock()) { delegate->clickShopItemComment(dicData_, dicShop_); }
}

// The order of the frames matters, as later ones read earlier ones. With a name 14 high, the name
// ends at 21, the picture runs from 28 to 98, the parameter area from 28 to 88, and the deposit
// starts at 88.
void WQConfirmShopItemTableViewCell::layoutSubviews() {
  ui::TableViewCell::layoutSubviews();
  const double width = confirmItemScreenWidth();
  const double nameHeight = lblName_->font().lineHeight();
  lblName_->setFrame(ui::Rect(10, 7, width - 70, nameHeight));
  imgShop_->setFrame(ui::Rect(10, Position::bottom(*lblName_) + 7, kPictureWidth, kPictureHeight));
  const double areaLeft = Position::right(*imgShop_) + 5;
  // The area starts at 10 + 115 + 5 = 130 and leaves 5 points free on the right: on a screen 320
  // wide it is 185 wide and ends at 315.
  contentV_->setFrame(ui::Rect(areaLeft, Position::top(*imgShop_), width - Position::right(*imgShop_) - 10, 60));
  lblMoney_->setFrame(ui::Rect(Position::left(*contentV_) + 5, Position::bottom(*contentV_),
                               Position::width(*contentV_), lblMoney_->font().lineHeight()));
  lblNum_->setFrame(ui::Rect(width - 50, Position::top(*lblName_), 50, 20));
  // Without an image the size is zero, and the picture and its buttons collapse to empty frames.
  const ui::Size pictureSize = imgNum_->image() ? imgNum_->image()->size() : ui::Size{};
  imgNum_->setFrame(
      ui::Rect(Position::left(*lblMoney_), Position::bottom(*lblMoney_) + 5, pictureSize.width, pictureSize.height));
  // Each button takes an outer third of the picture. At a width of 90, "-" covers 0 to 30 and "+"
  // 60 to 90, which leaves the middle free.
  btnLeft_->setFrame(ui::Rect(0, 0, pictureSize.width / 3, pictureSize.height));
  btnRight_->setFrame(ui::Rect(pictureSize.width * 2 / 3, 0, pictureSize.width / 3, pictureSize.height));
  optionBt_->setFrame(ui::Rect(width - 70, Position::top(*lblMoney_), 60, 20));
  // The rows are rebuilt on every layout pass, so loadCellData needs only setNeedsLayout to have
  // them replaced.
  layoutParams();
}

void WQConfirmShopItemTableViewCell::layoutParams() {
  // Walks a copy of the list, because removeFromSuperview changes the list of subviews. Without
  // the removal, a reused cell or a repeated layout would pile new rows onto the old ones.
  for (auto subview : std::vector<std::shared_ptr<ui::View>>(contentV_->subviews())) { subview->removeFromSuperview(); }
  const base::Value params = dicData_["params"];
  const bool maintenance = dicData_["producttype"].integerValue() == kConfirmItemMaintenanceType;
  // Five parameters give four rows on an ordinary line and three on a maintenance line; with fewer
  // parameters only those present are shown, and none leaves the area empty.
  const size_t rows = std::min(params.size(), maintenance ? kConfirmItemMaintenanceRows : kConfirmItemRows);
  const ui::Font nameFont = ui::Font::system(11);
  for (size_t i = 0; i < rows; ++i) {
    const base::Value pair = params.at(i);
    const std::string name = ParamPair::text(pair[ParamPair::kName]);
    const std::string value = ParamPair::text(pair[ParamPair::kValue]);
    if (maintenance && i == 1) {
      // The second row of a maintenance line (its items) may take two lines.
      auto nameLabel = ui::Label::create(
          ui::Rect(5, kParamRowHeight, AppUtils::sizeWithFont(nameFont, name + ":").width, kParamRowHeight));
      nameLabel->setText(name + ":");
      nameLabel->setFont(nameFont);
      nameLabel->setTextColor(WQFramework::themeTxtGrayColor());
      contentV_->addSubview(nameLabel);
      const double valueLeft = Position::right(*nameLabel);
      auto valueLabel =
          VerticallyAlignedLabel::create(ui::Rect(valueLeft, kParamRowHeight, kParamWidth - valueLeft, 42));
      valueLabel->setVerticalAlignment(0);
      valueLabel->setText(value);
      valueLabel->setFont(ui::Font::system(12));
      valueLabel->setTextColor(WQFramework::themeTxtGrayColor());
      valueLabel->setTextAlignment(ui::TextAlignment::left);
      valueLabel->setNumberOfLines(2);
      contentV_->addSubview(valueLabel);
      continue;
    }
    // The row after the two-line one starts below it.
    const double top = (maintenance && i == 2) ? 42 : kParamRowHeight * static_cast<double>(i);
    auto row = ui::Label::create(ui::Rect(5, top, kParamWidth, kParamRowHeight));
    row->setText(name + ": " + value);
    row->setFont(nameFont);
    row->setTextColor(WQFramework::themeTxtGrayColor());
    contentV_->addSubview(row);
  }
}
