/*
 * Lays out one need page as a stack in a vertical scroll view (deposit row, group-buy row, offer
 * row, segmented sub-pages) and fills it from one detail record. UIInitWithFrame builds the views
 * and has to run before a record can be displayed. subReloadData then either starts a load or
 * reports the record already kept. A reply is stored in dataDict_, written into the rows, given to
 * the sub-pages and last reported to the delegate; a failure reports dataDict_ as it stands. Taps
 * on the rows read dataDict_ at that moment, so they follow the latest record.
 */
#include "Catalogue/RVProductDetailPage.hpp"

#include "AppCore/ComData.hpp"
#include "AppCore/ParamPair.hpp"
#include "Catalogue/ProductRecord.hpp"
#include "Catalogue/RVBuyInfoView.hpp"
#include "Catalogue/RVProductScrollHandOff.hpp"
#include "Platform/ui/Application.hpp"
#include "Platform/ui/Font.hpp"
#include "Platform/ui/Image.hpp"
#include "Platform/ui/ImageView.hpp"
#include "Platform/ui/NavigationController.hpp"
#include "Platform/ui/Screen.hpp"
#include "Platform/ui/TapGestureRecognizer.hpp"
#include "Platform/ui/TextLayout.hpp"
#include "Platform/ui/Window.hpp"
#include "Widgets/AlertUtils.hpp"
#include "Widgets/ScreenReply.hpp"
#include "Widgets/UIColor+WQFramework.hpp"
#include "Widgets/UILabel+WQFramework.hpp"
#include "Widgets/UIUtils.hpp"
#include "Widgets/UIView+Position.hpp"
#include "Widgets/WQSegmentCtr.hpp"
#include "Widgets/WQWebBrowser.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

namespace {

constexpr double kPageRowGap = 7;
const ui::Color kPageOrange = ui::Color::fromRGB(252, 139, 0);
const ui::Color kPageBlue = ui::Color::fromRGB(35, 175, 231);

// "意向金:¥%@" and the like: the one "%@" replaced by the "%@" text of the value.
std::string pageFill(const char* format, const base::Value& value) {
  // Replaces just the first "%@"; a format without one comes back unchanged. "已团%@笔" with a value
  // whose text is 12 gives "已团12笔".
  std::string text = format;
  const auto at = text.find("%@");
  if (at != std::string::npos) { text.replace(at, 2, ParamPair::text(value)); }
  return text;
}

std::shared_ptr<ui::Label> pageBadge(const char* text, const ui::Color& colour, double y) {
  auto badge = WQFramework::createWithFrame(ui::Rect(15, y, 14, 14), text, ui::Color::white(), ui::Font::system(12),
                                            ui::TextAlignment::left);
  badge->setBackgroundColor(colour);
  return badge;
}

// The pages' spinner and failure toasts sit on the key window, over the whole detail.
std::shared_ptr<ui::View> pageKeyWindow() {
  // May be null when there is no application or no key window; clickBuyInfo checks for that before
  // adding its pop-up.
  auto app = ui::Application::sharedApplication();
  return app ? app->keyWindow() : nullptr;
}

std::shared_ptr<ui::ImageView> pageArrow(double x, double y) {
  auto arrow = ui::ImageView::create(ui::Rect(x, y, 8, 12));
  arrow->setImage(ui::Image::named("ic_right_arrow"));
  return arrow;
}

}  // namespace

// Stores its arguments and builds no views: the sub-page hooks are pure virtual here and cannot be
// called until the subclass is constructed.
RVProductDetailPage::RVProductDetailPage(Family family, base::Value information)
    : family_(family), information_(std::move(information)) {}

std::string RVProductDetailPage::joinTitles(const base::Value& list) {
  std::string joined;
  if (!list.isArray()) { return joined; }
  bool first = true;
  for (const auto& entry : list.items()) {
    // The separator goes before each entry but the first, so titles A and B give "A、B" with
    // nothing trailing. The flag, not the text so far, decides this, so an empty first title still
    // counts as an entry.
    joined += (first ? "" : "、") + PromotionRecord::from(entry).title;
    first = false;
  }
  return joined;
}

void RVProductDetailPage::UIInitWithFrame(const ui::Rect& frame) {
  // Locks only while a shared_ptr owns the page, so layout cannot run from the constructor. The
  // scroll view gets the weak form because the page owns it, and a strong one would form a cycle.
  auto self = base::weakSelf(this);
  auto strong = self.lock();
  const ui::Rect screen = ui::Screen::mainScreen()->bounds();
  const double width = screen.width();
  const ui::Color grey = WQFramework::themeTxtGrayColor();
  view()->setBackgroundColor(WQFramework::themeBgColor());

  mainScroll_ = ui::ScrollView::create(ui::Rect(0, 0, frame.width(), frame.height()));
  mainScroll_->setDelegate(self);
  mainScroll_->setBackgroundColor(WQFramework::themeBgColor());
  // One point taller than the scroll view itself, so there is vertical distance to scroll and
  // scrollViewDidScroll gets called for drags.
  mainScroll_->setContentSize(ui::Size{width, mainScroll_->frame().height() + 1});
  view()->addSubview(mainScroll_);

  auto depositRow = ui::View::create(ui::Rect(0, 0, width, 32));
  depositRow->setBackgroundColor(ui::Color::white());
  mainScroll_->addSubview(depositRow);
  intentionLabel_ = WQFramework::createWithFrame(ui::Rect(15, 0, family_.intentionWidth, 32), "意向金", kPageOrange,
                                                 ui::Font::system(family_.intentionFontSize), ui::TextAlignment::left);
  depositRow->addSubview(intentionLabel_);
  // The columns follow one another: with widths 120 and 55 this label runs from 135 to 190, the
  // bar from 190 to 235, and the count takes the rest of the row. placeBuyPercent shifts them
  // later if the text needs more room.
  buyPercentLabel_ =
      WQFramework::createWithFrame(ui::Rect(Position::right(*intentionLabel_), 0, family_.buyPercentWidth, 32), "",
                                   grey, ui::Font::system(11), ui::TextAlignment::left);
  depositRow->addSubview(buyPercentLabel_);
  buyPercentProgress_ = ui::ProgressView::create(ui::ProgressViewStyle::bar);
  // The frame is set before the transform below, since a view's frame is not reliable for
  // positioning once it has a non-identity transform. Height 4 from y 14 puts the centre at 16,
  // the middle of the 32-point row, and scaling keeps that centre.
  buyPercentProgress_->setFrame(ui::Rect(Position::right(*buyPercentLabel_), 14, 45, 4));
  buyPercentProgress_->setProgressTintColor(WQFramework::themeColor());
  buyPercentProgress_->setTrackTintColor(ui::Color::white());
  // The theme colour is optional; without one the border is drawn clear.
  buyPercentProgress_->layer().setBorderColor(WQFramework::themeColor().value_or(ui::Color::clear()));
  buyPercentProgress_->layer().setBorderWidth(0.3);
  buyPercentProgress_->layer().setCornerRadius(2);
  buyPercentProgress_->setClipsToBounds(true);
  buyPercentProgress_->setTransform(ui::AffineTransform::makeScale(1, 2));
  depositRow->addSubview(buyPercentProgress_);
  const double barRight = Position::right(*buyPercentProgress_);
  buyNumLabel_ = WQFramework::createWithFrame(ui::Rect(barRight, 0, width - barRight, 32), "", grey,
                                              ui::Font::system(11), ui::TextAlignment::center);
  depositRow->addSubview(buyNumLabel_);

  // Each row hangs from the bottom of the one above plus the gap: this one starts at 32 + 7 = 39,
  // the offer row at 76 and the segments at 133. A changed row height moves everything below it.
  adRow_ = ui::View::create(ui::Rect(0, Position::bottom(*depositRow) + kPageRowGap, width, 30));
  adRow_->setBackgroundColor(ui::Color::white());
  adRow_->addGestureRecognizer(
      ui::TapGestureRecognizer::create(strong, "clickAdInfo", &RVProductDetailPage::clickAdInfo));
  mainScroll_->addSubview(adRow_);
  adInfo_ =
      WQFramework::createWithFrame(ui::Rect(15, 0, 270, 30), "", grey, ui::Font::system(12), ui::TextAlignment::left);
  adRow_->addSubview(adInfo_);
  adRow_->addSubview(pageArrow(width - 30, 11));

  offerRow_ = ui::View::create(ui::Rect(0, Position::bottom(*adRow_) + kPageRowGap, width, 50));
  offerRow_->setBackgroundColor(ui::Color::white());
  offerRow_->addGestureRecognizer(
      ui::TapGestureRecognizer::create(strong, "clickBuyInfo", &RVProductDetailPage::clickBuyInfo));
  mainScroll_->addSubview(offerRow_);
  auto cuBadge = pageBadge("促", kPageBlue, 7);
  offerRow_->addSubview(cuBadge);
  // The badge ends at 15 + 14 = 29, so the text starts at 34. The width leaves the last 30 points
  // to the arrow: on a 320-point screen it is 256, ending at 290 where the arrow begins.
  const double textX = Position::right(*cuBadge) + 5;
  const double textWidth = width - Position::right(*cuBadge) - 5 - 30;
  cuInfoLabel_ = WQFramework::createWithFrame(ui::Rect(textX, 7, textWidth, 15), "", grey, ui::Font::system(12),
                                              ui::TextAlignment::left);
  offerRow_->addSubview(cuInfoLabel_);
  offerRow_->addSubview(pageBadge("惠", kPageOrange, 28));
  huiInfoLabel_ = WQFramework::createWithFrame(ui::Rect(textX, 28, textWidth, 15), "", grey, ui::Font::system(12),
                                               ui::TextAlignment::left);
  offerRow_->addSubview(huiInfoLabel_);
  offerRow_->addSubview(pageArrow(width - 30, 19));

  // Titles and controllers have to agree in order and number. C++ does not fix which of the two
  // hooks runs first, so makeSubPages must not rely on subTitles having been called.
  segmentCtr_ = WQSegmentCtr::subInitWithFrame(
      ui::Rect(0, Position::bottom(*offerRow_) + kPageRowGap, width, screen.height() - 104), subTitles(),
      makeSubPages(), 2);
  segmentCtr_->segment()->setBackgroundColor(ui::Color::white());
  mainScroll_->addSubview(segmentCtr_->view());
}

void RVProductDetailPage::subReloadData() {
  // A nil record is the sole sign of "not loaded", so a reply whose "data" is null makes the next
  // call load again.
  if (dataDict_.isNil()) {
    loadData();
    return;
  }
  report();
}

void RVProductDetailPage::loadData() {
  AlertUtils::showLoadingWithMessage("加载中", pageKeyWindow());
  // Sent before the request goes out, so the delegate hears of the loading before any result of
  // it.
  if (auto delegate = delegate_.lock()) { delegate->offerLoading(*this); }
  auto [onReply, onFailure] = replyTo(this, &RVProductDetailPage::applyDetail, &RVProductDetailPage::detailFailed);
  // Seller and product come from the creation dictionary; the need goes out as text, "0" for need
  // 0.
  const ProductRecord product = ProductRecord::from(information_);
  ComData::shareInstance()->getProductDetailWithSellerId(product.distributorId, product.productId,
                                                         std::to_string(family_.need), onReply, onFailure);
}

void RVProductDetailPage::applyDetail(const base::Value& reply) {
  AlertUtils::hideToastInView(pageKeyWindow());
  // Replaced on success alone, which is how a failed reload keeps the earlier record. It is stored
  // before the report, since report sends dataDict_ and not the reply.
  dataDict_ = reply["data"];
  updateUIWithData(dataDict_);
  applyToSubPages(dataDict_);
  report();
}

// The page's toasts go to the window: the page is a part of the detail screen's scroll view.
// The kept record (or none) is reported, so that the detail never sells another page's
// offer under a tab that has none.
void RVProductDetailPage::detailFailed(const std::string& message) {
  report();
  AlertUtils::showToastWithMessage(message, pageKeyWindow());
}

void RVProductDetailPage::report() {
  // The delegate is held weakly; once it is gone the report is dropped.
  if (auto delegate = delegate_.lock()) { delegate->selectFeedback(dataDict_, *this); }
}

void RVProductDetailPage::placeBuyPercent() {
  // "已抢100%" is wider than its column: the column grows to the text and the bar and
  // "已团…笔" move right, so that the text never runs into the bar.
  constexpr double kBuyPercentGap = 3;
  // Rounded up, because a label even a fraction narrower than its text would cut it off.
  const double text =
      std::ceil(ui::TextLayout::singleLineSize(buyPercentLabel_->text(), buyPercentLabel_->font()).width);
  ui::Rect label = buyPercentLabel_->frame();
  // Starts from the family's width, not the current one, so a shorter text later shrinks the
  // column back. With a minimum of 55, a text of 58.2 measures 59 and gives 62, while a text of 40
  // stays at 55.
  label.size.width = std::max(family_.buyPercentWidth, text + kBuyPercentGap);
  buyPercentLabel_->setFrame(label);
  // The bar carries a scale transform, so it is moved by its centre and measured by its bounds.
  // With the label ending at 197 and a bar 45 wide, the centre goes to 219.5 and the bar ends at
  // 242.
  const double barWidth = buyPercentProgress_->bounds().width();
  ui::Point center = buyPercentProgress_->center();
  center.x = Position::right(*buyPercentLabel_) + barWidth / 2;
  buyPercentProgress_->setCenter(center);
  const double barRight = center.x + barWidth / 2;
  // Without a superview the count gets width 0; the max below likewise stops a bar past the row's
  // edge from producing a negative width.
  const double width = buyNumLabel_->superview() ? buyNumLabel_->superview()->bounds().width() : barRight;
  buyNumLabel_->setFrame(ui::Rect(barRight, 0, std::max(0.0, width - barRight), buyNumLabel_->frame().height()));
}

void RVProductDetailPage::updateUIWithData(const base::Value& record) {
  if (!intentionLabel_) { return; }  // not laid out yet
  const ProductOfferRecord offer = ProductOfferRecord::from(record);
  intentionLabel_->setText(pageFill(family_.intentionFormat, offer.intention));
  buyPercentLabel_->setText(pageFill("已抢%@", offer.hadSoldPercent));
  // The whole percent is made a double before dividing, as 35 / 100 in integers would be 0 instead
  // of 0.35.
  buyPercentProgress_->setProgress(static_cast<double>(offer.hadSoldPercent.integerValue()) / 100,
                                   /*animated=*/true);
  buyNumLabel_->setText(pageFill("已团%@笔", offer.hadSold));
  // Has to follow the new percent text, which it measures.
  placeBuyPercent();
  adInfo_->setText(offer.teamBuyTitle.empty() ? kNoTeamBuy : offer.teamBuyTitle);
  // The lists cross over on screen: discounts fill the lower "惠" line, promotions the upper "促"
  // line. A list that is empty or not an array joins to "" and so shows its placeholder.
  const std::string discounts = joinTitles(offer.discountLabel);
  huiInfoLabel_->setText(discounts.empty() ? kNoDiscount : discounts);
  const std::string promotions = joinTitles(offer.promoteList);
  cuInfoLabel_->setText(promotions.empty() ? kNoPromotion : promotions);
}

void RVProductDetailPage::clickAdInfo() {
  const std::string link = ProductOfferRecord::from(dataDict_).teamBuyUrl;
  // Without a link the tap does nothing.
  if (link.empty()) { return; }
  auto browser = WQWebBrowser::create(base::Value::dictionary({{"weburl", link}}));
  if (auto nav = UIUtils::currentNavCtr()) { nav->pushViewController(browser, /*animated=*/true); }
}

void RVProductDetailPage::clickBuyInfo() {
  if (dataDict_.isNil()) { return; }
  const ProductOfferRecord offer = ProductOfferRecord::from(dataDict_);
  const base::Value promotions = offer.promoteList;
  const base::Value discounts = offer.discountLabel;
  const bool hasPromotions = promotions.isArray() && promotions.size() > 0;
  const bool hasDiscounts = discounts.isArray() && discounts.size() > 0;
  // With two promotions and no discounts, a family that needs both lists shows nothing, while
  // another opens the pop-up with the empty list passed along.
  const bool show = family_.popUpNeedsBothLists ? (hasPromotions && hasDiscounts) : (hasPromotions || hasDiscounts);
  if (!show) { return; }
  auto window = pageKeyWindow();
  if (!window) { return; }
  // The page keeps no pointer to the pop-up; the window holds it from here.
  window->addSubview(RVBuyInfoView::create(promotions, discounts));
}

void RVProductDetailPage::scrollViewDidScroll(ui::ScrollView& scrollView) {
  // Scrolling of any other view that reports here is ignored; only the page's own scroll view
  // takes part in the hand-off.
  if (&scrollView != mainScroll_.get()) { return; }
  RVProductScrollHandOff::handOff(scrollView, *view(), information_["scrollh"].doubleValue());
}
