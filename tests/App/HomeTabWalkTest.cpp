#include "App/RVTabbarCtr.hpp"
#include "AppCore/Openers.hpp"
#include "AppCore/SessionStore.hpp"
#include "Catalogue/BasicMapAnnotation.hpp"
#include "Catalogue/CallOutAnnotationVifew.hpp"
#include "Catalogue/CalloutMapAnnotation.hpp"
#include "Catalogue/RVHomeCtr.hpp"
#include "Catalogue/RVMapCell.hpp"
#include "Community/PersonInfoCtr.hpp"
#include "Community/RVNearMateMixListCtr.hpp"
#include "Platform/geo/LocationProvider.hpp"
#include "Platform/ui/Button.hpp"
#include "Platform/ui/ImageView.hpp"
#include "Platform/ui/Label.hpp"
#include "Platform/ui/NavigationController.hpp"
#include "Platform/ui/ScrollView.hpp"
#include "tests/App/LaunchFixture.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

namespace appcore::test {
namespace {

using base::Value;
using net::test::ScriptedReply;

constexpr const char* kWalkNearbyRoute = "/velotrix-web/commons/home/Home.quenx?behavior=getUserAndDis";
constexpr const char* kWalkMateInfoRoute = "/velotrix-web/commons/home/Home.quenx?behavior=getCarMateInfo";
constexpr geo::Coordinate kWalkShanghai{31.2304, 121.4737};

// The dealer's product list comes from another part of the catalogue; this stands in for
// it and keeps what it was opened with.
class WalkProductList : public ui::ViewController {
 public:
  static std::shared_ptr<WalkProductList> create(ProductListQuery query) {
    auto list = std::shared_ptr<WalkProductList>(new WalkProductList());
    list->setTitle("RVProductListCtr");
    list->query = std::move(query);
    return list;
  }
  ProductListQuery query;

 private:
  WalkProductList() = default;
};

Value walkDealer(const char* id, const char* name, int userType, double dLat, double dLon, const char* rate,
                 const char* paid, const char* address, const char* brand) {
  return Value::dictionary({{"usertype", userType},
                            {"distributorid", id},
                            {"disshopname", name},
                            {"disaddress", address},
                            {"disstarrate", rate},
                            {"hadpay", paid},
                            {"level1url", ""},
                            {"level2", Value::array({Value::dictionary({{"level2name", brand}})})},
                            {"latitude", std::to_string(kWalkShanghai.latitude + dLat)},
                            {"longtitude", std::to_string(kWalkShanghai.longitude + dLon)}});
}

Value walkMate(const char* id, const char* name, const char* brand, double dLat, double dLon) {
  return Value::dictionary({{"usertype", "1"},
                            {"userid", id},
                            {"nickname", name},
                            {"avator", ""},
                            {"reqbrandname", brand},
                            {"latitude", std::to_string(kWalkShanghai.latitude + dLat)},
                            {"longtitude", std::to_string(kWalkShanghai.longitude + dLon)}});
}

ScriptedReply walkRows(const Value& rows) {
  return ScriptedReply::json(Value::dictionary({{"status", 1}, {"msg", ""}, {"data", rows}}));
}

/// The whole app launched for a logged-in member in Shanghai, against the fake product
/// server, walked through the home tab as a person would.
class HomeTabWalkTest : public LaunchTest {
 protected:
  HomeTabWalkTest() {
    geo::LocationProvider::system()->simulatePosition(kWalkShanghai);
    openers().productList = [this](const ProductListQuery& query) {
      productList_ = WalkProductList::create(query);
      return productList_;
    };
    dealers_ = Value::array({
        walkDealer("d1", "上海永达宝马4S店", 3, 0.012, 0.010, "4.5", "128", "上海市黄浦区中山南路1000号", "宝马"),
        walkDealer("d2", "上海大众汽车徐汇店", 2, -0.020, -0.015, "4", "56", "上海市徐汇区漕溪北路88号", "大众"),
        walkDealer("d3", "申湘奔驰浦东店", 3, 0.030, 0.045, "5", "301", "上海市浦东新区张杨路500号", "奔驰"),
        walkDealer("d4", "上海通用别克静安店", 2, 0.035, -0.030, "3", "12", "上海市静安区共和新路2000号", "别克"),
        walkDealer("d5", "锦江丰田长宁店", 2, -0.040, 0.020, "2.5", "7", "上海市长宁区天山路600号", "丰田"),
    });
    mates_ = Value::array({
        walkMate("m1", "小马哥", "宝马", 0.018, -0.012),
        walkMate("m2", "阿骁", "奥迪", -0.025, 0.030),
        walkMate("m3", "开车的喵", "特斯拉", 0.040, 0.035),
        walkMate("m4", "老司机", "大众", -0.010, -0.040),
    });
  }

  std::shared_ptr<RVHomeCtr> home() const {
    auto tabs = std::dynamic_pointer_cast<RVTabbarCtr>(appDelegate_->window()->rootViewController());
    if (!tabs) { return nullptr; }
    auto nav = std::dynamic_pointer_cast<ui::NavigationController>(tabs->viewControllers().front());
    return std::dynamic_pointer_cast<RVHomeCtr>(nav->viewControllers().front());
  }
  size_t nearbyRequests() const {
    size_t count = 0;
    for (const auto& request : server_.requests()) { count += request.query == "behavior=getUserAndDis"; }
    return count;
  }
  // The newest nearby request (pictures of the rows may have been asked after it).
  net::test::RecordedRequest lastNearby() const {
    auto requests = server_.requests();
    for (auto it = requests.rbegin(); it != requests.rend(); ++it) {
      if (it->query == "behavior=getUserAndDis") { return *it; }
    }
    ADD_FAILURE() << "no nearby request";
    return {};
  }
  // Waits for the nearby requests to reach `count`, then for their answers.
  bool nearbyAnswered(size_t count) {
    return env_.runUntil([&] { return nearbyRequests() >= count; }, 10) && settled();
  }
  // Every request sent so far has been answered and its handlers have run.
  bool settled() {
    return env_.runUntil([&] { return transport_->pendingCount() == 0; }, 10);
  }
  void shot(ui::test::AppDriver& app, const std::string& name) {
    env_.fastForwardBy(1.5);  // toasts gone
    EXPECT_TRUE(app.writeScreenshot(shotPath(name)));
    std::printf("screenshot: %s\n", shotPath(name).c_str());
  }
  // Taps the pin of the row with this id on the map page.
  ::testing::AssertionResult tapPin(ui::test::AppDriver& app, RVMapViewCtr& page, const char* key, const char* id) {
    for (const auto& annotation : page.mapView()->annotations()) {
      auto pin = std::dynamic_pointer_cast<BasicMapAnnotation>(annotation);
      if (pin && pin->data()[key] == Value(id)) { return app.ui().tap(page.mapView()->viewForAnnotation(pin)); }
    }
    return ::testing::AssertionFailure() << "no pin for " << id;
  }

  Value dealers_;
  Value mates_;
  std::shared_ptr<WalkProductList> productList_;
};

TEST_F(HomeTabWalkTest, DealersAndMatesOnMapsAndInListsOpenTheirScreens) {
  storeSession();
  SessionStore::current().setCity("上海", "310100");
  base::UserDefaults::standard().setObject("3", "isChoiceNeed");
  // The first placemark asks for the dealers; a tenth of a second later the "全部" page
  // of the mates asks for its rows twice.
  server_.queueReply(kWalkNearbyRoute, walkRows(dealers_));
  server_.queueReply(kWalkNearbyRoute, walkRows(mates_));
  server_.queueReply(kWalkNearbyRoute, walkRows(mates_));
  launchAgain();
  env_.fastForwardBy(0.1);
  auto home = this->home();
  ASSERT_TRUE(home);
  ui::test::AppDriver app(appDelegate_->window());
  ASSERT_TRUE(nearbyAnswered(1));
  env_.fastForwardBy(0.1);
  ASSERT_TRUE(nearbyAnswered(3));
  EXPECT_EQ(home->sellerListViewCtr()->dataArr().size(), 5u);
  EXPECT_EQ(home->customerMapViewCtr()->annotationList().size(), 4u);
  EXPECT_EQ(home->navLeftBt()->currentTitle(), "上海市");
  size_t uploads = 0;
  for (const auto& request : server_.requests()) { uploads += request.query == "behavior=updateLocation"; }
  EXPECT_EQ(uploads, 1u);
  EXPECT_EQ(home->sellerMapViewCtr()->mapView()->annotations().size(), 6u);  // five pins and the own position
  shot(app, "home-dealers-map");

  // A dealer's pin opens its call-out; the call-out opens the dealer's product list.
  ASSERT_TRUE(tapPin(app, *home->sellerMapViewCtr(), "distributorid", "d1"));
  auto callout = home->sellerMapViewCtr()->calloutAnnotation();
  ASSERT_TRUE(callout);
  env_.fastForwardBy(0.5);
  shot(app, "home-dealer-callout");
  auto calloutView = std::dynamic_pointer_cast<CallOutAnnotationVifew>(
      home->sellerMapViewCtr()->mapView()->viewForAnnotation(callout));
  ASSERT_TRUE(calloutView);
  ASSERT_EQ(calloutView->contentView()->subviews().size(), 1u);
  auto cell = std::dynamic_pointer_cast<RVMapCell>(calloutView->contentView()->subviews().front());
  ASSERT_TRUE(cell);
  EXPECT_EQ(cell->name()->text(), "上海永达宝马4S店");
  EXPECT_EQ(cell->brandName()->text(), "宝马");
  EXPECT_FALSE(cell->vipFlg()->isHidden());
  ASSERT_TRUE(app.ui().tap(cell->contentButton()));
  env_.fastForwardBy(1);
  ASSERT_TRUE(productList_);
  EXPECT_EQ(productList_->query.distributorId, Value("d1"));
  EXPECT_EQ(productList_->query.brandId, Value("0"));
  EXPECT_EQ(productList_->query.need, 0);
  EXPECT_EQ(productList_->query.shopName, Value("上海永达宝马4S店"));
  ASSERT_TRUE(app.goBack());
  env_.fastForwardBy(1);

  // The list shows the same dealers; a row opens the product list too.
  ASSERT_TRUE(app.ui().tap(home->navRightBt()));
  EXPECT_FALSE(home->isMapState());
  shot(app, "home-dealers-list");
  productList_.reset();
  ASSERT_TRUE(app.ui().tapText("上海大众汽车徐汇店"));
  env_.fastForwardBy(1);
  ASSERT_TRUE(productList_);
  EXPECT_EQ(productList_->query.distributorId, Value("d2"));
  ASSERT_TRUE(app.goBack());
  env_.fastForwardBy(1);

  // The mates in the list: the page of the need ("全部" for need 3) takes the mates of
  // the map, and on this second showing asks for its rows once more.
  server_.queueReply(kWalkNearbyRoute, walkRows(mates_));
  const size_t before = nearbyRequests();
  ASSERT_TRUE(app.ui().tapText("附近团友"));
  EXPECT_EQ(home->nearby()->mates(3).size(), 4u);
  ASSERT_TRUE(nearbyAnswered(before + 1));
  EXPECT_EQ(nearbyRequests(), before + 1);
  EXPECT_EQ(lastNearby().field("usertype"), "0");
  EXPECT_EQ(lastNearby().field("reqtype"), "3");
  EXPECT_EQ(home->nearby()->mates(3).size(), 4u);
  shot(app, "home-mates-list");

  // A mate's row opens the profile.
  server_.setReply(kWalkMateInfoRoute,
                   walkRows(Value::dictionary({{"ischat", 1}, {"nickname", "小马哥"}, {"avator", ""}})));
  ASSERT_TRUE(app.ui().tapText("小马哥"));
  ASSERT_TRUE(env_.runUntil([&] { return app.visibleViewController()->isKindOfClass("PersonInfoCtr"); }, 10));
  auto person = std::dynamic_pointer_cast<PersonInfoCtr>(app.visibleViewController());
  ASSERT_TRUE(person);
  EXPECT_EQ(person->information()["nickname"], Value("小马哥"));
  EXPECT_EQ(server_.requests().back().field("memberid"), "m1");
  env_.fastForwardBy(1);
  shot(app, "person-info");
  ASSERT_TRUE(app.goBack());
  env_.fastForwardBy(1);

  // Back to the map: the mates' map shows the page's mates; a pin opens its call-out.
  ASSERT_TRUE(app.ui().tap(home->navRightBt()));
  EXPECT_TRUE(home->isMapState());
  EXPECT_EQ(home->customerMapViewCtr()->annotationList().size(), 4u);
  ASSERT_TRUE(tapPin(app, *home->customerMapViewCtr(), "userid", "m2"));
  env_.fastForwardBy(0.5);
  shot(app, "home-mate-callout");

  // Dealers again on the map: the map asks for dealers at its centre.
  server_.queueReply(kWalkNearbyRoute, walkRows(dealers_));
  const size_t asked = nearbyRequests();
  ASSERT_TRUE(app.ui().tapText("附近经销商"));
  ASSERT_TRUE(nearbyAnswered(asked + 1));
  EXPECT_EQ(lastNearby().field("usertype"), "1");
  EXPECT_EQ(home->sellerMapViewCtr()->annotationList().size(), 5u);
  shot(app, "home-dealers-map-again");
}

}  // namespace
}  // namespace appcore::test
