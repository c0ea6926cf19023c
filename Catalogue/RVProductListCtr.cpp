/*
 * Drives a paged product table and a self-advancing banner from one screen object. Product
 * requests go out through getData, and applyPage gets each reply together with the cursor and
 * generation it was sent with, so that late replies can be told from current ones. Pull-down and
 * the filter enter through loadData, which resets the cursor; pull-up enters through loadMoreData,
 * which takes the cursor from the last row. The banner has its own request and a one-shot timer
 * that is armed again after each step. viewDidLoad must build the table and loaders before the
 * first request, because the replies use them.
 */
#include "Catalogue/RVProductListCtr.hpp"

#include "AppCore/AppUtils.hpp"
#include "AppCore/ComData.hpp"
#include "AppCore/ParamPair.hpp"
#include "Catalogue/AdRecord.hpp"
#include "Catalogue/ProductRecord.hpp"
#include "Catalogue/RVProductFilterList.hpp"
#include "Catalogue/RVProductListCell.hpp"
#include "Platform/kit/ImageLoader.hpp"
#include "Platform/ui/BarButtonItem.hpp"
#include "Platform/ui/Font.hpp"
#include "Platform/ui/ImageView.hpp"
#include "Platform/ui/NavigationController.hpp"
#include "Platform/ui/NavigationItem.hpp"
#include "Platform/ui/Screen.hpp"
#include "Platform/ui/TapGestureRecognizer.hpp"
#include "Widgets/AlertUtils.hpp"
#include "Widgets/ScreenReply.hpp"
#include "Widgets/WQWebBrowser.hpp"

#include <cmath>
#include <utility>

namespace {

// The banner and the table share this object as delegate; scrollViewDidScroll tells them apart by
// this tag.
constexpr int kProductListBannerTag = 101;
// Besides being the first cursor sent, this value marks a request as a first page: getData and
// applyPage both compare against it.
constexpr const char* kProductListFirstPage = "0";
constexpr double kProductListAdDelaySeconds = 0.1;
// The status and navigation bars above the screen's view.
constexpr double kProductListBarsHeight = 20 + 44;

ui::Rect productListScreen() {
  return ui::Screen::mainScreen()->bounds();
}

}  // namespace

std::shared_ptr<RVProductListCtr> RVProductListCtr::create(base::Value information) {
  return std::shared_ptr<RVProductListCtr>(new RVProductListCtr(std::move(information)));
}

std::shared_ptr<RVProductListCtr> RVProductListCtr::create(const ProductListQuery& query) {
  // The need travels as text, like the other entries; getData turns it back into a number with
  // intValue.
  return create(base::Value::dictionary({{"distributorid", query.distributorId},
                                         {"brandid", query.brandId},
                                         {"reqtype", std::to_string(query.need)},
                                         {"disshopname", query.shopName}}));
}

RVProductListCtr::RVProductListCtr(base::Value information) : information_(std::move(information)) {
  // The dealer id is read from information_ at each request, but reqType_ is taken from it once in
  // viewDidLoad. A message that comes later would therefore change the dealer and not the need.
  answer("initWithInfo:", [this](const base::Value& info) { information_ = info; });
}

RVProductListCtr::~RVProductListCtr() {
  stopBannerAdvance();
}

void RVProductListCtr::viewDidLoad() {
  BaseController::viewDidLoad();
  auto self = base::weakSelf(this);
  auto strong = self.lock();
  const ui::Rect screen = productListScreen();
  const double width = screen.width();

  setTitle("产品列表");
  navRightBt_ = ui::Button::create(ui::Rect(0, 0, 44, 44));
  navRightBt_->setTitle("筛选");
  navRightBt_->titleLabel()->setFont(ui::Font::system(15));
  navRightBt_->addTarget(ui::makeTargetAction(strong, "rightItemClick", &RVProductListCtr::rightItemClick),
                         ui::ControlEvent::kTouchUpInside);
  navigationItem()->setRightBarButtonItem(ui::BarButtonItem::createWithCustomView(navRightBt_));

  headScrollView_ = ui::ScrollView::create(ui::Rect(0, 0, width, kBannerHeight));
  headScrollView_->setTag(kProductListBannerTag);
  headScrollView_->setPagingEnabled(true);
  headScrollView_->setShowsHorizontalScrollIndicator(false);
  headScrollView_->setDelegate(self);
  view()->addSubview(headScrollView_);

  closeBt_ = ui::Button::create(ui::Rect(width - 35, 20, 30, 30));
  closeBt_->setImage(ui::Image::named("productlist_close"));
  closeBt_->addTarget(ui::makeTargetAction(strong, "clickCloseAd", &RVProductListCtr::clickCloseAd),
                      ui::ControlEvent::kTouchUpInside);
  view()->addSubview(closeBt_);

  // The height is what remains below the bars and the banner: on a screen 568 high, 568 - 64 - 70
  // = 434.
  tableView_ =
      ui::TableView::create(ui::Rect(0, kBannerHeight, width, screen.height() - kProductListBarsHeight - kBannerHeight),
                            ui::TableViewStyle::plain);
  tableView_->setDelegate(self);
  tableView_->setDataSource(self);
  tableView_->setRowHeight(RVProductListCell::kRowHeight);
  tableView_->registerCellFactory(RVProductListCell::kReuseIdentifier, [](const std::string& identifier) {
    return std::static_pointer_cast<ui::TableViewCell>(RVProductListCell::loadFromInterfaceFile(identifier));
  });
  AppUtils::setExtraCellLineHidden(tableView_);
  tableView_->setSeparatorInset(ui::EdgeInsets{0, 40, 0, 15});
  view()->addSubview(tableView_);
  // The loaders attach to tableView_, so this follows its creation. It also precedes loadData,
  // whose replies end in finishLoaders and dereference both loaders.
  buildLoaders();

  dataArr_ = base::Value::array();
  isFilterList_ = false;
  carTypeId_ = "0";
  // Without a need both the page and the car types ask for need 0.
  reqType_ = information_["reqtype"].isNil() ? base::Value("0") : information_["reqtype"];
  loadData();
  // The screen may be gone when the delay ends, so the task holds only a weak reference and then
  // does nothing.
  base::RunLoop::main().postDelayed(kProductListAdDelaySeconds, [self] {
    if (auto screen = self.lock()) { screen->getAdData(); }
  });
}

void RVProductListCtr::viewWillAppear(bool animated) {
  BaseController::viewWillAppear(animated);
  // This restarts the advance after a return from another screen. Before the ads have arrived, or
  // once the banner is closed, bannerRuns_ is false and the call has no effect.
  scheduleBannerAdvance();
}

void RVProductListCtr::viewWillDisappear(bool animated) {
  BaseController::viewWillDisappear(animated);
  stopBannerAdvance();
}

// Runs once from viewDidLoad and again from clickCloseAd, after the table has its new frame. The
// caller must detach earlier loaders first, since the two fields are simply overwritten here.
void RVProductListCtr::buildLoaders() {
  auto self = base::weakSelf(this);
  pullToLoadMore_ = PullToLoadMore::create(tableView_);
  pullToLoadMore_->setDelegate(self);
  tableView_->addSubview(pullToLoadMore_);
  pullToRefresh_ = PullToRefreshView::create(tableView_);
  pullToRefresh_->setDelegate(self);
  tableView_->addSubview(pullToRefresh_);
}

void RVProductListCtr::finishLoaders() {
  pullToLoadMore_->finishedLoading();
  pullToRefresh_->finishedLoading();
}

// --- Paging ----------------------------------------------------------------------

void RVProductListCtr::loadData() {
  // Only the cursor is reset. dataArr_ keeps its rows, so the table stays filled until a new first
  // page replaces them.
  startid_ = kProductListFirstPage;
  refreshData();
}

void RVProductListCtr::refreshData() {
  getData();
}

void RVProductListCtr::loadMoreData() {
  if (dataArr_.size() == 0) {
    pullToLoadMore_->finishedLoading();  // nothing to continue from
    return;
  }
  // The cursor is the saleProductId of the last row, not a page number: if the last row has id 57,
  // the next request asks for what follows "57".
  startid_ = ParamPair::text(ProductRecord::from(dataArr_.at(dataArr_.size() - 1)).saleProductId);
  getData();
}

void RVProductListCtr::getData() {
  AlertUtils::showLoadingWithMessage("加载中", view());
  // The request keeps its own copy, because startid_ can change before the reply arrives and
  // applyPage must know what was asked.
  const std::string cursor = startid_;
  // Only first pages raise the generation; later pages carry the one they continue. Say the first
  // page is generation 1 and a pull-up is under way with 1. A pull-down makes it 2, and the
  // pull-up's reply is dropped when it comes in.
  if (cursor == kProductListFirstPage) { ++firstPageGeneration_; }
  const std::uint64_t generation = firstPageGeneration_;
  auto [onReply, onFailure] = replyTo(
      this,
      [cursor, generation](RVProductListCtr& screen, const base::Value& reply) {
        screen.applyPage(cursor, generation, reply);
      },
      [generation](RVProductListCtr& screen, const std::string& message) {
        // A failed older request must neither show its message nor stop the loaders, as they now
        // belong to the newer first page.
        if (generation != screen.firstPageGeneration_) { return; }
        AlertUtils::showToastWithMessage(message, screen.view());
        screen.finishLoaders();
      });
  ComData::shareInstance()->getProductListWithDistributorid(ProductRecord::from(information_).distributorId, carTypeId_,
                                                            cursor, kPageSize, reqType_.intValue(), onReply, onFailure);
}

void RVProductListCtr::applyPage(const std::string& cursor, std::uint64_t generation, const base::Value& reply) {
  // A newer first page (pull-down, another car type) is on its way: this one is old.
  if (generation != firstPageGeneration_) { return; }
  const base::Value rows = reply["data"];
  const bool hasRows = rows.isArray() && rows.size() > 0;
  // A first page replaces the rows, while any other cursor may only append to them.
  if (cursor == kProductListFirstPage) {
    if (hasRows) {
      dataArr_ = base::Value(rows.items());
      tableView_->reloadData();
      AlertUtils::hideToastInView(view());
    } else {
      AlertUtils::showToastWithMessage("本商户车产品还未上架", view());  // the rows shown stay
    }
    finishLoaders();
    return;
  }
  // A later page continues the rows only from the row it was asked after; a second
  // reply for the same cursor finds them continued already.
  const bool continuesRows =
      dataArr_.size() > 0 &&
      ParamPair::text(ProductRecord::from(dataArr_.at(dataArr_.size() - 1)).saleProductId) == cursor;
  if (hasRows && continuesRows) {
    for (const auto& row : rows.items()) { dataArr_.append(row); }
    tableView_->reloadData();
  }
  // Both calls run even when nothing was appended, or the loading message and the footer would
  // stay after an empty last page.
  AlertUtils::hideToastInView(view());
  finishLoaders();
}

// --- Banner ----------------------------------------------------------------------

void RVProductListCtr::getAdData() {
  auto [onReply, onFailure] = replyTo(this, &RVProductListCtr::applyBanner);
  ComData::shareInstance()->getAdImgWithType(1, onReply, onFailure);
}

void RVProductListCtr::applyBanner(const base::Value& reply) {
  // clickCloseAd takes the scroll view out of its parent, so a missing superview means closed.
  // Going on would set bannerRuns_ again and start the timer for a banner that is no longer on
  // screen.
  if (!headScrollView_->superview()) { return; }  // the banner closed
  const base::Value data = reply["data"];
  // Anything but an array counts as no ads: the content width becomes 0 and the dots are hidden.
  imgDataArr_ = data.isArray() ? data : base::Value::array();
  const double width = headScrollView_->frame().width();
  const size_t count = imgDataArr_.size();
  // One page per ad: three ads on a 320 wide banner give a content width of 960.
  headScrollView_->setContentSize(ui::Size{width * static_cast<double>(count), kBannerHeight});
  auto self = base::weakSelf(this).lock();
  for (size_t i = 0; i < count; ++i) {
    const AdRecord ad = AdRecord::from(imgDataArr_.at(i));
    auto image = ui::ImageView::create(ui::Rect(width * static_cast<double>(i), 0, width, kBannerHeight));
    // The tag is the ad's index in imgDataArr_, and clickImg uses it to find the record again. The
    // two must stay in step.
    image->setTag(static_cast<int>(i));
    if (!ad.imageUrl.isEmptyData()) {
      ui::ImageLoader::loadImage(image, ad.imageUrl.description(), ui::Image::named("default_picture_crossbeam"));
    }
    // Ads without a link get no recognizer, so a tap on them opens nothing.
    if (!ad.link.isEmptyData()) {
      image->setUserInteractionEnabled(true);
      image->addGestureRecognizer(ui::TapGestureRecognizer::create(self, "clickImg:", &RVProductListCtr::clickImg));
    }
    headScrollView_->addSubview(image);
  }
  // The dots are created once and kept; a further reply only updates their number and position.
  if (!pageControl_) {
    pageControl_ = ui::PageDots::create(ui::Rect(0, 50, width, 20));
    pageControl_->setCurrentPageIndicatorTintColor(ui::Color::fromRGB(222, 222, 222));
    pageControl_->setPageIndicatorTintColor(ui::Color::white());
    view()->addSubview(pageControl_);
  }
  pageControl_->setNumberOfPages(static_cast<long>(count));
  pageControl_->setCurrentPage(0);
  pageControl_->setHidden(count == 0);
  bannerRuns_ = true;
  scheduleBannerAdvance();
}

void RVProductListCtr::scheduleBannerAdvance() {
  // A pending handle blocks a second timer, so viewWillAppear and applyBanner can both call this
  // without doubling the pace.
  if (!bannerRuns_ || bannerAdvance_ || !isVisible()) { return; }
  bannerAdvance_ = base::RunLoop::main().postDelayed(kBannerAdvanceSeconds, [self = base::weakSelf(this)] {
    if (auto screen = self.lock()) { screen->switchFocusImageItems(); }
  });
}

void RVProductListCtr::stopBannerAdvance() {
  // Cancelling alone is not enough: the handle must also be cleared, or scheduleBannerAdvance
  // would take the advance as still pending and never arm it again.
  if (bannerAdvance_) { bannerAdvance_->cancel(); }
  bannerAdvance_.reset();
}

void RVProductListCtr::switchFocusImageItems() {
  // The timer has just fired, so its handle is spent. If it were left set, the
  // scheduleBannerAdvance call at the end would return at once and the banner would stop after one
  // step.
  bannerAdvance_.reset();
  const ui::Point offset = headScrollView_->contentOffset();
  const double page = headScrollView_->frame().width();
  const double content = headScrollView_->contentSize().width;
  // With three ads of width 320 the limit is 960 - 640 = 320. Offsets 0 and 320 are not above it
  // and move on to 320 and 640; 640 is above it and goes back to 0. With a single ad the limit is
  // -320, so the offset stays at 0.
  if (offset.x > content - 2 * page) {
    headScrollView_->setContentOffset(ui::Point{0, 0}, /*animated=*/true);  // from the last ad back to the first
  } else {
    headScrollView_->setContentOffset(ui::Point{offset.x + page, offset.y}, /*animated=*/true);
  }
  scheduleBannerAdvance();
}

void RVProductListCtr::scrollViewDidScroll(ui::ScrollView& scrollView) {
  if (scrollView.tag() != kProductListBannerTag || !pageControl_) { return; }
  const double page = scrollView.frame().width();
  // A banner without width would make the division below meaningless.
  if (page <= 0) { return; }
  // Adding half a page rounds to the nearest one: at width 320, offset 150 gives 310 / 320 and dot
  // 0, while offset 200 gives 360 / 320 and dot 1.
  pageControl_->setCurrentPage(static_cast<long>(std::floor((scrollView.contentOffset().x + page / 2) / page)));
}

void RVProductListCtr::clickImg(const std::shared_ptr<ui::TapGestureRecognizer>& sender) {
  auto tapped = sender ? sender->view() : nullptr;
  if (!tapped) { return; }
  const base::Value ad = imgDataArr_.at(static_cast<size_t>(tapped->tag()));
  auto browser = WQWebBrowser::create(base::Value::dictionary({{"weburl", AdRecord::from(ad).link}}));
  if (auto nav = navigationController()) { nav->pushViewController(browser, /*animated=*/true); }
}

void RVProductListCtr::clickCloseAd() {
  stopBannerAdvance();
  // With the flag cleared, viewWillAppear cannot start the advance again after the banner is gone.
  bannerRuns_ = false;
  headScrollView_->removeFromSuperview();
  // The dots exist only once an ad reply was applied, and the banner can be closed before that.
  if (pageControl_) { pageControl_->removeFromSuperview(); }
  closeBt_->removeFromSuperview();
  const ui::Rect screen = productListScreen();
  // The table moves up by the banner's 70 points and grows by as much: 504 instead of 434 on a
  // screen 568 high.
  tableView_->setFrame(ui::Rect(0, 0, screen.width(), screen.height() - kProductListBarsHeight));
  // The loaders were placed for the old frame: new ones take their place.
  pullToLoadMore_->setScrollView(nullptr);
  pullToLoadMore_->removeFromSuperview();
  pullToRefresh_->setScrollView(nullptr);
  pullToRefresh_->removeFromSuperview();
  buildLoaders();
}

// --- Filter ----------------------------------------------------------------------

void RVProductListCtr::rightItemClick() {
  if (isFilterList_) {
    preV_->removeFromSuperview();
    filterList_->hide();
    isFilterList_ = false;
    return;
  }
  if (!preV_) {
    preV_ = ui::View::create(view()->bounds());
    preV_->setBackgroundColor(ui::Color::fromWhite(0, 0.8));
  }
  // The shade goes in before the filter list, so the list lies above it. The shade is kept between
  // openings, whereas the list is made anew each time.
  view()->addSubview(preV_);
  filterList_ = RVProductFilterList::create(ProductRecord::from(information_).distributorId, reqType_);
  view()->addSubview(filterList_);
  // This screen owns the list and the list is handed the callback; a strong reference in it could
  // keep both alive for good.
  filterList_->setSelectFilterB([self = base::weakSelf(this)](const std::string& carTypeId) {
    auto screen = self.lock();
    if (!screen) { return; }
    screen->preV_->removeFromSuperview();
    // The car type must be stored before loadData, because getData reads it when sending. The new
    // first page also outdates replies still on their way for the former type.
    screen->carTypeId_ = carTypeId;
    screen->loadData();
    screen->isFilterList_ = false;
  });
  filterList_->show();
  isFilterList_ = true;
}

// --- Table -----------------------------------------------------------------------

int RVProductListCtr::numberOfSectionsInTableView(ui::TableView&) {
  // Each product is a section of its own with one row, so products are looked up by
  // indexPath.section and not by row.
  return static_cast<int>(dataArr_.size());
}

int RVProductListCtr::numberOfRowsInSection(ui::TableView&, int) {
  return 1;
}

std::shared_ptr<ui::TableViewCell> RVProductListCtr::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                           const ui::IndexPath& indexPath) {
  auto cell = std::dynamic_pointer_cast<RVProductListCell>(
      tableView.dequeueReusableCellWithIdentifier(RVProductListCell::kReuseIdentifier, indexPath));
  // If the dequeued cell is not of the expected class, the table still gets a plain empty cell
  // instead of null.
  if (!cell) { return ui::TableViewCell::create(); }
  cell->setData(dataArr_.at(static_cast<size_t>(indexPath.section)));
  return cell;
}

void RVProductListCtr::didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) {
  tableView.deselectRowAtIndexPath(indexPath, /*animated=*/true);
  // The entries set below are meant for the detail screen alone; the deep copy keeps them out of
  // the row in dataArr_.
  base::Value product = dataArr_.at(static_cast<size_t>(indexPath.section)).deepCopy();
  // A row that is no dictionary is replaced by an empty one, so that the entries below can still
  // be set.
  if (!product.isDictionary()) { product = base::Value::dictionary(); }
  product.set("amount", "1");
  const ProductRecord dealer = ProductRecord::from(information_);  // the dealer the list shows
  // The dealer's id and name come from the screen's own information and overwrite whatever the row
  // holds under these keys.
  product.set("distributorid", dealer.distributorId);
  product.set("disshopname", dealer.disShopName);
  auto detail = openers().productDetail(product);
  // The opener may give no screen, in which case the tap only deselects the row.
  if (!detail) { return; }
  if (auto nav = navigationController()) { nav->pushViewController(detail, /*animated=*/true); }
}

void RVProductListCtr::pullToRefreshViewShouldRefresh(PullToRefreshView&) {
  loadData();
}

void RVProductListCtr::PullToLoadMoreViewShouldRefresh(PullToLoadMore&) {
  loadMoreData();
}
