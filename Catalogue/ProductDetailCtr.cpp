/*
 * Builds a product's detail screen: a header and three switchable pages (car price, insurance,
 * maintenance) in a scroll view, above a fixed bar for contact, shop, cart and buying.
 * setInformation has to come before the view loads, because the header and the pages are built
 * from product_ at that point. The pages report through offerLoading and selectFeedback, which act
 * only for the page on show. What they leave in selectDict_, intention_, sellProductId_ and
 * reqType_ is what the cart and buy buttons send. A small menu leads to the messages, the home
 * page and an error report.
 */
#include "Catalogue/ProductDetailCtr.hpp"

#include "AppCore/AppDelegate.hpp"
#include "AppCore/AppUtils.hpp"
#include "AppCore/ComData.hpp"
#include "AppCore/HttpManager.hpp"
#include "AppCore/MessageTab.hpp"
#include "AppCore/Openers.hpp"
#include "AppCore/ParamPair.hpp"
#include "Catalogue/RVDealerDetailCtr.hpp"
#include "Catalogue/RVProductDetailErrorInfoCtr.hpp"
#include "Catalogue/RVProductDetailInsuranceCtr.hpp"
#include "Catalogue/RVProductDetailMaintainCtr.hpp"
#include "Catalogue/RVProductDetailPriceCtr.hpp"
#include "Platform/kit/ImageLoader.hpp"
#include "Platform/ui/BarButtonItem.hpp"
#include "Platform/ui/Font.hpp"
#include "Platform/ui/Image.hpp"
#include "Platform/ui/NavigationController.hpp"
#include "Platform/ui/NavigationItem.hpp"
#include "Platform/ui/Screen.hpp"
#include "Platform/ui/TabBarController.hpp"
#include "Platform/ui/TableViewCell.hpp"
#include "Widgets/AlertUtils.hpp"
#include "Widgets/AppUtils+Binding.hpp"
#include "Widgets/RVDealerDetailContact.hpp"
#include "Widgets/ScreenReply.hpp"
#include "Widgets/UIButton+WQFramework.hpp"
#include "Widgets/UIColor+WQFramework.hpp"
#include "Widgets/UILabel+WQFramework.hpp"
#include "Widgets/UIUtils.hpp"
#include "Widgets/WQImageUtils.hpp"
#include "Widgets/WQSegmentCtr.hpp"
#include "Widgets/WQWebBrowser.hpp"

#include <algorithm>
#include <string>
#include <utility>

namespace {

const ui::Color kDetailBuyOrange = ui::Color::fromRGB(254, 148, 0);
const ui::Color kDetailGrey = ui::Color::fromRGB(149, 149, 149);
constexpr double kDetailBarHeight = 40;
// The bar's buttons sit edge to edge: contact and shop are 65 wide each and end at 130, the cart
// button is 95 wide and ends at 225, where the buy button starts.
constexpr double kDetailAddCartX = 130;
constexpr double kDetailBuyX = 225;
constexpr const char* kDetailSoldOut = "已抢光";
constexpr const char* kDetailBuyNow = "马上抢";
constexpr const char* kDetailMenuCell = "itemCellIdentifier";
const char* const kDetailErrorReasons[] = {"商户已关", "地图位置错误", "商户信息错误", "商户重复", "其他"};
// The position of the last entry in kDetailErrorReasons. It doubles as the highest valid button
// index in clickedButtonAtIndex, so the two must change together.
constexpr long kDetailOtherReason = 4;

// The theme's colour; the app's blue where the theme has none.
ui::Color detailTheme() {
  return WQFramework::themeColor().value_or(ui::Color::fromRGB(37, 172, 223));
}

// Contact and shop: image above a small grey title on white, with a thin border.
std::shared_ptr<ui::Button> detailBarButton(double x, const char* image, const char* title,
                                            double imageWidthForInsets) {
  auto button = ui::Button::create(ui::Rect(x, 0, 65, kDetailBarHeight));
  button->setImage(ui::Image::named(image));
  button->setTitle(title);
  button->setTitleColor(WQFramework::themeTxtGrayColor());
  button->titleLabel()->setFont(ui::Font::system(10));
  button->setBackgroundColor(ui::Color::white());
  button->layer().setBorderWidth(0.5);
  button->layer().setBorderColor(ui::Color::fromRGB(208, 208, 208));
  button->setClipsToBounds(true);
  // Measured at size 10, the title label's font size, because the insets below depend on the drawn
  // width. A button places its image and title side by side; shifting the image right by the
  // title's width and the title left by the image's width centres both, while −12 and 17 move them
  // up and down so that they stack.
  const double titleWidth = AppUtils::getsize(title, 1000, 10).width;
  button->setImageEdgeInsets(ui::EdgeInsets{-12, 0, 0, -titleWidth});
  button->setTitleEdgeInsets(ui::EdgeInsets{17, -imageWidthForInsets, 0, 0});
  return button;
}

double detailImageWidth(const char* name) {
  auto image = ui::Image::named(name);
  // A missing image counts as 0 wide, so the title simply gets no sideways shift.
  return image ? image->size().width : 0;
}

}  // namespace

std::shared_ptr<ProductDetailCtr> ProductDetailCtr::create() {
  auto screen = std::shared_ptr<ProductDetailCtr>(new ProductDetailCtr());
  // Made after the screen is owned by a shared_ptr, since the contact helper is given the screen
  // itself. Its dealer is filled in later, by selectFeedback.
  screen->contact_ = RVDealerDetailContact::create(screen, {WQFramework::themeColor(), kContactSheetTag});
  return screen;
}

ProductDetailCtr::ProductDetailCtr() {
  answer("setInformation:", [this](const base::Value& information) { setInformation(information); });
}

// Keeps the raw value and the record read from it in step; the rest of the screen reads product_.
// A call after the view has loaded does not redraw the header or reach the pages already made.
void ProductDetailCtr::setInformation(base::Value information) {
  information_ = std::move(information);
  product_ = ProductRecord::from(information_);
}

void ProductDetailCtr::viewDidLoad() {
  BaseController::viewDidLoad();
  UIAndDataInit();
}

// The order matters: the scroll view must exist before buildHeader adds to it, the bar's buttons
// before a page can report an offer, and the pages before the segment control that holds them.
void ProductDetailCtr::UIAndDataInit() {
  auto self = base::weakSelf(this);
  auto strong = self.lock();
  const ui::Rect screen = ui::Screen::mainScreen()->bounds();
  const double width = screen.width();
  // On a 568-high screen this is 568 − 44 − 20 − 40 = 464. The scroll view ends at the same
  // height, so the bar does not cover its content.
  const double barTop = screen.height() - 44 - 20 - kDetailBarHeight;
  setTitle("产品详情");
  view()->setBackgroundColor(WQFramework::themeBgColor());

  mainScroll_ = ui::ScrollView::create(ui::Rect(0, 0, width, barTop));
  mainScroll_->setBackgroundColor(WQFramework::themeBgColor());
  mainScroll_->setTag(kMainScrollTag);
  mainScroll_->setDelegate(self);
  view()->addSubview(mainScroll_);
  buildHeader(width);

  // The order of these entries is the menu's row order, and didSelectRowAtIndexPath picks the
  // action by row number. Moving an entry here means moving its case there.
  itemDataArr_ = base::Value::array();
  itemDataArr_.append(base::Value::dictionary({{"img", "product_detail_comment"}, {"txt", "消息"}}));
  itemDataArr_.append(base::Value::dictionary({{"img", "product_detail_home"}, {"txt", "首页"}}));
  itemDataArr_.append(base::Value::dictionary({{"img", "product_detail_warning"}, {"txt", "报错"}}));

  buildBottomBar(width, barTop);
  // The content is kScrollRange + 1 higher than the visible area, so the view can travel one point
  // past the limit that scrollViewDidScroll holds it to.
  mainScroll_->setContentSize(ui::Size{width, mainScroll_->frame().height() + kScrollRange + 1});

  // The three pages get the same product and distributor ids, so their offers belong to the
  // product in the header.
  base::Value pageInfo = base::Value::dictionary(
      {{"scrollh", kPageScrollh}, {"productid", product_.productId}, {"distributorid", product_.distributorId}});
  productPriceCtr_ = RVProductDetailPriceCtr::initWithInfor(pageInfo);
  productInsuranceCtr_ = RVProductDetailInsuranceCtr::initWithInfor(pageInfo);
  productMaintainCtr_ = RVProductDetailMaintainCtr::initWithInfor(pageInfo);
  for (const auto& page : std::initializer_list<std::shared_ptr<RVProductDetailPage>>{
           productPriceCtr_, productInsuranceCtr_, productMaintainCtr_}) {
    page->setDelegate(self);
  }
  auto strip = ui::ImageView::create(ui::Rect(0, kScrollRange, width, 30));
  strip->setBackgroundColor(ui::Color::white());
  mainScroll_->addSubview(strip);
  // The page order is also the numbering of the need: selectFeedback stores the shown index in
  // reqType_, and buyGroup sends it as the product type. Insurance at index 1 is therefore sent as
  // "1".
  segmentCtr_ =
      WQSegmentCtr::create(ui::Rect(0, kSegmentTop, width, mainScroll_->frame().height() + kScrollRange),
                           {"车价", "车险", "保养"}, {productPriceCtr_, productInsuranceCtr_, productMaintainCtr_}, 3);
  mainScroll_->addSubview(segmentCtr_->view());

  // A need outside 0–2 (or none) opens on the car price, like page 0.
  const auto type = product_.productType;
  reqType_ = type >= 0 && type <= 2 ? static_cast<unsigned long>(type) : 0;
  // Selected last, when the buttons and segmentCtr_ are in place, because the pages' callbacks use
  // both.
  segmentCtr_->setSelect(static_cast<long>(reqType_));
}

void ProductDetailCtr::buildHeader(double width) {
  // The button targets need a shared_ptr, so the screen has to be owned by one already; this could
  // not run from the constructor.
  auto strong = base::weakSelf(this).lock();
  productDetailImg_ = ui::ImageView::create(ui::Rect(0, 0, width, 180));
  productDetailImg_->setContentMode(ui::ContentMode::scaleAspectFill);
  productDetailImg_->setClipsToBounds(true);
  mainScroll_->addSubview(productDetailImg_);
  ui::ImageLoader::loadImage(productDetailImg_, ParamPair::text(product_.carUrl),
                             ui::Image::named("default_picture_crossbeam"));
  auto titleRow = ui::View::create(ui::Rect(0, 180, width, 52));
  titleRow->setBackgroundColor(ui::Color::white());
  mainScroll_->addSubview(titleRow);
  productName_ =
      WQFramework::createWithFrame(ui::Rect(15, 4, width - 30, 24), ParamPair::text(product_.productName),
                                   WQFramework::themeTxtDarkColor(), ui::Font::system(16), ui::TextAlignment::left);
  titleRow->addSubview(productName_);
  price_ = WQFramework::createWithFrame(
      ui::Rect(15, 28, width - 120, 20), "厂商指导价：" + ParamPair::text(product_.guidePrice),
      WQFramework::themeTxtGrayColor(), ui::Font::system(12), ui::TextAlignment::left);
  titleRow->addSubview(price_);
  buyInfoButton_ = ui::Button::create(ui::Rect(width - 95, 26, 80, 24));
  buyInfoButton_->setTitle("购买说明");
  buyInfoButton_->setTitleColor(detailTheme());
  buyInfoButton_->titleLabel()->setFont(ui::Font::system(12));
  buyInfoButton_->addTarget(ui::makeTargetAction(strong, "buyInfoTip:", &ProductDetailCtr::buyInfoTip),
                            ui::ControlEvent::kTouchUpInside);
  titleRow->addSubview(buyInfoButton_);

  // The cart and the menu sit on the navigation bar; the menu opens just below it.
  cartButton_ = ui::Button::create(ui::Rect(0, 0, 30, 30));
  cartButton_->setImage(ui::Image::named("product_detail_cart"));
  cartButton_->setAccessibilityIdentifier("productDetailCart");
  cartButton_->addTarget(ui::makeTargetAction(strong, "clickCart:", &ProductDetailCtr::clickCart),
                         ui::ControlEvent::kTouchUpInside);
  moreButton_ = ui::Button::create(ui::Rect(0, 0, 30, 30));
  moreButton_->setImage(ui::Image::named("product_detail_more"));
  moreButton_->setAccessibilityIdentifier("productDetailMore");
  moreButton_->addTarget(ui::makeTargetAction(strong, "clickMore:", &ProductDetailCtr::clickMore),
                         ui::ControlEvent::kTouchUpInside);
  navigationItem()->setRightBarButtonItems(
      {ui::BarButtonItem::createWithCustomView(moreButton_), ui::BarButtonItem::createWithCustomView(cartButton_)});
}

// Adds the bar to the screen's own view and not to the scroll view, so it stays in place while the
// content moves.
void ProductDetailCtr::buildBottomBar(double width, double top) {
  auto strong = base::weakSelf(this).lock();
  auto bar = ui::View::create(ui::Rect(0, top, width, kDetailBarHeight));
  view()->addSubview(bar);
  talkButton_ = detailBarButton(0, "product_detail_go_talk", "联系", detailImageWidth("product_detail_go_talk"));
  talkButton_->addTarget(ui::makeTargetAction(strong, "clickTalk", &ProductDetailCtr::clickTalk),
                         ui::ControlEvent::kTouchUpInside);
  bar->addSubview(talkButton_);
  // The shop's title insets use the contact image's width, as the contact's do.
  shopButton_ = detailBarButton(65, "product_detail_go_dealer", "店铺", detailImageWidth("product_detail_go_talk"));
  shopButton_->addTarget(ui::makeTargetAction(strong, "dealerDetailBtnClick", &ProductDetailCtr::dealerDetailBtnClick),
                         ui::ControlEvent::kTouchUpInside);
  bar->addSubview(shopButton_);
  addCartBt_ =
      WQFramework::createWithColorTheme(detailTheme(), ui::Rect(kDetailAddCartX, 0, 95, kDetailBarHeight), "加入购物车",
                                        ui::makeTargetAction(strong, "clickAddCart", &ProductDetailCtr::clickAddCart));
  bar->addSubview(addCartBt_);
  buyBt_ =
      WQFramework::createWithColorTheme(kDetailBuyOrange, ui::Rect(kDetailBuyX, 0, 95, kDetailBarHeight), kDetailBuyNow,
                                        ui::makeTargetAction(strong, "clickBuy", &ProductDetailCtr::clickBuy));
  bar->addSubview(buyBt_);
  // Called once both buttons exist, as it changes both. They take no taps until selectFeedback
  // brings a buyable offer.
  setBuyable(false);
  buyBt_->setTitle(kDetailBuyNow);  // grey, but not yet sold out
}

// Switches the cart and buy buttons together between coloured and tappable, and grey and dead. It
// also writes the buy title, so a caller that wants grey without the sold-out text must set the
// title afterwards.
void ProductDetailCtr::setBuyable(bool buyable) {
  // When grey, the cart button ends at 130 + 94 = 224 and leaves a gap of one point before the buy
  // button at 225; otherwise two buttons of the same grey would run together.
  const double cartWidth = buyable ? 95 : 94;
  addCartBt_->setFrame(ui::Rect(kDetailAddCartX, 0, cartWidth, kDetailBarHeight));
  // The image is made to the size of the button's bounds, so the frame has to be set first.
  addCartBt_->setBackgroundImage(
      WQImageUtils::createImageWithColor(buyable ? detailTheme() : kDetailGrey, addCartBt_->bounds()));
  addCartBt_->setUserInteractionEnabled(buyable);
  buyBt_->setBackgroundImage(
      WQImageUtils::createImageWithColor(buyable ? kDetailBuyOrange : kDetailGrey, buyBt_->bounds()));
  buyBt_->setTitle(buyable ? kDetailBuyNow : kDetailSoldOut);
  buyBt_->setUserInteractionEnabled(buyable);
}

// Finds the page at the selected index and compares it with the given one by address, so two pages
// of the same type would still be told apart. Before the segment control exists, or with an index
// outside its pages, no page counts as shown.
bool ProductDetailCtr::isOnShow(const RVProductDetailPage& page) const {
  if (!segmentCtr_) { return false; }
  const long shown = segmentCtr_->segment()->lastSelectedIndex();
  const auto& pages = segmentCtr_->subCtrs();
  return shown >= 0 && static_cast<size_t>(shown) < pages.size() && pages[static_cast<size_t>(shown)].get() == &page;
}

// Blocks the cart and buy buttons while the shown page waits for its offer. The values of the
// previous offer are still held, and without this a tap could send them.
void ProductDetailCtr::offerLoading(RVProductDetailPage& sender) {
  if (!isOnShow(sender)) { return; }
  setBuyable(false);
  buyBt_->setTitle(kDetailBuyNow);  // grey, but not sold out: the offer is on its way
}

void ProductDetailCtr::selectFeedback(const base::Value& record, RVProductDetailPage& sender) {
  // A late reply of a page the user has left must not set the buttons, the sale product
  // or the need of the page on show.
  if (!isOnShow(sender)) { return; }
  const long shown = segmentCtr_->segment()->lastSelectedIndex();
  const ProductOfferRecord offer = ProductOfferRecord::from(record);
  // The need follows the shown page only when the record really holds an offer; otherwise the
  // earlier need stays. The cast is sound because isOnShow has already ruled out a negative index.
  if (offer.present) { reqType_ = static_cast<unsigned long>(shown); }
  selectDict_ = record;
  // Set for an offer that cannot be bought too, since the contact button works without a sale.
  contact_->setDealer(offer.chatName, offer.chief);
  const bool buyable = offer.buyable();
  // An offer that cannot be bought leaves the old intention and sale product in place. They go
  // unused, because setBuyable(false) below stops both buttons that send them.
  if (buyable) {
    intention_ = offer.intention;
    sellProductId_ = offer.saleProductId;
  }
  setBuyable(buyable);
}

void ProductDetailCtr::clickTalk() {
  contact_->clickTalk(product_.distributorId);
}

void ProductDetailCtr::dealerDetailBtnClick() {
  auto shop = RVDealerDetailCtr::create();
  shop->setDistributorid(product_.distributorId);
  // The shop is told the current need, which is the opening one until a page reports an offer.
  shop->setReqType(reqType_);
  if (auto nav = navigationController()) { nav->pushViewController(shop, /*animated=*/true); }
}

// Sends the sale product and intention of the last buyable offer. The button takes taps only after
// setBuyable(true), and selectFeedback stores both values before that call.
void ProductDetailCtr::clickAddCart() {
  AlertUtils::showLoadingWithMessage("正在加入购物车", view());
  auto [onReply, onFailure] = replyTo(this, [](ProductDetailCtr& screen, const base::Value&) {
    AlertUtils::showToastWithMessage("加入成功", screen.view());
  });
  ComData::shareInstance()->addShopCarWithSaleProductid(sellProductId_, intention_, onReply, onFailure);
}

// Builds the order for one product as a shop group: the shop's name and id, and a "productList"
// with a single line. Numbers travel as text, so the amount is "1" and need 2 becomes "2". The
// intention and params come from selectDict_ and the sale product from sellProductId_; both belong
// to the same record as long as the last offer was buyable.
base::Value ProductDetailCtr::buyGroup() const {
  base::Value line = base::Value::dictionary();
  auto put = [](base::Value& into, const char* key, const base::Value& value) {
    if (!value.isNil()) { into.set(key, value); }  // a missing value is left out
  };
  const ProductOfferRecord offer = ProductOfferRecord::from(selectDict_);
  put(line, "intention", offer.intention);
  put(line, "carurl", product_.carUrl);
  line.set("amount", "1");
  line.set("producttype", std::to_string(reqType_));
  put(line, "saleproductid", sellProductId_);
  put(line, "params", offer.params);
  put(line, "productname", product_.productName);
  put(line, "productid", product_.productId);
  base::Value group = base::Value::dictionary();
  put(group, "disshopname", product_.disShopName);
  put(group, "distributorid", product_.distributorId);
  base::Value lines = base::Value::array();
  lines.append(line);
  group.set("productList", lines);
  return group;
}

void ProductDetailCtr::clickBuy() {
  // When this returns true the purchase stops here, before an order is built.
  if (Binding::isGotoBinding()) { return; }
  // The confirm page takes a list of shop groups, so a single product goes in as one group with
  // one line.
  base::Value groups = base::Value::array();
  groups.append(buyGroup());
  auto confirm = openers().confirmOrder(groups);
  if (!confirm) { return; }
  // Set before the push, because the navigation controller reads it while pushing; later it would
  // not hide the tab bar.
  confirm->setHidesBottomBarWhenPushed(true);
  if (auto nav = UIUtils::currentNavCtr()) { nav->pushViewController(confirm, /*animated=*/true); }
}

void ProductDetailCtr::clickCart(const std::shared_ptr<ui::Button>&) {
  auto cart = openers().cartFromProduct();
  // The opener may have no page to give; the tap then does nothing.
  if (!cart) { return; }
  cart->setHidesBottomBarWhenPushed(true);
  if (auto nav = navigationController()) { nav->pushViewController(cart, /*animated=*/true); }
}

void ProductDetailCtr::buyInfoTip(const std::shared_ptr<ui::Button>&) {
  // The base address is read at each tap, so the page comes from the server set at that moment.
  auto browser = WQWebBrowser::create(base::Value::dictionary(
      {{"weburl", HttpManager::shareManager()->baseUrl() + "/commons/product/BuyExplanation.quenx"}}));
  if (auto nav = UIUtils::currentNavCtr()) { nav->pushViewController(browser, /*animated=*/true); }
}

// Opens and closes the menu. The button's selected state is the only record of whether it is open:
// the first tap selects it and shows the table, the second clears it and takes the table away.
void ProductDetailCtr::clickMore(const std::shared_ptr<ui::Button>& sender) {
  if (!sender) { return; }
  sender->setSelected(!sender->isSelected());
  if (!sender->isSelected()) {
    if (itemTableView_) { itemTableView_->removeFromSuperview(); }
    return;
  }
  // Created on the first opening and then reused; itemTableView_ keeps the table alive while it is
  // off the screen.
  if (!itemTableView_) {
    auto self = base::weakSelf(this);
    itemTableView_ = ui::TableView::create(ui::Rect(186, 40, 128, 118));
    itemTableView_->setBackgroundColor(ui::Color::fromPatternImage(ui::Image::named("product_detail_item_bg")));
    itemTableView_->setDataSource(self);
    itemTableView_->setDelegate(self);
    itemTableView_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::none);
    itemTableView_->setScrollEnabled(false);
  }
  // The menu is part of the scrolling content, so it moves with the header and does not stay fixed
  // under the navigation bar.
  mainScroll_->addSubview(itemTableView_);
}

int ProductDetailCtr::numberOfRowsInSection(ui::TableView&, int) {
  return static_cast<int>(itemDataArr_.size());
}

double ProductDetailCtr::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) {
  return 37;
}

double ProductDetailCtr::heightForHeaderInSection(ui::TableView&, int) {
  return 10;
}

// An empty view as wide as the menu, which keeps the first row 10 points below the top edge.
std::shared_ptr<ui::View> ProductDetailCtr::viewForHeaderInSection(ui::TableView&, int) {
  return ui::View::create(ui::Rect(0, 0, 128, 10));
}

std::shared_ptr<ui::TableViewCell> ProductDetailCtr::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                           const ui::IndexPath& indexPath) {
  auto cell = tableView.dequeueReusableCellWithIdentifier(kDetailMenuCell);
  if (!cell) { cell = ui::TableViewCell::create(ui::TableViewCellStyle::defaultStyle, kDetailMenuCell); }
  cell->setBackgroundColor(ui::Color::clear());
  const auto previous = cell->contentView()->subviews();  // a copy: removing changes the list
  // A reused cell still holds the icon and label of its earlier row; without this the new ones
  // would be drawn over them.
  for (const auto& old : previous) { old->removeFromSuperview(); }
  const base::Value item = itemDataArr_.at(static_cast<size_t>(indexPath.row));
  auto icon = ui::ImageView::create(ui::Rect(10, 2, 30, 30));
  icon->setImage(ui::Image::named(item["img"].text()));
  cell->contentView()->addSubview(icon);
  cell->contentView()->addSubview(WQFramework::createWithFrame(
      ui::Rect(45, 2, 60, 30), item["txt"].text(), ui::Color::white(), ui::Font::system(14), ui::TextAlignment::left));
  return cell;
}

// Acts by row number, in the order of itemDataArr_: messages, home, error report. Another row is
// ignored.
void ProductDetailCtr::didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) {
  tableView.deselectRowAtIndexPath(indexPath, /*animated=*/true);
  auto nav = navigationController();
  switch (indexPath.row) {
    case 0:
      openMessages();
      break;
    case 1:
      if (nav) { nav->popToRootViewControllerAnimated(/*animated=*/true); }
      break;
    case 2:
      showErrorSheet();
      break;
    default:
      break;
  }
}

// Returns this tab to its first page, then switches to the second tab and its first message page.
// If the main tab is missing or has fewer than two tabs, only the return happens.
void ProductDetailCtr::openMessages() {
  auto keep = shared_from_this();  // popping may drop the last other reference
  if (auto nav = navigationController()) { nav->popToRootViewControllerAnimated(/*animated=*/false); }
  auto tab = AppDelegate::delegate() ? AppDelegate::delegate()->mainTab() : nullptr;
  if (!tab || tab->viewControllers().size() < 2) { return; }
  tab->setSelectedIndex(1);
  auto messages = tab->viewControllers()[1];
  // The tab may hold the message page directly or inside a navigation controller; in the second
  // case the page wanted is the first on its stack.
  if (auto messagesNav = std::dynamic_pointer_cast<ui::NavigationController>(messages)) {
    if (!messagesNav->viewControllers().empty()) { messages = messagesNav->viewControllers().front(); }
  }
  if (auto root = std::dynamic_pointer_cast<MessageTab>(messages)) { root->selectPage(0); }
}

void ProductDetailCtr::showErrorSheet() {
  // Copied in array order, because the index of the tapped button is later used as a position in
  // kDetailErrorReasons.
  std::vector<std::string> reasons(std::begin(kDetailErrorReasons), std::end(kDetailErrorReasons));
  auto sheet = ui::ActionSheet::create("", base::weakSelf(this), "取消", std::nullopt, reasons);
  // The tag is how clickedButtonAtIndex knows this sheet from others that report to the screen.
  sheet->setTag(kErrorSheetTag);
  errorSheet_ = sheet;
  sheet->showInView(view());
}

// Indexes 0 to 3 post the reason's text at once, so 1 sends "地图位置错误"; index 4 opens a page for a
// report in the user's own words. The range check also keeps the array lookup below within bounds.
void ProductDetailCtr::clickedButtonAtIndex(ui::ActionSheet& sheet, long index) {
  if (sheet.tag() != kErrorSheetTag || index < 0 || index > kDetailOtherReason) { return; }  // cancel
  if (index == kDetailOtherReason) {
    auto report = RVProductDetailErrorInfoCtr::create();
    report->setDistributorId(product_.distributorId);
    if (auto nav = navigationController()) { nav->pushViewController(report, /*animated=*/true); }
    return;
  }
  AlertUtils::showLoadingWithMessage("上传中", view());
  auto [onReply, onFailure] = replyTo(
      this,
      [](ProductDetailCtr& screen, const base::Value&) {
        AlertUtils::showToastWithMessage("上传错误信息成功", screen.view());
      },
      kQuietFailure);
  ComData::shareInstance()->postProductDetailErrorWithSellerId(product_.distributorId, kDetailErrorReasons[index],
                                                               onReply, onFailure);
}

void ProductDetailCtr::willPresentActionSheet(ui::ActionSheet& sheet) {
  // Only direct subviews that are buttons get the theme's colour; other views in the sheet keep
  // their look.
  for (const auto& subview : sheet.subviews()) {
    if (auto button = std::dynamic_pointer_cast<ui::Button>(subview)) { button->setTitleColor(detailTheme()); }
  }
}

void ProductDetailCtr::scrollViewDidScroll(ui::ScrollView& scrollView) {
  // The menu table has this screen as its delegate too, so without the tag check its offset would
  // be clamped as well.
  if (scrollView.tag() != kMainScrollTag) { return; }
  const ui::Point offset = scrollView.contentOffset();
  // Holds the offset between 0 and kScrollRange. Setting it may call this method again, but the
  // new value lies on the limit, where neither branch applies, so the calls end there.
  if (offset.y > kScrollRange) {
    scrollView.setContentOffset(ui::Point{offset.x, kScrollRange});
  } else if (offset.y < 0) {
    scrollView.setContentOffset(ui::Point{offset.x, 0});
  }
}
