#pragma once

#include "Platform/base/Dates.hpp"
#include "Platform/ui/Control.hpp"

#include <memory>

namespace ui {

class MonthPicker;
class PickerView;

/// What a month picker tells its delegate; optional.
class MonthPickerDelegate {
 public:
  virtual ~MonthPickerDelegate() = default;
  // After the user turned a wheel (not after setDate).
  virtual void monthPickerDidChangeDate(MonthPicker& picker) { (void)picker; }
};

/// Two wheels, years and months ("2015年", "6月"), over a range of years. The date is
/// the first day of the chosen month at 00:00 in the calendar's time zone; it starts
/// as the current month. A turn of a wheel by the user changes the date, then tells
/// the delegate and sends value-changed. The wheels are a real PickerView inside (the
/// year wheel first when yearFirst).
class MonthPicker : public Control {
 public:
  static constexpr double kDefaultWidth = 320;
  static constexpr int kDefaultMinimumYear = 1900;
  static constexpr int kDefaultMaximumYear = 2100;

  // At its own size (320 × the picker's height), showing the current month.
  static std::shared_ptr<MonthPicker> create();

  static constexpr base::ClassInfo kClass{"MonthPicker", &Control::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  double date() const;
  // Shows the date's year and month; a year outside the range is pulled into it.
  void setDate(double date);
  int year() const { return year_; }
  int month() const { return month_; }

  int minimumYear() const { return minimumYear_; }
  int maximumYear() const { return maximumYear_; }
  // Bounds given the wrong way round are swapped; the shown year is pulled into range.
  void setYearRange(int minimumYear, int maximumYear);
  bool yearFirst() const { return yearFirst_; }
  void setYearFirst(bool yearFirst);

  std::shared_ptr<MonthPickerDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<MonthPickerDelegate> delegate) { delegate_ = std::move(delegate); }

  // The wheels, for tests that turn them as the user would (spinToRow).
  const std::shared_ptr<PickerView>& pickerView() const { return picker_; }
  int yearComponent() const { return yearFirst_ ? 0 : 1; }
  int monthComponent() const { return yearFirst_ ? 1 : 0; }

  Size sizeThatFits(Size size) const override;
  void layoutSubviews() override;

 protected:
  MonthPicker();

 private:
  class Wheels;
  friend class Wheels;
  void build();
  void selectWheels();
  void userPicked(int row, int component);

  base::Calendar calendar_;
  int year_ = 2000;
  int month_ = 1;
  int minimumYear_ = kDefaultMinimumYear;
  int maximumYear_ = kDefaultMaximumYear;
  bool yearFirst_ = false;
  std::weak_ptr<MonthPickerDelegate> delegate_;
  std::shared_ptr<Wheels> wheels_;  // the picker holds its data source and delegate weakly
  std::shared_ptr<PickerView> picker_;
};

}  // namespace ui
