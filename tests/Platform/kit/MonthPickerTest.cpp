/*
 * Checks a two-wheel month picker under a fixed clock: its starting month, how dates and year
 * ranges are clamped, who hears of a change, and the order of the wheels. The fixture sets the
 * time before it creates the picker, then gives it the years 1980 to 2025 with the year wheel
 * first. Expected dates are seconds since 1970 for midnight in Beijing on the first of a month,
 * because the picker keeps no day or hour.
 */
#include "Platform/kit/MonthPicker.hpp"

#include "Platform/base/Environment.hpp"
#include "Platform/base/TaskEnvironment.hpp"
#include "Platform/ui/PickerView.hpp"
#include "Platform/ui/Renderer.hpp"
#include "tests/Platform/kit/KitTestSupport.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace ui {
namespace {

constexpr double kJune10th2015Noon = 1433908800;  // 2015-06-10 12:00 in Beijing
constexpr double kJune1st2015 = 1433088000;       // 2015-06-01 00:00 in Beijing
constexpr double kMarch1st1990 = 636220800;       // 1990-03-01 00:00 in Beijing

class Watcher : public MonthPickerDelegate {
 public:
  // Reads the date back from the picker during the call, so a picker that told its delegate before
  // updating itself would be caught.
  void monthPickerDidChangeDate(MonthPicker& picker) override { dates.push_back(picker.date()); }
  std::vector<double> dates;
};

class MonthPickerTest : public testing::Test {
 protected:
  MonthPickerTest() {
    base::Environment::resetForTesting();
    // Must come before create(), since a new picker opens on the current month. June 2015 also
    // lies inside the range set below, so narrowing the years does not move it.
    env_.setWallNow(kJune10th2015Noon);
    picker_ = MonthPicker::create();
    picker_->setYearRange(1980, 2025);
    picker_->setYearFirst(true);
  }

  base::test::TaskEnvironment env_;
  test::WindowFixture ui_;
  std::shared_ptr<MonthPicker> picker_;
};

TEST_F(MonthPickerTest, StartsOnTheCurrentMonthAtItsOwnSize) {
  EXPECT_EQ(picker_->frame(), Rect(0, 0, 320, PickerView::kDefaultHeight));
  EXPECT_EQ(picker_->year(), 2015);
  EXPECT_EQ(picker_->month(), 6);
  // The clock stands at noon on the 10th, yet the date is midnight on the 1st.
  EXPECT_DOUBLE_EQ(picker_->date(), kJune1st2015);
  auto& wheels = *picker_->pickerView();
  EXPECT_EQ(picker_->yearComponent(), 0);
  // Both end years have a row, hence the + 1: 46 rows.
  EXPECT_EQ(wheels.numberOfRowsInComponent(0), 2025 - 1980 + 1);
  EXPECT_EQ(wheels.numberOfRowsInComponent(1), 12);
  EXPECT_EQ(wheels.titleForRow(wheels.selectedRowInComponent(0), 0), "2015年");
  EXPECT_EQ(wheels.titleForRow(wheels.selectedRowInComponent(1), 1), "6月");
}

TEST_F(MonthPickerTest, DatesOutsideTheRangeArePulledIntoIt) {
  // Sixty years of 365 days leave out the leap days, so this falls in February 2050 rather than on
  // 1 March; only the year matters here.
  picker_->setDate(kMarch1st1990 + 3600 * 24 * 365 * 60.0);  // 2050
  EXPECT_EQ(picker_->year(), 2025);
  picker_->setDate(0);  // 1970
  EXPECT_EQ(picker_->year(), 1980);
  // The ends are swapped, and the year left at 1980 by the step before is pulled up to 2020. The
  // range 2020 to 2030 then gives 11 rows.
  picker_->setYearRange(2030, 2020);  // the wrong way round
  EXPECT_EQ(picker_->minimumYear(), 2020);
  EXPECT_EQ(picker_->maximumYear(), 2030);
  EXPECT_EQ(picker_->year(), 2020);
  EXPECT_EQ(picker_->pickerView()->numberOfRowsInComponent(picker_->yearComponent()), 11);
}

TEST_F(MonthPickerTest, AUserTurnChangesTheDateAndSaysSoButSetDateDoesNot) {
  auto watcher = std::make_shared<Watcher>();
  picker_->setDelegate(watcher);
  int changes = 0;
  picker_->addTarget(makeTargetAction(std::static_pointer_cast<const void>(picker_), "changed",
                                      [&](const std::shared_ptr<base::Object>&) { ++changes; }),
                     ControlEvent::kValueChanged);
  // The listeners are already attached, so a notice sent by setDate() would be counted.
  picker_->setDate(kJune10th2015Noon);
  EXPECT_EQ(changes, 0);

  // Rows count from 0 at the minimum year, so 1990 is row 10, and March is row 2. Each spin
  // reports once: first June 1990, then March 1990.
  picker_->pickerView()->spinToRow(1990 - 1980, picker_->yearComponent());
  picker_->pickerView()->spinToRow(2, picker_->monthComponent());
  EXPECT_EQ(changes, 2);
  EXPECT_DOUBLE_EQ(picker_->date(), kMarch1st1990);
  ASSERT_EQ(watcher->dates.size(), 2u);
  EXPECT_DOUBLE_EQ(watcher->dates.back(), kMarch1st1990);
}

TEST_F(MonthPickerTest, MonthFirstPutsTheMonthWheelOnTheLeftAndRenders) {
  picker_->setYearFirst(false);
  EXPECT_EQ(picker_->monthComponent(), 0);
  // Swapping the wheels keeps the selected month; June has only moved to component 0.
  EXPECT_EQ(picker_->pickerView()->titleForRow(picker_->pickerView()->selectedRowInComponent(0), 0), "6月");
  picker_->setYearFirst(true);
  picker_->setBackgroundColor(Color::fromRGB(238, 236, 234));
  // Sets the picker's bottom edge at y 568 whatever its own height.
  picker_->setFrame(Rect(0, 568 - picker_->frame().height(), 320, picker_->frame().height()));
  ui_.window->addSubview(picker_);
  EXPECT_NE(ui_.driver->ui().findByText("2015年"), nullptr);
  EXPECT_TRUE(Renderer::writePng(*picker_, test::screenshotPath("kit-month-picker.png")));
}

}  // namespace
}  // namespace ui
