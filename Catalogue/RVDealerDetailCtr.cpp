/*
 * Builds one dealer's shop page and fills it from two independent requests: the dealer record,
 * asked for while the page loads, and the activity news, asked for after a delay and again on each
 * pull for more. The dealer reply feeds the header, the brand strip and the contact sheet; news
 * replies collect in dataArr_, from which the table is drawn. startid_ holds the paging position
 * as text, and its value at request time decides whether a reply replaces the rows or extends
 * them. The distributor id must be set before the page loads, because both requests send it.
 */
#include "Catalogue/RVDealerDetailCtr.hpp"

#include "AppCore/AppUtils.hpp"
#include "AppCore/ComData.hpp"
#include "AppCore/NewsRowCell.hpp"
#include "AppCore/Openers.hpp"
#include "AppCore/ParamPair.hpp"
#include "Catalogue/DealerRecord.hpp"
#include "Catalogue/RVDealerDetailHeadVIewCtr.hpp"
#include "Platform/kit/ImageLoader.hpp"
#include "Platform/ui/Font.hpp"
#include "Platform/ui/Image.hpp"
#include "Platform/ui/NavigationController.hpp"
#include "Platform/ui/Screen.hpp"
#include "Widgets/AlertUtils.hpp"
#include "Widgets/RVDealerDetailContact.hpp"
#include "Widgets/ScreenReply.hpp"
#include "Widgets/UIButton+WQFramework.hpp"
#include "Widgets/UIColor+WQFramework.hpp"
#include "Widgets/UILabel+WQFramework.hpp"
#include "Widgets/UIUtils.hpp"
#include "Widgets/UIView+Position.hpp"
#include "Widgets/WQWebBrowser.hpp"

#include <utility>

namespace {

// Compared as text with the cursor of each reply. loadMoreData produces the same text while no
// rows are loaded, so such a reply also counts as a first page.
constexpr const char* kDealerNewsFirstPage = "0";
// The status and navigation bars above the page and the contact button below the list.
constexpr double kDealerDetailChrome = 44 + 20 + 40;

// A news row of the community's; a plain row stands in while its opener is unset.
std::shared_ptr<ui::TableViewCell> dealerDetailNewsCell(const std::string& identifier) {
  if (auto cell = openers().newsRowCell()) { return cell; }
  return ui::TableViewCell::create(ui::TableViewCellStyle::defaultStyle, identifier);
}

}  // namespace

std::shared_ptr<RVDealerDetailCtr> RVDealerDetailCtr::create() {
  // The contact sheet takes the screen's shared pointer, which does not exist inside the
  // constructor, so contact_ is filled here.
  auto screen = std::shared_ptr<RVDealerDetailCtr>(new RVDealerDetailCtr());
  // The shop's sheet shows black titles.
  screen->contact_ = RVDealerDetailContact::create(screen, {ui::Color::black(), 0});
  return screen;
}

void RVDealerDetailCtr::viewDidLoad() {
  BaseController::viewDidLoad();
  // The views must exist before any request starts, since the replies write to them without null
  // checks.
  UIInit();
  dataInit();
  // The weak capture lets a page closed within the delay be destroyed; the task then finds no
  // screen and sends nothing.
  base::RunLoop::main().postDelayed(kFirstNewsDelaySeconds, [self = base::weakSelf(this)] {
    if (auto screen = self.lock()) { screen->loadData(); }
  });
}

void RVDealerDetailCtr::UIInit() {
  auto self = base::weakSelf(this);
  auto strong = self.lock();
  const ui::Rect screen = ui::Screen::mainScreen()->bounds();
  const double width = screen.width();
  setTitle("商铺详情");

  // The chrome adds up to 104 points: on a screen 568 high the list covers 0 to 464 and the
  // contact button 464 to 504.
  tableView_ = ui::TableView::create(ui::Rect(0, 0, width, screen.height() - kDealerDetailChrome));
  tableView_->setDataSource(self);
  tableView_->setDelegate(self);
  tableView_->setRowHeight(kRowHeight);
  tableView_->setBackgroundColor(WQFramework::themeBgColor());
  view()->addSubview(tableView_);

  // The height is the sum of the parts stacked below: 360 for the shop header, 32 for a caption,
  // 100 for the brand and 32 for the news caption. Changing one part means moving the fixed
  // offsets after it.
  auto header = ui::View::create(ui::Rect(0, 0, width, 524));
  // Only the controller's view joins the page; ctr_ keeps the controller itself, through which
  // applyDealer fills the header.
  ctr_ = RVDealerDetailHeadVIewCtr::create();
  ctr_->view()->setFrame(ui::Rect(0, 0, width, RVDealerDetailHeadVIewCtr::kHeight));
  header->addSubview(ctr_->view());
  const ui::Font font = ui::Font::system(13);
  const ui::Color dark = WQFramework::themeTxtDarkColor();
  header->addSubview(
      WQFramework::createWithFrame(ui::Rect(0, 360, width, 32), "   代理品牌", dark, font, ui::TextAlignment::left));
  auto brandView = ui::View::create(ui::Rect(0, 392, width, 100));
  brandView->setBackgroundColor(ui::Color::white());
  brandImg_ = ui::ImageView::create(ui::Rect(0, 0, 65, 65));
  Position::addSubViewToHorizontalCenter(*brandView, brandImg_);
  brandLabel_ = WQFramework::createWithFrame(ui::Rect(0, 65, width, 35), "", dark, font, ui::TextAlignment::center);
  brandView->addSubview(brandLabel_);
  header->addSubview(brandView);
  header->addSubview(
      WQFramework::createWithFrame(ui::Rect(0, 492, width, 32), "   活动资讯", dark, font, ui::TextAlignment::left));
  tableView_->setTableHeaderView(header);

  talkButton_ =
      WQFramework::createWithSystemTheme(ui::Rect(0, screen.height() - kDealerDetailChrome, width, 40), "马上联系",
                                         ui::makeTargetAction(strong, "clickTalk", &RVDealerDetailCtr::clickTalk));
  view()->addSubview(talkButton_);

  // cellForRowAtIndexPath dequeues with this same identifier, so the two must stay equal.
  tableView_->registerCellFactory(NewsRowCell::kIdentifier, dealerDetailNewsCell);
  pullToLoadMore_ = PullToLoadMore::create(tableView_);
  pullToLoadMore_->setDelegate(self);
  tableView_->addSubview(pullToLoadMore_);

  startid_ = kDealerNewsFirstPage;
  dataArr_ = base::Value::array();
}

void RVDealerDetailCtr::dataInit() {
  AlertUtils::showLoadingWithMessage("加载中", view());
  auto [onReply, onFailure] = replyTo(this, &RVDealerDetailCtr::applyDealer);
  ComData::shareInstance()->getSellerDetailWithSellerId(distributorid_, "0", std::to_string(reqType_), onReply,
                                                        onFailure);
}

void RVDealerDetailCtr::applyDealer(const base::Value& reply) {
  AlertUtils::hideToastInView(view());
  // The raw record is kept for the dataDic() accessor; the views below use the parsed
  // DealerRecord.
  dataDic_ = reply["data"];
  const DealerRecord dealer = DealerRecord::from(dataDic_);
  // clickTalk passes on only the distributor id, so the chat name and the person in charge reach
  // the sheet through this call alone.
  contact_->setDealer(dealer.chatName, dealer.chief);
  ctr_->setData(dealer);
  brandLabel_->setText(dealer.brandName);
  ui::ImageLoader::loadImage(brandImg_, dealer.brandUrl, ui::Image::named("defaultAvator"));
}

void RVDealerDetailCtr::loadData() {
  startid_ = kDealerNewsFirstPage;
  refreshData();
}

// Repeats the request at whatever position startid_ holds; rewinding to the first page is done by
// loadData.
void RVDealerDetailCtr::refreshData() {
  getData();
}

void RVDealerDetailCtr::loadMoreData() {
  // The row count serves as the next position: 10 loaded rows ask from "10", and 17 rows from
  // "17".
  startid_ = std::to_string(dataArr_.size());
  getData();
}

void RVDealerDetailCtr::getData() {
  AlertUtils::showLoadingWithMessage("请稍侯", view());
  // startid_ may change while the request is under way, so the reply travels with its own copy of
  // the position it was asked for.
  const std::string cursor = startid_;
  auto [onReply, onFailure] = replyTo(
      this, [cursor](RVDealerDetailCtr& screen, const base::Value& reply) { screen.applyNews(cursor, reply); },
      &RVDealerDetailCtr::newsFailed);
  ComData::shareInstance()->getSellerInfoActivityWithDisId(distributorid_, cursor, kPageSize, onReply, onFailure);
}

// Rows already loaded stay. The next pull derives its position from their unchanged count and so
// asks for the same page again.
void RVDealerDetailCtr::newsFailed(const std::string& message) {
  AlertUtils::showToastWithMessage(message, view());
  pullToLoadMore_->finishedLoading();
}

void RVDealerDetailCtr::applyNews(const std::string& cursor, const base::Value& reply) {
  AlertUtils::hideToastInView(view());
  const base::Value rows = reply["data"];
  // A null, empty or non-array "data" counts as no rows.
  const bool empty = rows.isEmptyData() || !rows.isArray();
  if (cursor == kDealerNewsFirstPage) {
    // A first page replaces the list even when it is empty, which clears old rows without a
    // message.
    dataArr_ = empty ? base::Value::array() : base::Value(rows.items());
    tableView_->reloadData();
  } else if (!empty) {
    for (const auto& row : rows.items()) { dataArr_.append(row); }
    tableView_->reloadData();
  } else {
    // Only a later page without rows gets here; the list has not changed, so no reload is needed.
    AlertUtils::showToastWithMessage("没有数据", view());
  }
  // Reached on each of the three paths, because the pull view must leave its loading state
  // whatever the reply held.
  pullToLoadMore_->finishedLoading();
}

void RVDealerDetailCtr::clickTalk() {
  contact_->clickTalk(distributorid_);
}

// The table's row count comes straight from dataArr_, so a change to that array must be followed
// by reloadData().
int RVDealerDetailCtr::numberOfRowsInSection(ui::TableView&, int) {
  return static_cast<int>(dataArr_.size());
}

std::shared_ptr<ui::TableViewCell> RVDealerDetailCtr::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                            const ui::IndexPath& indexPath) {
  auto cell = tableView.dequeueReusableCellWithIdentifier(NewsRowCell::kIdentifier, indexPath);
  if (auto row = std::dynamic_pointer_cast<NewsRowCell>(cell)) {
    row->setData(dataArr_.at(static_cast<size_t>(indexPath.row)));
  }
  return cell;
}

void RVDealerDetailCtr::didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) {
  // Done before the link check, so that a row without a page does not stay highlighted.
  tableView.deselectRowAtIndexPath(indexPath, /*animated=*/true);
  const base::Value link = DealerNewsRecord::from(dataArr_.at(static_cast<size_t>(indexPath.row))).link;
  if (link.isEmptyData()) { return; }  // no page to open
  auto browser = WQWebBrowser::create(base::Value::dictionary({{"weburl", link}, {"needShare", true}}));
  browser->setHidesBottomBarWhenPushed(true);
  if (auto nav = UIUtils::currentNavCtr()) { nav->pushViewController(browser, /*animated=*/true); }
}

void RVDealerDetailCtr::PullToLoadMoreViewShouldRefresh(PullToLoadMore&) {
  loadMoreData();
}
