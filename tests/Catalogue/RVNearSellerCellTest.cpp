/*
 * Drives one seller row and the list that holds such rows, checking what ends up on screen. The
 * cell tests fill a fresh cell through setData or startWithRate and read its labels, stars and VIP
 * mark. The list test pushes a list controller, gives it two rows and follows a tap back to the
 * delegate. The row tests with several cases reuse a single cell, so a case also shows what the
 * previous one left behind.
 */
#include "Catalogue/RVNearSellerCell.hpp"

#include "AppCore/AppUtils.hpp"
#include "Catalogue/RVSellerListViewCtr.hpp"
#include "Platform/ui/Image.hpp"
#include "Platform/ui/ImageView.hpp"
#include "Platform/ui/Label.hpp"
#include "Widgets/VerticallyAlignedLabel.hpp"
#include "tests/support/ScreenFixture.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using base::Value;

class RVNearSellerCellTest : public appcore::test::ScreenTest {
 protected:
  // How many of the five stars are lit.
  static int lit(const RVNearSellerCell& cell) {
    // Stars are told apart by their PNG bytes, so the count does not depend on the cell sharing an
    // image object with this lookup.
    const std::string yellow = ui::Image::named("star_yellow")->pngData();
    int count = 0;
    for (const auto& star : cell.stars()) { count += star->image()->pngData() == yellow; }
    return count;
  }
  std::shared_ptr<RVNearSellerCell> cell_ =
      RVNearSellerCell::create(ui::TableViewCellStyle::defaultStyle, RVNearSellerCell::kIdentifier);
};

TEST_F(RVNearSellerCellTest, ARowShowsTheScoreAsSentItsStarsPaidCustomersAndDistance) {
  // The user's position must be set before setData, since the distance text is read straight
  // afterwards. Longitudes are equal and latitudes differ by 0.1 degree, about 11.13 km along a
  // meridian.
  AppUtils::setMyLantitudeDist("31.000000", "121.000000");
  cell_->setData(Value::dictionary({{"usertype", "3"},
                                    {"disshopname", "永达宝马"},
                                    {"disstarrate", 4.5},
                                    {"hadpay", 128},
                                    {"disaddress", "中山南路1000号"},
                                    {"latitude", "31.1"},
                                    {"longtitude", "121"}}));
  EXPECT_EQ(cell_->distrName()->text(), "永达宝马");
  // A rate of 4.5 lights four stars, as the half is dropped, while the score text keeps it.
  EXPECT_EQ(lit(*cell_), 4);
  EXPECT_EQ(cell_->starPoint()->text(), "4.5分");
  EXPECT_EQ(cell_->payNum()->text(), "128人支付");
  EXPECT_EQ(cell_->address()->text(), "中山南路1000号");
  EXPECT_EQ(cell_->distant()->text(), "11.13km");
  EXPECT_FALSE(cell_->vipFlag()->isHidden());
}

TEST_F(RVNearSellerCellTest, TheVipMarkShowsOnlyForAVipDealer) {
  const Value types[] = {2, "3", 1, Value()};
  const bool shown[] = {false, true, false, false};
  for (size_t i = 0; i < std::size(types); ++i) {
    SCOPED_TRACE(i);
    // The same cell takes each type in turn, so the 1 after "3" also proves that a mark once shown
    // is hidden again.
    cell_->setData(Value::dictionary({{"usertype", types[i]}}));
    EXPECT_EQ(cell_->vipFlag()->isHidden(), !shown[i]);
  }
}

TEST_F(RVNearSellerCellTest, StarsLightUpToTheRateAndOutOfRangeRatesLeaveThemAlone) {
  struct Case {
    long long rate;
    // Order matters, because the stars carry over. The -1 case expects the five left by the cases
    // before it, and the final 2 shows that lit stars can go out again.
    int lit;
  } cases[] = {{4, 4}, {0, 0}, {5, 5}, {7, 5}, {-1, 5}, {2, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rate);
    cell_->startWithRate(c.rate);
    EXPECT_EQ(lit(*cell_), c.lit);
  }
}

TEST_F(RVNearSellerCellTest, TheListShowsItsRowsAndHandsATappedRowToItsOwner) {
  struct Owner : RVSellerListViewCtrDelegate {
    void clickSellerCallBack(const Value& row) override { tapped.push_back(row); }
    void getSellerList() override { ++asked; }
    std::vector<Value> tapped;
    int asked = 0;
  };
  auto owner = std::make_shared<Owner>();
  auto list = RVSellerListViewCtr::create();
  list->setDelegate(owner);
  push(list);
  EXPECT_EQ(list->tableView()->frame(), (ui::Rect(0, 30, 320, 568 - 20 - 44 - 49 - 30)));
  Value rows =
      Value::array({Value::dictionary({{"disshopname", "甲店"}}), Value::dictionary({{"disshopname", "乙店"}})});
  list->setDataArr(rows);
  list->tableView()->reloadData();
  // The reload has to settle before rows can be counted, measured or tapped.
  env_.runUntilIdle();
  EXPECT_EQ(list->tableView()->numberOfRowsInSection(0), 2);
  EXPECT_EQ(list->tableView()->rectForRowAtIndexPath(ui::IndexPath::forRow(0, 0)).minY(), 10);
  ASSERT_TRUE(ui().tapText("乙店"));
  ASSERT_EQ(owner->tapped.size(), 1u);
  // Identity is checked, not equality: the owner receives the very object held in the array.
  EXPECT_TRUE(owner->tapped[0].isSameObject(rows.at(1)));
  // The refresh callback is called directly, without a pull gesture. A count of exactly one also
  // shows that pushing the list and setting its rows asked for nothing.
  list->pullToRefreshViewShouldRefresh(*list->pullToRefresh());
  EXPECT_EQ(owner->asked, 1);
}

}  // namespace
