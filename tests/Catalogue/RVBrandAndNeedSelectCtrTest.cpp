/*
 * Checks the screen on which a user picks a brand and a need. open() pushes it, answers its
 * getBrandList request with an unsorted list, and records in chosen_ what the screen hands back.
 * The tests then cover grouping by initial, the letter index, the need buttons and the search.
 * Choosing calls the callback and leaves the screen, so a test that chooses several times opens a
 * new screen for each round.
 */
#include "Catalogue/RVBrandAndNeedSelectCtr.hpp"

#include "Platform/ui/Button.hpp"
#include "Platform/ui/NavigationController.hpp"
#include "Platform/ui/NavigationItem.hpp"
#include "Platform/ui/ViewController.hpp"
#include "tests/support/AppDriver.hpp"
#include "tests/support/Pictures.hpp"
#include "tests/support/ScreenFixture.hpp"
#include "tests/support/ScriptedTransport.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using base::Value;

Value brandRecord(const char* name, const char* id) {
  return Value::dictionary({{"brandname", name}, {"brandid", id}, {"brandurl", "http://127.0.0.1:1/logo.png"}});
}

// 长城 reads CHANGCHENG, 张江 ZHANGJIANG → CHANGJIANG (both under C); "9号" has no
// leading letter; "" gives no pinyin and is dropped.
Value brandReply() {
  // The brands are out of order on purpose, so that the order found in the tests is the work of
  // the screen.
  return Value::dictionary(
      {{"status", 1},
       {"data", Value::array({brandRecord("宝马", "6"), brandRecord("张江", "40"), brandRecord("奥迪", "5"),
                              brandRecord("", "77"), brandRecord("9号", "41"), brandRecord("长城", "30"),
                              brandRecord("本田", "3")})}});
}

// Holds the last choice and the number of calls. The need starts at 99, which no case uses, so a
// callback that never ran shows up.
struct Chosen {
  unsigned long need = 99;
  Value brand;
  int calls = 0;
};

class RVBrandAndNeedSelectCtrTest : public appcore::test::ScreenTest {
 protected:
  std::shared_ptr<RVBrandAndNeedSelectCtr> open(bool notAllBrand, unsigned long need = 1) {
    // Puts a plain screen underneath, so that the chooser has something to return to.
    push(ui::ViewController::create());
    auto screen = RVBrandAndNeedSelectCtr::create(need, "0", [this](unsigned long n, const Value& brand) {
      chosen_.need = n;
      chosen_.brand = brand;
      ++chosen_.calls;
    });
    // Set before the push, so the screen knows it when its brands are loaded and grouped.
    screen->setNotAllBrand(notAllBrand);
    push(screen);
    auto id = transport_->findPending("getBrandList");
    // EXPECT rather than ASSERT, because ASSERT can only be used in functions that return void;
    // the if below guards the missing id instead.
    EXPECT_TRUE(id);
    if (id) {
      transport_->replyJson(*id, brandReply());
      env_.runUntilIdle();
    }
    return screen;
  }
  static std::vector<std::string> names(const Value& list) {
    std::vector<std::string> out;
    for (const auto& b : list.items()) { out.push_back(b["brandname"].text()); }
    return out;
  }
  Chosen chosen_;
};

TEST_F(RVBrandAndNeedSelectCtrTest, BrandsGroupUnderTheirInitialWithTheAnyBrandEntryFirst) {
  auto screen = open(false);
  // 28 entries: 不限, the 26 letters and #. The index lists letters without brands too.
  EXPECT_EQ(screen->nameIndex().size(), 28u);
  EXPECT_EQ(screen->nameIndex().front(), "不限");
  EXPECT_EQ(screen->nameIndex().back(), "#");
  // Headings exist only for groups that have brands, so they are far fewer than the index entries.
  EXPECT_EQ(screen->headTitle(), (std::vector<std::string>{"不限", "A", "B", "C", "#"}));
  ASSERT_EQ(screen->dataArr().size(), 5u);
  EXPECT_EQ(names(screen->dataArr().at(0)), (std::vector<std::string>{"不限品牌"}));
  EXPECT_EQ(names(screen->dataArr().at(2)), (std::vector<std::string>{"宝马", "本田"}));
  // Sorted by pinyin within the group: CHANGCHENG comes before CHANGJIANG, although the reply had
  // them the other way round.
  EXPECT_EQ(names(screen->dataArr().at(3)), (std::vector<std::string>{"长城", "张江"}));
  EXPECT_EQ(names(screen->dataArr().at(4)), (std::vector<std::string>{"9号"}));
  // The any-brand group gets no header, the letter groups one of 20 points.
  EXPECT_EQ(screen->heightForHeaderInSection(*screen->table(), 0), 0);
  EXPECT_EQ(screen->heightForHeaderInSection(*screen->table(), 1), 20);
  auto& table = *screen->table();
  EXPECT_EQ(screen->sectionForSectionIndexTitle(table, "不限", 0), 0);
  // The index title is looked up among the headings: # is the fifth of them, so section 4.
  EXPECT_EQ(screen->sectionForSectionIndexTitle(table, "#", 0), 4);
  EXPECT_EQ(screen->sectionForSectionIndexTitle(table, "I", 0), -1);
  EXPECT_TRUE(driver().writeScreenshot(ui::test::picturePath("brand_chooser.png")));

  // The any-brand row hands back id "0" with the caller's need.
  screen->didSelectRowAtIndexPath(table, {0, 0});
  env_.runUntilIdle();
  EXPECT_EQ(chosen_.calls, 1);
  EXPECT_EQ(chosen_.need, 1u);
  EXPECT_EQ(chosen_.brand["brandid"], Value("0"));
  EXPECT_NE(nav_->topViewController(), screen);
}

TEST_F(RVBrandAndNeedSelectCtrTest, WithoutTheAnyBrandEntryTheIndexStartsAtA) {
  auto screen = open(true);
  // The 26 letters and #, without the entry for 不限.
  EXPECT_EQ(screen->nameIndex().size(), 27u);
  EXPECT_EQ(screen->nameIndex().front(), "A");
  EXPECT_EQ(screen->headTitle(), (std::vector<std::string>{"A", "B", "C", "#"}));
  // Section 0 is now the letter A and so has a header, unlike the any-brand group that otherwise
  // stands there.
  EXPECT_EQ(screen->heightForHeaderInSection(*screen->table(), 0), 20);
}

TEST_F(RVBrandAndNeedSelectCtrTest, TheTappedNeedComesBackWithTheBrand) {
  struct Case {
    unsigned long callerNeed;
    int tappedIndex;  // -1: none
    unsigned long handedBack;
  };
  // Without a tap the caller's need comes back unchanged. A tapped button overrides it, and its
  // index is not the need: button 0 gives 3, button 3 gives 2.
  for (const Case& c : {Case{2, -1, 2}, Case{3, -1, 3}, Case{1, 0, 3}, Case{3, 3, 2}}) {
    // Clears the previous round, so a callback that does not run cannot pass on old values.
    chosen_ = {};
    auto screen = open(false, c.callerNeed);
    if (c.tappedIndex >= 0) { ASSERT_TRUE(ui().tap(screen->typeBtArr()[static_cast<size_t>(c.tappedIndex)])); }
    // Section 0 is the any-brand group, so the first brand under A is in section 1.
    screen->didSelectRowAtIndexPath(*screen->table(), {1, 0});  // 奥迪
    env_.runUntilIdle();
    EXPECT_EQ(chosen_.need, c.handedBack) << c.callerNeed << " " << c.tappedIndex;
    EXPECT_EQ(chosen_.brand["brandid"], Value("5"));
  }
}

TEST_F(RVBrandAndNeedSelectCtrTest, SearchShowsMatchesOrTheDarkLayerAndCancelClearsIt) {
  auto screen = open(false);
  ASSERT_TRUE(ui().tap(screen->searchTF()));
  // Checked after the tap on the field, since entering the search is what brings up the dark layer
  // and the cancel button.
  ASSERT_TRUE(screen->searchBgView());
  EXPECT_FALSE(screen->searchBgView()->isHidden());
  EXPECT_TRUE(screen->navigationItem()->rightBarButtonItem());

  // Blanks alone count as no search text: there are no matches and the dark layer stays.
  ASSERT_TRUE(ui().type("   "));
  EXPECT_EQ(screen->resultDataArr().size(), 0u);
  EXPECT_TRUE(screen->resultTable()->isHidden());
  EXPECT_FALSE(screen->searchBgView()->isHidden());

  ASSERT_TRUE(ui().deleteBackward(3));
  // The leading space is ignored, so 长 still finds 长城.
  ASSERT_TRUE(ui().type(" 长"));
  EXPECT_EQ(names(screen->resultDataArr()), (std::vector<std::string>{"长城"}));
  EXPECT_FALSE(screen->resultTable()->isHidden());
  // The result table and the dark layer take turns: one is hidden whenever the other shows.
  EXPECT_TRUE(screen->searchBgView()->isHidden());
  EXPECT_TRUE(driver().writeScreenshot(ui::test::picturePath("brand_search.png")));

  ASSERT_TRUE(driver().tapBarButton("取消"));
  EXPECT_EQ(screen->searchTF()->text(), "");
  EXPECT_TRUE(screen->resultTable()->isHidden());
  EXPECT_TRUE(screen->searchBgView()->isHidden());
  EXPECT_FALSE(screen->navigationItem()->rightBarButtonItem());
  // Searching and cancelling must not report a choice to the caller.
  EXPECT_EQ(chosen_.calls, 0);
}

}  // namespace
