/*
 * Checks the chooser that sorts brands, insurances or maintenance types into lettered sections and
 * hands the chosen ids back through a callback. A type string picks the title and the name key to
 * read; the list answer is then grouped into dataArr, with headTitle holding the matching letters.
 * A tap flips the mark of its row in dataArr, collects the marked rows, calls back and pops the
 * screen. Most checks read these two lists, so section numbers refer to the sorted order and not
 * to the order of the answer.
 */
#include "Account/RVSellProductTypeCtr.hpp"

#include "Platform/ui/NavigationController.hpp"
#include "Widgets/RVSellTypeNameCell.hpp"
#include "tests/Account/MineTabFixture.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace account::test {
namespace {

using base::Value;

// Builds one brand record. A missing name leaves the key out, whereas a null or empty name is
// stored as given, so the three kinds of nameless record can be told apart.
Value sellTypeBrand(const char* id, Value name, const char* seleted = "0") {
  Value row = Value::dictionary({{"brandid", id}, {"seleted", seleted}});
  if (!name.isMissing()) { row.set("brandname", name); }
  return row;
}

/// The chooser for car brands pushed over a screen, answered with a list the test gives.
class RVSellProductTypeCtrTest : public MineTabTest {
 protected:
  // Pushes a plain screen first so that the chooser has something to return to. The overlay is
  // checked before the answer is given, because the answer takes it away.
  void open(const Value& list, const char* type = "0") {
    push(BaseController::create());
    chooser_ =
        RVSellProductTypeCtr::create(Value::dictionary({{"type", type}}), [this](const Value& ids, const Value& name) {
          chosenIds_ = ids;
          chosenName_ = name;
          ++calls_;
        });
    push(chooser_);
    EXPECT_EQ(overlayText(chooser_->view()), "请稍侯");
    replyOk(pending("getBrandList"), list);
  }
  // The brand names by section.
  std::vector<std::vector<std::string>> names() const {
    std::vector<std::vector<std::string>> out;
    for (const auto& section : chooser_->dataArr().items()) {
      out.emplace_back();
      for (const auto& row : section.items()) { out.back().push_back(row["brandname"].description()); }
    }
    return out;
  }
  // Calls the table's selection method directly, so the row need not be visible, then lets a
  // second pass before the results are read.
  void tap(int section, int row) {
    chooser_->didSelectRowAtIndexPath(*chooser_->tableView(), ui::IndexPath{section, row});
    env_.fastForwardBy(1);
  }

  std::shared_ptr<RVSellProductTypeCtr> chooser_;
  Value chosenIds_;
  Value chosenName_;
  int calls_ = 0;
};

// Nine records go in and six come out: the empty, the missing and the null name (ids 4, 5 and 9)
// are dropped. A name starting with a digit goes to the # section, which comes after the letters.
TEST_F(RVSellProductTypeCtrTest, GroupsByPinyinWithChangUnderCAndOthersLast) {
  Value audi = sellTypeBrand("2", "奥迪", "1");
  audi.set("brandurl", "http://img.test/aodi.png");
  open(Value::array({sellTypeBrand("1", "长城"), audi, sellTypeBrand("3", "123汽车"), sellTypeBrand("4", ""),
                     sellTypeBrand("5", Value()), sellTypeBrand("6", "长安"), sellTypeBrand("7", "宝马"),
                     sellTypeBrand("8", "Jeep"), sellTypeBrand("9", Value::null())}));
  EXPECT_EQ(overlayText(chooser_->view()), "");
  EXPECT_EQ(chooser_->title(), "汽车品牌");
  // 长 can be read as chang or zhang, and must count as chang here. Within C the rows are sorted by
  // pinyin, so CHANGAN precedes CHANGCHENG although the answer lists them the other way round.
  EXPECT_EQ(names(),
            (std::vector<std::vector<std::string>>{{"奥迪"}, {"宝马"}, {"长安", "长城"}, {"Jeep"}, {"123汽车"}}));
  EXPECT_EQ(chooser_->headTitle(), (std::vector<std::string>{"A", "B", "C", "J", "#"}));
  // Grouping also writes into the rows: name holds the pinyin used for sorting, and type repeats
  // the type of the chooser.
  const Value first = chooser_->dataArr().at(2).at(0);
  EXPECT_EQ(first["name"], Value("CHANGAN"));
  EXPECT_EQ(first["type"], Value("0"));
  // The side index has 27 entries, the whole alphabet and #, whichever sections exist. It is
  // therefore longer than headTitle, which has 5 here.
  ASSERT_EQ(chooser_->nameIndex().size(), 27u);
  EXPECT_EQ(chooser_->nameIndex().back(), "#");

  auto& table = *chooser_->tableView();
  EXPECT_EQ(table.numberOfSections(), 5);
  auto cell = std::dynamic_pointer_cast<RVSellTypeNameCell>(table.cellForRowAtIndexPath({2, 1}));
  ASSERT_TRUE(cell);
  EXPECT_EQ(cell->reuseIdentifier(), RVSellProductTypeCtr::kCellIdentifier);
  EXPECT_EQ(cell->nameLabel()->text(), "长城");
  EXPECT_EQ(table.rectForHeaderInSection(0).height(), RVSellProductTypeCtr::kHeaderHeight);
  shot("sell-type-chooser");
}

// The # section appears only when some name needs it. The second half covers the titles of the
// other types, where an unknown type gives an empty one.
TEST_F(RVSellProductTypeCtrTest, WithoutOtherKeysThereIsNoHashSectionAndOtherTypesKeepTheirTitles) {
  open(Value::array({sellTypeBrand("2", "奥迪"), sellTypeBrand("7", "宝马")}));
  EXPECT_EQ(chooser_->headTitle(), (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(chooser_->dataArr().size(), 2u);

  const std::pair<const char*, const char*> titles[] = {{"1", "保险品牌"}, {"2", "保养类型"}, {"7", ""}};
  for (const auto& [type, title] : titles) {
    auto other = RVSellProductTypeCtr::create(Value::dictionary({{"type", type}}), {});
    // The title is read once the view has loaded, so no push and no list answer are needed.
    other->loadViewIfNeeded();
    EXPECT_EQ(other->title(), title) << type;
  }
}

// Feeds one mixed list to handleArray without any request. Type 1 keeps just the record with
// insurancetypename and type 2 just the one with mantancetypename, so the brand record appears in
// neither.
TEST_F(RVSellProductTypeCtrTest, InsuranceAndMaintenanceListsGroupByTheirOwnNames) {
  const Value records = Value::array({Value::dictionary({{"insurancetypeid", "i1"}, {"insurancetypename", "平安车险"}}),
                                      Value::dictionary({{"mantancetypeid", "m1"}, {"mantancetypename", "保养套餐"}}),
                                      Value::dictionary({{"brandid", "5"}, {"brandname", "奥迪"}})});
  const std::pair<const char*, const char*> cases[] = {{"1", "P"}, {"2", "B"}};  // 平安车险, 保养套餐
  for (const auto& [type, initial] : cases) {
    auto other = RVSellProductTypeCtr::create(Value::dictionary({{"type", type}}), {});
    const Value sections = other->handleArray(records);
    ASSERT_EQ(sections.size(), 1u) << type;
    ASSERT_EQ(sections.at(0).size(), 1u) << type;
    EXPECT_EQ(sections.at(0).at(0)["type"], Value(type));
    EXPECT_EQ(other->headTitle(), std::vector<std::string>{initial});
  }
  // A type without a name key of its own matches no record and yields an empty list, not an error.
  auto unknown = RVSellProductTypeCtr::create(Value::dictionary({{"type", "5"}}), {});
  EXPECT_EQ(unknown->handleArray(records).size(), 0u);
}

// The list is long so that enough rows follow section C for its header to reach the top of the
// table. With a short list the scroll would stop early and the offset could not equal the header's
// position.
TEST_F(RVSellProductTypeCtrTest, AnIndexLetterWithoutSectionKeepsTheListWhereItIs) {
  Value many = Value::array();
  for (const char* name :
       {"奥迪", "阿尔法", "安凯", "奔驰", "本田", "比亚迪", "宝马",     "别克",   "长安", "长城", "大众", "东风",
        "丰田", "福特",   "吉利", "捷豹", "现代", "雪佛兰", "英菲尼迪", "沃尔沃", "五菱", "三菱", "日产", "荣威"}) {
    many.append(sellTypeBrand("1", name));
  }
  open(many);
  auto& table = *chooser_->tableView();
  // Letters A and B both have brands, so C is section 2 as well as index entry 2. Z has none and
  // gives -1, which the table takes as no scroll.
  EXPECT_EQ(chooser_->sectionForSectionIndexTitle(table, "C", 2), 2);
  EXPECT_EQ(chooser_->sectionForSectionIndexTitle(table, "Z", 25), -1);
  table.scrollToSectionIndexTitleAtIndex(2);  // "C"
  const ui::Point atC = table.contentOffset();
  EXPECT_EQ(atC.y, table.rectForHeaderInSection(2).y());
  table.scrollToSectionIndexTitleAtIndex(25);  // "Z": no brand
  // Compared with the position at C and not with zero, so a jump back to the top would also fail.
  EXPECT_EQ(table.contentOffset(), atC);
}

// Brand 7 arrives marked and a tap adds brand 6, so the callback gets both ids: the choice is
// cumulative, not a single pick.
TEST_F(RVSellProductTypeCtrTest, ATapTogglesItsRowAndHandsOverEveryChosenIdInListOrder) {
  open(Value::array({sellTypeBrand("7", "宝马", "1"), sellTypeBrand("2", "奥迪"), sellTypeBrand("6", "长安")}));
  // Counted with the chooser on the stack, so one fewer afterwards means that the tap closed it.
  const size_t before = nav_->viewControllers().size();
  tap(2, 0);  // 长安
  EXPECT_EQ(calls_, 1);
  EXPECT_EQ(chosenIds_, Value::array({"7", "6"}));
  EXPECT_EQ(chosenName_, Value("宝马"));  // the first chosen row, not the tapped one
  EXPECT_EQ(chooser_->dataArr().at(2).at(0)["seleted"], Value("1"));
  EXPECT_EQ(nav_->viewControllers().size(), before - 1);
}

// The answer lists brand 7 first, but sorting puts brand 2 into section 0, so this tap clears the
// mark of brand 2 and leaves 7 as the only id.
TEST_F(RVSellProductTypeCtrTest, TappingAPreMarkedRowUnChoosesIt) {
  open(Value::array({sellTypeBrand("7", "宝马", "1"), sellTypeBrand("2", "奥迪", "1")}));
  tap(0, 0);  // 奥迪
  EXPECT_EQ(chosenIds_, Value::array({"7"}));
  EXPECT_EQ(chosenName_, Value("宝马"));
  EXPECT_EQ(chooser_->dataArr().at(0).at(0)["seleted"], Value("0"));
}

// With nothing left chosen, the ids are an empty array while the name is nil, so a receiver has to
// handle a nil name.
TEST_F(RVSellProductTypeCtrTest, UnChoosingTheOnlyBrandHandsOverNoIdsAndNoName) {
  open(Value::array({sellTypeBrand("7", "宝马", "1")}));
  tap(0, 0);
  EXPECT_EQ(chosenIds_, Value::array());
  EXPECT_TRUE(chosenName_.isNil());
}

// Sets the chooser up by hand because open() always gives a successful answer. The callback is
// empty, as no row can be tapped.
TEST_F(RVSellProductTypeCtrTest, AFailedListShowsTheMessageAndStaysEmpty) {
  push(BaseController::create());
  chooser_ = RVSellProductTypeCtr::create(Value::dictionary({{"type", "0"}}), {});
  push(chooser_);
  replyFailure(pending("getBrandList"), "读取品牌失败");
  EXPECT_EQ(overlayText(chooser_->view()), "读取品牌失败");
  EXPECT_EQ(chooser_->tableView()->numberOfSections(), 0);
}

}  // namespace
}  // namespace account::test
