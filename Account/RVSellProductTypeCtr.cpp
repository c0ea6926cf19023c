/*
 * Loads the server's records, groups them into sections by the first letter of their pinyin and
 * lets the user pick from them. type() selects the record keys to read, and applyBrands passes the
 * reply through handleArray, which returns the sections for dataArr_ and fills headTitle_ on the
 * way. The table callbacks index both by section number, so the two have to change together,
 * before reloadData. A choice is kept as a "seleted" mark inside the rows of dataArr_. A tap then
 * reports either all marked ids through the block or, with isNormal_ set, the tapped row as a
 * message.
 */
#include "Account/RVSellProductTypeCtr.hpp"

#include "AppCore/AppUtils.hpp"
#include "AppCore/ComData.hpp"
#include "AppCore/MessageRequestManager.hpp"
#include "Platform/base/Strings.hpp"
#include "Platform/ui/NavigationController.hpp"
#include "Platform/ui/Screen.hpp"
#include "Widgets/AlertUtils.hpp"
#include "Widgets/RVSellTypeNameCell.hpp"
#include "Widgets/ScreenReply.hpp"
#include "Widgets/UIUtils.hpp"

#include <algorithm>
#include <cctype>
#include <optional>
#include <utility>

namespace {

// Taken off the screen height for the table: a screen 667 high gives a table 603 high.
constexpr double kSellTypeBarsHeight = 64;
// How far below the top the broadcast form of a selection went back.
constexpr size_t kSellTypeParentDistance = 3;

// The screen title, and the record keys under which a type's name and id are found. A record
// lacking the name key gets no sort key and so drops out of the list.
struct SellTypeKeys {
  const char* title;
  const char* name;
  const char* id;
};

// Keys of the chooser's type; none for a type outside 0 to 2.
std::optional<SellTypeKeys> sellTypeKeys(std::int64_t type) {
  switch (type) {
    case 0:
      return SellTypeKeys{"汽车品牌", "brandname", "brandid"};
    case 1:
      return SellTypeKeys{"保险品牌", "insurancetypename", "insurancetypeid"};
    case 2:
      return SellTypeKeys{"保养类型", "mantancetypename", "mantancetypeid"};
    default:
      return std::nullopt;
  }
}

// The upper-case toneless pinyin with every "ZHANG" read as "CHANG" (长 sorts under C);
// none for a name without pinyin.
std::optional<std::string> sellTypeSortKey(const base::Value& name) {
  std::optional<std::string> pinyin = AppUtils::getNamePinYingWithName(name);
  if (!pinyin || pinyin->empty()) { return std::nullopt; }
  std::string key = *pinyin;
  // The cast to unsigned char matters: std::toupper is undefined for the negative values a plain
  // char can hold in UTF-8 text.
  for (char& c : key) { c = static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }
  // "ZHANGAN" becomes "CHANGAN". Both spellings have 5 letters, so resuming at at + 5 lands just
  // past the replaced text.
  for (size_t at = key.find("ZHANG"); at != std::string::npos; at = key.find("ZHANG", at + 5)) {
    key.replace(at, 5, "CHANG");
  }
  return key;
}

// The first character of the key and whether it counts as a letter: the low 8 bits of
// its first UTF-16 unit lie in 'A'..'Z' (so some non-Latin characters count too).
std::pair<std::string, bool> sellTypeInitial(const std::string& key) {
  if (key.empty()) { return {"", false}; }
  const auto lead = static_cast<unsigned char>(key[0]);
  // The UTF-8 lead byte gives the length of the character; the min below keeps a cut-off sequence
  // from reading past the key.
  size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  length = std::min(length, key.size());
  // The mask drops the length bits of the lead byte, and each following byte adds 6 bits. E4 B9 81
  // gives 4, then 0x139, then 0x4E41, whose low byte 0x41 is 'A', so this character counts as a
  // letter.
  char32_t point = length == 1 ? lead : lead & (0x3F >> (length - 1));
  for (size_t i = 1; i < length; ++i) { point = (point << 6) | (static_cast<unsigned char>(key[i]) & 0x3F); }
  // Above 0xFFFF the first UTF-16 unit is the high surrogate: U+1F600 gives 0xD83D, low byte 0x3D,
  // not a letter.
  const char32_t unit = point >= 0x10000 ? 0xD800 + ((point - 0x10000) >> 10) : point;
  const unsigned low = unit & 0xFF;
  return {key.substr(0, length), low >= 'A' && low <= 'Z'};
}

}  // namespace

std::shared_ptr<RVSellProductTypeCtr> RVSellProductTypeCtr::create(base::Value information, SelectBlock block) {
  return std::shared_ptr<RVSellProductTypeCtr>(new RVSellProductTypeCtr(std::move(information), std::move(block)));
}

RVSellProductTypeCtr::RVSellProductTypeCtr(base::Value information, SelectBlock block)
    : information_(std::move(information)), selectBlock_(std::move(block)) {}

// UIInit has to run first: it makes tableView_, which applyBrands reloads, and resets the lists
// that a reply fills.
void RVSellProductTypeCtr::viewDidLoad() {
  BaseController::viewDidLoad();
  UIInit();
  loadData();
}

void RVSellProductTypeCtr::UIInit() {
  if (auto keys = sellTypeKeys(type())) { setTitle(keys->title); }
  const ui::Rect screen = ui::Screen::mainScreen()->bounds();
  tableView_ = ui::TableView::create(ui::Rect(0, 0, screen.width(), screen.height() - kSellTypeBarsHeight),
                                     ui::TableViewStyle::plain);
  tableView_->setDataSource(base::weakSelf(this));
  tableView_->setDelegate(base::weakSelf(this));
  tableView_->setSeparatorColor(ui::Color::white());
  tableView_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::none);
  view()->addSubview(tableView_);
  dataArr_ = base::Value::array();
  startid_ = "0";
  nameIndex_.clear();
  for (char letter = 'A'; letter <= 'Z'; ++letter) { nameIndex_.emplace_back(1, letter); }
  nameIndex_.emplace_back("#");
  headTitle_.clear();
}

void RVSellProductTypeCtr::loadData() {
  startid_ = "0";  // kept for paging; the brand list is not paged
  getData();
}

// The request does not carry the chooser's type; handleArray sorts out the records that fit it.
// The loading toast stays up until applyBrands hides it.
void RVSellProductTypeCtr::getData() {
  AlertUtils::showLoadingWithMessage("请稍侯", view());
  auto [onReply, onFailure] = replyTo(this, &RVSellProductTypeCtr::applyBrands);
  ComData::shareInstance()->getBrandlistWithKeyword(base::Value(""), onReply, onFailure);
}

void RVSellProductTypeCtr::applyBrands(const base::Value& reply) {
  AlertUtils::hideToastInView(view());
  dataArr_ = handleArray(reply["data"]);
  tableView_->reloadData();
}

// Works in three passes: copy the usable records with their sort key, sort them, then cut the
// sorted run into sections. An unknown type gives no sections and no headings.
base::Value RVSellProductTypeCtr::handleArray(const base::Value& records) {
  headTitle_.clear();
  base::Value sections = base::Value::array();
  const auto keys = sellTypeKeys(type());
  if (!keys) { return sections; }
  const std::string typeText = information_["type"].description();

  std::vector<base::Value> rows;
  for (const auto& record : records.items()) {
    const auto sortKey = sellTypeSortKey(record[keys->name]);
    if (!sortKey) { continue; }  // a record without a usable name
    // The copy keeps the added keys, and later the "seleted" marks, out of the server's reply.
    base::Value row = record.deepCopy();
    if (!row.isDictionary()) { continue; }
    // "name" now holds the sort key, not the text to show; the original stays under the type's own
    // name key.
    row.set("name", *sortKey);
    row.set("type", typeText);
    rows.push_back(std::move(row));
  }
  // The stable sort leaves records with equal keys in the order the server sent them.
  std::stable_sort(rows.begin(), rows.end(), [](const base::Value& a, const base::Value& b) {
    return base::localizedCaseInsensitiveCompare(a["name"].description(), b["name"].description()) < 0;
  });

  base::Value open = base::Value::array();
  base::Value others = base::Value::array();
  // Ends the section being filled. An empty one is skipped, so calling this twice adds no blank
  // section. A new array is assigned because copies of a Value can share their contents, and
  // emptying the old one could empty the section just stored.
  auto close = [&] {
    if (open.size() == 0) { return; }
    sections.append(open);
    open = base::Value::array();
  };
  for (auto& row : rows) {
    const auto [initial, isLetter] = sellTypeInitial(row["name"].description());
    if (!isLetter) {
      close();
      others.append(row);
      continue;
    }
    // A new initial starts a section. With AODI, BAOMA, BENCHI: AODI pushes "A"; BAOMA pushes "B"
    // and closes [AODI]; BENCHI joins BAOMA, and the close after the loop stores that last
    // section.
    if (headTitle_.empty() || !headTitle_.back().starts_with(initial)) {
      headTitle_.push_back(initial);
      close();
    }
    open.append(row);
  }
  close();
  // Rows without a letter are gathered apart, so they come last wherever the sort put them.
  if (others.size() > 0) {
    sections.append(others);
    if (std::find(headTitle_.begin(), headTitle_.end(), "#") == headTitle_.end()) { headTitle_.emplace_back("#"); }
  }
  return sections;
}

void RVSellProductTypeCtr::popToParentCtr() {
  auto nav = UIUtils::currentNavCtr();
  if (!nav) { return; }
  const auto& stack = nav->viewControllers();
  // Also keeps the unsigned subtraction below from wrapping. With 5 controllers the target is
  // index 1; with 4 it is the root; with 3 or fewer nothing happens.
  if (stack.size() <= kSellTypeParentDistance) { return; }
  nav->popToViewController(stack[stack.size() - 1 - kSellTypeParentDistance], /*animated=*/true);
}

int RVSellProductTypeCtr::numberOfSectionsInTableView(ui::TableView&) {
  return static_cast<int>(dataArr_.size());
}

int RVSellProductTypeCtr::numberOfRowsInSection(ui::TableView&, int section) {
  return static_cast<int>(dataArr_.at(static_cast<size_t>(section)).size());
}

std::shared_ptr<ui::TableViewCell> RVSellProductTypeCtr::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                               const ui::IndexPath& indexPath) {
  auto cell =
      std::dynamic_pointer_cast<RVSellTypeNameCell>(tableView.dequeueReusableCellWithIdentifier(kCellIdentifier));
  if (!cell) { cell = RVSellTypeNameCell::create(ui::TableViewCellStyle::defaultStyle, kCellIdentifier); }
  cell->setSelectionStyle(ui::TableViewCellSelectionStyle::none);
  // Set on reused cells too, since they still show the row they had before.
  cell->setData(dataArr_.at(static_cast<size_t>(indexPath.section)).at(static_cast<size_t>(indexPath.row)));
  return cell;
}

std::string RVSellProductTypeCtr::titleForHeaderInSection(ui::TableView&, int section) {
  const auto at = static_cast<size_t>(section);
  return at < headTitle_.size() ? headTitle_[at] : std::string();
}

std::vector<std::string> RVSellProductTypeCtr::sectionIndexTitlesForTableView(ui::TableView&) {
  return nameIndex_;
}

// A heading's position is its section number: with headings A, B, D the index letter "D" answers 2
// and "C" answers -1.
int RVSellProductTypeCtr::sectionForSectionIndexTitle(ui::TableView&, const std::string& title, int) {
  auto at = std::find(headTitle_.begin(), headTitle_.end(), title);
  return at == headTitle_.end() ? -1 : static_cast<int>(at - headTitle_.begin());
}

double RVSellProductTypeCtr::heightForHeaderInSection(ui::TableView&, int) {
  return kHeaderHeight;
}

void RVSellProductTypeCtr::didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) {
  base::Value row = dataArr_.at(static_cast<size_t>(indexPath.section)).at(static_cast<size_t>(indexPath.row));
  row.set("seleted", row["seleted"].integerValue() == 1 ? "0" : "1");  // the row itself, shared with the list

  // The message carries only the tapped row. It is copied first, so that replacing "type" (text in
  // the row) with the caller's own value leaves the list alone.
  if (isNormal_) {
    base::Value info = row.deepCopy();
    info.set("type", information_["type"]);
    MessageRequestManager::shareManager().executeMessage("selectTypeCallback:", info);
    popToParentCtr();
    return;
  }

  // Goes through the whole list, so marks from earlier taps on this instance count as well. If the
  // tap cleared the only mark, ids is empty and the name missing, and the block still gets both.
  base::Value ids = base::Value::array();
  base::Value firstChosenName;
  const auto keys = sellTypeKeys(type());
  for (const auto& section : dataArr_.items()) {
    for (const auto& each : section.items()) {
      if (each["seleted"].integerValue() != 1) { continue; }
      if (firstChosenName.isMissing()) { firstChosenName = each["brandname"]; }
      if (keys) { ids.append(each[keys->id]); }
    }
  }
  // The name of the first chosen row, not the tapped one: a tap may have un-chosen it.
  if (selectBlock_) { selectBlock_(ids, firstChosenName); }
  if (auto nav = navigationController()) { nav->popViewControllerAnimated(/*animated=*/true); }
}
