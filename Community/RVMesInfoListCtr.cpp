/*
 * Lists news rows fetched in pages and narrowed by a keyword, a need and a brand. The first
 * showing, both pulls, typing and the filter all end in getData, which sends startid_, keyword_,
 * reqType_ and brandId_ as they stand at that moment, so a caller sets them first. The reply goes
 * to applyPage, which fills dataArr_ and reloads the table; the table callbacks take their rows
 * from there. A failure goes to pageFailed and leaves the rows alone. The views are made in
 * UIInitWithFrame, not in viewDidLoad, so several methods check their view members for null.
 */
#include "Community/RVMesInfoListCtr.hpp"

#include "AppCore/AppUtils.hpp"
#include "AppCore/ComData.hpp"
#include "AppCore/HttpManager.hpp"
#include "AppCore/Openers.hpp"
#include "Community/RVMesInfoCell.hpp"
#include "Platform/base/NotificationCenter.hpp"
#include "Platform/base/RunLoop.hpp"
#include "Platform/base/Strings.hpp"
#include "Platform/ui/Button.hpp"
#include "Platform/ui/Font.hpp"
#include "Platform/ui/Image.hpp"
#include "Platform/ui/ImageView.hpp"
#include "Platform/ui/Keyboard.hpp"
#include "Platform/ui/NavigationController.hpp"
#include "Platform/ui/Screen.hpp"
#include "Platform/ui/TapGestureRecognizer.hpp"
#include "Widgets/AlertUtils.hpp"
#include "Widgets/ScreenReply.hpp"
#include "Widgets/SearchField.hpp"
#include "Widgets/UIColor+WQFramework.hpp"
#include "Widgets/UIUtils.hpp"
#include "Widgets/UIView+Position.hpp"
#include "Widgets/WQWebBrowser.hpp"

#include <utility>

namespace {

constexpr const char* kMesInfoLoading = "请稍侯";  // spelt as the app always showed it
constexpr const char* kMesInfoDetailPath = "/commons/message/ActivityDetail.quenx?activityid=";

// A null screen, or no current navigation controller, makes this do nothing, so callers pass an
// opener's result on unchecked. The bottom-bar flag is set first because the push reads it.
void mesInfoPush(const std::shared_ptr<ui::ViewController>& screen) {
  if (!screen) { return; }
  screen->setHidesBottomBarWhenPushed(true);
  if (auto nav = UIUtils::currentNavCtr()) { nav->pushViewController(screen, /*animated=*/true); }
}

}  // namespace

// The constructor is protected, so std::make_shared cannot reach it. The page has to be owned by a
// shared_ptr, because textFieldChange and clickFilter call shared_from_this.
std::shared_ptr<RVMesInfoListCtr> RVMesInfoListCtr::initWithReqType(unsigned long need, std::string brandId) {
  return std::shared_ptr<RVMesInfoListCtr>(new RVMesInfoListCtr(need, std::move(brandId)));
}

RVMesInfoListCtr::RVMesInfoListCtr(unsigned long need, std::string brandId)
    : reqType_(need), brandId_(std::move(brandId)) {}

void RVMesInfoListCtr::viewDidLoad() {
  BaseController::viewDidLoad();
  startid_ = "0";
  keyword_.clear();
}

void RVMesInfoListCtr::UIInitWithFrame(const ui::Rect& frame) {
  const double screenWidth = ui::Screen::mainScreen()->bounds().width();
  auto self = base::weakSelf(this).lock();
  auto header = ui::View::create(ui::Rect(0, 0, screenWidth, kHeaderHeight));
  header->setBackgroundColor(ui::Color::fromRGB(235, 236, 237));
  view()->addSubview(header);

  // In a 320-point frame the field is 320 - 83 = 237 wide and ends at x 247, which puts the
  // dividing line at 247 + 7 = 254.
  searchTF_ = SearchField::create(ui::Rect(10, 6, frame.width() - 83, 30), "以下是全部品牌资讯,搜索关键词找资讯", 12);
  searchTF_->setDelegate(
      std::static_pointer_cast<ui::TextFieldDelegate>(std::static_pointer_cast<BaseController>(self)));
  header->addSubview(searchTF_);

  auto line = ui::View::create(ui::Rect(searchTF_->frame().maxX() + 7, 6, 1, 30));
  line->setBackgroundColor(ui::Color::fromRGB(212, 212, 212));
  header->addSubview(line);

  filterButton_ = ui::Button::create(ui::Rect(screenWidth - 70, 10, 70, 20));
  filterButton_->setImage(ui::Image::named("filter_ic"));
  filterButton_->setTitle("筛选");
  filterButton_->setTitleColor(ui::Color::fromRGB(124, 124, 124));
  filterButton_->titleLabel()->setFont(ui::Font::system(13));
  filterButton_->setTitleEdgeInsets(ui::EdgeInsets{0, 8, 0, 0});
  filterButton_->addTarget(std::static_pointer_cast<RVMesInfoListCtr>(self), "clickFilter",
                           &RVMesInfoListCtr::clickFilter, ui::ControlEvent::kTouchUpInside);
  header->addSubview(filterButton_);

  // The table takes what the header leaves: in a frame 400 high it starts at y 40 and is 360 high.
  tableView_ = ui::TableView::create(ui::Rect(0, kHeaderHeight, frame.width(), frame.height() - kHeaderHeight));
  tableView_->setDataSource(
      std::static_pointer_cast<ui::TableViewDataSource>(std::static_pointer_cast<RVMesInfoListCtr>(self)));
  tableView_->setDelegate(
      std::static_pointer_cast<ui::TableViewDelegate>(std::static_pointer_cast<RVMesInfoListCtr>(self)));
  tableView_->setBackgroundColor(WQFramework::themeBgColor());
  tableView_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::none);
  AppUtils::setExtraCellLineHidden(tableView_);
  tableView_->registerCellFactory(RVMesInfoCell::kIdentifier, [](const std::string& identifier) {
    return RVMesInfoCell::create(ui::TableViewCellStyle::defaultStyle, identifier);
  });
  view()->addSubview(tableView_);

  auto page = std::static_pointer_cast<RVMesInfoListCtr>(self);
  // Both loaders are built on tableView_, so the table must exist by now. Their delegate calls
  // come back as PullToLoadMoreViewShouldRefresh (next page) and pullToRefreshViewShouldRefresh
  // (first page).
  pullToLoadMore_ = PullToLoadMore::create(tableView_);
  pullToLoadMore_->setDelegate(std::static_pointer_cast<PullToLoadMoreViewDelegate>(page));
  tableView_->addSubview(pullToLoadMore_);
  pullToRefresh_ = PullToRefreshView::create(tableView_);
  pullToRefresh_->setDelegate(std::static_pointer_cast<PullToRefreshViewDelegate>(page));
  tableView_->addSubview(pullToRefresh_);

  dataArr_ = base::Value::array();
  auto& center = base::NotificationCenter::defaultCenter();
  // The observers capture the page weakly; with a strong capture the subscriptions in
  // observations_ could keep their own page alive.
  std::weak_ptr<RVMesInfoListCtr> weak = page;
  observations_.push_back(center.addObserverForName(
      std::string(ui::TextField::kTextDidChangeNotification),
      [weak](const base::Notification&) {
        if (auto s = weak.lock()) { s->textFieldChange(); }
      },
      searchTF_));
  observations_.push_back(
      center.addObserverForName(std::string(ui::Keyboard::kDidShowNotification), [weak](const base::Notification&) {
        if (auto s = weak.lock()) { s->keyboardDidShow(); }
      }));
  observations_.push_back(
      center.addObserverForName(std::string(ui::Keyboard::kWillHideNotification), [weak](const base::Notification&) {
        if (auto s = weak.lock()) { s->keyboardDidHide(); }
      }));
}

// isHaveLoad_ is set once the request is sent, whatever the reply. After a failed first load a
// later showing does not ask again; a pull, typing or a filter choice does.
void RVMesInfoListCtr::subReloadData() {
  if (isHaveLoad_) { return; }
  loadData();
  isHaveLoad_ = true;
}

// Keeps the keyword and the filter. The old rows are not cleared here: they stay on screen until
// applyPage gets the reply. A pull down comes here directly, so isHaveLoad_ does not hold it back.
void RVMesInfoListCtr::loadData() {
  startid_ = "0";
  refreshData();
}

void RVMesInfoListCtr::refreshData() {
  getData();
}

// The cursor is the number of rows held: 10 rows ask from "10", 24 rows from "24". With no rows it
// is "0", which applyPage takes as a first page.
void RVMesInfoListCtr::loadMoreData() {
  startid_ = std::to_string(dataArr_.size());
  getData();
}

void RVMesInfoListCtr::getData() {
  AlertUtils::showLoadingWithMessage(kMesInfoLoading, view());
  // The reply is applied to the rows as they are then; "startid" says whether it is a
  // first page (several requests may be in flight, one per keystroke).
  const std::string cursor = startid_;
  auto [onReply, onFailure] = replyTo(
      this, [cursor](RVMesInfoListCtr& screen, const base::Value& reply) { screen.applyPage(cursor, reply); },
      &RVMesInfoListCtr::pageFailed);
  ComData::shareInstance()->getActivityInfoWithstartId(cursor, kPageSize, static_cast<int>(reqType_), brandId_,
                                                       keyword_, onReply, onFailure);
}

// A reply to cursor "0" replaces the rows, any other is appended: 10 rows held and 10 received for
// "10" make 20, and the next pull up asks from "20".
void RVMesInfoListCtr::applyPage(const std::string& cursor, const base::Value& reply) {
  if (cursor == "0") { dataArr_ = base::Value::array(); }
  const base::Value rows = reply["data"];
  for (const auto& row : rows.items()) { dataArr_.append(row); }
  // The rows must be complete before the reload, since the table then reads dataArr_ for its count
  // and cells.
  if (tableView_) { tableView_->reloadData(); }
  finishLoaders();
  AlertUtils::hideToastInView(view());
}

// dataArr_ is untouched, so the next pull up works out the same cursor again and retries the same
// page.
void RVMesInfoListCtr::pageFailed(const std::string& message) {
  AlertUtils::showToastWithMessage(message, view());
  finishLoaders();
}

// A reply does not tell which gesture, if any, began its request, so both loaders are told to end.
void RVMesInfoListCtr::finishLoaders() {
  if (pullToRefresh_) { pullToRefresh_->finishedLoading(); }
  if (pullToLoadMore_) { pullToLoadMore_->finishedLoading(); }
}

// The keyword is stored at once but read only when the delayed getData runs. Typing "a" and 0.2 s
// later "ab" sends two requests, at 0.5 s and 0.7 s, and both carry "ab".
void RVMesInfoListCtr::textFieldChange() {
  keyword_ = base::trimWhitespaceAndNewlines(searchTF_ ? searchTF_->text() : std::string());
  // Another keyword lists from its own first page: appended to pages of the old one the
  // rows would mix both searches.
  startid_ = "0";
  // Every change asks on its own; none is cancelled.
  base::RunLoop::main().postDelayed(
      kSearchDelaySeconds,
      [weak = std::weak_ptr<RVMesInfoListCtr>(std::static_pointer_cast<RVMesInfoListCtr>(shared_from_this()))] {
        if (auto self = weak.lock()) { self->getData(); }
      });
}

// The picker starts from the present need and brand. Its callback asks at once, without the typing
// delay, and keeps the keyword. The page is captured weakly, as it may be gone when a choice is
// made.
void RVMesInfoListCtr::clickFilter() {
  std::weak_ptr<RVMesInfoListCtr> weak = std::static_pointer_cast<RVMesInfoListCtr>(shared_from_this());
  mesInfoPush(openers().brandPicker(
      reqType_, brandId_, /*notAllBrand=*/false, [weak](unsigned long need, const base::Value& brand) {
        auto self = weak.lock();
        if (!self) { return; }
        self->reqType_ = need;
        self->startid_ = "0";  // a new filter lists from its first page, as a new keyword does
        // A choice without a "brandid" means any brand, which the request spells "0".
        self->brandId_ = brand["brandid"].isNil() ? std::string("0") : brand["brandid"].description();
        self->getData();
      }));
}

void RVMesInfoListCtr::clickBg() {
  view()->endEditing(/*force=*/true);
}

// A repeated notice while the keyboard is up returns early. A second recognizer would overwrite
// tapGesture_, and keyboardDidHide could then no longer remove the first.
void RVMesInfoListCtr::keyboardDidShow() {
  if (keyboardIsVisible()) { return; }
  BaseController::keyboardDidShow();
  tapGesture_ = ui::TapGestureRecognizer::create(std::static_pointer_cast<RVMesInfoListCtr>(shared_from_this()),
                                                 "clickBg", &RVMesInfoListCtr::clickBg);
  view()->addGestureRecognizer(tapGesture_);
}

// Undoes keyboardDidShow, so that taps reach the rows again without clickBg in between.
void RVMesInfoListCtr::keyboardDidHide() {
  if (!keyboardIsVisible()) { return; }
  BaseController::keyboardDidHide();
  if (tapGesture_) { view()->removeGestureRecognizer(tapGesture_); }
  tapGesture_ = nullptr;
}

// Empty overrides that do not call BaseController, so its own handling of the field does not run
// here.
void RVMesInfoListCtr::textFieldDidBeginEditing(ui::TextField& /*field*/) {}

void RVMesInfoListCtr::textFieldDidEndEditing(ui::TextField& /*field*/) {}

int RVMesInfoListCtr::numberOfRowsInSection(ui::TableView& /*tableView*/, int /*section*/) {
  return static_cast<int>(dataArr_.size());
}

std::shared_ptr<ui::TableViewCell> RVMesInfoListCtr::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                           const ui::IndexPath& indexPath) {
  // The cast gives null for no cell or a cell of another type; a new one is then made, so setData
  // has a cell to fill.
  auto cell =
      std::dynamic_pointer_cast<RVMesInfoCell>(tableView.dequeueReusableCellWithIdentifier(RVMesInfoCell::kIdentifier));
  if (!cell) { cell = RVMesInfoCell::create(ui::TableViewCellStyle::defaultStyle, RVMesInfoCell::kIdentifier); }
  cell->setData(dataArr_.at(static_cast<size_t>(indexPath.row)));
  return cell;
}

double RVMesInfoListCtr::heightForRowAtIndexPath(ui::TableView& /*tableView*/, const ui::IndexPath& /*indexPath*/) {
  return RVMesInfoCell::kRowHeight;
}

// An "activityid" of 42 opens the base address followed by the detail path ending in
// "activityid=42".
void RVMesInfoListCtr::didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) {
  tableView.deselectRowAtIndexPath(indexPath, /*animated=*/true);
  const base::Value row = dataArr_.at(static_cast<size_t>(indexPath.row));
  const std::string address =
      HttpManager::shareManager()->baseUrl() + kMesInfoDetailPath + row["activityid"].description();
  mesInfoPush(WQWebBrowser::create(base::Value::dictionary({{"weburl", address}, {"needShare", true}})));
}

void RVMesInfoListCtr::pullToRefreshViewShouldRefresh(PullToRefreshView& /*view*/) {
  loadData();
}

void RVMesInfoListCtr::PullToLoadMoreViewShouldRefresh(PullToLoadMore& /*view*/) {
  loadMoreData();
}
