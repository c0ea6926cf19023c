/*
 * Shows the picker sheet on a launched screen and checks its columns, its slide in and out, and
 * the value it hands to its delegate. The fixture's shown() makes a picker of a given kind and
 * lets it finish sliding in; a test then spins the wheel and confirms or cancels. A list with one
 * column delivers plain text, while linked columns deliver a dictionary with one entry per column.
 * Animations run on simulated time, so a test has to advance the clock before a sheet arrives or
 * goes away.
 */
#include "Widgets/SelectPicker.hpp"

#include "Platform/base/Bundle.hpp"
#include "Platform/ui/Application.hpp"
#include "Platform/ui/Window.hpp"
#include "tests/Widgets/WidgetsFixture.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace widgets::test {
namespace {

// Keeps every delivered item in order, including missing values, so the number of items is the
// number of deliveries.
class RecordingPickerDelegate : public SelectPickerDelegate {
 public:
  void selectPicker(SelectPicker& picker, const base::Value& item) override {
    (void)picker;
    items.push_back(item);
  }
  std::vector<base::Value> items;
};

class SelectPickerTest : public WidgetsTest {
 protected:
  // Members are initialised in the order they are declared, so screen_ has to stay declared before
  // app_, whose launch uses it.
  SelectPickerTest() : screen_(TestScreen::create()), app_(launchWith(screen_)->window()) {}

  std::shared_ptr<SelectPicker> shown(std::uint64_t type) {
    auto picker = SelectPicker::createWithSelectType(type);
    picker->setDelegate(delegate_);
    picker->showInView(screen_->view());
    // Waits out the slide, so that tests start with the sheet at rest.
    env_.fastForwardBy(SelectPicker::kSlideSeconds);
    return picker;
  }

  std::shared_ptr<TestScreen> screen_;
  ui::test::AppDriver app_;
  std::shared_ptr<RecordingPickerDelegate> delegate_ = std::make_shared<RecordingPickerDelegate>();
};

TEST_F(SelectPickerTest, SheetSlidesUpWithItsToolbarAndSlidesAwayOnCancel) {
  auto picker = shown(SelectPicker::kProvince);
  const double h = screen_->view()->frame().height();
  // The sheet of 200 is a tool bar of 40 with the wheel's 160 below it.
  EXPECT_EQ(picker->frame(), ui::Rect(0, h - 200, 320, 200));
  EXPECT_EQ(picker->pickerView()->frame(), ui::Rect(0, 40, 320, 160));
  auto done = app_.ui().findByText("确定");
  ASSERT_TRUE(done);
  EXPECT_EQ(done->frame(), ui::Rect(322 - 60, 0, 60, 40));  // the tool bar is 322 wide from x = -1
  EXPECT_EQ(app_.ui().findByText("取消")->frame(), ui::Rect(10, 0, 40, 40));

  ASSERT_TRUE(app_.ui().tapText("取消"));
  // The frame takes its final value as soon as the slide starts, while the sheet stays in the view
  // tree until the slide ends. It is still there a hundredth of a second before the end and gone
  // at the end.
  EXPECT_EQ(picker->frame().y(), h);
  env_.fastForwardBy(SelectPicker::kSlideSeconds - 0.01);
  EXPECT_TRUE(picker->superview());
  env_.fastForwardBy(0.01);
  EXPECT_FALSE(picker->superview());
  EXPECT_TRUE(delegate_->items.empty());
}

TEST_F(SelectPickerTest, SingleColumnListsHandOverTheChosenText) {
  auto nations = shown(SelectPicker::kNation);
  EXPECT_EQ(nations->pickerView()->numberOfComponents(), 1);
  EXPECT_EQ(nations->pickerView()->numberOfRowsInComponent(0), 56);
  ASSERT_TRUE(app_.ui().tapText("确定"));  // the wheel not moved: the first entry
  ASSERT_EQ(delegate_->items.size(), 1u);
  EXPECT_EQ(delegate_->items[0], base::Value("汉族"));
  // Lets the first sheet leave before the next one is shown.
  env_.fastForwardBy(SelectPicker::kSlideSeconds);

  auto provinces = shown(SelectPicker::kProvince);
  EXPECT_EQ(provinces->pickerView()->numberOfRowsInComponent(0), 34);
  EXPECT_EQ(provinces->pickerView()->titleForRow(0, 0), "北京市");
  // Rows count from 0, so row 18 is the nineteenth province.
  provinces->pickerView()->spinToRow(18, 0);
  provinces->pickerViewDone();
  ASSERT_EQ(delegate_->items.size(), 2u);
  EXPECT_EQ(delegate_->items[1], base::Value("广东省"));
}

// Choosing a province refills the city column and puts it back on row 0, so a row left from a
// longer list can never point past the end of a shorter one. Row 2 of the new list is then its
// third city.
TEST_F(SelectPickerTest, CityColumnFollowsTheChosenProvince) {
  auto picker = shown(SelectPicker::kCity);
  auto wheel = picker->pickerView();
  ASSERT_EQ(wheel->numberOfComponents(), 2);
  EXPECT_EQ(wheel->numberOfRowsInComponent(0), 34);
  EXPECT_EQ(wheel->numberOfRowsInComponent(1), 1);  // 北京市 holds itself
  wheel->spinToRow(5, 1);                           // out of range: stays on its one row
  wheel->spinToRow(18, 0);
  EXPECT_EQ(wheel->titleForRow(18, 0), "广东省");
  EXPECT_EQ(wheel->numberOfRowsInComponent(1), 21);
  EXPECT_EQ(wheel->selectedRowInComponent(1), 0);
  EXPECT_EQ(wheel->titleForRow(0, 1), "广州市");
  wheel->spinToRow(2, 1);
  picker->pickerViewDone();
  ASSERT_EQ(delegate_->items.size(), 1u);
  EXPECT_EQ(delegate_->items[0], base::Value::dictionary({{"province", "广东省"}, {"city", "深圳市"}}));
}

// A change in the first column reaches both others: the provinces restart at their first row, and
// the cities become those of that province.
TEST_F(SelectPickerTest, AreaListHasRegionProvinceAndCityColumns) {
  auto picker = shown(SelectPicker::kArea);
  auto wheel = picker->pickerView();
  ASSERT_EQ(wheel->numberOfComponents(), 3);
  EXPECT_EQ(wheel->numberOfRowsInComponent(0), 7);
  EXPECT_EQ(wheel->titleForRow(0, 0), "华北");
  EXPECT_EQ(wheel->numberOfRowsInComponent(1), 5);
  // Moves the province off row 0 first; otherwise the return to 0 checked below would prove
  // nothing.
  wheel->spinToRow(1, 1);  // 天津市
  wheel->spinToRow(4, 0);  // 华南: back to its first province
  EXPECT_EQ(wheel->selectedRowInComponent(1), 0);
  EXPECT_EQ(wheel->titleForRow(0, 1), "广东省");
  EXPECT_EQ(wheel->numberOfRowsInComponent(2), 21);
  picker->pickerViewDone();
  ASSERT_EQ(delegate_->items.size(), 1u);
  EXPECT_EQ(delegate_->items[0],
            base::Value::dictionary({{"area", "华南"}, {"province", "广东省"}, {"city", "广州市"}}));
}

// Confirming an empty list still calls the delegate, once per sheet, with a missing value. A
// delegate therefore has to check the item before using it.
TEST_F(SelectPickerTest, UnknownKindsAndMissingFilesGiveNoRowsAndNoItem) {
  auto unknown = shown(9);
  EXPECT_EQ(unknown->pickerView()->numberOfComponents(), 1);
  EXPECT_EQ(unknown->pickerView()->numberOfRowsInComponent(0), 0);
  unknown->pickerViewDone();
  env_.fastForwardBy(SelectPicker::kSlideSeconds);

  // Has to come before the next picker is made, so that it finds no list to read.
  base::Bundle::setResourceRoot(home_.dir());  // no lists there
  auto missing = shown(SelectPicker::kCity);
  EXPECT_EQ(missing->pickerView()->numberOfRowsInComponent(0), 0);
  missing->pickerViewDone();
  ASSERT_EQ(delegate_->items.size(), 2u);
  EXPECT_TRUE(delegate_->items[0].isMissing());
  EXPECT_TRUE(delegate_->items[1].isMissing());
}

TEST_F(SelectPickerTest, NoViewMeansTheKeyWindowAndNoDelegateOnlyCloses) {
  auto picker = SelectPicker::createWithSelectType(SelectPicker::kProvince);
  picker->showInView(nullptr);
  auto window = ui::Application::sharedApplication()->keyWindow();
  EXPECT_EQ(picker->superview(), window);
  EXPECT_EQ(picker->frame().y(), window->frame().height() - 200);
  // With no delegate set there is nobody to hand the item to, and the sheet still slides away.
  picker->pickerViewDone();
  env_.fastForwardBy(SelectPicker::kSlideSeconds);
  EXPECT_FALSE(picker->superview());
}

}  // namespace
}  // namespace widgets::test
