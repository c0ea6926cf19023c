/*
 * Checks one map page: when moving the map asks its owner for new rows, how pins and the call-out
 * follow the rows, and what a call-out cell shows. The fixture holds a dealer page in a window
 * with a recorder as delegate, and virtual time stands in for the pauses between moves. A reload
 * depends on three things together: the time since the last change, the distance from the last
 * reload centre, and no call-out being open. The cell tests at the end need no map and set their
 * rows directly.
 */
#include "Catalogue/RVMapViewCtr.hpp"

#include "AppCore/AppUtils.hpp"
#include "Catalogue/BasicMapAnnotation.hpp"
#include "Catalogue/CallOutAnnotationVifew.hpp"
#include "Catalogue/CalloutMapAnnotation.hpp"
#include "Catalogue/RVMapPoint.hpp"
#include "Platform/ui/Button.hpp"
#include "Platform/ui/Image.hpp"
#include "Platform/ui/ImageView.hpp"
#include "Platform/ui/Label.hpp"
#include "Platform/ui/Window.hpp"
#include "tests/support/ScreenFixture.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using base::Value;

// Keeps what the page reports to its owner, in order, so tests can count reloads and compare
// positions as "latitude,longitude" text.
class MapRecorder : public MapViewControllerDidSelectDelegate {
 public:
  void reLoadLocationWithLat(const std::string& latitude, const std::string& longitude) override {
    reloads.push_back(latitude + "," + longitude);
  }
  void clickMapAnnation(const Value& row) override { clicked.push_back(row); }
  void customMKMapViewDidSelectedWithInfo(const std::string& info) override { infos.push_back(info); }
  std::vector<std::string> reloads;
  std::vector<Value> clicked;
  std::vector<std::string> infos;
};

// Carries a shop name and a nickname, so one row serves as dealer or mate. A missing user type
// leaves the key out; null would be a different case.
Value mapRow(const Value& userType, const Value& latitude, const Value& longitude) {
  Value row =
      Value::dictionary({{"latitude", latitude}, {"longtitude", longitude}, {"disshopname", "店"}, {"nickname", "友"}});
  if (!userType.isMissing()) { row.set("usertype", userType); }
  return row;
}

// About 1 km of latitude.
constexpr double kMapTestKm = 1.0 / 111.2;

/// A dealer map page in the window, without a fix (location access was never granted).
class RVMapViewCtrTest : public appcore::test::ScreenTest {
 protected:
  // Creates the page, connects the recorder and puts the view into the window before any test
  // moves the map. The loop then runs so that start-up work does not mix with the first move.
  RVMapViewCtrTest() {
    page_ = RVMapViewCtr::create(2);
    page_->setDelegate(recorder_);
    page_->view()->setFrame(ui::Rect(0, 0, 320, 425));
    window_->addSubview(page_->view());
    env_.runUntilIdle();
  }

  // The map moved (not animated) to latitude 31 + `km` km, reported on the next turn.
  void moveNorth(double km) {
    page_->mapView()->setCenterCoordinate({31.0 + km * kMapTestKm, 121.0}, /*animated=*/false);
    env_.runUntilIdle();
  }
  // Counts the row pins alone, skipping the call-out and other annotations, so the index matches
  // the row's place in resetAnnitations. Gives null when there are fewer pins.
  std::shared_ptr<BasicMapAnnotation> pin(size_t index) const {
    std::vector<std::shared_ptr<BasicMapAnnotation>> pins;
    for (const auto& a : page_->mapView()->annotations()) {
      if (auto p = std::dynamic_pointer_cast<BasicMapAnnotation>(a)) { pins.push_back(p); }
    }
    return index < pins.size() ? pins[index] : nullptr;
  }

  std::shared_ptr<MapRecorder> recorder_ = std::make_shared<MapRecorder>();
  std::shared_ptr<RVMapViewCtr> page_;
};

// The first change has no earlier one to measure against, so it just starts the clock. The second
// asks although it is half a kilometre away, because there is no reload centre to compare with.
TEST_F(RVMapViewCtrTest, TheFirstChangeOnlyRecordsItsTimeThenAChangeASecondLaterAsks) {
  moveNorth(50);
  env_.fastForwardBy(5);
  EXPECT_TRUE(recorder_->reloads.empty());
  moveNorth(50.5);  // no reload centre yet: any distance asks
  ASSERT_EQ(recorder_->reloads.size(), 1u);
  // The position is passed on as text with six decimals.
  EXPECT_EQ(recorder_->reloads[0], fmt::format("{:f},{:f}", 31.0 + 50.5 * kMapTestKm, 121.0));
}

TEST_F(RVMapViewCtrTest, ChangesUnderASecondApartNeverAskAndEachRestartsTheClock) {
  moveNorth(0);
  env_.fastForwardBy(1);
  moveNorth(10);
  ASSERT_EQ(recorder_->reloads.size(), 1u);
  // The three moves span almost 3 seconds, but each follows the last by 0.999 s. As every change
  // restarts the clock, none of them asks.
  for (double km : {20.0, 30.0, 40.0}) {
    env_.fastForwardBy(0.999);
    moveNorth(km);
  }
  EXPECT_EQ(recorder_->reloads.size(), 1u);
  // Exactly one second is enough.
  env_.fastForwardBy(1.0);
  moveNorth(50);
  EXPECT_EQ(recorder_->reloads.size(), 2u);
}

// The distance is measured from the last reload and not from the last move. After the reload at 5
// km, 5.6 is 0.6 km away and does not ask; 6.05 is 1.05 km away and does, though the last step was
// just 0.45 km.
TEST_F(RVMapViewCtrTest, SmallMovesKeepTheLastCentreSoADriftAsksOnceItReachesAKilometre) {
  moveNorth(0);
  env_.fastForwardBy(1);
  moveNorth(5);
  ASSERT_EQ(recorder_->reloads.size(), 1u);
  env_.fastForwardBy(1);
  moveNorth(5.6);
  EXPECT_EQ(recorder_->reloads.size(), 1u);
  env_.fastForwardBy(1);
  moveNorth(6.05);
  EXPECT_EQ(recorder_->reloads.size(), 2u);
}

TEST_F(RVMapViewCtrTest, AnOpenCallOutStopsReloadsUntilItsPinIsDeselected) {
  moveNorth(0);
  env_.fastForwardBy(1);
  page_->resetAnnitations(Value::array({mapRow(2, "31.3", "121.3"), mapRow(3, "31.4", "121.4")}));
  page_->mapView()->layoutIfNeeded();
  // Selecting a pin adds the call-out at the pin's position and centres the map on it. That
  // centring moves the map too, which is why reloads have to stop while the call-out is open.
  page_->mapView()->selectAnnotation(pin(0), /*animated=*/true);
  ASSERT_TRUE(page_->calloutAnnotation());
  EXPECT_EQ(page_->calloutAnnotation()->coordinate(), (geo::Coordinate{31.3, 121.3}));
  EXPECT_FALSE(page_->canReload());
  env_.fastForwardBy(1);  // the centring on the call-out settles
  EXPECT_NEAR(page_->mapView()->centerCoordinate().latitude, 31.3, 1e-9);
  EXPECT_NEAR(page_->mapView()->centerCoordinate().longitude, 121.3, 1e-9);
  env_.fastForwardBy(2);
  // Time and distance would both allow a reload here, so the open call-out is the one thing that
  // prevents it.
  moveNorth(30);
  EXPECT_TRUE(recorder_->reloads.empty());

  // Another pin moves the call-out; deselecting it brings reloads back.
  page_->mapView()->selectAnnotation(pin(1), /*animated=*/true);
  ASSERT_TRUE(page_->calloutAnnotation());
  // The call-out now carries the second row, known by its user type 3.
  EXPECT_EQ(page_->calloutAnnotation()->data()["usertype"], Value(3));
  page_->mapView()->deselectAnnotation(pin(1), /*animated=*/false);
  EXPECT_FALSE(page_->calloutAnnotation());
  EXPECT_TRUE(page_->canReload());
  env_.fastForwardBy(1);
  moveNorth(60);
  EXPECT_EQ(recorder_->reloads.size(), 1u);
}

// New rows replace the pins while one is selected, so no deselection by the user will ever close
// the call-out. The page must remove it itself, or reloads would stay blocked.
TEST_F(RVMapViewCtrTest, NewPinsUnderAnOpenCallOutTakeItAwayAndReloadsComeBack) {
  page_->resetAnnitations(Value::array({mapRow(2, "31.3", "121.3")}));
  page_->mapView()->layoutIfNeeded();
  page_->mapView()->selectAnnotation(pin(0), /*animated=*/true);
  ASSERT_TRUE(page_->calloutAnnotation());
  page_->resetAnnitations(Value::array({mapRow(1, "31.5", "121.5")}));
  EXPECT_FALSE(page_->calloutAnnotation());
  EXPECT_TRUE(page_->canReload());
  // Counts on the map as well, because clearing the page's own reference would not prove that the
  // annotation is gone.
  size_t callouts = 0;
  for (const auto& a : page_->mapView()->annotations()) {
    callouts += std::dynamic_pointer_cast<CalloutMapAnnotation>(a) != nullptr;
  }
  EXPECT_EQ(callouts, 0u);
  EXPECT_EQ(page_->annotationList().size(), 1u);
}

TEST_F(RVMapViewCtrTest, PinsShowTheImageOfTheirUserTypeAndBadPositionsReadZero) {
  struct Case {
    Value userType;
    // Numbers and text are both accepted as user type, and a row without one gets the same pin as
    // type 3.
    const char* image;
  } cases[] = {{1, "normal_customer_pin"}, {"2", "normal_pin"}, {3, "vip_pin"}, {Value(), "vip_pin"}};
  Value rows = Value::array();
  for (const auto& c : cases) { rows.append(mapRow(c.userType, "31.2", "121.4")); }
  // Neither text that is no number nor an absent value may stop the row from getting a pin; both
  // coordinates read as 0.
  rows.append(mapRow(2, "abc", Value()));
  page_->resetAnnitations(rows);
  page_->mapView()->layoutIfNeeded();
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].image);
    auto view = page_->mapView()->viewForAnnotation(pin(i));
    ASSERT_TRUE(view);
    ASSERT_TRUE(view->image());
    // Compares the encoded bytes, so it does not matter whether both sides share one image object.
    EXPECT_EQ(view->image()->pngData(), ui::Image::named(cases[i].image)->pngData());
    // The map's built-in bubble stays off because the page shows its own call-out annotation.
    EXPECT_FALSE(view->canShowCallout());
  }
  EXPECT_EQ(pin(4)->coordinate(), (geo::Coordinate{0, 0}));
}

TEST_F(RVMapViewCtrTest, TheCallOutShowsItsRowAndATapOnItReachesTheOwner) {
  // The user's own position is the dealer's, so the distance must read "0.00km".
  AppUtils::setMyLantitudeDist("31.200000", "121.400000");
  Value dealer = Value::dictionary({{"usertype", "3"},
                                    {"disshopname", "永达宝马"},
                                    {"latitude", "31.2"},
                                    {"longtitude", "121.4"},
                                    {"level2", Value::array({Value::dictionary({{"level2name", "宝马"}})})}});
  page_->resetAnnitations(Value::array({dealer}));
  page_->mapView()->layoutIfNeeded();
  page_->mapView()->selectAnnotation(pin(0), /*animated=*/true);
  page_->mapView()->layoutIfNeeded();
  auto view = std::dynamic_pointer_cast<CallOutAnnotationVifew>(
      page_->mapView()->viewForAnnotation(page_->calloutAnnotation()));
  ASSERT_TRUE(view);
  EXPECT_EQ(view->frame().size, (ui::Size{280, 100}));
  // With a height of 100 the call-out reaches 50 below its centre, so an offset of -68 puts its
  // lower edge 18 points above the pin's position.
  EXPECT_EQ(view->centerOffset(), (ui::Point{0, -68}));
  auto cell = std::dynamic_pointer_cast<RVMapCell>(view->contentView()->subviews().at(0));
  ASSERT_TRUE(cell);
  EXPECT_EQ(cell->name()->text(), "永达宝马");
  EXPECT_EQ(cell->brandName()->text(), "宝马");
  EXPECT_EQ(cell->distance()->text(), "0.00km");
  EXPECT_FALSE(cell->vipFlg()->isHidden());
  ui::test::UiDriver ui(window_);
  ASSERT_TRUE(ui.tap(cell->contentButton()));
  ASSERT_EQ(recorder_->clicked.size(), 1u);
  // The owner must get the very row object it passed in, not an equal copy.
  EXPECT_TRUE(recorder_->clicked[0].isSameObject(dealer));

  // Selecting anything but a pin tells the owner so.
  auto point = RVMapPoint::create({30.0, 120.0});
  // A plain point is no row pin, so selecting it sends the fixed info text and opens no row.
  page_->mapView()->addAnnotation(point);
  page_->mapView()->selectAnnotation(point, /*animated=*/false);
  EXPECT_EQ(recorder_->infos, (std::vector<std::string>{RVMapViewCtr::kOtherAnnotationInfo}));
}

// One row and what its cell must show. The name becomes part of the test's name, so it may hold
// letters and digits but no spaces.
struct MapCellCase {
  const char* name;
  Value row;
  const char* shownName;
  const char* brand;
  bool vipShown;
};

class RVMapCellTest : public appcore::test::ScreenTest, public testing::WithParamInterface<MapCellCase> {};

TEST_P(RVMapCellTest, ShowsAMateOrADealerByUserType) {
  const MapCellCase& c = GetParam();
  // Each row lies 0.1 degree north of this point on the same meridian. At about 111.3 km a degree
  // that gives the 11.13km expected below.
  AppUtils::setMyLantitudeDist("31.000000", "121.000000");
  auto cell = RVMapCell::create();
  cell->setData(c.row);
  EXPECT_EQ(cell->name()->text(), c.shownName);
  EXPECT_EQ(cell->brandName()->text(), c.brand);
  EXPECT_EQ(cell->vipFlg()->isHidden(), !c.vipShown);
  EXPECT_EQ(cell->distance()->text(), "11.13km");
}

// Adds the same position to each row, so that one distance holds for all cases and they differ
// just in type, names and brands.
Value mapCellRow(std::initializer_list<std::pair<const std::string, Value>> keys) {
  Value row = Value::dictionary(keys);
  row.set("latitude", "31.1");
  row.set("longtitude", "121.0");
  return row;
}

// Type 1 shows the nickname and the wanted brand; the others show the shop name and the brand from
// "level2". An absent or empty "level2" must give an empty brand, and a row without a user type is
// shown like type 3, with the VIP mark.
INSTANTIATE_TEST_SUITE_P(
    Rows, RVMapCellTest,
    testing::Values(MapCellCase{"Mate", mapCellRow({{"usertype", "1"}, {"nickname", "阿骁"}, {"reqbrandname", "奥迪"}}),
                                "阿骁", "奥迪", false},
                    MapCellCase{"Dealer",
                                mapCellRow({{"usertype", 2},
                                            {"disshopname", "大众店"},
                                            {"level2", Value::array({Value::dictionary({{"level2name", "大众"}})})}}),
                                "大众店", "大众", false},
                    MapCellCase{"VipDealerWithoutBrands", mapCellRow({{"usertype", 3}, {"disshopname", "奔驰店"}}),
                                "奔驰店", "", true},
                    MapCellCase{"NoUserType", mapCellRow({{"disshopname", "某店"}, {"level2", Value::array()}}), "某店",
                                "", true}),
    [](const testing::TestParamInfo<MapCellCase>& info) { return std::string(info.param.name); });

}  // namespace
