/*
 * Checks how the business content picker builds its lists of ids and hands them back to the edit
 * form. Brands come first: the insurance and maintenance rows refuse to switch on without one, and
 * while on they carry the same ids as the brands. Finishing passes the content to the form and
 * sets its button title from the summary, while going back discards the edits.
 */
#include "Account/RVNewProductContentCtr.hpp"

#include "Account/BusinessContent.hpp"
#include "Platform/ui/Label.hpp"
#include "Platform/ui/TableViewCell.hpp"
#include "tests/Account/EditInfoFixture.hpp"

#include <gtest/gtest.h>

#include <string>

namespace account::test {
namespace {

using base::Value;

struct SummaryCase {
  bool batch, insurance, maintenance;
  const char* summary;
};

TEST(BusinessContentTest, TheSummaryNamesTheListsThatHoldIdsInItsOwnOrder) {
  // The order is fixed as cars, maintenance, insurance, whatever order the lists are filled in:
  // with all three set, insurance is filled before maintenance yet is named last.
  const SummaryCase cases[] = {
      {false, false, false, ""},        {true, false, false, "汽车"},         {true, true, false, "汽车 车险"},
      {true, false, true, "汽车 保养"}, {true, true, true, "汽车 保养 车险"}, {false, true, true, "保养 车险"}};
  for (const auto& c : cases) {
    Value content = BusinessContent::create();
    const Value ids = Value::array({"3"});
    if (c.batch) { content.set("batch", ids); }
    if (c.insurance) { content.set("insurancetype", ids); }
    if (c.maintenance) { content.set("mantancetype", ids); }
    EXPECT_EQ(BusinessContent::summary(content), c.summary) << content.toJson();
  }
}

class RVNewProductContentCtrTest : public EditInfoTest {
 protected:
  bool checked(const std::shared_ptr<ui::TableViewCell>& cell) const {
    return cell->accessoryType() == ui::TableViewCellAccessoryType::checkmark;
  }
  std::string productTitle() const { return form_->productBt()->titleForState(ui::ControlState::kNormal).value_or(""); }

  // Entry 0 has id 11 and entry 1 has id 12; the tests choose by position and then expect these
  // ids.
  Value twoBrands_ = brands({{"11", "奥迪"}, {"12", "宝马"}});
};

TEST_F(RVNewProductContentCtrTest, TheContentButtonOpensAnEmptyPickerAndTogglesNeedBrands) {
  openPicker();
  EXPECT_EQ(picker()->title(), "经营内容");
  EXPECT_EQ(picker()->typeDict(), BusinessContent::create());
  EXPECT_EQ(picker()->batch()->text(), "汽车品牌选择");
  EXPECT_EQ(picker()->tableView()->rectForFooterInSection(0).height(), RVNewProductContentCtr::kFooterHeight);
  for (int row : {0, 1}) {
    tapPickerRow(1, row);
    EXPECT_EQ(overlayText(picker()->view()), "必须先选择车品牌") << row;
    // Lets the prompt go away, so the next round can't read the message left by this one.
    settle();
  }
  EXPECT_FALSE(checked(picker()->insuranceCell()));
  EXPECT_FALSE(checked(picker()->mantanceCell()));
  EXPECT_EQ(picker()->typeDict(), BusinessContent::create());
  shot("business-content-empty");
}

TEST_F(RVNewProductContentCtrTest, OffersFollowTheBrandsWhileOnAndStayOffOtherwise) {
  openPicker();
  chooseBrand(twoBrands_, 1, 0);  // 宝马
  EXPECT_EQ(picker()->batch()->text(), "宝马");
  EXPECT_EQ(picker()->typeDict()["batch"], Value::array({"12"}));

  tapPickerRow(1, 0);  // insurance on
  EXPECT_TRUE(checked(picker()->insuranceCell()));
  EXPECT_EQ(picker()->typeDict()["insurancetype"], Value::array({"12"}));

  // Insurance is on, so its ids move from 12 to 11 along with the brand; maintenance is off and
  // stays empty.
  chooseBrand(twoBrands_, 0, 0);  // a fresh list: 奥迪 alone
  EXPECT_EQ(picker()->typeDict()["batch"], Value::array({"11"}));
  EXPECT_EQ(picker()->typeDict()["insurancetype"], Value::array({"11"}));
  EXPECT_EQ(picker()->typeDict()["mantancetype"], Value::array());
  EXPECT_FALSE(checked(picker()->mantanceCell()));

  // Switching an offer off empties its list but leaves the brands alone.
  tapPickerRow(1, 0);  // insurance off again
  EXPECT_FALSE(checked(picker()->insuranceCell()));
  EXPECT_EQ(picker()->typeDict()["insurancetype"], Value::array());
  tapPickerRow(1, 1);
  EXPECT_TRUE(checked(picker()->mantanceCell()));
  shot("business-content-checked");

  finishPicker();
  ASSERT_EQ(editNav_->topViewController(), form_);
  EXPECT_EQ(productTitle(), "汽车 保养");
  EXPECT_EQ(form_->sellDict()["mantancetype"], Value::array({"11"}));
}

TEST_F(RVNewProductContentCtrTest, UnChoosingEveryBrandShowsThePromptAgain) {
  openPicker();
  chooseBrand(brands({{"11", "奥迪"}}), 0, 0);
  Value marked = brands({{"11", "奥迪"}});
  // Marks the brand as already chosen, so picking it again takes it away and leaves no ids.
  marked.at(0).set("seleted", "1");
  chooseBrand(marked, 0, 0);
  EXPECT_EQ(picker()->typeDict()["batch"], Value::array());
  EXPECT_EQ(picker()->batch()->text(), "汽车品牌选择");
}

TEST_F(RVNewProductContentCtrTest, BackAfterEditsLeavesTheFormsContentAndTitle) {
  openPicker();
  chooseBrand(twoBrands_, 0, 0);
  finishPicker();
  ASSERT_EQ(productTitle(), "汽车");
  // A deep copy, so an edit that leaked into the form's content couldn't change the expected value
  // with it.
  const Value before = form_->sellDict().deepCopy();

  openPicker();  // again: the prompt, and the offers as they are
  EXPECT_EQ(picker()->batch()->text(), "汽车品牌选择");
  EXPECT_FALSE(checked(picker()->insuranceCell()));
  EXPECT_EQ(picker()->typeDict(), before);
  // Changes both an offer and the brand before going back, so a leak of either would show in the
  // comparison below.
  tapPickerRow(1, 0);
  chooseBrand(twoBrands_, 1, 0);
  ASSERT_TRUE(driver().goBack());
  settle();
  ASSERT_EQ(editNav_->topViewController(), form_);
  EXPECT_EQ(form_->sellDict(), before);
  EXPECT_EQ(productTitle(), "汽车");
}

}  // namespace
}  // namespace account::test
