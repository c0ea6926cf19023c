/*
 * Checks the parts of the home tab around its maps: the notice text, the ad pop-up, the city
 * chooser and the filter for need and brand. Each test starts a new tab, with or without a
 * position, then answers its requests by behavior name or drives its buttons and delegate calls.
 * Without a position no dealer request is expected, which keeps the pop-up tests apart from the
 * map traffic. User defaults outlive the tab within a test, and the pop-up test uses this to act
 * out restarts.
 */
#include "AppCore/NearbyModel.hpp"
#include "AppCore/Openers.hpp"
#include "AppCore/WQLocalManager.hpp"
#include "Catalogue/RVAdView.hpp"
#include "Catalogue/RVBrandAndNeedSelectCtr.hpp"
#include "Catalogue/RVCityListCtr.hpp"
#include "Catalogue/RVHomeCtr.hpp"
#include "Platform/base/UserDefaults.hpp"
#include "Platform/geo/LocationProvider.hpp"
#include "Platform/geo/MapView.hpp"
#include "Platform/kit/ProgressOverlay.hpp"
#include "Platform/ui/Button.hpp"
#include "Platform/ui/ImageView.hpp"
#include "Platform/ui/Label.hpp"
#include "Platform/ui/NavigationController.hpp"
#include "Platform/ui/ScrollView.hpp"
#include "Platform/ui/Window.hpp"
#include "tests/support/AppDriver.hpp"
#include "tests/support/ScreenFixture.hpp"
#include "tests/support/ScriptedTransport.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using base::Value;
using net::test::ScriptedTransport;

constexpr geo::Coordinate kHomeFilterShanghai{31.2304, 121.4737};

// The near-mates pages stand-in: which page the home tab selects.
class HomeFilterMatePages : public ui::ViewController, public NearMatePages {
 public:
  static std::shared_ptr<HomeFilterMatePages> create() {
    return std::shared_ptr<HomeFilterMatePages>(new HomeFilterMatePages());
  }
  std::shared_ptr<ui::ViewController> viewController() override { return self(); }
  // Records the request alone; selectedPage reads the last entry back, or 0 before the first.
  void selectPage(long index) override { selections.push_back(index); }
  long selectedPage() const override { return selections.empty() ? 0 : selections.back(); }
  std::vector<long> selections;

 private:
  HomeFilterMatePages() = default;
};

// A missing link leaves the key out, while null and "" are stored as given, so a test can build
// each form of an ad without a link.
Value homeFilterAd(const char* url, const Value& link) {
  Value record = Value::dictionary({{"adsurls", url}});
  if (!link.isMissing()) { record.set("adsurllink", link); }
  return record;
}

class RVHomeFiltersTest : public appcore::test::ScreenTest {
 protected:
  RVHomeFiltersTest() {
    // The model is ignored because these tests look at which page is selected and not at the mates
    // shown.
    openers().nearMatePages = [this](std::shared_ptr<NearbyModel>) {
      pages_ = HomeFilterMatePages::create();
      return pages_;
    };
  }
  // Fails what is still open and lets the handlers run while the fixture is alive, since they may
  // still reach into it.
  void TearDown() override {
    for (auto id : transport_->pendingIds()) { transport_->fail(id, base::Error{7, "test over"}); }
    env_.runUntilIdle();
  }
  // Builds a new tab on each call, so calling it again in one test works like starting the app
  // again. With located set to false no position is supplied and the tab stays without a centre.
  void showHome(bool located = true) {
    if (located) { geo::LocationProvider::system()->simulatePosition(kHomeFilterShanghai); }
    home_ = RVHomeCtr::create();
    push(home_);
    env_.fastForwardBy(0.2);
  }
  std::vector<net::TransferId> pending(const std::string& behavior) const {
    std::vector<net::TransferId> ids;
    for (auto id : transport_->pendingIds()) {
      if (transport_->request(id)->url.find("behavior=" + behavior) != std::string::npos) { ids.push_back(id); }
    }
    return ids;
  }
  static std::string field(const net::UrlRequest& request, std::string_view name) {
    for (const auto& f : ScriptedTransport::formFields(request)) {
      if (f.name == name) { return f.value; }
    }
    return "<absent>";
  }
  // Replies to all matches first and runs the loop once afterwards, so the replies are handled in
  // the same run.
  void answerAll(const std::string& behavior, const Value& data) {
    for (auto id : pending(behavior)) {
      transport_->replyJson(id, Value::dictionary({{"status", 1}, {"msg", ""}, {"data", data}}));
    }
    env_.runUntilIdle();
  }
  // Looks among the window's direct subviews because the pop-up lies over the whole window, not
  // inside the tab's view. Gives null when none is up.
  std::shared_ptr<RVAdView> adView() const {
    for (const auto& v : window_->subviews()) {
      if (auto ad = std::dynamic_pointer_cast<RVAdView>(v)) { return ad; }
    }
    return nullptr;
  }
  // The joined image addresses of the last ad list, for example "ab" for the images "a" and "b".
  static Value stored() { return base::UserDefaults::standard().objectForKey("adsurls_arr"); }

  std::shared_ptr<RVHomeCtr> home_;
  std::shared_ptr<HomeFilterMatePages> pages_;
};

TEST_F(RVHomeFiltersTest, TheNoticeShowsTheAdTextAndAMissingOneShowsNothing) {
  showHome();
  answerAll("getAdsColumn", Value::dictionary({{"adsContent", "周末试驾"}}));
  EXPECT_EQ(home_->infoTxt()->text(), "周末试驾");
  // Called by hand to make the tab ask for the notice again without building a new one.
  home_->viewWillAppear(false);
  env_.fastForwardBy(0.2);
  // A null text must clear the label, not leave the earlier notice standing.
  answerAll("getAdsColumn", Value::dictionary({{"adsContent", Value::null()}}));
  EXPECT_EQ(home_->infoTxt()->text(), "");
}

// The tab joins the image addresses into one string and compares it with the stored one. From
// nothing to "ab" shows, "ab" again does not, "ba" shows, an empty list leaves "ba" alone, and "c"
// plus an ad without an address gives "c" and shows.
TEST_F(RVHomeFiltersTest, ThePopUpShowsOnlyForChangedImagesAndIsAlwaysStored) {
  // A stored need is the condition for asking for the pop-up at all.
  base::UserDefaults::standard().setObject("3", "isChoiceNeed");
  const Value two = Value::array({homeFilterAd("a", "http://x/1"), homeFilterAd("b", Value())});
  struct Step {
    Value list;
    bool shows;
    const char* storedAfter;
  };
  const Step steps[] = {
      {two, true, "ab"},
      {two, false, "ab"},  // the same list again, also across a restart
      {Value::array({homeFilterAd("b", Value()), homeFilterAd("a", "http://x/1")}), true, "ba"},  // order counts
      {Value::array(), false, "ba"},                                                 // an empty list changes nothing
      {Value::array({homeFilterAd("c", Value()), Value::dictionary()}), true, "c"},  // no "adsurls": ""
  };
  for (const Step& step : steps) {
    // A pop-up left from the step before would be found by adView and taken for a new one.
    if (auto old = adView()) { old->removeFromSuperview(); }
    // Each step uses a new tab, so the comparison can rest on nothing but the stored string.
    showHome(false);
    ASSERT_EQ(pending("getAdsPhoto").size(), 1u);
    EXPECT_EQ(field(*transport_->request(pending("getAdsPhoto").front()), "type"), "0");
    answerAll("getAdsPhoto", step.list);
    EXPECT_EQ(adView() != nullptr, step.shows) << step.storedAfter;
    EXPECT_EQ(stored(), Value(step.storedAfter));
  }
}

// Nothing stores "isChoiceNeed" here, and that alone must keep the ad request from going out.
TEST_F(RVHomeFiltersTest, NoNeedChosenYetAsksForNoPopUp) {
  showHome(false);
  EXPECT_TRUE(pending("getAdsPhoto").empty());
}

TEST_F(RVHomeFiltersTest, ThePopUpPagesClosesPastTheEndAndOnlyLinkedImagesTakeTaps) {
  base::UserDefaults::standard().setObject("3", "isChoiceNeed");
  showHome(false);
  // A real link, an empty one and a null one: just the first image may take taps.
  answerAll("getAdsPhoto", Value::array({homeFilterAd("a", "http://127.0.0.1:1/page"), homeFilterAd("b", ""),
                                         homeFilterAd("c", Value::null())}));
  auto ad = adView();
  ASSERT_TRUE(ad);
  picture("home_ad_popup.png");
  const double w = ad->bounds().width();
  // The close picture lies inside its button, on the screen and below the status bar.
  auto close = ad->closedBt();
  // The picture's frame is set during layout, so it has to be laid out before it is measured.
  close->layoutIfNeeded();
  // Moves the picture's frame from the button's coordinates into those of the view around it, to
  // compare it with the screen edge and the 20 points of the status bar.
  const ui::Rect picture = close->imageView()->frame().offsetBy(close->frame().origin.x, close->frame().origin.y);
  EXPECT_TRUE(close->bounds().contains(close->imageView()->frame()));
  EXPECT_LE(picture.maxX(), w);
  EXPECT_GE(picture.minY(), 20);
  EXPECT_EQ(ad->pageControl()->numberOfPages(), 3);
  auto images = ui::test::UiDriver(ad->mainScrollView()).findAllOf<ui::ImageView>();
  int tappable = 0;
  for (const auto& image : images) { tappable += image->isUserInteractionEnabled() ? 1 : 0; }
  EXPECT_EQ(tappable, 1);

  auto& pager = *ad->mainScrollView();
  // The page is the offset rounded to the nearest page: 1.4 widths still count as page 1, and 1.5
  // is already page 2.
  pager.setContentOffset({w * 1.4, 0});
  EXPECT_EQ(ad->pageControl()->currentPage(), 1);
  pager.setContentOffset({w * 1.5, 0});
  EXPECT_EQ(ad->pageControl()->currentPage(), 2);
  // The last of three pages starts at two widths, and the pop-up closes when pulled more than an
  // eighth of a width beyond it. At a width of 320 an offset of 680 springs back and 681 closes.
  pager.setContentOffset({w * 2 + w / 8, 0});
  // Setting the offset in code is no drag, so the end of the drag is reported by hand.
  ad->scrollViewWillBeginDecelerating(pager);
  EXPECT_TRUE(ad->superview());  // springs back
  pager.setContentOffset({w * 2 + w / 8 + 1, 0});
  ad->scrollViewWillBeginDecelerating(pager);
  EXPECT_FALSE(ad->superview());
}

TEST_F(RVHomeFiltersTest, TheCityButtonOpensTheChooserAndAnUnknownCityIsReported) {
  showHome();
  ASSERT_TRUE(ui().tap(home_->navLeftBt()));
  env_.runUntilIdle();
  auto chooser = std::dynamic_pointer_cast<RVCityListCtr>(nav_->topViewController());
  ASSERT_TRUE(chooser);
  EXPECT_EQ(chooser->selectType(), 2);
  EXPECT_EQ(chooser->cityName(), Value("上海市"));
  EXPECT_TRUE(chooser->hidesBottomBarWhenPushed());

  // The start-up request is still unanswered, so the test compares counts and does not expect
  // none.
  const size_t before = pending("getUserAndDis").size();
  home_->cityPicked("没有这座城");
  env_.runUntilIdle();
  // The button takes the picked name even when the city cannot be found; the toast reports the
  // failure.
  EXPECT_EQ(home_->navLeftBt()->currentTitle(), "没有这座城");
  auto overlay = ui::ProgressOverlay::forView(*home_->view());
  ASSERT_TRUE(overlay);
  EXPECT_EQ(overlay->labelText(), "没有找到该城市");
  EXPECT_EQ(pending("getUserAndDis").size(), before);
}

TEST_F(RVHomeFiltersTest, ThePickedCityAsksAtItsCentreWithBrandZeroOrAtTheOwnPositionWhenLocatedThere) {
  showHome();
  // Clears the start-up request so that the one for the picked city stands alone.
  for (auto id : pending("getUserAndDis")) { transport_->fail(id, base::Error{7, "x"}); }
  env_.runUntilIdle();
  home_->nearby()->setNeed(2);
  // A city other than the located one is asked for at its own centre, with the need from the model
  // and brand "0".
  home_->cityPicked("长沙");
  env_.runUntilIdle();
  auto ids = pending("getUserAndDis");
  ASSERT_EQ(ids.size(), 1u);
  const net::UrlRequest& there = *transport_->request(ids.front());
  EXPECT_EQ(field(there, "latitude"), "28.228200");
  EXPECT_EQ(field(there, "brandid"), "0");
  EXPECT_EQ(field(there, "reqtype"), "2");
  transport_->fail(ids.front(), base::Error{7, "x"});
  env_.runUntilIdle();

  // The located city: the own stored position, the maps on the city's centre.
  WQLocalManager::simulateDevicePosition(kHomeFilterShanghai);
  WQLocalManager::sharedInstance()->loadCurrLocation();
  env_.runUntilIdle();
  // Guards the rest of the test, which makes sense only if the located city is the one picked
  // below.
  ASSERT_NE(WQLocalManager::sharedInstance()->strCity().find("上海"), std::string::npos);
  // Differs from the city's centre (31.0 against 31.2304), so the request shows which of the two
  // was used.
  base::UserDefaults::standard().setObject("31.000000", "mylatitude");
  base::UserDefaults::standard().setObject("121.000000", "mylongtitude");
  home_->cityPicked("上海");
  env_.runUntilIdle();
  ids = pending("getUserAndDis");
  ASSERT_FALSE(ids.empty());
  EXPECT_EQ(field(*transport_->request(ids.front()), "latitude"), "31.000000");
  // The map goes to the city's centre although the request used the stored position.
  const auto centre = home_->sellerMapViewCtr()->mapView()->region().center;
  EXPECT_NEAR(centre.latitude, 31.2304, 0.01);
}

// Goes the whole way through the chooser: need and brand are picked on the pushed screen, then
// stored by the tab, which selects the list page and reloads.
TEST_F(RVHomeFiltersTest, TheFilterStoresNeedAndBrandSwitchesTheListPageAndReloads) {
  showHome();
  for (auto id : pending("getUserAndDis")) { transport_->fail(id, base::Error{7, "x"}); }
  env_.runUntilIdle();
  home_->navRightBtClick();  // the lists show
  env_.fastForwardBy(2);     // the failure toast goes
  ASSERT_TRUE(ui().tap(home_->filterBt()));
  env_.runUntilIdle();
  auto chooser = std::dynamic_pointer_cast<RVBrandAndNeedSelectCtr>(nav_->topViewController());
  ASSERT_TRUE(chooser);
  // The chooser loads its brands itself, so they must be answered before a row can be picked.
  answerAll("getBrandList", Value::array({Value::dictionary({{"brandname", "奥迪"}, {"brandid", "5"}})}));
  ASSERT_TRUE(ui().tap(chooser->typeBtArr()[3]));  // 我要保养: need 2
  chooser->didSelectRowAtIndexPath(*chooser->table(), {1, 0});
  env_.runUntilIdle();
  EXPECT_EQ(home_->nearby()->need(), 2);
  EXPECT_EQ(home_->brandId(), Value("5"));
  ASSERT_TRUE(pages_);
  ASSERT_FALSE(pages_->selections.empty());
  // Need 2 is shown on page 3 of the near-mates container.
  EXPECT_EQ(pages_->selections.back(), 3);
  auto ids = pending("getUserAndDis");
  // Both choices must go out in one request, not one reload each.
  ASSERT_EQ(ids.size(), 1u);
  EXPECT_EQ(field(*transport_->request(ids.front()), "brandid"), "5");
  EXPECT_EQ(field(*transport_->request(ids.front()), "reqtype"), "2");
}

TEST_F(RVHomeFiltersTest, BeforeTheFirstPlacemarkTheChoicesAreKeptButNothingIsAsked) {
  showHome(false);
  // The choice is stored at once, but the reload has no centre to ask at, so the need must wait in
  // the model until a position comes.
  home_->choiceNeedDelegate(1);
  EXPECT_EQ(home_->nearby()->need(), 1);
  EXPECT_TRUE(pending("getUserAndDis").empty());
}

TEST_F(RVHomeFiltersTest, TheNeedButtonLaysTheOverlayOverTheWindow) {
  showHome(false);
  ASSERT_TRUE(ui().tap(home_->choiceBt()));
  env_.runUntilIdle();
  bool found = false;
  // Searched in the window and not in the tab, since the overlay has to cover the bars as well.
  for (const auto& v : window_->subviews()) { found = found || v->isKindOfClass("RVChoiceNeedView"); }
  EXPECT_TRUE(found);
}

}  // namespace
