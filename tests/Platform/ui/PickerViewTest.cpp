/*
 * Checks a picker along the two ways its selection can change: calls from code, and spins or taps
 * made by test drivers. One object is both data source and delegate; it answers row queries from
 * an editable table and logs the picks it is told about, so a test can compare the selected index
 * with that log. A test that changes the table later must reload the picker before it looks at it
 * again.
 */
#include "Platform/ui/PickerView.hpp"

#include "Platform/base/TaskEnvironment.hpp"
#include "Platform/ui/Keyboard.hpp"
#include "tests/support/ScrollDriver.hpp"
#include "tests/support/UiDriver.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace ui {
namespace {

// The province picker's side: one column of names, or two (province and city).
class Places : public PickerViewDataSource, public PickerViewDelegate {
 public:
  // The outer index is the component and the inner one the row, so replacing one inner list
  // changes one column and an empty table means no components.
  std::vector<std::vector<std::string>> columns;
  std::vector<std::string> picked;

  int numberOfComponentsInPickerView(PickerView&) override { return static_cast<int>(columns.size()); }
  int numberOfRowsInComponent(PickerView&, int component) override {
    return static_cast<int>(columns[static_cast<size_t>(component)].size());
  }
  std::string titleForRow(PickerView&, int row, int component) override {
    return columns[static_cast<size_t>(component)][static_cast<size_t>(row)];
  }
  void didSelectRow(PickerView&, int row, int component) override {
    picked.push_back(fmt::format("{} in {}", row, component));
  }
};

class PickerViewTest : public testing::Test {
 protected:
  base::test::TaskEnvironment env_;
  std::shared_ptr<View> root_ = View::create(Rect(0, 0, 320, 480));
  // Created with height 0; the first test expects the frame to have kDefaultHeight all the same.
  std::shared_ptr<PickerView> picker_ = PickerView::create(Rect(0, 264, 320, 0));
  std::shared_ptr<Places> places_ = std::make_shared<Places>();

  PickerViewTest() {
    Keyboard::resetForTesting();
    root_->addSubview(picker_);
    places_->columns = {{"北京", "上海", "广东", "浙江", "江苏", "四川", "湖北", "湖南"}};
    picker_->setDataSource(places_);
    picker_->setDelegate(places_);
  }
};

TEST_F(PickerViewTest, ShowsTheRowsOfEachComponentWithTheFirstSelected) {
  EXPECT_EQ(picker_->frame().height(), PickerView::kDefaultHeight);
  EXPECT_EQ(picker_->numberOfComponents(), 1);
  EXPECT_EQ(picker_->numberOfRowsInComponent(0), 8);
  EXPECT_EQ(picker_->selectedRowInComponent(0), 0);
  // There is no component 1 here, and -1 stands for "no selection" rather than row 0.
  EXPECT_EQ(picker_->selectedRowInComponent(1), -1);
  test::UiDriver ui(root_);
  env_.runUntilIdle();
  auto selected = ui.findByText("北京");
  ASSERT_TRUE(selected);
  EXPECT_NEAR(selected->frame().midY(), PickerView::kDefaultHeight / 2, 0.01);
  EXPECT_TRUE(ui.findByText("广东"));
  EXPECT_FALSE(ui.findByText("湖南"));  // far below the band
}

TEST_F(PickerViewTest, SelectingFromCodeTellsNobodyAndASpinTellsTheDelegate) {
  picker_->selectRow(3, 0, /*animated=*/true);
  EXPECT_EQ(picker_->selectedRowInComponent(0), 3);
  EXPECT_TRUE(places_->picked.empty());
  picker_->selectRow(50, 0, false);
  // Row 50 is past the end of eight rows, so the selection is held at the last index, 7.
  EXPECT_EQ(picker_->selectedRowInComponent(0), 7);
  test::ScrollDriver driver(root_);
  ASSERT_TRUE(driver.pickRow(picker_, 1));
  // The log has one entry although the selection changed three times: the two selectRow calls left
  // nothing in it.
  EXPECT_EQ(places_->picked, (std::vector<std::string>{"1 in 0"}));
  // Valid rows run from 0 to 7, so 8 is refused.
  EXPECT_FALSE(driver.pickRow(picker_, 8));
}

TEST_F(PickerViewTest, ATapOnANeighbouringRowSpinsToIt) {
  test::UiDriver ui(root_);
  env_.runUntilIdle();
  ASSERT_TRUE(ui.tapText("广东"));
  EXPECT_EQ(picker_->selectedRowInComponent(0), 2);
  EXPECT_EQ(places_->picked, (std::vector<std::string>{"2 in 0"}));
  EXPECT_NEAR(ui.findByText("广东")->frame().midY(), PickerView::kDefaultHeight / 2, 0.01);
}

TEST_F(PickerViewTest, ComponentsShareTheWidthAndAReloadKeepsTheSelectionInRange) {
  places_->columns = {{"广东", "浙江"}, {"广州", "深圳", "珠海"}};
  picker_->reloadAllComponents();
  picker_->selectRow(2, 1, false);
  test::UiDriver ui(root_);
  // Two components share 320 points, and the second label starts 4 points past the half-way mark
  // of 160.
  EXPECT_EQ(ui.findByText("珠海")->frame().x(), 164);
  places_->columns[1] = {"杭州", "宁波"};
  picker_->reloadComponent(1);
  // Row 2 was selected, but the new list has two rows, so the reload pulls the selection back to
  // index 1.
  EXPECT_EQ(picker_->selectedRowInComponent(1), 1);
  EXPECT_TRUE(ui.findByText("宁波"));
  places_->columns = {};
  picker_->reloadAllComponents();
  EXPECT_EQ(picker_->selectedRowInComponent(0), -1);
  EXPECT_FALSE(ui.findByText("宁波"));
}

}  // namespace
}  // namespace ui
