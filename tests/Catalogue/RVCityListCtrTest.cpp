/*
 * Checks the city picker: how a reply becomes lettered sections, how the index and the search find
 * cities, and what a pick does. Most tests go through open(), which pushes the screen, answers its
 * getCityList request and lets the queue run dry before anything is read. Section 0 holds the hot
 * cities, and the lettered sections follow it. The type given at creation decides the end of the
 * path: type 2 calls a block and pops, type 1 asks, uploads and then switches to the main tabs.
 */
#include "Catalogue/RVCityListCtr.hpp"

#include "AppCore/AppDelegate.hpp"
#include "AppCore/SessionStore.hpp"
#include "Platform/base/UserDefaults.hpp"
#include "Platform/ui/Button.hpp"
#include "Platform/ui/NavigationController.hpp"
#include "Platform/ui/Renderer.hpp"
#include "Platform/ui/TabBarController.hpp"
#include "Platform/ui/TableViewCell.hpp"
#include "Platform/ui/ViewController.hpp"
#include "tests/support/AppDriver.hpp"
#include "tests/support/ScreenFixture.hpp"
#include "tests/support/ScriptedTransport.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using base::Value;
using net::test::ScriptedTransport;

// The id is a Value because the records mix text and numbers; 长沙 carries the number 13 and the
// others carry strings.
Value cityRecord(const char* name, Value id) {
  return Value::dictionary({{"cityname", name}, {"cityid", id}});
}

// Hot cities and all cities: 长沙 and 张家口 file under C, 北京 under B, an empty
// name nowhere, "1号城" without a leading letter under "#".
Value cityListReply(int hotCount) {
  // hotCount must lie between 0 and 8, the length of hotNames. The reply's data is a pair: hot
  // cities first, then all cities.
  Value hot = Value::array();
  const char* hotNames[] = {"北京", "上海", "广州", "深圳", "杭州", "成都", "南京", "武汉"};
  for (int i = 0; i < hotCount; ++i) { hot.append(cityRecord(hotNames[i], std::to_string(i + 1))); }
  Value all = Value::array({cityRecord("郑州", "14"), cityRecord("长沙", 13), cityRecord("", "99"),
                            cityRecord("张家口", "21"), cityRecord("北京", "1"), cityRecord("1号城", "50"),
                            cityRecord("广州", "3"), cityRecord("杭州", "5")});
  return Value::dictionary({{"status", 1}, {"data", Value::array({hot, all})}});
}

class RVCityListCtrTest : public appcore::test::ScreenTest {
 protected:
  // Opens the picker with 上海 as the current city. A nil reply leaves the request pending, so a
  // test can answer it later itself. The check on the id is an EXPECT, since gtest's ASSERT macros
  // cannot be used in a function that returns a value; the if below then guards the use of the id.
  std::shared_ptr<RVCityListCtr> open(std::int64_t type, const Value& reply) {
    // A bottom screen, so a pop has somewhere to go.
    push(ui::ViewController::create());
    auto screen = RVCityListCtr::create(type, "上海");
    push(screen);
    auto id = transport_->findPending("getCityList");
    EXPECT_TRUE(id);
    if (id && !reply.isNil()) {
      transport_->replyJson(*id, reply);
      env_.runUntilIdle();
    }
    return screen;
  }
  static std::vector<std::string> names(const Value& cities) {
    std::vector<std::string> out;
    for (const auto& c : cities.items()) { out.push_back(c["cityname"].text()); }
    return out;
  }
};

TEST_F(RVCityListCtrTest, CitiesFileByPinyinInitialWithZhangReadAsChang) {
  auto screen = open(2, cityListReply(8));
  // There are seven titles but six groups in dataArr, because the hot section has no group there.
  // Section s therefore reads dataArr at s - 1: section 2, "C", is group 1.
  EXPECT_EQ(screen->headTitle(), (std::vector<std::string>{"热门", "B", "C", "G", "H", "Z", "#"}));
  ASSERT_EQ(screen->dataArr().size(), 6u);
  EXPECT_EQ(names(screen->dataArr().at(0)), (std::vector<std::string>{"北京"}));
  // CHANGJIAKOU before CHANGSHA; 郑州 (ZHENGZHOU) holds no ZHANG and stays under Z.
  EXPECT_EQ(names(screen->dataArr().at(1)), (std::vector<std::string>{"张家口", "长沙"}));
  EXPECT_EQ(names(screen->dataArr().at(4)), (std::vector<std::string>{"郑州"}));
  EXPECT_EQ(names(screen->dataArr().at(5)), (std::vector<std::string>{"1号城"}));
  // The pinyin key is added to the record, while the id keeps the type it came with.
  EXPECT_EQ(screen->dataArr().at(1).at(1)["city_pinyin"], Value("CHANGSHA"));
  EXPECT_EQ(screen->dataArr().at(1).at(1)["cityid"], Value(13));  // as received
  EXPECT_EQ(screen->tableView()->numberOfSections(), 7);
  // The index is longer than the list of sections: 28 entries against 7, so some letters lead
  // nowhere.
  EXPECT_EQ(screen->nameIndex().size(), 28u);
}

TEST_F(RVCityListCtrTest, IndexTitlesLeadToTheirSectionsAndAMissingLetterStays) {
  auto screen = open(2, cityListReply(8));
  auto& table = *screen->tableView();
  struct Case {
    const char* title;
    int section;
  };
  for (const Case& c :
       {Case{"热门", 0}, Case{"B", 1}, Case{"C", 2}, Case{"Z", 5}, Case{"#", 6}, Case{"I", -1}, Case{"U", -1}}) {
    EXPECT_EQ(screen->sectionForSectionIndexTitle(table, c.title, 0), c.section) << c.title;
  }
  // Starting away from the top makes an unwanted jump visible: a fallback to the first section
  // would change the 200.
  table.setContentOffset({0, 200});
  const auto& titles = table.sectionIndexTitles();
  const int i = static_cast<int>(std::find(titles.begin(), titles.end(), "I") - titles.begin());
  table.scrollToSectionIndexTitleAtIndex(i);
  EXPECT_EQ(table.contentOffset().y, 200);
}

TEST_F(RVCityListCtrTest, SearchListsMatchesInSectionOrderAndIgnoresAnEmptyText) {
  auto screen = open(2, cityListReply(8));
  auto& results = *screen->searchDisController()->searchResultsTableView();
  EXPECT_TRUE(screen->shouldReloadTableForSearchString(*screen->searchDisController(), "州"));
  // The matches come by section, G, H and then Z, although the reply lists 郑州 before 广州 and 杭州.
  EXPECT_EQ(names(screen->resultDataArr()), (std::vector<std::string>{"广州", "杭州", "郑州"}));
  // An empty text returns false and leaves the three earlier matches in place; it does not clear
  // them.
  EXPECT_FALSE(screen->shouldReloadTableForSearchString(*screen->searchDisController(), ""));
  EXPECT_EQ(screen->resultDataArr().size(), 3u);
  EXPECT_TRUE(screen->shouldReloadTableForSearchString(*screen->searchDisController(), "长沙"));
  EXPECT_EQ(names(screen->resultDataArr()), (std::vector<std::string>{"长沙"}));
  (void)results;

  // Through the bar: typing shows the results table over the list.
  ASSERT_TRUE(ui().tap(screen->searchBar()->textField()));
  ASSERT_TRUE(ui().type("州"));
  EXPECT_TRUE(screen->searchDisController()->isShowingResults());
  EXPECT_EQ(results.numberOfRowsInSection(0), 3);
  // The field ends clear of the letter index; while searching the index is gone (its
  // "热门" peeked out beside the results), and it comes back after.
  EXPECT_LE(screen->searchBar()->frame().maxX(), 320 - ui::TableView::kSectionIndexWidth);
  EXPECT_TRUE(screen->tableView()->sectionIndexTitles().empty());
  picture("city_search.png");
  // Ending the search must bring all 28 index titles back, so the queue is run dry before they are
  // counted.
  screen->searchDisController()->setActive(false);
  env_.runUntilIdle();
  EXPECT_EQ(screen->tableView()->sectionIndexTitles().size(), 28u);
}

TEST_F(RVCityListCtrTest, ALateReplyChangesNothing) {
  auto screen = open(2, Value());
  // The pop comes before the reply, and the request is still pending after it. The local pointer
  // keeps the screen alive so that its lists can be read once the reply is in.
  nav_->popViewControllerAnimated(false);
  env_.runUntilIdle();
  auto id = transport_->findPending("getCityList");
  ASSERT_TRUE(id);
  transport_->replyJson(*id, cityListReply(8));
  env_.runUntilIdle();
  EXPECT_EQ(screen->dataArr().size(), 0u);
  EXPECT_EQ(screen->hotCityDataArr().size(), 0u);
}

TEST_F(RVCityListCtrTest, MissingListsCountAsEmpty) {
  // Here data holds the hot list only, so the list of all cities is absent. The hot title stays
  // even with nothing to show. The second reply has text where the pair of lists belongs.
  auto screen = open(2, Value::dictionary({{"status", 1}, {"data", Value::array({Value::array()})}}));
  EXPECT_EQ(screen->dataArr().size(), 0u);
  EXPECT_EQ(screen->headTitle(), (std::vector<std::string>{"热门"}));
  auto other = open(2, Value::dictionary({{"status", 1}, {"data", "x"}}));
  EXPECT_EQ(other->hotCityDataArr().size(), 0u);
}

TEST_F(RVCityListCtrTest, EightHotCitiesShowSixButtonsAndNoneLeaveTheRowEmpty) {
  auto screen = open(2, cityListReply(8));
  auto cell = screen->tableView()->cellForRowAtIndexPath({0, 0});
  ASSERT_TRUE(cell);
  std::vector<std::shared_ptr<ui::Button>> buttons = ui::test::UiDriver(cell).findAllOf<ui::Button>();
  ASSERT_EQ(buttons.size(), 6u);
  for (int i = 0; i < 6; ++i) {
    // Three buttons to a row, with integer division picking the row. Button 4 has column 1 and row
    // 1: x = 101 + 16 = 117, y = 40 + 35 = 75.
    EXPECT_EQ(buttons[static_cast<size_t>(i)]->frame(), ui::Rect((i % 3) * 101 + 16, (i / 3) * 40 + 35, 85, 30));
  }
  EXPECT_TRUE(ui::test::UiDriver(cell).findByText("上海"));  // the current city line
  picture("city_list.png");

  // Without hot cities the row still exists, but its content view stays empty, without even the
  // current city line.
  auto empty = open(2, cityListReply(0));
  auto emptyCell = empty->tableView()->cellForRowAtIndexPath({0, 0});
  ASSERT_TRUE(emptyCell);
  EXPECT_TRUE(emptyCell->contentView()->subviews().empty());
}

TEST_F(RVCityListCtrTest, TypeTwoHandsTheCityToTheBlockBeforeThePop) {
  auto screen = open(2, cityListReply(8));
  std::vector<std::pair<Value, Value>> picked;
  size_t depthAtBlock = 0;
  // The stack depth is recorded inside the block to prove the order: the picker is still on the
  // stack when the block runs and is popped after it.
  screen->setBlock([&](const Value& name, const Value& id) {
    picked.emplace_back(name, id);
    depthAtBlock = nav_->viewControllers().size();
  });
  const size_t depth = nav_->viewControllers().size();
  screen->didSelectRowAtIndexPath(*screen->tableView(), {2, 1});  // 长沙, id the number 13
  env_.runUntilIdle();
  ASSERT_EQ(picked.size(), 1u);
  EXPECT_EQ(picked[0].first, Value("长沙"));
  EXPECT_EQ(picked[0].second, Value(13));
  EXPECT_EQ(depthAtBlock, depth);
  EXPECT_EQ(nav_->viewControllers().size(), depth - 1);
}

TEST_F(RVCityListCtrTest, TypeOneBindsOnlyAfterConfirmationAndStaysOnFailure) {
  base::UserDefaults::standard().setObject("9001", "userid");  // the city is kept per user
  auto screen = open(1, cityListReply(8));
  // Path {2, 1} is section "C", second row: 长沙, after 张家口. Cancelling comes first, to show that
  // the pick alone sends no upload.
  screen->didSelectRowAtIndexPath(*screen->tableView(), {2, 1});
  env_.runUntilIdle();
  ASSERT_TRUE(driver().pressAlertButton("取消"));
  env_.runUntilIdle();
  EXPECT_FALSE(transport_->findPending("uploadCity"));

  screen->didSelectRowAtIndexPath(*screen->tableView(), {2, 1});
  env_.runUntilIdle();
  ASSERT_TRUE(driver().pressAlertButton("确认"));
  env_.runUntilIdle();
  auto id = transport_->findPending("uploadCity");
  ASSERT_TRUE(id);
  std::string cityId;
  // The numeric id 13 travels as the text "13" in the form.
  for (const auto& f : ScriptedTransport::formFields(*transport_->request(*id))) {
    if (f.name == "cityid") { cityId = f.value; }
  }
  EXPECT_EQ(cityId, "13");
  // Status 0 is a refusal. Its message appears on the picker, which stays on top so that the user
  // can pick again.
  transport_->replyJson(*id, Value::dictionary({{"status", 0}, {"msg", "城市不存在"}}));
  env_.runUntilIdle();
  EXPECT_TRUE(ui::test::UiDriver(screen->view()).findByText("城市不存在"));
  EXPECT_EQ(nav_->topViewController(), screen);

  screen->didSelectRowAtIndexPath(*screen->tableView(), {2, 1});
  env_.runUntilIdle();
  ASSERT_TRUE(driver().pressAlertButton("确认"));
  env_.runUntilIdle();
  id = transport_->findPending("uploadCity");
  ASSERT_TRUE(id);
  transport_->replyJson(*id, Value::dictionary({{"status", 1}, {"data", ""}}));
  env_.runUntilIdle();
  // The session takes the new city after a successful upload, with the id still a number, and the
  // window's root becomes the main tab controller.
  EXPECT_EQ(SessionStore::current().cityName(), Value("长沙"));
  EXPECT_EQ(SessionStore::current().cityId(), Value(13));
  EXPECT_EQ(window_->rootViewController(), std::shared_ptr<ui::ViewController>(appDelegate_->mainTab()));
}

}  // namespace
