/*
 * Loads a property list, shows it on a wheel in a sheet and hands the chosen item to the delegate.
 * Creation reads the data before building the views, so the wheel has its rows when it receives
 * its data source. One-column kinds stay a plain array, while columned kinds are parsed into a
 * tree of nodes. The wheel itself holds the selection: the callbacks and selectedItem walk the
 * tree along the rows selected at that moment. Both buttons end in hide, which slides the sheet
 * out and removes it.
 */
#include "Widgets/SelectPicker.hpp"

#include "Platform/base/Bundle.hpp"
#include "Platform/ui/Application.hpp"
#include "Platform/ui/Button.hpp"
#include "Platform/ui/Screen.hpp"
#include "Platform/ui/Window.hpp"
#include "Widgets/UIView+Position.hpp"

namespace {

const ui::Color kToolbarColor = ui::Color::fromRGBA(0.953, 0.957, 0.957, 1);
const ui::Color kToolbarBorderColor = ui::Color::fromRGBA(0.914, 0.91, 0.918, 1);
const ui::Color kButtonTitleColor = ui::Color::fromRGBA(0, 0.478, 1, 1);

// Gives an empty value both when the resource is not found and when it cannot be read, so callers
// need to check only the shape of the result.
base::Value readList(std::string_view name, std::string_view type) {
  auto path = base::Bundle::pathForResource(name, type);
  if (!path) { return {}; }
  auto list = base::Bundle::readPropertyList(*path);
  return list.ok() ? list.value() : base::Value();
}

// Per columned kind: the item key of each column and the key of the list each level
// holds for the next ("provinces", "cities").
struct Levels {
  std::vector<std::string> names;
  std::vector<std::string> lists;
};

// There is one list key fewer than names, since the last column holds nothing further. For kArea,
// depth 0 reads "area" and "provinces", depth 1 reads "province" and "cities", and depth 2 reads
// just "city". Other kinds get empty names, which setDictDatas takes as nothing to parse.
Levels levelsOf(std::uint64_t type) {
  if (type == SelectPicker::kArea) { return {{"area", "province", "city"}, {"provinces", "cities"}}; }
  if (type == SelectPicker::kCity) { return {{"province", "city"}, {"cities"}}; }
  return {};
}

}  // namespace

// Views are built here and not in the constructor because build calls shared_from_this, which
// needs a shared_ptr that already owns the object.
std::shared_ptr<SelectPicker> SelectPicker::createWithSelectType(std::uint64_t type) {
  auto picker = std::shared_ptr<SelectPicker>(new SelectPicker(type));
  picker->initSelctData();
  picker->build(ui::Rect(0, 0, ui::Screen::mainScreen()->bounds().width(), kHeight));
  return picker;
}

SelectPicker::SelectPicker(std::uint64_t type) : View(ui::Rect()), type_(type) {}

void SelectPicker::initSelctData() {
  switch (type_) {
    case kNation:
      arrayDatas_ = readList("nation.plist", "");
      break;
    case kArea:
      setDictDatas(readList("area", "plist"));
      break;
    case kProvince:
      arrayDatas_ = readList("province", "plist");
      break;
    case kCity:
      setDictDatas(readList("city", "plist"));
      break;
    default:
      break;
  }
  // A file of the wrong shape counts as missing.
  if (!arrayDatas_.isArray()) { arrayDatas_ = {}; }
}

// Replaces the dictionary, the tree and the item keys together. The key names come from type_ as
// it is now, so the kind has to be set before the data. The old tree is cleared before the shape
// check, so a value that is not a dictionary leaves no rows. The wheel is not reloaded here.
void SelectPicker::setDictDatas(base::Value datas) {
  dictDatas_ = std::move(datas);
  tree_.clear();
  auto levels = levelsOf(type_);
  levelKeys_ = levels.names;
  if (!dictDatas_.isDictionary() || levels.names.empty()) { return; }
  // Entries in key order: the files key them by number ("1".."7", area codes "11".."82").
  std::function<Node(const base::Value&, size_t)> parse = [&](const base::Value& value, size_t depth) {
    Node node;
    // A plain text is a leaf at whatever depth it stands: it gives the row's name and no children.
    if (value.isText()) {
      node.name = value.text();
      return node;
    }
    node.name = value[levels.names[depth]].text();
    // Ends the recursion and keeps names[depth] in range. For kCity there is one list key, so
    // depth 0 reads "cities" and depth 1 stops.
    if (depth < levels.lists.size()) {
      for (const auto& child : value[levels.lists[depth]].items()) { node.children.push_back(parse(child, depth + 1)); }
    }
    return node;
  };
  for (const auto& [key, value] : dictDatas_.entries()) {
    (void)key;
    tree_.push_back(parse(value, 0));
  }
}

void SelectPicker::build(const ui::Rect& frame) {
  setFrame(frame);
  const double w = frame.width();
  const double h = frame.height();
  auto self = std::static_pointer_cast<SelectPicker>(shared_from_this());
  setBackgroundColor(ui::Color::white());

  // One point wider than the sheet on each side, so the left and right borders fall outside it and
  // only the horizontal ones show.
  auto toolbar = ui::View::create(ui::Rect(-1, 0, w + 2, kToolbarHeight));
  toolbar->setBackgroundColor(kToolbarColor);
  toolbar->setClipsToBounds(true);
  toolbar->layer().setBorderWidth(1);
  toolbar->layer().setBorderColor(kToolbarBorderColor);

  auto cancel = ui::Button::create(ui::Rect(10, 0, 40, 40));
  cancel->setTitle("取消");
  cancel->setTitleColor(kButtonTitleColor);
  cancel->setTitleColor(ui::Color::gray(), ui::ControlState::kHighlighted);
  cancel->addTarget(self, "pickerViewCancel", &SelectPicker::pickerViewCancel, ui::ControlEvent::kTouchUpInside);
  toolbar->addSubview(cancel);

  auto done = ui::Button::create(ui::Rect(0, 0, 60, 40));
  done->setTitle("确定");
  done->setTitleColor(kButtonTitleColor);
  done->setTitleColor(ui::Color::gray(), ui::ControlState::kHighlighted);
  done->addTarget(self, "pickerViewDone", &SelectPicker::pickerViewDone, ui::ControlEvent::kTouchUpInside);
  Position::addSubViewToRightAlign(*toolbar, done);
  addSubview(toolbar);

  // The wheel takes the height the toolbar leaves: 200 - 40 = 160 points.
  pickerView_ = ui::PickerView::create(ui::Rect(0, 0, w, h - toolbar->frame().height()));
  Position::setWidth(*pickerView_, w);
  pickerView_->setDelegate(std::static_pointer_cast<ui::PickerViewDelegate>(self));
  pickerView_->setDataSource(std::static_pointer_cast<ui::PickerViewDataSource>(self));
  Position::addSubViewToBottomAlign(*this, pickerView_);
}

void SelectPicker::showInView(std::shared_ptr<ui::View> view) {
  if (!view) { view = ui::Application::sharedApplication()->keyWindow(); }
  if (!view) { return; }
  const double viewHeight = view->frame().height();
  // The start position is set before the animation. In a view 568 high the sheet starts at y 568
  // and slides to 568 - 200 = 368.
  setFrame(ui::Rect(0, viewHeight, frame().width(), frame().height()));
  view->addSubview(std::static_pointer_cast<View>(shared_from_this()));
  auto self = std::static_pointer_cast<SelectPicker>(shared_from_this());
  // The block runs inside the call.
  View::animateWithDuration(kSlideSeconds,
                            [self, viewHeight] { Position::setTop(*self, viewHeight - self->frame().height()); });
}

void SelectPicker::hide() {
  auto self = std::static_pointer_cast<SelectPicker>(shared_from_this());
  View::animateWithDuration(
      kSlideSeconds, [self] { Position::setTop(*self, self->frame().y() + self->frame().height()); },
      [weak = std::weak_ptr<SelectPicker>(self)](bool) {
        // The completion holds the sheet weakly, so it does not by itself keep the sheet alive; if
        // the sheet has gone, there is nothing to remove.
        if (auto picker = weak.lock()) { picker->removeFromSuperview(); }
      });
}

void SelectPicker::pickerViewCancel() {
  hide();
}

void SelectPicker::pickerViewDone() {
  // Keeps the sheet alive should the delegate drop its last reference during the call, because
  // hide still needs it. The delegate runs before the sheet starts to slide, and without one the
  // sheet just closes.
  auto keep = std::static_pointer_cast<SelectPicker>(shared_from_this());
  if (auto delegate = delegate_.lock()) { delegate->selectPicker(*this, selectedItem()); }
  hide();
}

base::Value SelectPicker::selectedItem() {
  if (tree_.empty()) {
    // An empty tree means a one-column kind or a columned one without data; both answer from the
    // array. A negative row, meaning no selection, counts as the first row.
    int row = std::max(0, pickerView_->selectedRowInComponent(0));
    return arrayDatas_.at(static_cast<size_t>(row));
  }
  auto item = base::Value::dictionary();
  for (int c = 0; c < columns(); ++c) {
    auto rows = rowsOf(c);
    int row = std::max(0, pickerView_->selectedRowInComponent(c));
    // Stops at the first column without a matching row and keeps the keys found so far. A province
    // with no cities under kArea gives "area" and "province" but no "city".
    if (!rows || row >= static_cast<int>(rows->size())) { break; }
    item.set(levelKeys_[static_cast<size_t>(c)], (*rows)[static_cast<size_t>(row)].name);
  }
  return item;
}

int SelectPicker::columns() const {
  if (type_ == kArea) { return 3; }
  if (type_ == kCity) { return 2; }
  return 1;
}

// Starts at the top rows and steps into the children of the selected row once for each column on
// the left; column 2 takes two steps, column 0 none. The result is null when a selected row lies
// past the end of its list. The pointer leads into tree_, so it must not be kept across
// setDictDatas.
const std::vector<SelectPicker::Node>* SelectPicker::rowsOf(int component) {
  const std::vector<Node>* rows = &tree_;
  for (int c = 0; c < component; ++c) {
    int row = std::max(0, pickerView_->selectedRowInComponent(c));
    if (row >= static_cast<int>(rows->size())) { return nullptr; }
    rows = &(*rows)[static_cast<size_t>(row)].children;
  }
  return rows;
}

int SelectPicker::numberOfComponentsInPickerView(ui::PickerView& pickerView) {
  (void)pickerView;
  return columns();
}

int SelectPicker::numberOfRowsInComponent(ui::PickerView& pickerView, int component) {
  (void)pickerView;
  if (type_ == kNation || type_ == kProvince) { return component == 0 ? static_cast<int>(arrayDatas_.size()) : 0; }
  // An unknown kind still has one column, here with no rows.
  if (type_ != kArea && type_ != kCity) { return 0; }
  auto rows = rowsOf(component);
  return rows ? static_cast<int>(rows->size()) : 0;
}

std::string SelectPicker::titleForRow(ui::PickerView& pickerView, int row, int component) {
  (void)pickerView;
  if (type_ == kNation || type_ == kProvince) {
    return component == 0 ? arrayDatas_.at(static_cast<size_t>(row)).description() : std::string();
  }
  auto rows = rowsOf(component);
  if (!rows || row < 0 || row >= static_cast<int>(rows->size())) { return {}; }
  return (*rows)[static_cast<size_t>(row)].name;
}

void SelectPicker::didSelectRow(ui::PickerView& pickerView, int row, int component) {
  (void)row;
  // The columns on the right list what the new choice holds, from their first row.
  for (int c = component + 1; c < columns(); ++c) {
    pickerView.reloadComponent(c);
    pickerView.selectRow(0, c, /*animated=*/false);
  }
}
