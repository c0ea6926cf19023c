/*
 * Shows records in an alphabetically sectioned table, lets the user mark several and returns the
 * marked ones to a delegate. Loading the view sets up the button and table, then asks the delegate
 * for records, which are sorted into one array per section title and kept in dataSource_. Table
 * callbacks read that data, and selection callbacks keep a list of index paths. The final press
 * turns those paths back into records, reports them and pops the screen. Optional blocks replace
 * the default cells, row heights and selection handling.
 */
#include "Widgets/VXChooseViewController.hpp"

#include "Platform/base/Bundle.hpp"
#include "Platform/ui/BarButtonItem.hpp"
#include "Platform/ui/Button.hpp"
#include "Platform/ui/Label.hpp"
#include "Platform/ui/NavigationController.hpp"
#include "Platform/ui/NavigationItem.hpp"
#include "Platform/ui/StatusBarStyle.hpp"
#include "Widgets/AlertUtils.hpp"

#include <algorithm>
#include <cctype>

namespace {

constexpr double kChooseButtonWidth = 60;
constexpr double kChooseButtonHeight = 40;
constexpr double kChooseHeaderGrey = 0.88;
constexpr double kChooseHeaderLabelWidth = 100;

std::string chooseUpper(std::string text) {
  // The cast matters because std::toupper is undefined for negative values, which bytes above 127
  // can be where char is signed. Text is converted byte by byte, so in the default C locale only
  // ASCII letters change.
  for (char& c : text) { c = static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }
  return text;
}

}  // namespace

base::Value VXChooseViewDelegate::viewControllerLoadDataSource(VXChooseViewController& /*controller*/) {
  // An empty list still goes through sorting, so a delegate that keeps this default gets empty
  // sections.
  return base::Value::array();
}

void VXChooseViewDelegate::viewControllerDidFinishSelectedSources(VXChooseViewController& /*controller*/,
                                                                  const base::Value& /*sources*/) {}

std::shared_ptr<VXChooseViewController> VXChooseViewController::create() {
  return std::shared_ptr<VXChooseViewController>(new VXChooseViewController());
}

VXChooseViewController::VXChooseViewController() {
  setEdgesForExtendedLayout(ui::RectEdge::kNone);
}

const std::shared_ptr<ui::TableView>& VXChooseViewController::tableView() {
  if (!tableView_) {
    const ui::Rect bounds = view()->bounds();
    tableView_ = ui::TableView::create(ui::Rect(0, 0, bounds.width(), bounds.height()), ui::TableViewStyle::plain);
    tableView_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::none);
    tableView_->setBackgroundColor(ui::Color::white());
    tableView_->setAutoresizingMask(ui::Autoresizing::kFlexibleHeight);
    // The multiple-selection circles select several rows while editing.
    tableView_->setAllowsMultipleSelectionDuringEditing(true);
    // Locking works only once a shared pointer owns the controller, as create() arranges. Called
    // from the constructor, it would give the table a null delegate and data source.
    auto self = base::weakSelf(this);
    tableView_->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self.lock()));
    tableView_->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self.lock()));
    tableView_->setTableFooterView(ui::View::create());
  }
  return tableView_;
}

void VXChooseViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  indexCollation_ = &IndexedCollation::currentCollation();
  chooseButton_ = ui::Button::create(ui::Rect(0, 0, kChooseButtonWidth, kChooseButtonHeight));
  chooseButton_->setBackgroundColor(ui::Color::clear());
  auto self = std::static_pointer_cast<VXChooseViewController>(shared_from_this());
  // With defaultEditing_ the table is in selection mode from the start and one press finishes.
  // Otherwise the same button first enters selection mode and finishes on the second press, with
  // its title following its selected state.
  if (defaultEditing_) {
    chooseButton_->setTitle(base::Bundle::localizedString("down"));
    chooseButton_->addTarget(self, "doneAction:", &VXChooseViewController::doneAction,
                             ui::ControlEvent::kTouchUpInside);
  } else {
    chooseButton_->setTitle(base::Bundle::localizedString("choose"));
    chooseButton_->setTitle(base::Bundle::localizedString("down"), ui::ControlState::kSelected);
    chooseButton_->addTarget(self, "chooseAction:", &VXChooseViewController::chooseAction,
                             ui::ControlEvent::kTouchUpInside);
  }
  navigationItem()->setRightBarButtonItem(ui::BarButtonItem::createWithCustomView(chooseButton_));
  view()->addSubview(tableView());
  if (defaultEditing_) { tableView_->setEditing(true); }
  // Runs before the records are requested, so changes the block makes to the controller already
  // apply to the first sort.
  if (viewDidLoadBlock_) { viewDidLoadBlock_(*this); }
  loadDataSource();
}

void VXChooseViewController::loadDataSource() {
  auto delegate = this->delegate();
  // Returns before the progress view is shown, so a screen without a data-supplying delegate never
  // raises one.
  if (!delegate || !delegate->answersLoadDataSource()) { return; }
  AlertUtils::showHudInView(*this, view(), base::Bundle::localizedString("loadData"));
  const base::Value records = delegate->viewControllerLoadDataSource(*this);
  const base::Value sections = sortRecords(records);
  for (const auto& section : sections.items()) { dataSource_.append(section); }
  AlertUtils::hideHud(*this);
  tableView()->reloadData();
}

base::Value VXChooseViewController::sortRecords(const base::Value& records) {
  // The fallback serves calls made before viewDidLoad has set indexCollation_.
  const IndexedCollation& collation = indexCollation_ ? *indexCollation_ : IndexedCollation::currentCollation();
  sectionTitles_ = collation.sectionTitles();
  std::vector<base::Value::Array> sections(sectionTitles_.size());
  // Without a block to name the records, or when the value is not an array, the result is still
  // one empty array per title, not an empty result.
  if (objectComparisonStringBlock_ && records.isArray()) {
    for (const auto& record : records.items()) {
      // Upper-casing makes "anna" and "Anna" the same string for the collation. The returned
      // number is used directly as an index, so it has to lie between 0 and the number of titles
      // minus 1.
      const int section = collation.sectionForString(chooseUpper(objectComparisonStringBlock_(record)));
      sections[static_cast<size_t>(section)].push_back(record);
    }
  }
  base::Value out = base::Value::array();
  for (auto& section : sections) {
    // A stable sort keeps records that compare equal in the delegate's order. The comparison has
    // to be a strict "comes before", false for equal records. Without one, a section keeps the
    // order of arrival.
    if (comparisonObjectSelector_) { std::stable_sort(section.begin(), section.end(), comparisonObjectSelector_); }
    // Empty sections are kept so that position i in the result belongs to sectionTitles_[i].
    out.append(base::Value(std::move(section)));
  }
  return out;
}

int VXChooseViewController::sectionForString(const std::string& text) const {
  // Empty text has no section and gives -1, so a caller must test the result before using it as an
  // index. Other text is passed on as it is, without the upper-casing that sortRecords applies.
  if (text.empty()) { return -1; }
  const IndexedCollation& collation = indexCollation_ ? *indexCollation_ : IndexedCollation::currentCollation();
  return collation.sectionForString(text);
}

void VXChooseViewController::chooseAction(const std::shared_ptr<ui::Button>& sender) {
  if (!sender) { return; }
  // The selected state doubles as the mode: the first press turns it on and starts editing, the
  // second turns it off and falls through to doneAction.
  sender->setSelected(!sender->isSelected());
  if (sender->isSelected()) {
    tableView()->setEditing(true, /*animated=*/true);
    return;
  }
  tableView()->setEditing(false, /*animated=*/true);
  doneAction(sender);
}

void VXChooseViewController::doneAction(const std::shared_ptr<ui::Button>& /*sender*/) {
  auto delegate = this->delegate();
  if (delegate && delegate->answersDidFinishSelectedSources()) {
    base::Value sources = base::Value::array();
    // The list holds positions, not records, so each is looked up now, in the order the user
    // picked them: row 5 tapped before row 1 is reported first. With nothing picked the delegate
    // still receives an empty array.
    for (const auto& indexPath : selectedIndexPaths_) { sources.append(recordAt(indexPath)); }
    delegate->viewControllerDidFinishSelectedSources(*this, sources);
  }
  // Leaves the screen whether or not a delegate took the result.
  if (auto nav = navigationController()) { nav->popViewControllerAnimated(/*animated=*/true); }
}

base::Value VXChooseViewController::recordAt(const ui::IndexPath& indexPath) const {
  // The section picks the inner array and the row picks the record in it. No range is checked
  // here, so the path must come from the current data.
  return dataSource_.at(static_cast<size_t>(indexPath.section)).at(static_cast<size_t>(indexPath.row));
}

bool VXChooseViewController::sectionHasRecords(int section) const {
  // The order of the tests matters: a negative section is rejected before the cast could turn it
  // into a huge index, and the upper bound is tested before at() is reached.
  return section >= 0 && static_cast<size_t>(section) < dataSource_.size() &&
         dataSource_.at(static_cast<size_t>(section)).size() > 0;
}

int VXChooseViewController::numberOfSectionsInTableView(ui::TableView& /*tableView*/) {
  return static_cast<int>(dataSource_.size());
}

int VXChooseViewController::numberOfRowsInSection(ui::TableView& /*tableView*/, int section) {
  return static_cast<int>(dataSource_.at(static_cast<size_t>(section)).size());
}

std::shared_ptr<ui::TableViewCell> VXChooseViewController::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                                 const ui::IndexPath& indexPath) {
  // A supplied block takes over completely, including the reuse of cells.
  if (cellForRowAtIndexPath_) { return cellForRowAtIndexPath_(tableView, indexPath); }
  auto cell = tableView.dequeueReusableCellWithIdentifier(kCellIdentifier);
  if (!cell) { cell = ui::TableViewCell::create(ui::TableViewCellStyle::subtitle, kCellIdentifier); }
  return cell;
}

bool VXChooseViewController::canEditRowAtIndexPath(ui::TableView& /*tableView*/, const ui::IndexPath& /*indexPath*/) {
  return true;
}

// Rows offer only the multiple-selection style, so there is no insertion or deletion to carry out.
void VXChooseViewController::commitEditingStyle(ui::TableView& /*tableView*/, ui::TableViewCellEditingStyle /*style*/,
                                                const ui::IndexPath& /*indexPath*/) {}

std::vector<std::string> VXChooseViewController::sectionIndexTitlesForTableView(ui::TableView& /*tableView*/) {
  if (showAllIndex_) { return sectionTitles_; }
  std::vector<std::string> titles;
  for (size_t i = 0; i < sectionTitles_.size(); ++i) {
    // With titles A, B and C and no records under B, the index shows A and C.
    if (sectionHasRecords(static_cast<int>(i))) { titles.push_back(sectionTitles_[i]); }
  }
  return titles;
}

int VXChooseViewController::sectionForSectionIndexTitle(ui::TableView& /*tableView*/, const std::string& title,
                                                        int index) {
  // The index may leave out empty sections: find the title's own section.
  auto it = std::find(sectionTitles_.begin(), sectionTitles_.end(), title);
  // In that case a tap on C arrives with index 1, but its title is found at position 2, the real
  // section. An unknown title falls back to the index given.
  return it == sectionTitles_.end() ? index : static_cast<int>(it - sectionTitles_.begin());
}

double VXChooseViewController::heightForRowAtIndexPath(ui::TableView& /*tableView*/, const ui::IndexPath& indexPath) {
  // The block receives the record, not its position, so heights can depend on content.
  return heightForRowAtIndexPathCompletion_ ? heightForRowAtIndexPathCompletion_(recordAt(indexPath)) : kRowHeight;
}

double VXChooseViewController::heightForHeaderInSection(ui::TableView& /*tableView*/, int section) {
  // The whole "or" is the condition of the choice. It has to agree with viewForHeaderInSection, so
  // that a section without a header view takes no header space.
  return showAllIndex_ || sectionHasRecords(section) ? kHeaderHeight : 0;
}

std::shared_ptr<ui::View> VXChooseViewController::viewForHeaderInSection(ui::TableView& tableView, int section) {
  if (!showAllIndex_ && !sectionHasRecords(section)) { return nullptr; }
  auto header = ui::View::create(ui::Rect(0, 0, tableView.bounds().width(), kHeaderHeight));
  header->setBackgroundColor(ui::Color::fromRGBA(kChooseHeaderGrey, kChooseHeaderGrey, kChooseHeaderGrey, 1));
  auto label = ui::Label::create(ui::Rect(10, 0, kChooseHeaderLabelWidth, kHeaderHeight));
  label->setBackgroundColor(ui::Color::clear());
  // A section beyond the known titles gets a header with a blank label.
  if (static_cast<size_t>(section) < sectionTitles_.size()) {
    label->setText(sectionTitles_[static_cast<size_t>(section)]);
  }
  header->addSubview(label);
  return header;
}

ui::TableViewCellEditingStyle VXChooseViewController::editingStyleForRowAtIndexPath(
    ui::TableView& /*tableView*/, const ui::IndexPath& /*indexPath*/) {
  return ui::TableViewCellEditingStyle::multipleSelection;
}

void VXChooseViewController::didSelectRowAtIndexPath(ui::TableView& /*tableView*/, const ui::IndexPath& indexPath) {
  // When this block is set it handles the tap alone: the row is not added to the selection, so
  // doneAction will not report it.
  if (didSelectRowAtIndexPathCompletion_) {
    didSelectRowAtIndexPathCompletion_(recordAt(indexPath));
    return;
  }
  // Each path is stored at most once, so a repeated selection callback does not report a record
  // twice.
  if (std::find(selectedIndexPaths_.begin(), selectedIndexPaths_.end(), indexPath) == selectedIndexPaths_.end()) {
    selectedIndexPaths_.push_back(indexPath);
  }
}

void VXChooseViewController::didDeselectRowAtIndexPath(ui::TableView& /*tableView*/, const ui::IndexPath& indexPath) {
  // Removing a path that was never stored changes nothing, which covers rows whose selection went
  // to the block.
  std::erase(selectedIndexPaths_, indexPath);
}
