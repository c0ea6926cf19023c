/*
 * Runs a searchable, filterable talk list that loads page by page. Every fetch goes through
 * getData, which sends the cursor, type, brand and keyword held in members, and a successful reply
 * returns through applyPage. A generation counter drops replies that a newer fetch has overtaken.
 * dataArr_ and rowHeights_ are parallel, one height for each record, and the table takes its
 * counts, cells and heights from them. UIInitWithFrame has to build the table before a reply can
 * be displayed.
 */
#include "Community/RVCarmateTalkCtr.hpp"

#include "AppCore/AppUtils.hpp"
#include "AppCore/ComData.hpp"
#include "AppCore/Openers.hpp"
#include "Community/RVCarmateTalkCell.hpp"
#include "Community/RVCarmateTalkDetailCtr.hpp"
#include "Platform/base/NotificationCenter.hpp"
#include "Platform/base/RunLoop.hpp"
#include "Platform/base/Strings.hpp"
#include "Platform/ui/Font.hpp"
#include "Platform/ui/Image.hpp"
#include "Platform/ui/ImageView.hpp"
#include "Platform/ui/Keyboard.hpp"
#include "Platform/ui/NavigationController.hpp"
#include "Platform/ui/Screen.hpp"
#include "Widgets/AlertUtils.hpp"
#include "Widgets/ScreenReply.hpp"
#include "Widgets/SearchField.hpp"
#include "Widgets/UIColor+WQFramework.hpp"
#include "Widgets/UIUtils.hpp"

#include <utility>

namespace {

// The cursor is the number of rows already held, so "0" asks from the start; applyPage also
// compares with it to choose between replacing and appending.
constexpr const char* kTalkListFirstPage = "0";

// The page's screens are pushed on the selected tab's stack; outside the tab bar (a
// screen of its own) on the page's own.
std::shared_ptr<ui::NavigationController> talkListNav(ui::ViewController& page) {
  if (auto nav = UIUtils::currentNavCtr()) { return nav; }
  return page.navigationController();
}

}  // namespace

std::shared_ptr<RVCarmateTalkCtr> RVCarmateTalkCtr::initWithReqType(unsigned long need, std::string brandId) {
  return std::shared_ptr<RVCarmateTalkCtr>(new RVCarmateTalkCtr(need, std::move(brandId)));
}

RVCarmateTalkCtr::RVCarmateTalkCtr(unsigned long need, std::string brandId)
    : reqType_(need), brandId_(std::move(brandId)) {}

// Only resets the query. The views wait for UIInitWithFrame and the first fetch for subReloadData.
void RVCarmateTalkCtr::viewDidLoad() {
  BaseController::viewDidLoad();
  startid_ = kTalkListFirstPage;
  keyword_.clear();
}

// Each call adds a new set of views and observers. The observers capture the page weakly, because
// the page keeps their tokens and a strong capture would form a cycle.
void RVCarmateTalkCtr::UIInitWithFrame(const ui::Rect& frame) {
  auto self = base::weakSelf(this);
  auto strong = self.lock();
  const double screenWidth = ui::Screen::mainScreen()->bounds().width();
  const double w = frame.width();
  const double h = frame.height();

  auto header = ui::View::create(ui::Rect(0, 0, screenWidth, kHeaderHeight));
  header->setBackgroundColor(ui::Color::fromRGB(235, 236, 237));
  view()->addSubview(header);

  searchTF_ = SearchField::create(ui::Rect(10, 6, w - 83, 30), "以下是全部品牌话题,搜索关键词找话题", 12);
  searchTF_->setDelegate(
      std::static_pointer_cast<ui::TextFieldDelegate>(std::static_pointer_cast<BaseController>(strong)));
  header->addSubview(searchTF_);

  auto line = ui::View::create(ui::Rect(searchTF_->frame().maxX() + 7, 6, 1, 30));
  line->setBackgroundColor(ui::Color::fromRGB(212, 212, 212));
  header->addSubview(line);

  filterBt_ = ui::Button::create(ui::Rect(screenWidth - 70, 10, 70, 20));
  filterBt_->setImage(ui::Image::named("filter_ic"));
  filterBt_->setTitle("筛选");
  filterBt_->titleLabel()->setFont(ui::Font::system(13));
  filterBt_->setTitleColor(ui::Color::fromRGB(124, 124, 124));
  filterBt_->setTitleEdgeInsets(ui::EdgeInsets{0, 8, 0, 0});
  filterBt_->addTarget(ui::makeTargetAction(strong, "clickFilter", &RVCarmateTalkCtr::clickFilter),
                       ui::ControlEvent::kTouchUpInside);
  header->addSubview(filterBt_);

  // Starts below the header and gives up the same height, so it ends at the bottom of the frame.
  tableView_ = ui::TableView::create(ui::Rect(0, kHeaderHeight, w, h - kHeaderHeight));
  tableView_->setDataSource(self);
  tableView_->setDelegate(self);
  tableView_->setSeparatorInset(ui::EdgeInsets{});
  tableView_->setBackgroundColor(WQFramework::themeBgColor());
  AppUtils::setExtraCellLineHidden(tableView_);
  view()->addSubview(tableView_);
  pullToLoadMore_ = PullToLoadMore::create(tableView_);
  pullToLoadMore_->setDelegate(self);
  tableView_->addSubview(pullToLoadMore_);
  pullToRefresh_ = PullToRefreshView::create(tableView_);
  pullToRefresh_->setDelegate(self);
  tableView_->addSubview(pullToRefresh_);

  dataArr_ = base::Value::array();
  auto& center = base::NotificationCenter::defaultCenter();
  // Passing searchTF_ as the sender limits this to the page's own field; typing in another field
  // does not start a search.
  textChange_ = center.addObserverForName(
      std::string(ui::TextField::kTextDidChangeNotification),
      [self](const base::Notification&) {
        if (auto page = self.lock()) { page->textFieldChange(); }
      },
      searchTF_);
  keyboardShow_ =
      center.addObserverForName(std::string(ui::Keyboard::kDidShowNotification), [self](const base::Notification&) {
        if (auto page = self.lock()) { page->keyboardDidShowOnPage(); }
      });
  keyboardHide_ =
      center.addObserverForName(std::string(ui::Keyboard::kWillHideNotification), [self](const base::Notification&) {
        if (auto page = self.lock()) { page->keyboardWillHideOnPage(); }
      });
  keyboardShown_ = false;
}

// Starts the first load once, however often it is called. The flag is set as soon as the request
// is out, and applyPage sets it too, so a list already filled by a search is not fetched again
// here. Later reloads go through reRequstData, a pull, the search or the filter.
void RVCarmateTalkCtr::subReloadData() {
  if (isHaveLoad_) { return; }
  loadData();
  isHaveLoad_ = true;
}

void RVCarmateTalkCtr::reRequstData() {
  loadData();
}

void RVCarmateTalkCtr::pullToRefreshViewShouldRefresh(PullToRefreshView& /*view*/) {
  loadData();
}

void RVCarmateTalkCtr::PullToLoadMoreViewShouldRefresh(PullToLoadMore& /*view*/) {
  loadMoreData();
}

// Only the cursor is reset: the old rows stay on display until applyPage has the reply that
// replaces them.
void RVCarmateTalkCtr::loadData() {
  startid_ = kTalkListFirstPage;
  getData();
}

void RVCarmateTalkCtr::loadMoreData() {
  // With 20 rows held the cursor becomes "20". With none it is "0", and the reply is then handled
  // as a first page.
  startid_ = std::to_string(dataArr_.size());
  getData();
}

void RVCarmateTalkCtr::getData() {
  AlertUtils::showLoadingWithMessage("请稍侯", view());
  // Copied because another load may change startid_ before the reply comes, and applyPage must
  // know which cursor this request was sent with.
  const std::string cursor = startid_;
  // If two fetches get 4 and 5, the counter stands at 5 when the reply to 4 arrives, and that
  // reply is dropped whichever order they come in.
  const std::uint64_t generation = ++fetchGeneration_;
  auto [onReply, onFailure] = replyTo(
      this,
      [cursor, generation](RVCarmateTalkCtr& page, const base::Value& reply) {
        page.applyPage(cursor, generation, reply);
      },
      [generation](RVCarmateTalkCtr& page, const std::string& message) {
        // An overtaken failure must not stop the loaders or show its message while the newer fetch
        // is still running.
        if (generation != page.fetchGeneration_) { return; }
        AlertUtils::showToastWithMessage(message, page.view());
        page.finishLoaders();
      });
  ComData::shareInstance()->getTopicInfoWithstartId(cursor, kPageSize, static_cast<int>(reqType_), brandId_, keyword_,
                                                    onReply, onFailure);
}

void RVCarmateTalkCtr::applyPage(const std::string& cursor, std::uint64_t generation, const base::Value& reply) {
  if (generation != fetchGeneration_) { return; }  // a newer fetch is on its way
  if (!tableView_) { return; }                     // asked before the container laid the page out
  const base::Value data = reply["data"];
  const bool hasRows = data.isArray() && data.size() > 0;
  if (cursor == kTalkListFirstPage) {
    // Cleared even when the reply has no rows, so a search without hits empties the list. Records
    // and heights go together to stay parallel.
    dataArr_ = base::Value::array();
    rowHeights_.clear();
    if (hasRows) { appendRows(data); }
    tableView_->reloadData();
  } else if (hasRows) {
    // Taken before appending, so the index paths cover just the new rows: 20 held and 10 arriving
    // gives rows 20 to 29. The data must already have grown when the table is told of the
    // insertion.
    const int first = static_cast<int>(dataArr_.size());
    appendRows(data);
    std::vector<ui::IndexPath> added;
    for (int row = first; row < static_cast<int>(dataArr_.size()); ++row) {
      added.push_back(ui::IndexPath::forRow(row, 0));
    }
    tableView_->insertRowsAtIndexPaths(added, ui::TableViewRowAnimation::none);
  }
  isHaveLoad_ = true;
  finishLoaders();
  // Hides the loading message before the "no data" toast may appear; the other way round, that
  // toast would be removed at once. An empty first page shows no toast.
  AlertUtils::hideToastInView(view());
  if (cursor != kTalkListFirstPage && !hasRows) { AlertUtils::showToastWithMessage("没有数据", view()); }
}

void RVCarmateTalkCtr::appendRows(const base::Value& data) {
  for (const auto& row : data.items()) {
    // The deep copy keeps the list's records independent of the reply they came in.
    dataArr_.append(row.deepCopy());
    // Measured once on arrival, so heightForRowAtIndexPath is a plain lookup while the user
    // scrolls.
    rowHeights_.push_back(measure(dataArr_.at(dataArr_.size() - 1)));
  }
}

double RVCarmateTalkCtr::measure(const base::Value& record) {
  ++rowsMeasured_;
  return RVCarmateTalkCell::heightForRecord(record);
}

// Either loader may be null, since a fetch can fail before UIInitWithFrame has created them.
void RVCarmateTalkCtr::finishLoaders() {
  if (pullToLoadMore_) { pullToLoadMore_->finishedLoading(); }
  if (pullToRefresh_) { pullToRefresh_->finishedLoading(); }
}

// The keyword is stored at once, while the load waits for the delay. Each change posts its own
// load and cancels none: three quick letters give three loads, all reading keyword_ as it stands
// when they run, and the generation check lets only the newest reply through.
void RVCarmateTalkCtr::textFieldChange() {
  keyword_ = base::trimWhitespaceAndNewlines(searchTF_->text());
  base::RunLoop::main().postDelayed(kSearchDelaySeconds, [self = base::weakSelf(this)] {
    if (auto page = self.lock()) { page->loadData(); }
  });
}

void RVCarmateTalkCtr::textFieldDidBeginEditing(ui::TextField& /*field*/) {}

void RVCarmateTalkCtr::textFieldDidEndEditing(ui::TextField& /*field*/) {}

void RVCarmateTalkCtr::clickFilter() {
  auto self = base::weakSelf(this);
  auto chooser = openers().brandPicker(
      reqType_, brandId_, /*notAllBrand=*/false, [self](unsigned long need, const base::Value& brand) {
        auto page = self.lock();
        if (!page) { return; }
        page->reqType_ = need;
        // A choice that carries no brandid is stored as "0". Type and brand are both set before
        // loadData, because getData reads them from the members.
        page->brandId_ = brand["brandid"].isNil() ? "0" : brand["brandid"].description();
        page->loadData();
      });
  auto nav = talkListNav(*this);
  // Without a picker or a navigation stack to push it on, the tap has no effect and the current
  // filter stays.
  if (!chooser || !nav) { return; }
  chooser->setHidesBottomBarWhenPushed(true);
  nav->pushViewController(chooser, /*animated=*/true);
}

void RVCarmateTalkCtr::keyboardDidShowOnPage() {
  // The show notification can come again while the keyboard is up; the flag keeps a second
  // recognizer from being added.
  if (keyboardShown_) { return; }
  keyboardShown_ = true;
  // Lives only while the keyboard is up, so a tap on the page closes it.
  tapGesture_ = ui::TapGestureRecognizer::create(base::weakSelf(this).lock(), "clickBg", &RVCarmateTalkCtr::clickBg);
  view()->addGestureRecognizer(tapGesture_);
}

void RVCarmateTalkCtr::keyboardWillHideOnPage() {
  if (!keyboardShown_) { return; }
  keyboardShown_ = false;
  if (tapGesture_) { view()->removeGestureRecognizer(tapGesture_); }
  tapGesture_.reset();
}

void RVCarmateTalkCtr::clickBg() {
  // Ending the edit hides the keyboard, and the hide notification then removes the recognizer in
  // keyboardWillHideOnPage.
  view()->endEditing(true);
}

int RVCarmateTalkCtr::numberOfRowsInSection(ui::TableView& /*tableView*/, int /*section*/) {
  return static_cast<int>(dataArr_.size());
}

std::shared_ptr<ui::TableViewCell> RVCarmateTalkCtr::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                           const ui::IndexPath& indexPath) {
  auto cell = std::dynamic_pointer_cast<RVCarmateTalkCell>(
      tableView.dequeueReusableCellWithIdentifier(RVCarmateTalkCell::kIdentifier));
  // The cast gives null when no cell is waiting for reuse. The new cell takes kIdentifier by
  // default, the same name the lookup above uses, so it can be found again later.
  if (!cell) { cell = RVCarmateTalkCell::create(); }
  ++cellsFilled_;
  cell->setData(dataArr_.at(static_cast<size_t>(indexPath.row)));
  return cell;
}

double RVCarmateTalkCtr::heightForRowAtIndexPath(ui::TableView& /*tableView*/, const ui::IndexPath& indexPath) {
  const auto row = static_cast<size_t>(indexPath.row);
  // A row without a stored height gets 0 instead of a read past the end.
  return row < rowHeights_.size() ? rowHeights_[row] : 0;
}

void RVCarmateTalkCtr::didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) {
  tableView.deselectRowAtIndexPath(indexPath, /*animated=*/true);
  const size_t index = static_cast<size_t>(indexPath.row);
  auto detail = RVCarmateTalkDetailCtr::initWithInfo(dataArr_.at(index));
  // The block remembers the row's position at the time of the tap and holds the page weakly;
  // replaceRow checks that the position still exists when the detail hands back its record.
  detail->setBackBlock([self = base::weakSelf(this), index](const base::Value& record) {
    if (auto page = self.lock()) { page->replaceRow(index, record); }
  });
  auto nav = talkListNav(*this);
  if (!nav) { return; }
  detail->setHidesBottomBarWhenPushed(true);
  nav->pushViewController(detail, /*animated=*/true);
}

void RVCarmateTalkCtr::replaceRow(size_t index, const base::Value& record) {
  // The list may have been reloaded shorter while the detail was open.
  if (index >= dataArr_.size()) { return; }
  dataArr_.mutableItems()[index] = record;
  // The returned record may need a different height, so it is measured before the reload makes the
  // table ask for it.
  rowHeights_[index] = measure(record);
  tableView_->beginUpdates();
  tableView_->reloadRowsAtIndexPaths({ui::IndexPath::forRow(static_cast<int>(index), 0)},
                                     ui::TableViewRowAnimation::none);
  tableView_->endUpdates();
}
