/*
 * Draws the month calendar on a real screen and checks its grid, its delegate calls and its
 * movement between months. A test creates a calendar for a date, lets the loop run so that the
 * grid is drawn, then finds day buttons by tag, since a day of the shown month carries its number
 * as tag. Changing the month or asking for a redraw takes effect in the grid when the loop runs
 * again, so the tests call runUntilIdle before they look at buttons or titles. The shown month and
 * the selected day are separate state, and several tests move one while expecting the other to
 * stay.
 */
#include "Widgets/CalendarView.hpp"

#include "Platform/base/Dates.hpp"
#include "Platform/ui/AnimationLog.hpp"
#include "Platform/ui/Button.hpp"
#include "Platform/ui/SwipeGestureRecognizer.hpp"
#include "tests/Widgets/WidgetsFixture.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace widgets::test {
namespace {

// The hour lets a test start in the middle of a day and so show that the dates handed to the
// delegate are cut back to 00:00.
double dayAt(int year, int month, int day, int hour = 0) {
  base::DateComponents c;
  c.year = year;
  c.month = month;
  c.day = day;
  c.hour = hour;
  return base::Calendar().dateFromComponents(c);
}

// Keeps calls in the order they arrive, paired with the button's tag, so that a missing, repeated
// or misplaced day shows up in the lists.
class RecordingCalendarDelegate : public CalendarDelegate {
 public:
  void exterlCell(const std::shared_ptr<ui::Button>& cell, double date) override {
    decorated.push_back({cell->tag(), date});
  }
  void selectedCell(const std::shared_ptr<ui::Button>& cell, double date) override {
    selected.push_back({cell->tag(), date});
  }
  void changeMonth(double date) override { months.push_back(date); }

  std::vector<std::pair<int, double>> decorated;
  std::vector<std::pair<int, double>> selected;
  std::vector<double> months;
};

class CalendarViewTest : public WidgetsTest {
 protected:
  // The window is launched with screen_, so screen_ must stay declared before app_: members are
  // initialised in declaration order.
  CalendarViewTest() : screen_(TestScreen::create()), app_(launchWith(screen_)->window()) {}

  // A 320-point calendar on the screen showing (and selecting) `date`, drawn.
  std::shared_ptr<CalendarView> calendarAt(double date, double height = 300) {
    auto calendar = CalendarView::create(ui::Rect(0, 64, 320, height));
    calendar->setCalendarDate(date);
    // The delegate has to be in place before the loop runs, because the first drawing already
    // reports the days and the month to it.
    calendar->setDelegate(delegate_);
    screen_->view()->addSubview(calendar);
    env_.runUntilIdle();
    return calendar;
  }

  // Returns either the disabled buttons, which are days of the neighbouring months, or the enabled
  // ones, never both. Weekday names are buttons too, but they take no touches and are skipped
  // first.
  static std::vector<std::shared_ptr<ui::Button>> buttons(const CalendarView& calendar, bool greyOnly) {
    std::vector<std::shared_ptr<ui::Button>> found;
    for (auto& view : calendar.subviews()) {
      auto button = std::dynamic_pointer_cast<ui::Button>(view);
      if (!button || !button->isUserInteractionEnabled()) { continue; }  // weekday names
      if (greyOnly != !button->isEnabled()) { continue; }
      found.push_back(button);
    }
    return found;
  }

  static std::vector<std::string> titles(const std::vector<std::shared_ptr<ui::Button>>& list) {
    std::vector<std::string> out;
    for (auto& b : list) { out.push_back(b->currentTitle()); }
    return out;
  }

  std::shared_ptr<TestScreen> screen_;
  ui::test::AppDriver app_;
  std::shared_ptr<RecordingCalendarDelegate> delegate_ = std::make_shared<RecordingCalendarDelegate>();
};

// firstColumn counts from 0 for Sunday. The height is 90 points above the grid plus 45 for each
// row of weeks: January 2015 starts in column 4 and has 31 days, 4 + 31 = 35 cells, so five rows
// and 90 + 5 * 45 = 315. August starts in column 6, 6 + 31 = 37 cells, which needs six rows, 360
// points and 42 - 37 = 5 grey days at the end.
struct MonthCase {
  const char* name;
  int year, month, day;
  int firstColumn;
  double height;
  std::vector<std::string> leadingGrey;
  std::vector<std::string> trailingGrey;
};

TEST_F(CalendarViewTest, GridGeometryFollowsTheMonth) {
  const std::vector<MonthCase> cases = {
      {"February 2015 starts on a Sunday and fills four rows", 2015, 2, 10, 0, 270, {}, {}},
      {"January 2015 ends on a Saturday", 2015, 1, 31, 4, 315, {"28", "29", "30", "31"}, {}},
      {"August 2015 needs six rows",
       2015,
       8,
       5,
       6,
       360,
       {"26", "27", "28", "29", "30", "31"},
       {"1", "2", "3", "4", "5"}},
      {"the 31st after a 30-day month counts down to the 30th",
       2015,
       5,
       31,
       5,
       360,
       {"26", "27", "28", "29", "30"},
       {"1", "2", "3", "4", "5", "6"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto calendar = calendarAt(dayAt(c.year, c.month, c.day, 15));
    EXPECT_EQ(calendar->frame().height(), c.height);
    auto first = std::dynamic_pointer_cast<ui::Button>(calendar->viewWithTag(1));
    ASSERT_TRUE(first);
    // Columns are 45 points apart and a cell is 40 wide, which leaves a gap of 5; a radius of 20,
    // half the cell, makes it a circle.
    EXPECT_EQ(first->frame(), ui::Rect(c.firstColumn * 45, 90, 40, 40));
    EXPECT_EQ(first->layer().cornerRadius(), 20);
    EXPECT_TRUE(first->layer().masksToBounds());

    auto grey = buttons(*calendar, /*greyOnly=*/true);
    std::vector<std::shared_ptr<ui::Button>> leading, trailing;
    // The first row alone can hold days of the previous month, and even the shortest month runs
    // past it, so the row at y 90 tells leading from trailing days.
    for (auto& b : grey) { (b->frame().y() == 90 ? leading : trailing).push_back(b); }
    EXPECT_EQ(titles(leading), c.leadingGrey);
    EXPECT_EQ(titles(trailing), c.trailingGrey);
    // Grey days keep tag 0. With a real day number they could be found by viewWithTag in place of
    // the shown month's day.
    for (auto& b : grey) { EXPECT_EQ(b->tag(), 0); }
    // The bottom rule follows the new height.
    EXPECT_EQ(calendar->subviews().back()->frame(), ui::Rect(0, c.height - 1, 320, 1));
    calendar->removeFromSuperview();
  }
}

// The same month drawn at 300 points shrinks to 270, as the first geometry case shows. There 300 /
// 6 is 50, not the row height of 45, while 275 / 6 drops to 45 and the frame is left alone.
TEST_F(CalendarViewTest, AHeightThatAlreadyFitsTheRowsIsKept) {
  auto calendar = calendarAt(dayAt(2015, 2, 10), /*height=*/275);  // 275 / 6 rows = 45
  EXPECT_EQ(calendar->frame().height(), 275);
}

TEST_F(CalendarViewTest, ARedrawReplacesTheGridInsteadOfStackingASecondOne) {
  auto calendar = calendarAt(dayAt(2015, 2, 10));
  const size_t views = calendar->subviews().size();
  // This merely asks for a redraw; the drawing happens in runUntilIdle. A second grid would add at
  // least the 28 days of February to the count.
  calendar->setNeedsDisplay();
  env_.runUntilIdle();
  EXPECT_EQ(calendar->subviews().size(), views);
}

TEST_F(CalendarViewTest, TitleWeekdaysAndTheTodayMark) {
  auto calendar = calendarAt(dayAt(2015, 2, 10, 9));
  EXPECT_TRUE(app_.ui().findByText("2月2015年"));
  for (const char* name : {"日", "一", "二", "三", "四", "五", "六"}) {
    EXPECT_TRUE(app_.ui().findByText(name)) << name;
  }
  // The mark sits on the date given to setCalendarDate. The clock is not set in this test.
  auto mark = std::dynamic_pointer_cast<ui::Button>(calendar->viewWithTag(10));
  ASSERT_TRUE(mark);
  EXPECT_EQ(mark->currentTitle(), "  10\n今天");
  EXPECT_EQ(mark->backgroundColor(), ui::Color::fromRGBA(0.229, 0.651, 1.0));
  // Zero lifts the limit on lines, which the two-line title needs.
  EXPECT_EQ(mark->titleLabel()->numberOfLines(), 0);
  EXPECT_EQ(std::dynamic_pointer_cast<ui::Button>(calendar->viewWithTag(11))->currentTitle(), "11");
  // Every day was handed to the delegate once with its 00:00, then the month.
  ASSERT_EQ(delegate_->decorated.size(), 28u);
  // Days are handed over in ascending order from the 1st, so index 13 is the 14th, and its date is
  // midnight although the calendar was set to 09:00.
  EXPECT_EQ(delegate_->decorated[13], (std::pair<int, double>{14, dayAt(2015, 2, 14)}));
  ASSERT_EQ(delegate_->months.size(), 1u);
  EXPECT_EQ(delegate_->months[0], calendar->calendarDate());
}

TEST_F(CalendarViewTest, ATapMovesTheSelectionOnceAndOnlyWhenEnabled) {
  auto calendar = calendarAt(dayAt(2015, 2, 10, 9));
  auto tenth = std::dynamic_pointer_cast<ui::Button>(calendar->viewWithTag(10));
  auto twelfth = std::dynamic_pointer_cast<ui::Button>(calendar->viewWithTag(12));

  // The tap does reach the button, but the delegate hears about a change of selection, not about a
  // touch.
  ASSERT_TRUE(app_.ui().tap(tenth));  // already selected
  EXPECT_TRUE(delegate_->selected.empty());

  ASSERT_TRUE(app_.ui().tap(twelfth));
  ASSERT_EQ(delegate_->selected.size(), 1u);
  EXPECT_EQ(delegate_->selected[0], (std::pair<int, double>{12, dayAt(2015, 2, 12)}));
  EXPECT_EQ(twelfth->backgroundColor(), ui::Color::fromRGBA(0.229, 0.651, 1.0));
  EXPECT_EQ(twelfth->currentTitleColor(), ui::Color::white());
  EXPECT_EQ(tenth->backgroundColor(), ui::Color::clear());
  EXPECT_EQ(tenth->currentTitleColor(), ui::Color::black());
  EXPECT_EQ(calendar->selectedDay(), 12);
  EXPECT_EQ(calendar->selectedMonth(), 2);
  EXPECT_EQ(calendar->selectedYear(), 2015);

  calendar->setEnabled(false);
  // A disabled calendar still takes the tap, so the values checked next are those left by the tap
  // on the 12th.
  ASSERT_TRUE(app_.ui().tap(calendar->viewWithTag(20)));
  EXPECT_EQ(delegate_->selected.size(), 1u);
  EXPECT_EQ(calendar->selectedDay(), 12);
}

TEST_F(CalendarViewTest, SwipingLeftFrom31JanuaryShowsFebruary) {
  auto calendar = calendarAt(dayAt(2015, 1, 31, 15));
  ui::AnimationLog::clear();
  auto titleRow = calendar->subviews().front();  // the day buttons would take the finger
  ASSERT_TRUE(app_.ui().swipe(titleRow, ui::SwipeGestureRecognizer::kDirectionLeft));
  // The day goes to the 1st instead of carrying 31 into a month that lacks it, and the 15:00 is
  // dropped. Going back later gives 1 January, so the earlier day is not restored.
  EXPECT_EQ(calendar->calendarDate(), dayAt(2015, 2, 1));
  // Both directions attach their animation under this one key, and it can be read straight after
  // the swipe, before the new month is drawn.
  const ui::LayerAnimation* push = calendar->layer().animationForKey("animationID");
  ASSERT_TRUE(push);
  EXPECT_EQ(push->type, "push");
  EXPECT_EQ(push->subtype, "fromRight");
  EXPECT_EQ(push->timing, "linear");
  EXPECT_EQ(push->duration, 0.3);
  env_.runUntilIdle();
  EXPECT_TRUE(app_.ui().findByText("2月2015年"));
  EXPECT_FALSE(calendar->viewWithTag(29));
  // January needed five rows and 315 points; the same view shrinks to four rows when February is
  // drawn.
  EXPECT_EQ(calendar->frame().height(), 270);
  // The mark stays with its month: none in February, back in January.
  EXPECT_FALSE(app_.ui().findByText("  31\n今天"));
  calendar->lastMonth();
  EXPECT_EQ(calendar->layer().animationForKey("animationID")->subtype, "fromLeft");
  env_.runUntilIdle();
  EXPECT_EQ(calendar->calendarDate(), dayAt(2015, 1, 1));
  EXPECT_TRUE(app_.ui().findByText("  31\n今天"));
}

TEST_F(CalendarViewTest, TodayShowsTheCurrentMonthAndKeepsTheSelection) {
  // The clock stands in March while the calendar goes from January to February, so toDay has to
  // read the clock and not the date the calendar was given.
  env_.setWallNow(dayAt(2015, 3, 8, 10));
  auto calendar = calendarAt(dayAt(2015, 1, 20));
  calendar->nextMonth();
  env_.runUntilIdle();
  // Forgets whatever the month change recorded, so that last() below can only come from toDay.
  ui::AnimationLog::clear();
  calendar->toDay();
  ASSERT_TRUE(ui::AnimationLog::last());
  EXPECT_EQ(ui::AnimationLog::last()->kind, ui::AnimationLog::Kind::transition);
  EXPECT_EQ(ui::AnimationLog::last()->duration, 0.5);
  env_.runUntilIdle();
  EXPECT_TRUE(app_.ui().findByText("3月2015年"));
  // The selection stays on 20 January although March is now shown.
  EXPECT_EQ(calendar->selectedDay(), 20);
  EXPECT_EQ(calendar->selectedMonth(), 1);
}

}  // namespace
}  // namespace widgets::test
