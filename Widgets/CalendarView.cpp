/*
 * Draws a month as a grid of buttons and keeps one selected day. Arrows and swipes end in
 * moveMonth, which shifts calendarDate_ and asks for a redraw; draw then rebuilds all subviews
 * from that date and the selection, and reports to the delegate. A tap instead repaints the
 * buttons in place, without a redraw. The shown month and the selection are separate state, so
 * browsing leaves the selection alone.
 */
#include "Widgets/CalendarView.hpp"

#include "Platform/base/Clock.hpp"
#include "Platform/ui/Button.hpp"
#include "Platform/ui/Font.hpp"
#include "Platform/ui/Label.hpp"
#include "Platform/ui/SwipeGestureRecognizer.hpp"
#include "Widgets/UIColor+WQFramework.hpp"
#include "Widgets/UIView+Position.hpp"

#include <fmt/format.h>

namespace {

const ui::Color kDayTextColor = ui::Color::fromRGB(50, 50, 50);
const ui::Color kMarkColor = ui::Color::fromRGBA(0.229, 0.651, 1.0, 1.0);
const ui::Color kRuleColor = ui::Color::fromRGB(236, 236, 236);
constexpr double kTransitionSeconds = 0.3;
constexpr double kTodaySeconds = 0.5;

double now() {
  return base::Clock::current().wallNow();
}

// Weekday (1 = Sunday) of a day at 00:00.
int weekdayOf(const base::Calendar& calendar, int year, int month, int day) {
  base::DateComponents c;
  c.year = year;
  c.month = month;
  c.day = day;
  return calendar.components(calendar.dateFromComponents(c)).weekday;
}

}  // namespace

// Installs after construction, because shared_from_this works only once a shared_ptr owns the
// view.
std::shared_ptr<CalendarView> CalendarView::create(const ui::Rect& frame) {
  auto view = std::shared_ptr<CalendarView>(new CalendarView(frame));
  view->install();
  return view;
}

CalendarView::CalendarView(const ui::Rect& frame) : View(frame) {}

void CalendarView::install() {
  auto self = std::static_pointer_cast<CalendarView>(shared_from_this());
  auto left = ui::SwipeGestureRecognizer::create(self, "swipeleft:", &CalendarView::swipeleft);
  left->setDirection(ui::SwipeGestureRecognizer::kDirectionLeft);
  addGestureRecognizer(left);
  auto right = ui::SwipeGestureRecognizer::create(self, "swiperight:", &CalendarView::swiperight);
  right->setDirection(ui::SwipeGestureRecognizer::kDirectionRight);
  addGestureRecognizer(right);
  // Starting at the present moment makes today the default selection; a date set before the first
  // draw replaces it.
  calendarDate_ = now();
  setBackgroundColor(ui::Color::fromRGB(240, 240, 240));
  enabled_ = true;
}

void CalendarView::setCalendarParameters() {
  // gregorian_ doubles as the mark that the selection was already taken, so later draws of other
  // months don't reset it.
  if (gregorian_) { return; }
  gregorian_ = std::make_unique<base::Calendar>();
  auto c = gregorian_->components(calendarDate_);
  selectedDay_ = c.day;
  selectedMonth_ = c.month;
  selectedYear_ = c.year;
}

void CalendarView::removeAllSubviews() {
  // This is a copy of the list, because removing a view changes the original during the loop.
  auto subviews = this->subviews();
  for (auto& view : subviews) { view->removeFromSuperview(); }
}

void CalendarView::moveMonth(int delta, const char* transitionSubtype) {
  removeAllSubviews();
  base::Calendar calendar;
  auto c = calendar.components(calendarDate_);
  // From the 1st, so 31 January moves to February and not into March.
  base::DateComponents target;
  target.year = c.year;
  // December gives 13 and January gives 0; dateFromComponents is relied on to roll these into the
  // neighbouring year.
  target.month = c.month + delta;
  target.day = 1;
  calendarDate_ = calendar.dateFromComponents(target);
  ui::LayerAnimation push;
  push.type = "push";
  push.subtype = transitionSubtype;
  push.timing = "linear";
  push.duration = kTransitionSeconds;
  layer().addAnimation(std::move(push), "animationID");
  setNeedsDisplay();
}

void CalendarView::swipeleft(const std::shared_ptr<ui::GestureRecognizer>& recognizer) {
  (void)recognizer;
  moveMonth(+1, "fromRight");
}

void CalendarView::swiperight(const std::shared_ptr<ui::GestureRecognizer>& recognizer) {
  (void)recognizer;
  moveMonth(-1, "fromLeft");
}

void CalendarView::nextMonth() {
  // The arrow buttons share the swipe handlers, which ignore their recogniser, so null is fine.
  swipeleft(nullptr);
}

void CalendarView::lastMonth() {
  swiperight(nullptr);
}

void CalendarView::toDay() {
  removeAllSubviews();
  // Stores the present moment, whereas moveMonth stores the 1st; the delegate's changeMonth can
  // therefore get either kind of date.
  calendarDate_ = now();
  auto self = std::static_pointer_cast<CalendarView>(shared_from_this());
  // The block runs inside the call, so `self` cannot outlive it.
  View::transitionWithView(self, kTodaySeconds, ui::AnimationOption::kTransitionCrossDissolve,
                           [self] { self->setNeedsDisplay(); });
}

std::shared_ptr<ui::Button> CalendarView::dayButton(const ui::Rect& frame, const std::string& title, bool grey) {
  auto button = ui::Button::create(frame);
  button->setTitle(title);
  button->setTitleColor(grey ? ui::Color::gray() : kDayTextColor);
  button->titleLabel()->setFont(ui::Font::named("HelveticaNeue", 14));
  return button;
}

void CalendarView::draw(const ui::Rect& rect) {
  (void)rect;
  // A redraw asked for without clearing the grid first would stack a second grid on it.
  removeAllSubviews();
  setCalendarParameters();
  // Index 0 is Sunday, matching the grid's column 0.
  weekNames_ = {"日", "一", "二", "三", "四", "五", "六"};

  base::Calendar calendar;
  auto shown = calendar.components(calendarDate_);
  // The 2nd's weekday places the 1st; a 2nd on a Sunday puts the 1st in the last column.
  int w = weekdayOf(calendar, shown.year, shown.month, 2);
  // first is the column of the 1st, 0 to 6. If the 2nd is a Wednesday (4), the 1st is a Tuesday in
  // column 2; if the 2nd is a Monday (2), the 1st is in column 0.
  int first = w == 1 ? w + 5 : w - 2;
  int days = calendar.daysInMonth(shown.year, shown.month);
  int total = first + days;
  // The number of cells used in a last, partly filled week; 0 when the month ends on a Saturday.
  // With first 2 and 31 days, total is 33 and rest is 5.
  int rest = total % 7;

  const double width = frame().width();
  // Cut to whole points, so a width of 320 gives 45 and leaves 5 points unused at the right.
  const double cell = static_cast<int>(width / 7);
  // Rounds up to full weeks and adds the title and weekday rows: total 33 gives 35 / 7 + 2 = 7.
  const int rows = (total % 7 == 0 ? total : total + 7 - total % 7) / 7 + 2;
  // Compares whole points, so with 7 rows of 45 heights from 315 up to just under 322 are kept and
  // others become 315. A view narrower than 7 points has cell 0 and keeps its height.
  if (cell > 0 && static_cast<int>(frame().height() / rows) != cell) { Position::setHeight(*this, rows * cell); }

  auto self = std::static_pointer_cast<CalendarView>(shared_from_this());

  // Title row.
  auto title = ui::View::create(ui::Rect(0, 0, width, cell));
  auto previous = ui::Button::create(ui::Rect(0, 0, cell, cell));
  previous->setImage(ui::Image::named("calendarLeftArrow.png"));
  previous->addTarget(self, "lastMonth", &CalendarView::lastMonth, ui::ControlEvent::kTouchUpInside);
  title->addSubview(previous);
  auto next = ui::Button::create(ui::Rect(6 * cell, 0, cell, cell));
  next->setImage(ui::Image::named("calendarRightArrow.png"));
  next->addTarget(self, "nextMonth", &CalendarView::nextMonth, ui::ControlEvent::kTouchUpInside);
  title->addSubview(next);
  const double titleWidth = title->bounds().width();
  auto monthLabel = ui::Label::create(ui::Rect(titleWidth / 4, 0, titleWidth / 2, cell));
  monthLabel->setBackgroundColor(ui::Color::clear());
  monthLabel->setTextAlignment(ui::TextAlignment::center);
  // "M月yyyy年" has no letters, so upper case changes nothing.
  monthLabel->setText(base::DateFormatter("M月yyyy年").stringFromDate(calendarDate_));
  monthLabel->setFont(ui::Font::named("Helvetica-Bold", 14));
  monthLabel->setTextColor(kDayTextColor);
  title->addSubview(monthLabel);
  addSubview(title);

  // Weekday row.
  for (int i = 0; i < 7; ++i) {
    // Buttons are 5 points smaller than their cell, which leaves the gaps between columns and
    // rows.
    auto name = ui::Button::create(ui::Rect(i * cell, cell, cell - 5, cell - 5));
    name->setTitle(weekNames_[i]);
    // Without a theme colour the button keeps its default title colour.
    if (auto theme = WQFramework::themeColor()) { name->setTitleColor(*theme); }
    name->titleLabel()->setFont(ui::Font::named("HelveticaNeue", 14));
    name->setUserInteractionEnabled(false);
    addSubview(name);
  }

  // Days of the shown month.
  for (int d = 1; d <= days; ++d) {
    // p counts cells from the first Sunday. With first 2, day 1 has p 2 (column 2, row 2) and day
    // 31 has p 32 (column 4, row 6); rows 0 and 1 hold the title and the weekday names.
    int p = first + d - 1;
    auto button = dayButton(ui::Rect((p % 7) * cell, (p / 7 + 2) * cell, cell - 5, cell - 5), fmt::format("{}", d),
                            /*grey=*/false);
    // tappedDate reads the day number from this tag and finds the previously selected button by
    // it.
    button->setTag(d);
    button->addTarget(self, "tappedDate:", &CalendarView::tappedDate, ui::ControlEvent::kTouchUpInside);
    button->layer().setMasksToBounds(true);
    // Half the width makes the square button a circle.
    button->layer().setCornerRadius(button->frame().width() / 2);
    // All three parts must match, or the same day number would be marked in every month.
    if (d == selectedDay_ && shown.month == selectedMonth_ && shown.year == selectedYear_) {
      button->setTitle(fmt::format("  {}\n今天", d));
      button->setBackgroundColor(kMarkColor);
      button->titleLabel()->setFont(ui::Font::named("HelveticaNeue", 13));
      // Zero lifts the line limit, so the second line of the title can show.
      button->titleLabel()->setNumberOfLines(0);
      button->setTitleColor(ui::Color::white());
    }
    addSubview(button);
    // Called after the button is styled and added, so the owner's decoration is applied last.
    extrlCell(button, shown.year, shown.month, d);
  }

  // The end of the month before, greyed, in the first row.
  int previousDays = calendar.daysInMonth(shown.year, shown.month - 1);
  for (int i = 0; i < first; ++i) {
    auto button = dayButton(ui::Rect(i * cell, 2 * cell, cell - 5, cell - 5),
                            fmt::format("{}", previousDays - first + 1 + i), /*grey=*/true);
    button->setEnabled(false);
    addSubview(button);
  }

  // The start of the month after, greyed, filling the last row.
  if (rest >= 1 && rest <= 6) {
    for (int k = 0; k <= 6 - rest; ++k) {
      auto button = dayButton(ui::Rect(((rest + k) % 7) * cell, (total / 7 + 2) * cell, cell - 5, cell - 5),
                              fmt::format("{}", k + 1), /*grey=*/true);
      button->setEnabled(false);
      addSubview(button);
    }
  }

  auto top = ui::Label::create(ui::Rect(0, 0, width, 1));
  top->setBackgroundColor(kRuleColor);
  addSubview(top);
  // Reads the frame again, because the height may have been changed above.
  auto bottom = ui::Label::create(ui::Rect(0, frame().height() - 1, width, 1));
  bottom->setBackgroundColor(kRuleColor);
  addSubview(bottom);

  change();
}

void CalendarView::tappedDate(const std::shared_ptr<ui::Button>& sender) {
  if (!enabled_ || !sender) { return; }
  gregorian_ = std::make_unique<base::Calendar>();
  auto shown = gregorian_->components(calendarDate_);
  // A second tap on the selected day leaves the delegate uncalled.
  if (sender->tag() == selectedDay_ && shown.month == selectedMonth_ && shown.year == selectedYear_) { return; }
  if (selectedDay_ != kNoSelection) {
    // The button of that day number in the grid shown now, whatever month it was in.
    if (auto old = std::dynamic_pointer_cast<ui::Button>(viewWithTag(static_cast<int>(selectedDay_)))) {
      old->setBackgroundColor(ui::Color::clear());
      old->setTitleColor(ui::Color::black());
    }
  }
  // Must follow the clearing above: with the 15th of one month selected, tapping the 15th of
  // another finds the tapped button itself as the old one, and the reverse order would wipe its
  // mark.
  sender->setBackgroundColor(kMarkColor);
  sender->setTitleColor(ui::Color::white());
  selectedDay_ = sender->tag();
  selectedMonth_ = shown.month;
  selectedYear_ = shown.year;
  base::DateComponents day;
  day.year = shown.year;
  day.month = shown.month;
  day.day = sender->tag();
  // The selection is stored before this call, so a delegate reading it back sees the new day.
  if (auto delegate = delegate_.lock()) { delegate->selectedCell(sender, gregorian_->dateFromComponents(day)); }
}

void CalendarView::extrlCell(const std::shared_ptr<ui::Button>& cell, std::int64_t year, std::int64_t month,
                             std::int64_t day) {
  // The delegate is held weakly; once its owner is gone, days are simply not reported.
  auto delegate = delegate_.lock();
  if (!delegate) { return; }
  // The day read back from "yyyy-MM-dd": 00:00 of it.
  base::DateComponents c;
  c.year = static_cast<int>(year);
  c.month = static_cast<int>(month);
  c.day = static_cast<int>(day);
  delegate->exterlCell(cell, base::Calendar().dateFromComponents(c));
}

void CalendarView::change() {
  if (auto delegate = delegate_.lock()) { delegate->changeMonth(calendarDate_); }
}
