/*
 * Loads the city lists from the server, groups the full list by initial and serves both the main
 * table and the search results table from one set of callbacks. The reply fills the hot cities,
 * the grouped sections and their titles together, and the main table is then reloaded. In the main
 * table section 0 is the hot block, so section n shows entry n - 1 of the grouped data but entry n
 * of the titles. Taps on rows and on hot buttons meet in one picking step, which either asks for
 * confirmation and binds the city or calls the block and pops the screen.
 */
#include "Catalogue/RVCityListCtr.hpp"

#include "AppCore/AppDelegate.hpp"
#include "AppCore/AppUtils.hpp"
#include "AppCore/ComData.hpp"
#include "AppCore/SessionStore.hpp"
#include "Catalogue/PickerRecords.hpp"
#include "Platform/kit/PopupAlert.hpp"
#include "Platform/ui/Action.hpp"
#include "Platform/ui/Application.hpp"
#include "Platform/ui/Button.hpp"
#include "Platform/ui/Color.hpp"
#include "Platform/ui/Font.hpp"
#include "Platform/ui/Label.hpp"
#include "Platform/ui/NavigationController.hpp"
#include "Platform/ui/Screen.hpp"
#include "Platform/ui/TableViewCell.hpp"
#include "Widgets/AlertUtils.hpp"
#include "Widgets/ScreenReply.hpp"
#include "Widgets/UIColor+WQFramework.hpp"
#include "Widgets/WQImageUtils.hpp"

#include <algorithm>
#include <cctype>

namespace {

// Heads both the letter index and the section titles, and sectionForSectionIndexTitle() compares
// against it, so the places that use it must keep the same text.
constexpr const char* kCityHotTitle = "热门";
// City rows and the hot block have separate identifiers, so a reused city row never arrives
// carrying the hot block's buttons.
constexpr const char* kCityRowIdentifier = "citySelectCell";
constexpr const char* kCityHotIdentifier = "hotCityCell";
const ui::Color kCityPanelColor = ui::Color::fromRGB(240, 240, 240);

double cityListScreenWidth() {
  return ui::Screen::mainScreen()->bounds().width();
}

// The text a label shows for a value: "" for a missing or null one.
std::string cityListShown(const base::Value& value) {
  return value.isNil() ? std::string() : value.description();
}

// "data"[index] when it is a list, else an empty list.
base::Value cityListPart(const base::Value& data, size_t index) {
  if (!data.isArray() || data.size() <= index) { return base::Value::array(); }
  base::Value part = data.at(index);
  return part.isArray() ? part : base::Value::array();
}

}  // namespace

std::shared_ptr<RVCityListCtr> RVCityListCtr::create(std::int64_t selectType, base::Value cityName) {
  return std::shared_ptr<RVCityListCtr>(new RVCityListCtr(selectType, std::move(cityName)));
}

RVCityListCtr::RVCityListCtr(std::int64_t selectType, base::Value cityName)
    : selectType_(selectType), nowCity_(std::move(cityName)) {}

std::optional<std::string> RVCityListCtr::sortKeyForName(const base::Value& name) {
  std::optional<std::string> pinyin = AppUtils::getNamePinYingWithName(name);
  // An empty result counts as no key, so handleArray() can read the first character of any key it
  // gets.
  if (!pinyin || pinyin->empty()) { return std::nullopt; }
  std::string key = *pinyin;
  for (char& c : key) { c = static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }
  // The replacement is as long as the match, so the search resumes 5 characters on. "ZHANGSHA"
  // becomes "CHANGSHA" and is filed under C, and so is any other name whose pinyin starts with
  // "ZHANG".
  for (size_t at = key.find("ZHANG"); at != std::string::npos; at = key.find("ZHANG", at + 5)) {
    key.replace(at, 5, "CHANG");
  }
  return key;
}

void RVCityListCtr::viewDidLoad() {
  BaseController::viewDidLoad();
  // The table and search bar must exist before loading starts, because applyCities() reloads the
  // table.
  UIInit();
  loadData();
}

void RVCityListCtr::viewDidDisappear(bool animated) {
  BaseController::viewDidDisappear(animated);
  // A reply that arrives after the screen has gone is then dropped by applyCities(). Only
  // loadData() sets the flag again.
  needHandle_ = false;
}

void RVCityListCtr::UIInit() {
  setTitle("城市列表");
  const ui::Rect screen = ui::Screen::mainScreen()->bounds();
  auto self = base::weakSelf(this).lock();
  tableView_ = ui::TableView::create(ui::Rect(0, 0, screen.width(), screen.height()), ui::TableViewStyle::plain);
  tableView_->setAutoresizingMask(ui::Autoresizing::kFlexibleWidth | ui::Autoresizing::kFlexibleHeight);
  tableView_->setBackgroundColor(WQFramework::themeBgColor());
  tableView_->setDataSource(self);
  tableView_->setDelegate(self);
  tableView_->setSectionIndexColor(ui::Color::fromRGB(33, 135, 247));
  tableView_->setSectionIndexBackgroundColor(kCityPanelColor);
  tableView_->setSeparatorInset(ui::EdgeInsets{});
  view()->addSubview(tableView_);

  // Clear of the letter index down the right edge, which would cover the field's end.
  searchBar_ = ui::SearchBar::create(ui::Rect(0, 0, screen.width() - ui::TableView::kSectionIndexWidth, 44));
  searchBar_->setBackgroundImage(WQImageUtils::imageWithColor(ui::Color::clear()));
  searchBar_->setBackgroundColor(ui::Color::clear());
  if (auto theme = themeColor()) { searchBar_->setTintColor(*theme); }
  searchBar_->setPlaceholder("输入搜索城市名");
  searchBar_->setReturnKeyType(ui::ReturnKeyType::done);
  searchBar_->setDelegate(self);
  searchDisController_ = ui::SearchDisplayController::create(searchBar_, self);
  searchDisController_->setDelegate(self);
  // The results table calls back into this same object, which is why the table callbacks first ask
  // isResults().
  searchDisController_->setSearchResultsDataSource(self);
  searchDisController_->setSearchResultsDelegate(self);

  // The wrapper spans the full width in the panel colour, while the search bar inside it is
  // transparent and stops short of the letter index.
  auto header = ui::View::create(ui::Rect(0, 0, screen.width(), 44));
  header->setBackgroundColor(kCityPanelColor);
  header->addSubview(searchBar_);
  tableView_->setTableHeaderView(header);
}

void RVCityListCtr::loadData() {
  needHandle_ = true;
  dataArr_ = base::Value::array();
  resultDataArr_ = base::Value::array();
  hotCityDataArr_ = base::Value::array();
  headTitle_.clear();
  // The index is fixed at 28 entries: the hot title, A to Z and "#". It lists letters without
  // cities too, unlike headTitle_, which holds only the sections that exist.
  nameIndex_ = {kCityHotTitle};
  for (char c = 'A'; c <= 'Z'; ++c) { nameIndex_.emplace_back(1, c); }
  nameIndex_.emplace_back("#");
  AlertUtils::showLoadingWithMessage("加载数据", view());
  auto [onReply, onFailure] = replyTo(this, &RVCityListCtr::applyCities);
  ComData::shareInstance()->getCityListWithSuccess(onReply, onFailure);
}

void RVCityListCtr::applyCities(const base::Value& reply) {
  // The loading message goes first, so it is removed even when the reply itself is ignored.
  AlertUtils::hideToastInView(view());
  if (!needHandle_) { return; }
  const base::Value data = reply["data"];
  // The reply's "data" holds the hot cities at 0 and all cities at 1. handleArray() also rewrites
  // headTitle_, so titles and sections change together before the reload.
  dataArr_ = handleArray(cityListPart(data, 1));
  hotCityDataArr_ = cityListPart(data, 0);
  tableView_->reloadData();
}

base::Value RVCityListCtr::handleArray(const base::Value& cities) {
  std::vector<std::pair<std::string, base::Value>> keyed;
  for (const base::Value& city : cities.items()) {
    if (!city.isDictionary()) { continue; }
    // Entries that are not dictionaries, or whose name yields no key, are left out of the list and
    // therefore out of the search as well.
    std::optional<std::string> key = sortKeyForName(CityRecord::from(city).name);
    if (!key) { continue; }
    base::Value copy = base::Value(base::Value::Dictionary(city.entries()));
    copy.set("city_pinyin", *key);
    keyed.emplace_back(*key, std::move(copy));
  }
  // The keys are upper-case already, so plain order is the case-insensitive one.
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });

  // Keys BEIJING, CHANGSHA and CHENGDU give the titles hot, B, C and two sections, one with
  // BEIJING and one with the other two. The extra first title makes a title's position equal to
  // its table section number.
  headTitle_ = {kCityHotTitle};
  base::Value sections = base::Value::array();
  base::Value group = base::Value::array();
  base::Value others = base::Value::array();
  for (auto& [key, city] : keyed) {
    const char first = key.front();
    if (first >= 'A' && first <= 'Z') {
      // Sorted keys put equal initials side by side, so comparing with the last title is enough to
      // spot a new letter. The hot title does not begin with a Latin letter, so the first city
      // always opens a section. The group is still empty then and is not appended.
      if (headTitle_.back().front() != first) {
        headTitle_.emplace_back(1, first);
        if (group.size() > 0) { sections.append(group); }
        group = base::Value::array();
      }
      group.append(city);
    } else {
      others.append(city);
    }
  }
  if (group.size() > 0) { sections.append(group); }
  // Keys that start with anything but A to Z are gathered here, so "#" comes last whatever place
  // they took in the sort.
  if (others.size() > 0) {
    headTitle_.emplace_back("#");
    sections.append(others);
  }
  return sections;
}

// ---- table

bool RVCityListCtr::isResults(const ui::TableView& tableView) const {
  return &tableView != tableView_.get();
}

int RVCityListCtr::numberOfSectionsInTableView(ui::TableView& tableView) {
  return isResults(tableView) ? 1 : static_cast<int>(dataArr_.size()) + 1;
}

int RVCityListCtr::numberOfRowsInSection(ui::TableView& tableView, int section) {
  if (isResults(tableView)) { return static_cast<int>(resultDataArr_.size()); }
  // The hot block is a single tall row, present even when there are no hot cities.
  if (section == 0) { return 1; }
  return static_cast<int>(dataArr_.at(static_cast<size_t>(section - 1)).size());
}

std::shared_ptr<ui::TableViewCell> RVCityListCtr::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                        const ui::IndexPath& indexPath) {
  const double w = cityListScreenWidth();
  if (!isResults(tableView) && indexPath.section == 0) {
    auto cell = tableView.dequeueReusableCellWithIdentifier(kCityHotIdentifier);
    if (!cell) { cell = ui::TableViewCell::create(ui::TableViewCellStyle::defaultStyle, kCityHotIdentifier); }
    // A reused cell still holds its old block. The loop runs over a copy of the subviews because
    // removing one changes the cell's own list.
    for (auto view : std::vector(cell->contentView()->subviews())) { view->removeFromSuperview(); }
    // Without hot cities the row stays blank, and the current city's name is not shown either.
    if (hotCityDataArr_.size() == 0) { return cell; }
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::none);
    auto block = ui::View::create(ui::Rect(0, 0, w, kHotRowHeight));
    block->setBackgroundColor(ui::Color::white());
    auto now = ui::Label::create(ui::Rect(15, 0, 200, 35));
    now->setText(cityListShown(nowCity_));
    now->setTextColor(WQFramework::themeTxtDarkColor());
    now->setFont(ui::Font::system(13));
    block->addSubview(now);
    auto panel = ui::View::create(ui::Rect(0, 35, w, 115));
    panel->setBackgroundColor(kCityPanelColor);
    auto hot = ui::Label::create(ui::Rect(15, 0, 200, 35));
    hot->setText("热门城市");
    hot->setTextColor(WQFramework::themeTxtDarkColor());
    hot->setFont(ui::Font::system(13));
    panel->addSubview(hot);
    auto self = base::weakSelf(this).lock();
    const int count = std::min(static_cast<int>(hotCityDataArr_.size()), kMaxHotButtons);
    for (int i = 0; i < count; ++i) {
      // Three buttons to a row: i = 4 gives x = 1 * 101 + 16 = 117 and y = 1 * 40 + 35 = 75. The
      // second row ends at 105, inside the 115-point panel, so raising kMaxHotButtons above 6
      // needs a taller panel and row.
      auto button = ui::Button::create(ui::Rect((i % 3) * 101 + 16, (i / 3) * 40 + 35, 85, 30));
      button->setTag(i);
      button->setBackgroundColor(ui::Color::white());
      button->setTitle(cityListShown(CityRecord::from(hotCityDataArr_.at(static_cast<size_t>(i))).name));
      button->setTitleColor(WQFramework::themeTxtDarkColor());
      button->titleLabel()->setFont(ui::Font::system(13));
      button->layer().setBorderWidth(1);
      button->layer().setBorderColor(ui::Color::fromRGB(228, 228, 228));
      button->layer().setCornerRadius(4);
      button->setClipsToBounds(true);
      button->addTarget(ui::makeTargetAction(self, "selectHotCity:", &RVCityListCtr::selectHotCity),
                        ui::ControlEvent::kTouchUpInside);
      panel->addSubview(button);
    }
    block->addSubview(panel);
    cell->contentView()->addSubview(block);
    return cell;
  }
  auto cell = tableView.dequeueReusableCellWithIdentifier(kCityRowIdentifier);
  if (!cell) { cell = ui::TableViewCell::create(ui::TableViewCellStyle::defaultStyle, kCityRowIdentifier); }
  const base::Value city =
      isResults(tableView)
          ? resultDataArr_.at(static_cast<size_t>(indexPath.row))
          : dataArr_.at(static_cast<size_t>(indexPath.section - 1)).at(static_cast<size_t>(indexPath.row));
  cell->textLabel()->setText(cityListShown(CityRecord::from(city).name));
  cell->textLabel()->setTextColor(WQFramework::themeTxtDarkColor());
  cell->textLabel()->setFont(ui::Font::system(13));
  return cell;
}

std::vector<std::string> RVCityListCtr::sectionIndexTitlesForTableView(ui::TableView& tableView) {
  return isResults(tableView) || searching_ ? std::vector<std::string>{} : nameIndex_;
}

int RVCityListCtr::sectionForSectionIndexTitle(ui::TableView& /*tableView*/, const std::string& title, int /*index*/) {
  // Answered without headTitle_, which is empty until the cities have arrived.
  if (title == kCityHotTitle) { return 0; }
  auto at = std::find(headTitle_.begin(), headTitle_.end(), title);
  // A letter without cities leaves the list where it is.
  return at == headTitle_.end() ? -1 : static_cast<int>(at - headTitle_.begin());
}

double RVCityListCtr::heightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) {
  return !isResults(tableView) && indexPath.section == 0 ? kHotRowHeight : kCityRowHeight;
}

double RVCityListCtr::heightForHeaderInSection(ui::TableView& tableView, int section) {
  // Section 0 gets no header height, since the hot block carries its own captions.
  return isResults(tableView) || section == 0 ? 0 : 20;
}

std::shared_ptr<ui::View> RVCityListCtr::viewForHeaderInSection(ui::TableView& tableView, int section) {
  if (isResults(tableView)) { return nullptr; }
  auto header = ui::View::create(ui::Rect(0, 0, cityListScreenWidth(), 10));
  header->setBackgroundColor(kCityPanelColor);
  auto label = ui::Label::create(ui::Rect(15, 3, 50, 10));
  const size_t at = static_cast<size_t>(section);
  label->setText(section == 0 ? std::string(kCityHotTitle) : (at < headTitle_.size() ? headTitle_[at] : ""));
  label->setTextColor(WQFramework::themeTxtDarkColor());
  label->setFont(ui::Font::system(11));
  header->addSubview(label);
  return header;
}

void RVCityListCtr::didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) {
  // The hot row is not a choice in itself; its buttons report through selectHotCity().
  if (!isResults(tableView) && indexPath.section == 0) { return; }
  tableView.deselectRowAtIndexPath(indexPath, /*animated=*/true);
  const base::Value city =
      isResults(tableView)
          ? resultDataArr_.at(static_cast<size_t>(indexPath.row))
          : dataArr_.at(static_cast<size_t>(indexPath.section - 1)).at(static_cast<size_t>(indexPath.row));
  pick(city);
}

void RVCityListCtr::selectHotCity(const std::shared_ptr<ui::Button>& sender) {
  // The tag is an index into the hot list, checked against the list as it is now.
  if (!sender || sender->tag() < 0 || static_cast<size_t>(sender->tag()) >= hotCityDataArr_.size()) { return; }
  pick(hotCityDataArr_.at(static_cast<size_t>(sender->tag())));
}

// ---- picking

void RVCityListCtr::pick(const base::Value& city) {
  if (selectType_ == kBindRegistrationCity) {
    auto alert = ui::PopupAlert::create("温馨提示", "绑定注册城市不能修改，请慎重选择");
    alert->setTransitionStyle(ui::PopupTransitionStyle::slideFromTop);
    alert->addButtonWithTitle("取消", ui::PopupButtonType::cancel, nullptr);
    // The alert holds the screen weakly and the city by value, so confirming after the screen has
    // gone does nothing.
    alert->addButtonWithTitle("确认", ui::PopupButtonType::defaultType,
                              [weak = base::weakSelf(this), city](ui::PopupAlert&) {
                                if (auto self = weak.lock()) { self->bindCity(city); }
                              });
    alert->show();
    return;
  }
  // The block gets the city before the screen pops. With no block set, the screen just pops.
  if (cityBlock_) {
    const CityRecord picked = CityRecord::from(city);
    cityBlock_(picked.name, picked.id);
  }
  if (auto nav = navigationController()) { nav->popViewControllerAnimated(true); }
}

void RVCityListCtr::bindCity(const base::Value& city) {
  AlertUtils::showLoadingWithMessage("绑定注册城市", view());
  const CityRecord bound = CityRecord::from(city);
  // Runs on the reply, not when the request is sent: the session learns the city first, and then
  // the main screen is shown. The name and id are captured by value because the picked entry is
  // not kept anywhere else for this step.
  auto [onReply, onFailure] = replyTo(this, [bound](RVCityListCtr& screen, const base::Value&) {
    AlertUtils::hideToastInView(screen.view());
    SessionStore::current().setCity(bound.name, bound.id);
    if (auto delegate = AppDelegate::delegate()) { delegate->showMainCtr(); }
  });
  ComData::shareInstance()->customerRegisterWithCityId(bound.id, onReply, onFailure);
}

void RVCityListCtr::clickCancle() {
  // Leaves without calling the block, so the caller's city stays as it was.
  if (auto nav = navigationController()) { nav->popViewControllerAnimated(true); }
}

// ---- search

bool RVCityListCtr::searchBarShouldBeginEditing(ui::SearchBar& /*bar*/) {
  if (auto app = ui::Application::sharedApplication()) { app->setStatusBarStyle(ui::StatusBarStyle::defaultStyle); }
  return true;
}

void RVCityListCtr::searchBarTextDidEndEditing(ui::SearchBar& /*bar*/) {
  if (auto app = ui::Application::sharedApplication()) { app->setStatusBarStyle(ui::StatusBarStyle::lightContent); }
}

void RVCityListCtr::searchDisplayControllerWillBeginSearch(ui::SearchDisplayController& /*controller*/) {
  // The flag must change before the reload, because the table asks for its index titles again and
  // the answer depends on it.
  searching_ = true;
  tableView_->reloadData();
}

void RVCityListCtr::searchDisplayControllerDidEndSearch(ui::SearchDisplayController& /*controller*/) {
  searching_ = false;
  tableView_->reloadData();
}

bool RVCityListCtr::shouldReloadTableForSearchString(ui::SearchDisplayController& /*controller*/,
                                                     const std::string& text) {
  // Empty text keeps the previous results and asks for no reload.
  if (text.empty()) { return false; }
  base::Value found = base::Value::array();
  for (const base::Value& section : dataArr_.items()) {
    for (const base::Value& city : section.items()) {
      const base::Value name = CityRecord::from(city).name;
      // Matches any part of the name as written, not its pinyin: "州" finds both 广州 and 杭州, while
      // "guang" does not find 广州. Matches keep the order of the sections.
      if (name.isText() && name.text().find(text) != std::string::npos) { found.append(city); }
    }
  }
  // Stored before returning true, since the reload that follows reads its rows from here.
  resultDataArr_ = found;
  return true;
}
