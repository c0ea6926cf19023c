/*
 * Puts the home tab on a scripted network and checks which requests it sends, what its maps and
 * lists hold after a reply, and which screens it pushes. The fixture swaps the openers for
 * recording screens before any tab is made, so the near-mates pages and each pushed screen can be
 * inspected. A test usually shows the tab with a position, finds the waiting requests by their
 * behavior name, answers them and then reads rows, toasts and the top screen. Requests stay
 * pending until a test answers them, so the first dealer request is settled before a later one is
 * counted.
 */
#include "Catalogue/RVHomeCtr.hpp"

#include "AppCore/NearbyModel.hpp"
#include "AppCore/Openers.hpp"
#include "AppCore/SessionStore.hpp"
#include "Platform/base/UserDefaults.hpp"
#include "Platform/geo/LocationProvider.hpp"
#include "Platform/kit/ProgressOverlay.hpp"
#include "Platform/ui/Button.hpp"
#include "Platform/ui/NavigationController.hpp"
#include "Platform/ui/ScrollView.hpp"
#include "tests/support/ScreenFixture.hpp"
#include "tests/support/ScriptedTransport.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using base::Value;
using net::test::ScriptedTransport;

// The tab sends this with six decimals, so 121.4737 is expected as "121.473700" in the form
// fields.
constexpr geo::Coordinate kHomeTestShanghai{31.2304, 121.4737};

// The community's near-mates pages stand-in: records what the home tab asks of the pages
// and what it sets in their model.
class RecordingMatePages : public ui::ViewController, public NearMatePages, public NearbyObserver {
 public:
  // Registers as observer here and not in the constructor, because addObserver is given the shared
  // pointer, which does not exist until construction is over.
  static std::shared_ptr<RecordingMatePages> create(std::shared_ptr<NearbyModel> nearby) {
    auto pages = std::shared_ptr<RecordingMatePages>(new RecordingMatePages());
    pages->nearby = std::move(nearby);
    pages->nearby->addObserver(pages);
    return pages;
  }
  std::shared_ptr<ui::ViewController> viewController() override { return self(); }
  // Keeps both the current page and the history: the first answers selectedPage, the second shows
  // exactly which selections the tab made.
  void selectPage(long index) override {
    selected = index;
    selections.push_back(index);
  }
  long selectedPage() const override { return selected; }
  void nearbyMatesChanged(unsigned long need) override { filled.push_back(need); }
  void nearbyMatesLoaded(unsigned long need) override { finished.push_back(need); }
  // The rows a page shows: the model's mates of its need.
  Value rows(long page) const { return nearby->mates(static_cast<unsigned long>(getReqTypeFromIndex(page))); }

  // The model the tab passed to the opener, so rows set through the tab's nearby() can be read
  // back here.
  std::shared_ptr<NearbyModel> nearby;
  // Needs whose rows were replaced, in order of the notices.
  std::vector<unsigned long> filled;
  std::vector<long> selections;
  // Needs whose load has ended. The notice is expected after a failed reply too, since a pull
  // loader has to stop either way.
  std::vector<unsigned long> finished;
  // Tests may write this directly to act as a swipe in the container, which leaves selections
  // untouched.
  long selected = 0;

 private:
  RecordingMatePages() = default;
};

// A screen of another library's; keeps what its opener was given.
class NamedScreen : public ui::ViewController {
 public:
  // The title tells the tests which opener ran, as they compare it with the name passed here.
  static std::shared_ptr<NamedScreen> create(std::string title) {
    auto screen = std::shared_ptr<NamedScreen>(new NamedScreen());
    screen->setTitle(std::move(title));
    return screen;
  }
  // Filled by the personInfo opener; the other openers leave it unset.
  Value given;
  // Filled by the productList opener with a copy of the tab's query.
  ProductListQuery query;

 private:
  NamedScreen() = default;
};

// Builds a dealer row whose shop name contains the id, so "d9" gives "店d9" and a test can tell
// which row was passed on. The user type is a number here, while homeMate gives it as text, so the
// code under test meets both forms.
Value homeDealer(const char* id, int userType) {
  return Value::dictionary({{"usertype", userType},
                            {"distributorid", id},
                            {"disshopname", std::string("店") + id},
                            {"latitude", "31.24"},
                            {"longtitude", "121.48"}});
}

// Builds a mate row, marked by user type "1"; the id doubles as the nickname.
Value homeMate(const char* id) {
  return Value::dictionary(
      {{"usertype", "1"}, {"userid", id}, {"nickname", id}, {"latitude", "31.22"}, {"longtitude", "121.46"}});
}

// Replaces the screens the tab would open and offers helpers to find and answer its requests.
// Tests that do not call logIn run logged out.
class RVHomeCtrTest : public appcore::test::ScreenTest {
 protected:
  RVHomeCtrTest() {
    // Captures the fixture so that pages_ points at the pages the tab really uses; it is null
    // until the tab asks for them.
    openers().nearMatePages = [this](std::shared_ptr<NearbyModel> nearby) {
      pages_ = RecordingMatePages::create(std::move(nearby));
      return pages_;
    };
    openers().login = [] { return NamedScreen::create("LoginCtr"); };
    openers().productList = [](const ProductListQuery& query) {
      auto list = NamedScreen::create("RVProductListCtr");
      list->query = query;
      return list;
    };
    openers().personInfo = [](const Value& mateInfo) {
      auto person = NamedScreen::create("PersonInfoCtr");
      person->given = mateInfo;
      return person;
    };
  }

  // A request still pending holds itself through its transfer's handlers: end each one
  // so that nothing outlives the test.
  void TearDown() override {
    for (auto id : transport_->pendingIds()) { transport_->fail(id, base::Error{7, "test over"}); }
    env_.runUntilIdle();
  }

  // Fills the session record and then sets the signed-in flag. Call it before the action that
  // depends on the login; the user type decides whether the tab treats the user as a merchant ("2"
  // or "3").
  static void logIn(const char* userType = "1") {
    SessionStore::current().setRecord("10086", "", "tk", userType, "13800000000", "阿骁");
    SessionStore::current().setSignedIn(true);
  }

  // The home tab on screen, its maps given a fix in Shanghai, the first placemark handled.
  void showHome() {
    // The position is set before the push so that the maps find it when they appear.
    geo::LocationProvider::system()->simulatePosition(kHomeTestShanghai);
    if (!home_) { home_ = RVHomeCtr::create(); }  // a test may have made it already
    push(home_);
    env_.fastForwardBy(0.2);
  }
  // The pending requests whose path holds `behavior`.
  std::vector<net::TransferId> pending(const std::string& behavior) const {
    // Matches by substring of the URL, so a name that begins another behavior's name would find
    // both.
    std::vector<net::TransferId> ids;
    for (auto id : transport_->pendingIds()) {
      if (transport_->request(id)->url.find("behavior=" + behavior) != std::string::npos) { ids.push_back(id); }
    }
    return ids;
  }
  // Counts requests ever started, answered or not, which lets a test prove that nothing new was
  // asked. Each comparison adds 1 or 0.
  size_t started(const std::string& behavior) const {
    size_t count = 0;
    for (const auto& s : transport_->started()) {
      count += s.request.url.find("behavior=" + behavior) != std::string::npos;
    }
    return count;
  }
  // A field that was not sent gives "<absent>", so it cannot be mistaken for one sent empty. With
  // duplicate names the first one wins.
  static std::string field(const net::UrlRequest& request, std::string_view name) {
    for (const auto& f : ScriptedTransport::formFields(request)) {
      if (f.name == name) { return f.value; }
    }
    return "<absent>";
  }
  // Wraps the data in a successful reply (status 1) and runs the loop, so the tab has handled it
  // on return. A failed assertion here leaves this helper, not the calling test.
  void answer(net::TransferId id, const Value& data) {
    ASSERT_TRUE(transport_->replyJson(id, Value::dictionary({{"status", 1}, {"msg", ""}, {"data", data}})));
    env_.runUntilIdle();
  }
  // The ids are collected once before the first reply, so a request started by one of the answers
  // stays pending. With nothing pending it does nothing.
  void answerAll(const std::string& behavior, const Value& data) {
    for (auto id : pending(behavior)) { answer(id, data); }
  }
  // Gives an empty string when no overlay is up. Needs home_ to be set.
  std::string toast() const {
    auto overlay = ui::ProgressOverlay::forView(*home_->view());
    return overlay ? overlay->labelText() : std::string();
  }
  std::shared_ptr<ui::ViewController> top() const { return nav_->topViewController(); }

  // Null until showHome or the test itself creates it.
  std::shared_ptr<RVHomeCtr> home_;
  std::shared_ptr<RecordingMatePages> pages_;
};

// Follows one position through the whole start: it becomes the city title, the upload, the form
// fields and the stored "mylatitude". The counts must be exactly 1, because a second placemark
// handled as a first one would send everything twice.
TEST_F(RVHomeCtrTest, TheFirstPlacemarkUploadsThePositionOnceAndAsksForDealersOnce) {
  logIn();
  // The stored choice must be there before the tab shows; it ends up both in the model's need and
  // in reqtype.
  base::UserDefaults::standard().setObject("1", "isChoiceNeed");
  showHome();
  EXPECT_TRUE(home_->isGetMylocation());
  EXPECT_EQ(home_->navLeftBt()->currentTitle(), "上海市");
  ASSERT_EQ(started("updateLocation"), 1u);
  ASSERT_EQ(started("getUserAndDis"), 1u);
  const net::UrlRequest& nearby = *transport_->request(pending("getUserAndDis").front());
  EXPECT_EQ(field(nearby, "longtitude"), "121.473700");
  EXPECT_EQ(field(nearby, "latitude"), "31.230400");
  EXPECT_EQ(field(nearby, "reqtype"), "1");
  EXPECT_EQ(field(nearby, "brandid"), "0");
  EXPECT_EQ(field(nearby, "usertype"), "1");
  EXPECT_EQ(home_->nearby()->need(), 1);
  EXPECT_EQ(base::UserDefaults::standard().objectForKey("mylatitude"), Value("31.230400"));
  // No reply has been given yet, so this is the text shown while waiting.
  EXPECT_EQ(toast(), "获取附近经销商");
}

TEST_F(RVHomeCtrTest, LoggedOutNoPositionGoesUpAndNoNeedStoredResetsTheNeed) {
  // Made before showHome, which then keeps this tab, so that a need of 2 is in the model before
  // the tab appears. With no stored choice it must fall back to 0, in the model and in the
  // request.
  home_ = RVHomeCtr::create();
  home_->nearby()->setNeed(2);
  showHome();
  EXPECT_EQ(started("updateLocation"), 0u);
  ASSERT_EQ(started("getUserAndDis"), 1u);
  EXPECT_EQ(home_->nearby()->need(), 0);
  EXPECT_EQ(field(*transport_->request(pending("getUserAndDis").front()), "reqtype"), "0");
}

// Pushes the tab directly, without a simulated position. Asking for dealers, asking for mates and
// tapping the segment must all send nothing as long as no centre is known.
TEST_F(RVHomeCtrTest, BeforeThePlacemarkNothingIsAskedAndTheCityButtonHasNoTitle) {
  home_ = RVHomeCtr::create();
  push(home_);
  home_->getSellerList();
  home_->getMateMixListWithType(1);
  ASSERT_TRUE(ui().tapText("附近团友"));  // the segment reloads at the centre kept
  // The segment still turns the map pager by one page width, although no request goes out.
  EXPECT_EQ(home_->mapScrollView()->contentOffset().x, home_->view()->bounds().width());
  EXPECT_TRUE(transport_->started().empty());
  EXPECT_EQ(home_->navLeftBt()->currentTitle(), "");
}

TEST_F(RVHomeCtrTest, PagesSitSideBySideBelowTheNoticeBarDownToTheTabBar) {
  showHome();
  // The page height is 568 - 64 - 30 - 49 = 425, starting at y 30 below the notice bar.
  const ui::Rect page(0, 30, 320, 568 - 64 - 30 - 49);
  EXPECT_EQ(home_->sellerMapViewCtr()->view()->frame(), page);
  EXPECT_EQ(home_->customerMapViewCtr()->view()->frame(), page.offsetBy(320, 0));
  // The mate list has the same frame as the mate map because each sits as second page in its own
  // pager, one for maps and one for lists.
  EXPECT_EQ(home_->customerListCtr()->view()->frame(), page.offsetBy(320, 0));
  EXPECT_EQ(home_->sellerListViewCtr()->tableView()->frame(), page);
  // The page ends at 30 + 425 = 455 and the button at 405 + 40 = 445, which leaves 10 points below
  // it, and 10 to its right (270 + 40 = 310 of 320).
  EXPECT_EQ(home_->choiceBt()->frame(), (ui::Rect(270, 405, 40, 40)));
  // 246 + 74 = 320, so the button ends flush with the right edge.
  EXPECT_EQ(home_->filterBt()->frame(), (ui::Rect(246, 0, 74, 30)));
}

TEST_F(RVHomeCtrTest, TheReloadKindFollowsTheMapPagerWhateverPagerShows) {
  showHome();
  // Settles the start-up request, so that each case below finds exactly one pending.
  answerAll("getUserAndDis", Value::array());
  const double w = home_->view()->bounds().width();
  struct Case {
    double offset;
    bool listShown;
    const char* kind;
  } cases[] = {{0, false, "1"}, {w, false, "0"}, {0, true, "1"}, {w, true, "0"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.offset);
    home_->mapScrollView()->setContentOffset({c.offset, 0});
    home_->mapScrollView()->setHidden(c.listShown);
    home_->reLoadLocationWithLat("31.100000", "121.200000");
    auto ids = pending("getUserAndDis");
    ASSERT_EQ(ids.size(), 1u);
    const net::UrlRequest& request = *transport_->request(ids.front());
    EXPECT_EQ(field(request, "usertype"), c.kind);
    EXPECT_EQ(field(request, "latitude"), "31.100000");
    EXPECT_EQ(field(request, "longtitude"), "121.200000");
    // Answered inside the loop so that the next case again starts with nothing pending.
    answer(ids.front(), Value::array());
  }
  // The centre passed to the reload is kept as the tab's own position for later requests.
  EXPECT_EQ(home_->latitude(), Value("31.100000"));
}

TEST_F(RVHomeCtrTest, AnEmptyReplyShowsTheKindsToastAndEmptiesPinsAndPages) {
  // Four forms of "no rows": no data key at all, null, an empty string and an empty array. All
  // must be treated as an empty result, not as an error.
  const Value empties[] = {Value(), Value::null(), Value(""), Value::array()};
  showHome();
  // Fills dealers and mates first, so that the emptying below has something to remove.
  answerAll("getUserAndDis", Value::array({homeDealer("a", 2), homeDealer("b", 3)}));
  home_->getMateMixListWithType(2);
  answerAll("getUserAndDis", Value::array({homeMate("m")}));
  ASSERT_EQ(home_->sellerListViewCtr()->dataArr().size(), 2u);
  // Need 2 belongs to page 3, so the mate loaded with type 2 is read from there.
  ASSERT_EQ(pages_->rows(3).size(), 1u);
  for (const Value& empty : empties) {
    SCOPED_TRACE(empty.description());
    home_->getSellerList();
    auto id = pending("getUserAndDis").front();
    // The answer helper cannot be used here because it puts a data key into each reply, and the
    // first case needs a reply without one.
    ASSERT_TRUE(transport_->replyJson(id, empty.isMissing() ? Value::dictionary({{"status", 1}})
                                                            : Value::dictionary({{"status", 1}, {"data", empty}})));
    env_.runUntilIdle();
    EXPECT_EQ(toast(), "附近没有经销商");
    EXPECT_EQ(home_->sellerListViewCtr()->dataArr().size(), 0u);
    EXPECT_EQ(home_->sellerMapViewCtr()->annotationList().size(), 0u);
  }
  // The mates have their own toast, and their reply has to clear both the page and the pins of the
  // mate map.
  home_->getMateMixListWithType(2);
  answerAll("getUserAndDis", Value(""));
  EXPECT_EQ(toast(), "附近没有相同需求团友");
  EXPECT_EQ(pages_->rows(3).size(), 0u);
  EXPECT_EQ(home_->customerMapViewCtr()->annotationList().size(), 0u);
}

// Ending a mate request must also release the dealer list's pull loader, whichever way the request
// ends. Otherwise the loader would keep spinning.
TEST_F(RVHomeCtrTest, BothPullLoadersEndOnSuccessAndOnFailure) {
  showHome();
  answerAll("getUserAndDis", Value::array());
  for (bool fails : {false, true}) {
    SCOPED_TRACE(fails);
    // Cleared per pass so that exactly one end notice is counted for each request.
    pages_->finished.clear();
    // Puts the dealer list into its loading state by hand, although the request that follows is
    // for mates.
    home_->sellerListViewCtr()->pullToRefresh()->setState(PullViewBase::kLoading);
    home_->getMateMixListWithType(1);
    auto id = pending("getUserAndDis").front();
    EXPECT_EQ(field(*transport_->request(id), "usertype"), "0");
    EXPECT_EQ(field(*transport_->request(id), "brandid"), "0");
    if (fails) {
      // This failure is a delivered reply with status 0, and its msg is what the user sees as a
      // toast.
      ASSERT_TRUE(transport_->replyJson(id, Value::dictionary({{"status", 0}, {"msg", "服务器忙"}})));
      env_.runUntilIdle();
      EXPECT_EQ(toast(), "服务器忙");
    } else {
      answer(id, Value::array({homeMate("m")}));
      EXPECT_EQ(pages_->filled.back(), 1u);
    }
    // Gives the pull view time to go back to idle before its state is read.
    env_.fastForwardBy(1);
    EXPECT_EQ(home_->sellerListViewCtr()->pullToRefresh()->state(), PullViewBase::kIdle);
    EXPECT_EQ(pages_->finished, (std::vector<unsigned long>{1}));
  }
}

TEST_F(RVHomeCtrTest, TheDealerListsOwnPullDownIgnoresTheChosenNeedAndBrand) {
  showHome();
  answerAll("getUserAndDis", Value::array());
  // The model now holds need 1, yet the request must carry 3: this call takes neither need nor
  // brand from the user's choice.
  home_->nearby()->setNeed(1);
  home_->getSellerList();
  const net::UrlRequest& request = *transport_->request(pending("getUserAndDis").front());
  EXPECT_EQ(field(request, "reqtype"), "3");
  EXPECT_EQ(field(request, "brandid"), "0");
  EXPECT_EQ(field(request, "usertype"), "1");
}

// Need 3 is sent to the product list as 0, while 1 and 2 pass unchanged. The shop's id and name
// come from the tapped row.
TEST_F(RVHomeCtrTest, ADealerOpensItsProductListWithAnyNeedAsCarPurchase) {
  logIn();
  showHome();
  struct Case {
    long need;
    long sent;
  } cases[] = {{3, 0}, {1, 1}, {2, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.need);
    home_->nearby()->setNeed(c.need);
    home_->clickSellerCallBack(homeDealer("d9", 2));
    auto list = std::dynamic_pointer_cast<NamedScreen>(top());
    ASSERT_TRUE(list);
    EXPECT_EQ(list->title(), "RVProductListCtr");
    EXPECT_TRUE(list->hidesBottomBarWhenPushed());
    EXPECT_EQ(list->query.distributorId, Value("d9"));
    EXPECT_EQ(list->query.brandId, Value("0"));
    EXPECT_EQ(list->query.need, c.sent);
    EXPECT_EQ(list->query.shopName, Value("店d9"));
    // Popped without animation so that the next case starts with the home tab on top again.
    nav_->popViewControllerAnimated(false);
    env_.runUntilIdle();
  }
}

TEST_F(RVHomeCtrTest, LoggedOutTapsOnDealersAndMatesPushTheLoginScreen) {
  showHome();
  // Four ways to the same login check: a dealer from the list, a dealer and a mate from the map,
  // and a mate tapped through the shared model.
  const std::function<void()> taps[] = {
      [&] { home_->clickSellerCallBack(homeDealer("d", 2)); },
      [&] { home_->clickMapAnnation(homeDealer("d", 3)); },
      [&] { home_->clickMapAnnation(homeMate("m")); },
      [&] { home_->nearby()->tapMate(homeMate("m")); },
  };
  for (const auto& tap : taps) {
    tap();
    ASSERT_EQ(top()->title(), "LoginCtr");
    EXPECT_TRUE(top()->hidesBottomBarWhenPushed());
    nav_->popViewControllerAnimated(false);
    env_.runUntilIdle();
  }
  // The login check must come before the profile request, so none may have started during the four
  // taps.
  EXPECT_EQ(started("getCarMateInfo"), 0u);
}

TEST_F(RVHomeCtrTest, AMateOpensTheProfileOnlyWhenItMayBeSeen) {
  logIn();
  showHome();
  // The first tap goes through the model and the second, further down, through the map; both must
  // end in the same profile request.
  home_->nearby()->tapMate(homeMate("m7"));
  auto ids = pending("getCarMateInfo");
  ASSERT_EQ(ids.size(), 1u);
  EXPECT_EQ(field(*transport_->request(ids.front()), "memberid"), "m7");
  EXPECT_EQ(toast(), "请稍候");
  // The refusal arrives as the text "0" and the permission below as the number 1, so both forms
  // have to be understood.
  answer(ids.front(), Value::dictionary({{"ischat", "0"}}));
  EXPECT_EQ(toast(), "不能查看详细信息");
  EXPECT_EQ(top(), home_);

  home_->clickMapAnnation(homeMate("m8"));
  const Value info = Value::dictionary({{"ischat", 1}, {"nickname", "m8"}});
  answer(pending("getCarMateInfo").front(), info);
  auto person = std::dynamic_pointer_cast<NamedScreen>(top());
  ASSERT_TRUE(person);
  EXPECT_EQ(person->title(), "PersonInfoCtr");
  // The screen gets the data of the reply and not the row that was tapped.
  EXPECT_EQ(person->given, info);
  EXPECT_TRUE(person->hidesBottomBarWhenPushed());
}

TEST_F(RVHomeCtrTest, SwitchingToTheListCopiesTheMapsRowsAndBack) {
  showHome();
  answerAll("getUserAndDis", Value::array({homeDealer("a", 2)}));
  // Emptied on purpose: the single row found after the switch can then have come from the map
  // alone.
  home_->sellerListViewCtr()->setDataArr(Value::array());
  ui::test::UiDriver ui(window_);
  home_->navRightBtClick();  // the bar here also holds a back button, which narrows the title view
  EXPECT_FALSE(home_->isMapState());
  EXPECT_TRUE(home_->mapScrollView()->isHidden());
  EXPECT_FALSE(home_->listScrollView()->isHidden());
  EXPECT_EQ(home_->sellerListViewCtr()->dataArr().size(), 1u);

  // The mates in the list: the page of the stored need takes the mate map's rows.
  home_->customerMapViewCtr()->resetAnnitations(Value::array({homeMate("m")}));
  // Need 2 makes the tab select page 3 in the container when the mate list comes up.
  home_->nearby()->setNeed(2);
  ASSERT_TRUE(ui.tapText("附近团友"));
  EXPECT_EQ(home_->listScrollView()->contentOffset().x, home_->view()->bounds().width());
  EXPECT_EQ(pages_->selections, (std::vector<long>{3}));
  EXPECT_EQ(pages_->rows(3).size(), 1u);
  // The one request counted is the one from start-up; switching views copies rows that are already
  // there.
  EXPECT_EQ(started("getUserAndDis"), 1u);  // nothing asked

  // Back on the map, the mate map shows the rows of the page the container shows.
  pages_->selected = 1;
  // Two rows, so that the pin count of 2 differs from the single mate the map held before.
  home_->nearby()->setMates(0, Value::array({homeMate("x"), homeMate("y")}));  // page 1's need
  home_->navRightBtClick();  // the bar here also holds a back button, which narrows the title view
  EXPECT_TRUE(home_->isMapState());
  EXPECT_EQ(home_->mapScrollView()->contentOffset().x, home_->view()->bounds().width());
  EXPECT_EQ(home_->customerMapViewCtr()->annotationList().size(), 2u);
}

// Only user types "2" and "3" are asked about, and a stored edit state of "1" ends the asking.
TEST_F(RVHomeCtrTest, AMerchantIsAskedAboutTheReviewUntilTheServerAnswersOne) {
  struct Case {
    const char* userType;
    const char* editState;
    bool asked;
  } cases[] = {{"2", nullptr, true}, {"3", "0", true}, {"2", "1", false}, {"1", nullptr, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.userType);
    logIn(c.userType);
    // A null edit state stands for a session in which nothing was stored yet.
    SessionStore::current().setEditState(c.editState ? Value(c.editState) : Value());
    // The transport keeps its history across the cases, so each case compares with the count at
    // its start.
    const size_t before = started("informationAudit");
    auto home = RVHomeCtr::create();
    push(home);
    // The question goes out half a second after the tab appears: nothing at 0.499 s, one request
    // once 0.001 s more has passed.
    env_.fastForwardBy(0.499);
    EXPECT_EQ(started("informationAudit"), before);
    env_.fastForwardBy(0.001);
    EXPECT_EQ(started("informationAudit"), before + (c.asked ? 1 : 0));
    if (c.asked) {
      // The server's number 1 is stored as the text "1", the same value that keeps the third case
      // from asking.
      answerAll("informationAudit", Value(1));
      EXPECT_EQ(SessionStore::current().editState(), Value("1"));
    }
  }
}

}  // namespace
