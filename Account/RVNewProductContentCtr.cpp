/*
 * Edits a dictionary that holds a list of ids for the brands and one for each of two offers. An
 * offer counts as on when its list holds ids, so there are no separate flags, and the check marks
 * are worked out from typeDict_. The dictionary is taken from mutD_ when the view loads, so
 * setMutD must be called before that. Afterwards brandsChosen and toggleOffer change typeDict_ and
 * the marks together, and rightItemClick passes the result to the block.
 */
#include "Account/RVNewProductContentCtr.hpp"

#include "Account/BusinessContent.hpp"
#include "Account/RVSellProductTypeCtr.hpp"
#include "Platform/ui/Label.hpp"
#include "Platform/ui/NavigationController.hpp"
#include "Platform/ui/TableViewCell.hpp"
#include "Widgets/AlertUtils.hpp"
#include "Widgets/UIViewController+NavigationItem.hpp"

#include <utility>

namespace {

constexpr const char* kContentCarBrands = "0";

void contentCheck(const std::shared_ptr<ui::TableViewCell>& cell, bool on) {
  cell->setAccessoryType(on ? ui::TableViewCellAccessoryType::checkmark : ui::TableViewCellAccessoryType::none);
}

}  // namespace

std::shared_ptr<RVNewProductContentCtr> RVNewProductContentCtr::create() {
  return std::shared_ptr<RVNewProductContentCtr>(new RVNewProductContentCtr());
}

RVNewProductContentCtr::RVNewProductContentCtr() = default;

void RVNewProductContentCtr::viewDidLoad() {
  BaseController::viewDidLoad();
  setTitle("经营内容");
  // A copy: the form keeps its own content until "完成", so what it sends always
  // matches its summary title.
  typeDict_ = mutD_.size() > 0 ? mutD_.deepCopy() : BusinessContent::create();
  // The cells come first: the lines below set a label and check marks on them, and the table asks
  // for them once it has its data source.
  buildCells();
  batch_->setText(kBrandPrompt);  // also when brands are chosen
  NavigationItem::addRightButtonItemWithTitle(base::weakSelf(this).lock(), "完成");
  // Shows the offers that were already on in the content handed in.
  contentCheck(insuranceCell_, BusinessContent::holdsIds(typeDict_, BusinessContent::kInsurance));
  contentCheck(mantanceCell_, BusinessContent::holdsIds(typeDict_, BusinessContent::kMaintenance));

  tableView_ = ui::TableView::create(view()->bounds(), ui::TableViewStyle::grouped);
  tableView_->setAutoresizingMask(ui::Autoresizing::kFlexibleWidth | ui::Autoresizing::kFlexibleHeight);
  tableView_->setDataSource(base::weakSelf(this));
  tableView_->setDelegate(base::weakSelf(this));
  view()->addSubview(tableView_);
}

// The three cells are built once and kept as members instead of being dequeued. Their labels and
// check marks therefore persist when the table asks for a row again.
void RVNewProductContentCtr::buildCells() {
  // The label is returned through the reference so that it lands in its member; brandsChosen later
  // rewrites the brand row's text through batch_.
  auto makeRow = [](const char* text, std::shared_ptr<ui::Label>& label) {
    auto cell = ui::TableViewCell::create(ui::TableViewCellStyle::defaultStyle, "");
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::none);
    label = ui::Label::create(ui::Rect(15, 0, 240, ui::TableViewCell::kDefaultHeight));
    label->setFont(ui::Font::system(15));
    label->setText(text);
    cell->contentView()->addSubview(label);
    return cell;
  };
  batchCell_ = makeRow(kBrandPrompt, batch_);
  batchCell_->setAccessoryType(ui::TableViewCellAccessoryType::disclosureIndicator);
  insuranceCell_ = makeRow("提供车险服务", insuranceLabel_);
  mantanceCell_ = makeRow("提供保养服务", mantanceLabel_);
}

void RVNewProductContentCtr::rightItemClick(const std::shared_ptr<base::Object>&) {
  // The block runs before the pop, so the form has the new content by the time it is back on
  // screen. Without a block the screen just closes.
  if (block_) { block_(typeDict_); }
  if (auto nav = navigationController()) { nav->popViewControllerAnimated(/*animated=*/true); }
}

int RVNewProductContentCtr::numberOfSectionsInTableView(ui::TableView&) {
  return 2;
}

int RVNewProductContentCtr::numberOfRowsInSection(ui::TableView&, int section) {
  return section == 0 ? 1 : 2;
}

std::shared_ptr<ui::TableViewCell> RVNewProductContentCtr::cellForRowAtIndexPath(ui::TableView&,
                                                                                 const ui::IndexPath& indexPath) {
  if (indexPath.section == 0) { return batchCell_; }
  return indexPath.row == 0 ? insuranceCell_ : mantanceCell_;
}

double RVNewProductContentCtr::heightForFooterInSection(ui::TableView&, int) {
  return kFooterHeight;
}

void RVNewProductContentCtr::didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) {
  if (indexPath.section == 0) {
    // The chooser keeps this callback, so it captures a weak reference: an answer that comes after
    // this screen is gone is dropped, and the chooser does not keep the screen alive.
    auto chooser =
        RVSellProductTypeCtr::create(base::Value::dictionary({{"type", kContentCarBrands}}),
                                     [weak = base::weakSelf(this)](const base::Value& ids, const base::Value& name) {
                                       if (auto self = weak.lock()) { self->brandsChosen(ids, name); }
                                     });
    if (auto nav = navigationController()) { nav->pushViewController(chooser, /*animated=*/true); }
    return;
  }
  if (indexPath.section != 1) { return; }
  if (indexPath.row == 0) {
    toggleOffer(BusinessContent::kInsurance, insuranceCell_);
  } else if (indexPath.row == 1) {
    toggleOffer(BusinessContent::kMaintenance, mantanceCell_);
  }
}

// Example: with brands [3, 5] and insurance on, choosing [7] makes both the brands and insurance
// [7], while maintenance, being off, stays empty.
void RVNewProductContentCtr::brandsChosen(const base::Value& ids, const base::Value& name) {
  typeDict_.set(BusinessContent::kBatch, ids);
  const bool chosen = BusinessContent::holdsIds(typeDict_, BusinessContent::kBatch);
  // The prompt comes back when no ids were chosen, and also when the ids arrive without a name to
  // show.
  batch_->setText(chosen && !name.description().empty() ? name.description() : kBrandPrompt);
  // An offer that is on follows the new brands; one that is off stays off.
  for (auto key : {BusinessContent::kInsurance, BusinessContent::kMaintenance}) {
    if (BusinessContent::holdsIds(typeDict_, key)) { typeDict_.set(key, ids); }
  }
  // The marks are worked out again because an empty choice also empties the offers that were on,
  // which switches them off.
  contentCheck(insuranceCell_, BusinessContent::holdsIds(typeDict_, BusinessContent::kInsurance));
  contentCheck(mantanceCell_, BusinessContent::holdsIds(typeDict_, BusinessContent::kMaintenance));
}

// Switching off empties the offer's list, and switching on copies the current brand ids into it.
// With no brands there is nothing to copy, so the tap changes neither the content nor the mark and
// shows a hint instead.
void RVNewProductContentCtr::toggleOffer(std::string_view key, const std::shared_ptr<ui::TableViewCell>& cell) {
  if (BusinessContent::holdsIds(typeDict_, key)) {
    typeDict_.set(key, base::Value::array());
    contentCheck(cell, false);
  } else if (BusinessContent::holdsIds(typeDict_, BusinessContent::kBatch)) {
    typeDict_.set(key, typeDict_[BusinessContent::kBatch]);
    contentCheck(cell, true);
  } else {
    AlertUtils::showToastWithMessage("必须先选择车品牌", view());
  }
}
