/*
 * Lets the user choose a need and a brand, and hands both to a block. viewDidLoad builds the views
 * and then asks for the brands; handleArray turns the reply into the sections of dataArr_ and, in
 * the same order, their titles in headTitle_. One controller feeds two tables, so the data source
 * methods compare the table with resultTable_ to pick between dataArr_ and the flat search hits in
 * resultDataArr_. Typing filters the sections already loaded, and a tap on a row in either table
 * reports the current reqType_ with that record and pops.
 */
#include "Catalogue/RVBrandAndNeedSelectCtr.hpp"

#include "AppCore/ComData.hpp"
#include "Catalogue/PickerRecords.hpp"
#include "Catalogue/RVCityListCtr.hpp"
#include "Platform/kit/ImageLoader.hpp"
#include "Platform/ui/Action.hpp"
#include "Platform/ui/Button.hpp"
#include "Platform/ui/Color.hpp"
#include "Platform/ui/Font.hpp"
#include "Platform/ui/Image.hpp"
#include "Platform/ui/ImageView.hpp"
#include "Platform/ui/Label.hpp"
#include "Platform/ui/NavigationController.hpp"
#include "Platform/ui/NavigationItem.hpp"
#include "Platform/ui/Screen.hpp"
#include "Platform/ui/TableViewCell.hpp"
#include "Widgets/AlertUtils.hpp"
#include "Widgets/ScreenReply.hpp"
#include "Widgets/SearchField.hpp"
#include "Widgets/UIColor+WQFramework.hpp"
#include "Widgets/UIUtils.hpp"
#include "Widgets/UIViewController+NavigationItem.hpp"

#include <algorithm>

namespace {

constexpr const char* kBrandAnyTitle = "不限";
constexpr const char* kBrandRowIdentifier = "cellIdentifier";
const char* const kBrandNeedTexts[] = {"不限", "我要买车", "我要车险", "我要保养"};
// markType looks up the text and the circle by these tags inside a button, so they stay clear of 0
// to 3, the tags of the buttons themselves.
constexpr long kBrandTextTag = 101;
constexpr long kBrandCircleTag = 102;

ui::Color brandThemeColor() {
  return WQFramework::themeColor().value_or(ui::Color::fromRGB(33, 135, 247));
}

// Cuts blanks at both ends and keeps those inside: in "  ab " the first non-blank is at 2 and the
// last at 3, so two characters from 2 are kept. Blanks alone give an empty string, which
// textFieldChange takes as no search.
std::string brandTrimmed(const std::string& text) {
  const char* blank = " \t\r\n";
  const size_t first = text.find_first_not_of(blank);
  if (first == std::string::npos) { return {}; }
  return text.substr(first, text.find_last_not_of(blank) - first + 1);
}

// One brand: its logo and name, as the sell-type rows show a brand.
class RVBrandRowCell : public ui::TableViewCell {
 public:
  static std::shared_ptr<RVBrandRowCell> create(const std::string& identifier) {
    return std::shared_ptr<RVBrandRowCell>(new RVBrandRowCell(identifier));
  }
  static constexpr base::ClassInfo kClass{"RVBrandRowCell", &ui::TableViewCell::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  // Cells are reused, so the label's place and the image's visibility are both set whatever the
  // last record left. With a logo the name starts at 58, clear of the image that ends at 15 + 34 =
  // 49; without one it moves left to 15 and the image is hidden.
  void setData(const base::Value& record) {
    const BrandRecord brand = BrandRecord::from(record);
    nameLabel_->setText(brand.nameText);
    const bool hasLogo = brand.logoUrl.has_value();
    ui::Rect frame = nameLabel_->frame();
    nameLabel_->setFrame(ui::Rect(hasLogo ? 58 : 15, frame.minY(), frame.width(), frame.height()));
    typeImg_->setHidden(!hasLogo);
    if (hasLogo) { ui::ImageLoader::loadImage(typeImg_, *brand.logoUrl, ui::Image::named("defaultAvator")); }
  }
  const std::shared_ptr<ui::Label>& nameLabel() const { return nameLabel_; }
  const std::shared_ptr<ui::ImageView>& typeImg() const { return typeImg_; }

 private:
  explicit RVBrandRowCell(const std::string& identifier)
      : ui::TableViewCell(ui::TableViewCellStyle::defaultStyle, identifier) {
    const double w = ui::Screen::mainScreen()->bounds().width();
    nameLabel_ = ui::Label::create(ui::Rect(58, 1, w - 2, 42));
    contentView()->addSubview(nameLabel_);
    auto line = ui::View::create(ui::Rect(0, 43, w, 0.5));
    line->setBackgroundColor(ui::Color::fromRGB(211, 211, 211));
    contentView()->addSubview(line);
    typeImg_ = ui::ImageView::create(ui::Rect(15, 5, 34, 34));
    contentView()->addSubview(typeImg_);
  }

  std::shared_ptr<ui::Label> nameLabel_;
  std::shared_ptr<ui::ImageView> typeImg_;
};

}  // namespace

std::shared_ptr<RVBrandAndNeedSelectCtr> RVBrandAndNeedSelectCtr::create(unsigned long reqType, base::Value brandId,
                                                                         SelectBlock block) {
  return std::shared_ptr<RVBrandAndNeedSelectCtr>(
      new RVBrandAndNeedSelectCtr(reqType, std::move(brandId), std::move(block)));
}

RVBrandAndNeedSelectCtr::RVBrandAndNeedSelectCtr(unsigned long reqType, base::Value brandId, SelectBlock block)
    : reqType_(reqType), brandId_(std::move(brandId)), selectBlock_(std::move(block)) {}

RVBrandAndNeedSelectCtr::~RVBrandAndNeedSelectCtr() = default;

// Not part of the loaded list: handleArray puts it in a section of its own ahead of the sorted
// brands. The search looks through it too, and a tap hands it to the block like other records.
base::Value RVBrandAndNeedSelectCtr::anyBrand() {
  return base::Value::dictionary({{"brandname", "不限品牌"}, {"brandid", "0"}, {"name", "BUXIAN"}});
}

void RVBrandAndNeedSelectCtr::viewDidLoad() {
  BaseController::viewDidLoad();
  UIInit();
  loadData();
}

void RVBrandAndNeedSelectCtr::UIInit() {
  const ui::Rect screen = ui::Screen::mainScreen()->bounds();
  const double w = screen.width();
  const double h = screen.height();
  auto self = base::weakSelf(this).lock();

  auto titleView = ui::View::create(ui::Rect(0, 0, w, 44));
  searchTF_ = SearchField::create(ui::Rect(0, 8, 200, 28), "输入品牌进行搜索", 15);
  searchTF_->setDelegate(
      std::static_pointer_cast<ui::TextFieldDelegate>(std::static_pointer_cast<BaseController>(self)));
  titleView->addSubview(searchTF_);
  navigationItem()->setTitleView(titleView);
  // The handler holds the controller weakly: the controller owns the subscription, and a strong
  // hold here could keep it alive after it leaves the screen.
  textChange_ = base::NotificationCenter::defaultCenter().addObserverForName(
      std::string(ui::TextField::kTextDidChangeNotification),
      [weak = base::weakSelf(this)](const base::Notification&) {
        if (auto s = weak.lock()) { s->textFieldChange(); }
      },
      searchTF_);

  // Both tables end at the same height: with h = 667 this one spans 130 to 603 and resultTable_ 0
  // to 603, so the results also cover the need panel.
  table_ = ui::TableView::create(ui::Rect(0, kPanelHeight, w, h - kPanelHeight - 64), ui::TableViewStyle::plain);
  table_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::none);
  table_->setSeparatorColor(ui::Color::white());
  table_->setDataSource(self);
  table_->setDelegate(self);
  view()->addSubview(table_);

  auto panel = ui::View::create(ui::Rect(0, 0, w, kPanelHeight));
  panel->setBackgroundColor(ui::Color::fromRGB(238, 238, 238));
  auto caption = ui::Label::create(ui::Rect(15, 0, 100, 30));
  caption->setText("需求选择");
  caption->setFont(ui::Font::system(14));
  caption->setTextColor(ui::Color::fromRGB(125, 125, 125));
  panel->addSubview(caption);
  auto white = ui::View::create(ui::Rect(15, 30, w - 30, 65));
  white->setBackgroundColor(ui::Color::white());
  // Runs roughly from the centre of the first circle, 16 + 12 + 13 = 41, to that of the last, 41 +
  // 3 * 66 = 239. It is added before the buttons, so the white circles cover it and it shows
  // between them.
  auto line = ui::View::create(ui::Rect(40, 42, 198, 1.5));
  line->setBackgroundColor(brandThemeColor());
  white->addSubview(line);
  typeBtArr_.clear();
  for (long i = 0; i < 4; ++i) {
    auto button = ui::Button::create(ui::Rect(16 + 66 * static_cast<double>(i), 7, 50, 50));
    button->setTag(i);
    button->setAccessibilityIdentifier(kBrandNeedTexts[i]);
    button->addTarget(ui::makeTargetAction(self, "clickType:", &RVBrandAndNeedSelectCtr::clickType),
                      ui::ControlEvent::kTouchUpInside);
    auto text = ui::Label::create(ui::Rect(0, 0, 50, 20));
    text->setText(kBrandNeedTexts[i]);
    text->setFont(ui::Font::system(12));
    text->setTextAlignment(ui::TextAlignment::center);
    text->setTag(kBrandTextTag);
    button->addSubview(text);
    auto circle = ui::View::create(ui::Rect(12, 22, 26, 26));
    circle->setBackgroundColor(ui::Color::white());
    circle->layer().setCornerRadius(13);
    circle->layer().setBorderWidth(1.5);
    circle->layer().setBorderColor(brandThemeColor());
    circle->setTag(kBrandCircleTag);
    // With touches off here and on the text, a tap on either reaches the button, which sends
    // clickType.
    circle->setUserInteractionEnabled(false);
    text->setUserInteractionEnabled(false);
    button->addSubview(circle);
    white->addSubview(button);
    typeBtArr_.push_back(button);
  }
  panel->addSubview(white);
  view()->addSubview(panel);
  // Needs typeBtArr_ filled, so it follows the loop. Need 3 marks button 0, and need 0 marks
  // button 1.
  markType(indexOfNeed(reqType_));

  resultTable_ = ui::TableView::create(ui::Rect(0, 0, w, h - 64), ui::TableViewStyle::plain);
  resultTable_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::none);
  resultTable_->setSeparatorColor(ui::Color::white());
  resultTable_->setDataSource(self);
  resultTable_->setDelegate(self);
  resultTable_->setHidden(true);
  view()->addSubview(resultTable_);

  dataArr_ = base::Value::array();
  resultDataArr_ = base::Value::array();
  headTitle_.clear();
  nameIndex_.clear();
  // The index lists the whole alphabet whether or not a letter has brands: 28 entries with the
  // any-brand title, 27 without. The flag must be settled by now, because handleArray reads it
  // again later and the two have to agree.
  if (!notAllBrand_) { nameIndex_.emplace_back(kBrandAnyTitle); }
  for (char c = 'A'; c <= 'Z'; ++c) { nameIndex_.emplace_back(1, c); }
  nameIndex_.emplace_back("#");
}

void RVBrandAndNeedSelectCtr::loadData() {
  AlertUtils::showLoadingWithMessage("请稍侯", view());
  auto [onReply, onFailure] = replyTo(this, &RVBrandAndNeedSelectCtr::applyBrands);
  ComData::shareInstance()->getBrandlistWithKeyword("", onReply, onFailure);
}

// Data that isn't an array counts as an empty list; the any-brand section then still appears
// unless notAllBrand_ is set.
void RVBrandAndNeedSelectCtr::applyBrands(const base::Value& reply) {
  AlertUtils::hideToastInView(view());
  const base::Value data = reply["data"];
  dataArr_ = handleArray(data.isArray() ? data : base::Value::array());
  table_->reloadData();
}

// Sorts the brands by key and cuts the sorted run into one section per letter. Keys 1X, AODI,
// BAOMA and BENCHI give, with the any-brand entry on, the sections [any], [AODI], [BAOMA, BENCHI],
// [1X] under the titles 不限, A, B, #. Entries that aren't dictionaries or get no key are left out.
base::Value RVBrandAndNeedSelectCtr::handleArray(const base::Value& brands) {
  std::vector<std::pair<std::string, base::Value>> keyed;
  for (const base::Value& brand : brands.items()) {
    if (!brand.isDictionary()) { continue; }
    std::optional<std::string> key = RVCityListCtr::sortKeyForName(BrandRecord::from(brand).name);
    if (!key) { continue; }
    // The key goes into a new dictionary made from the record's entries, not into the reply's
    // record. From here on "name" holds the sort key, also for the caller's block.
    base::Value copy = base::Value(base::Value::Dictionary(brand.entries()));
    copy.set("name", *key);
    keyed.emplace_back(*key, std::move(copy));
  }
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });

  headTitle_.clear();
  base::Value sections = base::Value::array();
  if (!notAllBrand_) {
    sections.append(base::Value::array({anyBrand()}));
    headTitle_.emplace_back(kBrandAnyTitle);
  }
  base::Value others = base::Value::array();
  base::Value group = base::Value::array();
  for (auto& [key, brand] : keyed) {
    // Keys that start with a digit or a small letter are set aside. Digits sort before capitals,
    // yet these records must come last to match "#" at the end of the index.
    const char first = key.front();
    if (first < 'A' || first > 'Z') {
      others.append(brand);
      continue;
    }
    // The size test comes first because headTitle_ may be empty, or end in the any-brand title,
    // until a letter group opens. Once the group has records, the last title is its letter.
    if (group.size() > 0 && headTitle_.back().front() != first) {
      sections.append(group);
      group = base::Value::array();
    }
    // The title is added when a group opens but the section when it closes, so the last group is
    // still open after the loop and is appended there.
    if (group.size() == 0) { headTitle_.emplace_back(1, first); }
    group.append(brand);
  }
  if (group.size() > 0) { sections.append(group); }
  if (others.size() > 0) {
    sections.append(others);
    headTitle_.emplace_back("#");
  }
  return sections;
}

// ---- needs

void RVBrandAndNeedSelectCtr::clickType(const std::shared_ptr<ui::Button>& sender) {
  if (!sender) { return; }
  // Kept for the next tap on a brand; the list isn't reloaded or filtered by need.
  reqType_ = needOfIndex(sender->tag());
  markType(sender->tag());
}

// One pass marks the new choice and clears the old one. An index that no button carries leaves
// them all grey.
void RVBrandAndNeedSelectCtr::markType(long index) {
  const ui::Color off = ui::Color::fromRGB(201, 201, 201);
  for (const auto& button : typeBtArr_) {
    const ui::Color color = button->tag() == index ? brandThemeColor() : off;
    if (auto text = std::dynamic_pointer_cast<ui::Label>(button->viewWithTag(static_cast<int>(kBrandTextTag)))) {
      text->setTextColor(color);
    }
    if (auto circle = button->viewWithTag(static_cast<int>(kBrandCircleTag))) { circle->layer().setBorderColor(color); }
  }
}

// ---- tables

base::Value RVBrandAndNeedSelectCtr::recordAt(ui::TableView& tableView, const ui::IndexPath& indexPath) const {
  if (&tableView == resultTable_.get()) { return resultDataArr_.at(static_cast<size_t>(indexPath.row)); }
  return dataArr_.at(static_cast<size_t>(indexPath.section)).at(static_cast<size_t>(indexPath.row));
}

int RVBrandAndNeedSelectCtr::numberOfSectionsInTableView(ui::TableView& tableView) {
  return &tableView == resultTable_.get() ? 1 : static_cast<int>(dataArr_.size());
}

int RVBrandAndNeedSelectCtr::numberOfRowsInSection(ui::TableView& tableView, int section) {
  if (&tableView == resultTable_.get()) { return static_cast<int>(resultDataArr_.size()); }
  return static_cast<int>(dataArr_.at(static_cast<size_t>(section)).size());
}

std::shared_ptr<ui::TableViewCell> RVBrandAndNeedSelectCtr::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                                  const ui::IndexPath& indexPath) {
  auto cell =
      std::dynamic_pointer_cast<RVBrandRowCell>(tableView.dequeueReusableCellWithIdentifier(kBrandRowIdentifier));
  if (!cell) { cell = RVBrandRowCell::create(kBrandRowIdentifier); }
  cell->setSelectionStyle(ui::TableViewCellSelectionStyle::none);
  cell->setData(recordAt(tableView, indexPath));
  return cell;
}

std::vector<std::string> RVBrandAndNeedSelectCtr::sectionIndexTitlesForTableView(ui::TableView& tableView) {
  return &tableView == resultTable_.get() ? std::vector<std::string>{} : nameIndex_;
}

int RVBrandAndNeedSelectCtr::sectionForSectionIndexTitle(ui::TableView& /*tableView*/, const std::string& title,
                                                         int /*index*/) {
  // Searches the titles of sections that exist, not the index: with 不限, A, B and #, a tap on B
  // gives 2, while C, which has no brands, gives -1.
  auto at = std::find(headTitle_.begin(), headTitle_.end(), title);
  return at == headTitle_.end() ? -1 : static_cast<int>(at - headTitle_.begin());
}

double RVBrandAndNeedSelectCtr::heightForHeaderInSection(ui::TableView& tableView, int section) {
  if (&tableView == resultTable_.get()) { return 0; }
  // The any-brand row gets no heading; with notAllBrand_ set, section 0 is a group of brands and
  // needs one.
  return section == 0 && !notAllBrand_ ? 0 : 20;
}

std::string RVBrandAndNeedSelectCtr::titleForHeaderInSection(ui::TableView& tableView, int section) {
  if (&tableView == resultTable_.get()) { return {}; }
  const size_t at = static_cast<size_t>(section);
  return at < headTitle_.size() ? headTitle_[at] : std::string();
}

void RVBrandAndNeedSelectCtr::didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) {
  searchTF_->resignFirstResponder();
  tableView.deselectRowAtIndexPath(indexPath, /*animated=*/true);
  const base::Value brand = recordAt(tableView, indexPath);
  auto keep = base::weakSelf(this).lock();  // the block may drop the last other holder
  // Runs before the pop and may be empty, in which case the tap just closes the screen.
  if (selectBlock_) { selectBlock_(reqType_, brand); }
  if (auto nav = navigationController()) { nav->popViewControllerAnimated(true); }
}

// ---- search

void RVBrandAndNeedSelectCtr::textFieldDidBeginEditing(ui::TextField& field) {
  BaseController::textFieldDidBeginEditing(field);
  // Made at the first focus and kept, so later searches show the same view again. A tap on it
  // cancels the search.
  if (!searchBgView_) {
    searchBgView_ = ui::Button::create(view()->bounds());
    ui::Rect frame = searchBgView_->frame();
    searchBgView_->setFrame(
        ui::Rect(frame.minX(), frame.minY(), ui::Screen::mainScreen()->bounds().width(), frame.height()));
    searchBgView_->setBackgroundColor(ui::Color::black().withAlpha(0.5));
    searchBgView_->setAccessibilityIdentifier("searchBgView");
    searchBgView_->addTarget(
        ui::makeTargetAction(base::weakSelf(this).lock(), "searchCancel", &RVBrandAndNeedSelectCtr::searchCancel),
        ui::ControlEvent::kTouchUpInside);
    view()->addSubview(searchBgView_);
  }
  searchBgView_->setHidden(false);
  view()->bringSubviewToFront(searchBgView_);
}

bool RVBrandAndNeedSelectCtr::textFieldShouldBeginEditing(ui::TextField& field) {
  // Put in place before the field takes the focus: the bar rebuilds its views when its
  // items change, which would take the focus away again.
  if (&field == searchTF_.get() && !navigationItem()->rightBarButtonItem()) {
    NavigationItem::addRightButtonItemWithTitle(std::static_pointer_cast<BaseController>(base::weakSelf(this).lock()),
                                                "取消");
  }
  return BaseController::textFieldShouldBeginEditing(field);
}

// Collects the brands whose name contains the keyword at any position; upper and lower case count
// as different. A blank field finds nothing rather than everything.
void RVBrandAndNeedSelectCtr::textFieldChange() {
  const std::string keyword = brandTrimmed(searchTF_->text());
  base::Value found = base::Value::array();
  if (!keyword.empty()) {
    for (const base::Value& section : dataArr_.items()) {
      for (const base::Value& brand : section.items()) {
        const base::Value name = BrandRecord::from(brand).name;
        if (name.isText() && name.text().find(keyword) != std::string::npos) { found.append(brand); }
      }
    }
  }
  resultDataArr_ = found;
  const bool any = found.size() > 0;
  // The results and the dimmed layer take turns: a match brings the results to the front, and
  // without one the layer comes back.
  resultTable_->setHidden(!any);
  if (searchBgView_) { searchBgView_->setHidden(any); }
  if (any) { view()->bringSubviewToFront(resultTable_); }
  resultTable_->reloadData();
}

// Empties the results itself, so the outcome doesn't depend on whether setText sends a change
// notification. The loaded brands and the chosen need stay as they are.
void RVBrandAndNeedSelectCtr::searchCancel() {
  searchTF_->setText("");
  view()->endEditing(true);
  searchTF_->resignFirstResponder();
  if (searchBgView_) { searchBgView_->setHidden(true); }
  navigationItem()->setRightBarButtonItem(nullptr);
  resultDataArr_ = base::Value::array();
  resultTable_->reloadData();
  resultTable_->setHidden(true);
}

void RVBrandAndNeedSelectCtr::rightItemClick(const std::shared_ptr<base::Object>& /*sender*/) {
  searchCancel();
}

// Leaves without calling the block, so the caller learns of no choice even if another need was
// tapped.
void RVBrandAndNeedSelectCtr::back() {
  view()->endEditing(true);
  if (auto nav = navigationController()) { nav->popViewControllerAnimated(true); }
}

// Goes back two screens at once: with four on the stack the target is index 4 - 3 = 1. With fewer
// than three there is no such screen and nothing happens.
void RVBrandAndNeedSelectCtr::popToParentCtr() {
  auto nav = UIUtils::currentNavCtr();
  if (!nav) { return; }
  const auto& stack = nav->viewControllers();
  if (stack.size() < 3) { return; }
  nav->popToViewController(stack[stack.size() - 3], true);
}
