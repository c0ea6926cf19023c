/*
 * Lets the user pick a year and a month on two wheels and turns the pick into a date. year_ and
 * month_ hold the choice, and the wheels mirror them. A change made by code updates the fields
 * first and then moves the wheels through selectWheels; a turn by the user comes back through
 * Wheels into userPicked, which updates the fields and reports it. Year rows count from
 * minimumYear_, so a new range needs a reload and a fresh selection.
 */
#include "Platform/kit/MonthPicker.hpp"

#include "Platform/base/Clock.hpp"
#include "Platform/ui/PickerView.hpp"

#include <algorithm>
#include <string>

namespace ui {

class MonthPicker::Wheels : public PickerViewDataSource, public PickerViewDelegate {
 public:
  explicit Wheels(MonthPicker& owner) : owner_(owner) {}

  int numberOfComponentsInPickerView(PickerView&) override { return 2; }
  int numberOfRowsInComponent(PickerView&, int component) override {
    // Both end years count: 1900 to 2100 gives 201 rows.
    return component == owner_.yearComponent() ? owner_.maximumYear_ - owner_.minimumYear_ + 1 : 12;
  }
  std::string titleForRow(PickerView&, int row, int component) override {
    if (component == owner_.yearComponent()) { return std::to_string(owner_.minimumYear_ + row) + "年"; }
    return std::to_string(row + 1) + "月";
  }
  void didSelectRow(PickerView&, int row, int component) override { owner_.userPicked(row, component); }

 private:
  MonthPicker& owner_;  // owns these wheels and outlives them
};

std::shared_ptr<MonthPicker> MonthPicker::create() {
  auto picker = std::shared_ptr<MonthPicker>(new MonthPicker);
  picker->build();
  return picker;
}

MonthPicker::MonthPicker() : Control(Rect(0, 0, kDefaultWidth, PickerView::kDefaultHeight)) {
  auto now = calendar_.components(base::Clock::current().wallNow());
  year_ = std::clamp(now.year, minimumYear_, maximumYear_);
  month_ = now.month;
}

void MonthPicker::build() {
  wheels_ = std::make_shared<Wheels>(*this);
  picker_ = PickerView::create(bounds());
  picker_->setDataSource(wheels_);
  picker_->setDelegate(wheels_);
  addSubview(picker_);
  selectWheels();
}

double MonthPicker::date() const {
  base::DateComponents c;
  c.year = year_;
  c.month = month_;
  c.day = 1;
  return calendar_.dateFromComponents(c);
}

void MonthPicker::setDate(double date) {
  auto c = calendar_.components(date);
  year_ = std::clamp(c.year, minimumYear_, maximumYear_);
  // Just the year is clamped: with 2100 as the maximum, March 2105 becomes March 2100.
  month_ = c.month;
  selectWheels();
}

void MonthPicker::setYearRange(int minimumYear, int maximumYear) {
  minimumYear_ = std::min(minimumYear, maximumYear);
  maximumYear_ = std::max(minimumYear, maximumYear);
  year_ = std::clamp(year_, minimumYear_, maximumYear_);
  // Reload before selecting, since the same year moves to another row: 2015 is row 115 counted
  // from 1900 but row 15 from 2000.
  picker_->reloadAllComponents();
  selectWheels();
}

void MonthPicker::setYearFirst(bool yearFirst) {
  yearFirst_ = yearFirst;
  // Wheels asks yearComponent() on each call, so the reload makes both columns swap contents.
  picker_->reloadAllComponents();
  selectWheels();
}

void MonthPicker::selectWheels() {
  picker_->selectRow(year_ - minimumYear_, yearComponent(), /*animated=*/false);
  picker_->selectRow(month_ - 1, monthComponent(), /*animated=*/false);
}

void MonthPicker::userPicked(int row, int component) {
  auto keep = std::static_pointer_cast<MonthPicker>(self());  // a handler may drop the picker
  if (component == yearComponent()) {
    year_ = std::clamp(minimumYear_ + row, minimumYear_, maximumYear_);
  } else {
    month_ = std::clamp(row + 1, 1, 12);
  }
  // The fields are already updated, so a handler reading date() gets the new month.
  if (auto d = delegate()) { d->monthPickerDidChangeDate(*this); }
  sendActionsForControlEvents(ControlEvent::kValueChanged);
}

Size MonthPicker::sizeThatFits(Size size) const {
  return {size.width > 0 ? size.width : kDefaultWidth, PickerView::kDefaultHeight};
}

void MonthPicker::layoutSubviews() {
  picker_->setFrame(bounds());
}

}  // namespace ui
