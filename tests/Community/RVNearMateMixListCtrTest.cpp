/*
 * Tests the four pages of nearby mates against the model they share. Pages do not fetch: they
 * write the wanted need into the model and ask through it, an observer hears the asking, and rows
 * come back through setMates() to the page of that need. MateRowAsker plays the observer, so the
 * tests can count how often a page asks. Page index and need differ, which runs through the whole
 * file: pages 0 to 3 stand for needs 3, 0, 1 and 2.
 */
#include "Community/RVNearMateMixListCtr.hpp"

#include "AppCore/AppUtils.hpp"
#include "AppCore/NearbyModel.hpp"
#include "Community/PersonInfoCtr.hpp"
#include "Community/RVNearMateCell.hpp"
#include "Platform/ui/ImageView.hpp"
#include "Platform/ui/Label.hpp"
#include "tests/support/ScreenFixture.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using base::Value;

// Hears the model as the home tab does: which needs the pages ask for, which rows are tapped.
class MateRowAsker : public NearbyObserver {
 public:
  void nearbyMatesWanted(unsigned long need) override { asked.push_back(need); }
  void nearbyMateTapped(const Value& row) override { tapped.push_back(row); }
  std::vector<unsigned long> asked;
  std::vector<Value> tapped;
};

// The name doubles as the id. The position equals the one the distance test sets as its own, which
// is why that test expects zero.
Value mateRow(const char* name) {
  return Value::dictionary({{"usertype", "1"},
                            {"userid", name},
                            {"nickname", name},
                            {"reqbrandname", "奥迪"},
                            {"latitude", "31.2"},
                            {"longtitude", "121.4"}});
}

// pages_ is built from nearby_, so nearby_ must be declared first. The observer is added before
// the push, or the first asking could go unheard.
class RVNearMateMixListCtrTest : public appcore::test::ScreenTest {
 protected:
  RVNearMateMixListCtrTest() {
    nearby_->addObserver(asker_);
    push(pages_);
  }
  long reqType() const { return nearby_->need(); }

  std::shared_ptr<MateRowAsker> asker_ = std::make_shared<MateRowAsker>();
  std::shared_ptr<NearbyModel> nearby_ = NearbyModel::create();
  std::shared_ptr<RVNearMateMixListCtr> pages_ = RVNearMateMixListCtr::create(nearby_);
};

TEST_F(RVNearMateMixListCtrTest, FourPagesTitledByNeedAndRowsGoToThePageOfTheirNeed) {
  ASSERT_EQ(pages_->ctrArr().size(), 4u);
  const unsigned long needs[] = {3, 0, 1, 2};
  for (size_t i = 0; i < 4; ++i) { EXPECT_EQ(pages_->ctrArr()[i]->reqType(), needs[i]); }
  EXPECT_EQ(pages_->segmentCtr()->titleArr(), (std::vector<std::string>{"全部", "我要买车", "我要车险", "我要保养"}));
  struct Case {
    unsigned long need;
    size_t page;
  } cases[] = {{3, 0}, {0, 1}, {1, 2}, {2, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.need);
    Value rows = Value::array({mateRow("a"), mateRow("b")});
    nearby_->setMates(c.need, rows);
    auto page = pages_->ctrArr()[c.page];
    // Page and model hold the very list that was passed in, not a copy. A tapped row can therefore
    // be handed on as the same record.
    EXPECT_TRUE(page->dataArr().isSameObject(rows));
    EXPECT_EQ(page->tableView()->numberOfRowsInSection(0), 2);
    EXPECT_TRUE(nearby_->mates(c.need).isSameObject(rows));
  }
  // A need outside 0 to 3 is dropped, so reading it back gives an empty list.
  nearby_->setMates(9, Value::array({mateRow("c")}));  // no such need
  EXPECT_EQ(nearby_->mates(9).size(), 0u);
  nearby_->setMates(0, Value("junk"));  // no list: an empty one
  EXPECT_EQ(pages_->ctrArr()[1]->tableView()->numberOfRowsInSection(0), 0);
}

TEST_F(RVNearMateMixListCtrTest, TheAllPageAsksTwiceFirstOnceNextThenOnlyOnPullDown) {
  // The first asking is due at 0.1 s: at 0.099 s nothing has been heard, one millisecond later
  // need 3 has been asked twice.
  env_.fastForwardBy(0.099);
  EXPECT_TRUE(asker_->asked.empty());
  env_.fastForwardBy(0.001);
  EXPECT_EQ(asker_->asked, (std::vector<unsigned long>{3, 3}));
  EXPECT_EQ(reqType(), 3);

  struct Step {
    const char* title;
    long reqType;
    // The steps depend on each other, since a page asks according to how often it was shown. Page
    // "全部" already had its first showing above, so step two is its second and asks once more; from
    // step three on both pages are silent, while the need is still written.
    std::vector<unsigned long> asked;
  } steps[] = {
      {"我要车险", 1, {1}},  // first showing
      {"全部", 3, {3}},      // second showing of "全部"
      {"我要车险", 1, {}},   // written even when nothing is asked
      {"全部", 3, {}},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.title);
    asker_->asked.clear();
    ASSERT_TRUE(ui().tapText(step.title));
    EXPECT_EQ(reqType(), step.reqType);
    EXPECT_EQ(asker_->asked, step.asked);
  }
  asker_->asked.clear();
  auto page = pages_->ctrArr()[0];
  // Pulling down asks each time it is called here, however often the page was shown before.
  page->pullToRefreshViewShouldRefresh(*page->pullToRefresh());
  EXPECT_EQ(asker_->asked, (std::vector<unsigned long>{3}));
}

TEST_F(RVNearMateMixListCtrTest, SelectingFromCodeShowsThePageAndEndsItsPullDown) {
  env_.fastForwardBy(0.1);
  pages_->selectPage(3);
  EXPECT_EQ(pages_->selectedPage(), 3);
  EXPECT_EQ(reqType(), 2);
  auto page = pages_->ctrArr()[3];
  // The loading state is set by hand, so only finishLoading() is under test. Page 3 has need 2:
  // ending need 1 leaves it loading, ending need 2 sets it idle.
  page->pullToRefresh()->setState(PullViewBase::kLoading);
  nearby_->finishLoading(1);  // another page's need
  env_.fastForwardBy(1);
  EXPECT_EQ(page->pullToRefresh()->state(), PullViewBase::kLoading);
  nearby_->finishLoading(2);
  env_.fastForwardBy(1);
  EXPECT_EQ(page->pullToRefresh()->state(), PullViewBase::kIdle);
}

TEST_F(RVNearMateMixListCtrTest, ATappedRowReachesTheModelAsTheVeryRecordShown) {
  env_.fastForwardBy(0.1);
  // The record lacks the usual fields and has one that no cell shows. A record rebuilt from the
  // displayed fields would lose it.
  Value odd = Value::dictionary({{"nickname", "阿骁"}, {"whatever", Value::array({1, 2})}});
  // Need 3 belongs to page 0, the one on screen, so the row can be tapped.
  nearby_->setMates(3, Value::array({mateRow("甲"), odd}));
  ASSERT_TRUE(ui().tapText("阿骁"));
  ASSERT_EQ(asker_->tapped.size(), 1u);
  EXPECT_TRUE(asker_->tapped[0].isSameObject(odd));
}

TEST_F(RVNearMateMixListCtrTest, ARowShowsTheMateAndItsDistanceFromTheOwnPosition) {
  // Set before the cell is filled, since the expected distance is measured from here: the same
  // coordinates as in mateRow() give "0.00km".
  AppUtils::setMyLantitudeDist("31.2", "121.4");
  auto cell = RVNearMateCell::create(ui::TableViewCellStyle::defaultStyle, RVNearMateCell::kIdentifier);
  // The second argument decides whether the cell takes the record: 2 leaves the labels empty, 1
  // fills them.
  cell->setData(mateRow("阿骁"), 2);  // not a mate: left as it is
  EXPECT_EQ(cell->name()->text(), "");
  cell->setData(mateRow("阿骁"), 1);
  EXPECT_EQ(cell->name()->text(), "阿骁");
  EXPECT_EQ(cell->carStyle()->text(), "奥迪");
  EXPECT_EQ(cell->distance()->text(), "0.00km");
  // A radius of half the width makes a square picture round.
  EXPECT_EQ(cell->headImage()->layer().cornerRadius(), cell->headImage()->frame().width() / 2);
}

TEST(PersonInfoCtrTest, KeepsTheProfileItIsGivenByName) {
  auto person = PersonInfoCtr::create();
  EXPECT_EQ(person->title(), "PersonInfoCtr");
  const Value info = Value::dictionary({{"ischat", 1}});
  // The profile is delivered by message name and kept as the same object, so the receiver sees the
  // sender's record and not a copy.
  person->perform("setInformation:", info);
  EXPECT_TRUE(person->information().isSameObject(info));
}

}  // namespace
