#pragma once

#include "Platform/base/Dates.hpp"
#include "Platform/ui/View.hpp"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ui {
class Button;
class GestureRecognizer;
}  // namespace ui

/// What a calendar tells its owner; every call is optional.
class CalendarDelegate {
 public:
  virtual ~CalendarDelegate() = default;
  // Each day button of the shown month, once placed, with the day at 00:00, so the
  // owner can decorate days.
  virtual void exterlCell(const std::shared_ptr<ui::Button>& cell, double date) {
    (void)cell;
    (void)date;
  }
  // The user tapped a day other than the selected one.
  virtual void selectedCell(const std::shared_ptr<ui::Button>& cell, double date) {
    (void)cell;
    (void)date;
  }
  // At the end of every draw, with the calendar's date.
  virtual void changeMonth(double date) { (void)date; }
};

/// A month grid of round day buttons, Sunday first, under a title row (arrows and
/// "M月yyyy年") and the weekday names. The arrows and left/right swipes change the
/// month; a tap selects a day. The day selected at the first draw (today unless the
/// owner set another date) carries the mark "今天". Every draw rebuilds the grid as the
/// calendar's subviews (any others are dropped), and the view's height follows the
/// number of week rows.
class CalendarView : public ui::View {
 public:
  static constexpr int kNoSelection = -1;

  static std::shared_ptr<CalendarView> create(const ui::Rect& frame = {});

  static constexpr base::ClassInfo kClass{"CalendarView", &View::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  // A date inside the shown month; setting it does not redraw.
  double calendarDate() const { return calendarDate_; }
  void setCalendarDate(double date) { calendarDate_ = date; }
  std::shared_ptr<CalendarDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<CalendarDelegate> delegate) { delegate_ = std::move(delegate); }
  // When off, taps on days do nothing.
  bool enabled() const { return enabled_; }
  void setEnabled(bool enabled) { enabled_ = enabled; }

  // The selected day; day kNoSelection means none.
  std::int64_t selectedDay() const { return selectedDay_; }
  std::int64_t selectedMonth() const { return selectedMonth_; }
  std::int64_t selectedYear() const { return selectedYear_; }

  // The first call only: takes the selection from the calendar's date.
  void setCalendarParameters();
  // Next / previous month, from the 1st, with a push transition from that side.
  void swipeleft(const std::shared_ptr<ui::GestureRecognizer>& recognizer);
  void swiperight(const std::shared_ptr<ui::GestureRecognizer>& recognizer);
  void nextMonth();
  void lastMonth();
  // Shows the current month again (cross-dissolve); the selection stays.
  void toDay();
  void tappedDate(const std::shared_ptr<ui::Button>& sender);

  void draw(const ui::Rect& rect) override;

 protected:
  explicit CalendarView(const ui::Rect& frame);

 private:
  void install();
  void moveMonth(int delta, const char* transitionSubtype);
  void extrlCell(const std::shared_ptr<ui::Button>& cell, std::int64_t year, std::int64_t month, std::int64_t day);
  void change();
  void removeAllSubviews();
  std::shared_ptr<ui::Button> dayButton(const ui::Rect& frame, const std::string& title, bool grey);

  double calendarDate_ = 0;
  std::weak_ptr<CalendarDelegate> delegate_;
  bool enabled_ = true;
  std::unique_ptr<base::Calendar> gregorian_;
  std::int64_t selectedDay_ = kNoSelection;
  std::int64_t selectedMonth_ = 0;
  std::int64_t selectedYear_ = 0;
  std::vector<std::string> weekNames_;
};
