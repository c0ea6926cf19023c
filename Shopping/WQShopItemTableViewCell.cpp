/*
 * Draws one cart line and turns its taps into changes of the cart's status dictionary. Name,
 * pictures and deposit come from the line record, while the flag and quantity come from the status
 * entry with the same sale product id, looked up under the group's dealer id. Selection and
 * stepper taps update that entry and hand the dictionary to the delegate; a delete tap changes
 * nothing here and only passes the group and line on. The subviews are created once in build(),
 * filled by loadCellData() and placed by layoutSubviews(), which also decides whether the edit
 * controls show.
 */
#include "Shopping/WQShopItemTableViewCell.hpp"

#include "AppCore/ParamPair.hpp"
#include "Platform/kit/ImageLoader.hpp"
#include "Platform/ui/AttributedString.hpp"
#include "Platform/ui/Font.hpp"
#include "Platform/ui/GestureRecognizer.hpp"
#include "Platform/ui/Image.hpp"
#include "Platform/ui/Screen.hpp"
#include "Platform/ui/TapGestureRecognizer.hpp"
#include "Shopping/ShopRecords.hpp"
#include "Widgets/AlertUtils.hpp"
#include "Widgets/ProductParamBox.hpp"
#include "Widgets/UIColor+WQFramework.hpp"
#include "Widgets/UILabel+WQFramework.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// "意向金:" of the deposit text is drawn smaller.
constexpr size_t kShopItemMoneyPrefix = 4;

double shopItemScreenWidth() {
  return ui::Screen::mainScreen()->bounds().width();
}

// A picture that cannot be found counts as an empty size, so the height and frames computed from
// it still work.
ui::Size shopItemImageSize(const char* name) {
  auto image = ui::Image::named(name);
  return image ? image->size() : ui::Size{};
}

}  // namespace

std::shared_ptr<WQShopItemTableViewCell> WQShopItemTableViewCell::create(const std::string& reuseIdentifier,
                                                                         std::weak_ptr<WQShopItemDelegate> delegate) {
  // build() registers the cell as a target through shared_from_this(), so a shared_ptr must own it
  // first.
  auto cell = std::shared_ptr<WQShopItemTableViewCell>(new WQShopItemTableViewCell(reuseIdentifier));
  cell->delegate_ = std::move(delegate);
  cell->build();
  return cell;
}

WQShopItemTableViewCell::WQShopItemTableViewCell(const std::string& reuseIdentifier)
    : ui::TableViewCell(ui::TableViewCellStyle::defaultStyle, reuseIdentifier) {}

// With a line height of 14 and a stepper picture 25 high, the result is 4 × 14 + 65 + 25 = 146.
// The argument is not read, so the height does not depend on the line's content.
double WQShopItemTableViewCell::cellHeight(const base::Value& /*line*/) {
  return 4 * ui::Font::system(12).lineHeight() + 65 + shopItemImageSize("shop_num").height;
}

void WQShopItemTableViewCell::build() {
  auto self = std::static_pointer_cast<WQShopItemTableViewCell>(shared_from_this());
  const double width = shopItemScreenWidth();
  auto content = contentView();
  content->setBackgroundColor(ui::Color::fromRGB(247, 247, 247));
  // A white band across the top of the grey row, which sets it apart from whatever lies above. The
  // 5 added to the selection picture's position in layoutSubviews() makes up for its height.
  auto strip = ui::View::create(ui::Rect(0, 0, width, 10));
  strip->setBackgroundColor(ui::Color::white());
  content->addSubview(strip);

  imgSel_ = ui::ImageView::create();
  imgSel_->setContentMode(ui::ContentMode::center);
  imgSel_->setUserInteractionEnabled(true);
  // Both pictures share one handler, which tells them apart by the view that was tapped.
  imgSel_->addGestureRecognizer(
      ui::TapGestureRecognizer::create(self, "deleteShop:", &WQShopItemTableViewCell::deleteShop));
  imgShop_ = ui::ImageView::create();
  imgDelete_ = ui::ImageView::create();
  imgDelete_->setUserInteractionEnabled(true);
  imgDelete_->addGestureRecognizer(
      ui::TapGestureRecognizer::create(self, "deleteShop:", &WQShopItemTableViewCell::deleteShop));

  lblName_ = ui::Label::create();
  lblName_->setFont(ui::Font::system(12));
  lblName_->setTextColor(WQFramework::themeTxtDarkColor());
  contentV_ = ui::View::create();
  lblMoney_ = ui::Label::create();
  lblMoney_->setTextColor(ui::Color::fromRGB(254, 148, 0));

  imgNum_ = ui::ImageView::create();
  // The two buttons are subviews of this picture, so it must accept touches itself for them to
  // receive any.
  imgNum_->setUserInteractionEnabled(true);
  // Both buttons share numAction(), which compares the sender to tell minus from plus. As subviews
  // of the stepper picture they move and hide along with it.
  auto stepper = [&](const char* title) {
    auto button = ui::Button::create();
    button->setTitle(title);
    button->setTitleColor(ui::Color::black());
    button->titleLabel()->setFont(ui::Font::system(12));
    button->addTarget(self, "numAction:", &WQShopItemTableViewCell::numAction, ui::ControlEvent::kTouchUpInside);
    imgNum_->addSubview(button);
    return button;
  };
  btnLeft_ = stepper("-");
  lblNum_ = ui::Label::create();
  lblNum_->setFont(ui::Font::system(12));
  lblNum_->setTextColor(ui::Color::black());
  lblNum_->setTextAlignment(ui::TextAlignment::center);
  imgNum_->addSubview(lblNum_);
  btnRight_ = stepper("+");

  for (const auto& view :
       std::vector<std::shared_ptr<ui::View>>{imgSel_, imgShop_, imgDelete_, lblName_, contentV_, lblMoney_, imgNum_}) {
    content->addSubview(view);
  }
}

void WQShopItemTableViewCell::loadCellData(base::Value line, base::Value group, base::Value statuses) {
  // A nil line leaves the previous content in place, which in a reused cell is that of another
  // line.
  if (line.isNil()) { return; }
  dicData_ = std::move(line);
  dicShop_ = std::move(group);
  dicStatus_ = std::move(statuses);
  // strShopSel() reads all three members set above, so this cannot move before them.
  imgSel_->setImage(ui::Image::named(strShopSel() == ShopRecord::kOn ? "shop_select" : "shop_normal"));
  ui::ImageLoader::loadImage(imgShop_, ParamPair::text(dicData_["carurl"]),
                             ui::Image::named("default_picture_crossbeam"));
  imgNum_->setImage(ui::Image::named("shop_num"));
  imgDelete_->setImage(ui::Image::named("car_del"));
  // Scripts find a line's delete picture and stepper by its sale product.
  const std::string id = ShopItemRecord::saleProductId(dicData_);
  imgDelete_->setAccessibilityIdentifier("shopItemDelete." + id);
  btnLeft_->setAccessibilityIdentifier("shopItemMinus." + id);
  btnRight_->setAccessibilityIdentifier("shopItemPlus." + id);
  lblName_->setText(ParamPair::text(dicData_["productname"]));
  ui::AttributedString money("意向金:¥" + ParamPair::text(dicData_[ShopItemRecord::kIntention]),
                             ui::TextAttributes{.font = ui::Font::system(12)});
  // The prefix is four characters long, so they get 11 points while the ¥ and the amount stay at
  // 12.
  money.setFont(0, kShopItemMoneyPrefix, ui::Font::system(11));
  lblMoney_->setAttributedText(money);
  // The quantity shown is the one in the statuses, not one from the line record, since the stepper
  // writes only to the statuses.
  const base::Value status = ShopGroupStatus::lineStatus(groupStatus(), ShopItemRecord::saleProductId(dicData_));
  lblNum_->setText(ParamPair::text(status[ShopItemRecord::kAmount]));
  // The edit mode may differ from the last load, and only layoutSubviews() applies it to the
  // stepper and delete picture.
  setNeedsLayout();
}

base::Value WQShopItemTableViewCell::groupStatus() const {
  return dicStatus_[ShopGroupRecord::distributorId(dicShop_)];
}

std::string WQShopItemTableViewCell::strShopSel() const {
  const base::Value status = ShopGroupStatus::lineStatus(groupStatus(), ShopItemRecord::saleProductId(dicData_));
  return ParamPair::text(status[ShopItemRecord::kIsSel]);
}

std::string WQShopItemTableViewCell::strShopEdit() const {
  return ParamPair::text(groupStatus()[ShopGroupStatus::kEdit]);
}

// Rebuilds the group's list in its old order and sets the flag on each entry whose sale product id
// matches, so entries sharing an id change together. The group's own flag is left as it was.
void WQShopItemTableViewCell::resetGoodSelStatus(const std::string& flag) {
  const std::string id = ShopItemRecord::saleProductId(dicData_);
  base::Value copy = ShopRecord::mutableCopy(groupStatus());
  if (!copy.isDictionary()) { return; }  // the group has no status: nothing to flag
  base::Value lines = base::Value::array();
  for (const auto& status : copy[ShopGroupStatus::kProductList].items()) {
    base::Value line = ShopRecord::mutableCopy(status);
    if (ShopItemRecord::saleProductId(line) == id) { line.set(ShopItemRecord::kIsSel, flag); }
    lines.append(line);
  }
  copy.set(ShopGroupStatus::kProductList, lines);
  dicStatus_.set(ShopGroupRecord::distributorId(dicShop_), copy);
}

// Despite its name this also handles selection taps. A gesture without a view is ignored.
void WQShopItemTableViewCell::deleteShop(const std::shared_ptr<ui::GestureRecognizer>& sender) {
  auto tapped = sender ? sender->view() : nullptr;
  if (!tapped) { return; }
  auto keep = shared_from_this();  // the cart reloads its rows while we report
  auto delegate = delegate_.lock();
  if (tapped == imgSel_) {
    // Only kOn turns into kOff; any other value, an empty one included, becomes kOn. When the
    // group has no status nothing is written, yet the report below still goes out.
    resetGoodSelStatus(strShopSel() == ShopRecord::kOn ? ShopRecord::kOff : ShopRecord::kOn);
    if (delegate) { delegate->shopItemCallBack(dicStatus_); }
  } else if (tapped == imgDelete_) {
    // Nothing is removed here; the group's cell forwards the request to the cart.
    if (delegate) { delegate->productDeleteCallBack(dicShop_, dicData_); }
  }
}

void WQShopItemTableViewCell::numAction(const std::shared_ptr<ui::Button>& sender) {
  auto keep = shared_from_this();
  // Counting starts from the text in the label, passed through amountWithinLimits(), and not from
  // the status entry.
  const long long shown = ShopItemStatus::amountWithinLimits(base::Value(lblNum_->text())).integerValue();
  long long n = shown;
  if (sender == btnLeft_) {
    --n;
  } else if (sender == btnRight_) {
    ++n;
  } else {
    return;
  }
  // The stepper stops at the limits an order takes and says why.
  if (n < ShopItemStatus::kMinAmount || n > ShopItemStatus::kMaxAmount) {
    // At 99 a plus gives 100, so n returns to 99 and the toast appears; at 1 a minus gives 0 and n
    // returns to 1. The steps below run in either case.
    n = shown;
    // Shown on the screen's view and not on the row, because the report below may make the cart
    // reload its rows.
    AlertUtils::showToastWithMessage(ShopItemStatus::kAmountRule, screenView());
  }
  const std::string amount = fmt::format("{}", n);
  const std::string id = ShopItemRecord::saleProductId(dicData_);
  // Writes straight into the matching entries, unlike resetGoodSelStatus(), which swaps in a
  // changed copy of the group's status.
  for (auto status : groupStatus()[ShopGroupStatus::kProductList].items()) {
    if (ShopItemRecord::saleProductId(status) == id) { status.set(ShopItemRecord::kAmount, amount); }
  }
  // The label is updated before the report, so the new number shows even when no delegate is left
  // to reload the row.
  lblNum_->setText(amount);
  if (auto delegate = delegate_.lock()) { delegate->shopItemCallBack(dicStatus_); }
}

// Climbs from the direct parent to the nearest ancestor that has a view controller. A row outside
// any such hierarchy gives null, for which the toast call does nothing.
std::shared_ptr<ui::View> WQShopItemTableViewCell::screenView() const {
  for (auto view = superview(); view; view = view->superview()) {
    if (view->viewController()) { return view; }
  }
  return nullptr;
}

void WQShopItemTableViewCell::layoutSubviews() {
  ui::TableViewCell::layoutSubviews();
  const double width = shopItemScreenWidth();
  const double h = cellHeight(dicData_);
  // Centres the picture in the space below the white band: with h = 146 it starts at 48 + 5 = 53,
  // and its middle at 78 is halfway between 10 and 146.
  imgSel_->setFrame(ui::Rect(5, (h - 50) / 2 + 5, 40, 50));
  const double selRight = imgSel_->frame().maxX();
  imgShop_->setFrame(ui::Rect(selRight + 10, 35, 115, 70));
  lblName_->setFrame(ui::Rect(selRight + 10, 15, width - selRight, 20));
  const ui::Rect pic = imgShop_->frame();
  // The frames build on each other from the left. The selection picture ends at 45, the product
  // picture spans 55 to 170, and at a width of 320 the parameters start at 175 and are 140 wide.
  contentV_->setFrame(ui::Rect(pic.maxX() + 5, pic.y(), width - pic.maxX() - 10, 60));
  layoutParams();
  const ui::Rect area = contentV_->frame();
  lblMoney_->setFrame(ui::Rect(area.x() + 5, area.maxY(), area.width(), 10));

  const bool editing = strShopEdit() != ShopRecord::kOff;
  const ui::Size num = shopItemImageSize("shop_num");
  imgNum_->setFrame(ui::Rect(lblMoney_->frame().x(), lblMoney_->frame().maxY() + 5, num.width, num.height));
  // The stepper picture is split into equal thirds: at a width of 90, minus takes 0 to 30, the
  // number 30 to 60 and plus 60 to 90.
  const double third = num.width / 3;
  btnLeft_->setFrame(ui::Rect(0, 0, third, num.height));
  lblNum_->setFrame(ui::Rect(third, 0, third, num.height));
  btnRight_->setFrame(ui::Rect(2 * third, 0, third, num.height));
  imgNum_->setHidden(!editing);
  const ui::Size del = shopItemImageSize("car_del");
  imgDelete_->setFrame(ui::Rect(width - 10 - del.width, pic.maxY(), del.width, del.height));
  imgDelete_->setHidden(!editing);
}

// Runs on each layout pass and not only after a load, so contentV_ may already have been filled by
// an earlier pass.
void WQShopItemTableViewCell::layoutParams() {
  ProductParamBox::fill(*contentV_, dicData_, ": ");
}
