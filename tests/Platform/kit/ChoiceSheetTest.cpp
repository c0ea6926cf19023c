/*
 * Checks a choice sheet in a fixture window: how its button titles map to indexes, where it sits
 * on the screen and what its delegate hears. Each sheet is created with a recording delegate,
 * shown in the root view and answered by pressing a button by its title; the recorded indexes are
 * then compared. One recorder serves a whole test, so its clicks have to be emptied before the
 * next sheet is pressed.
 */
#include "Platform/kit/ChoiceSheet.hpp"

#include "Platform/base/TaskEnvironment.hpp"
#include "Platform/ui/Button.hpp"
#include "Platform/ui/Screen.hpp"
#include "tests/Platform/kit/KitTestSupport.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace ui {
namespace {

class Chooser : public ChoiceSheetDelegate {
 public:
  void clickedButtonAtIndex(ChoiceSheet&, long index) override { clicked.push_back(index); }
  void didDismissWithButtonIndex(ChoiceSheet&, long index) override { dismissed.push_back(index); }
  std::vector<long> clicked;
  std::vector<long> dismissed;
};

struct SheetCase {
  const char* name;
  // Nullopt leaves the button out, and it then takes no index: the first option is 0 without a
  // destructive title and 1 with one.
  std::optional<std::string> destructive;
  std::vector<std::string> options;
  std::optional<std::string> cancel;
  std::vector<std::string> expectedOrder;  // titles by index
};

class ChoiceSheetTest : public testing::Test {
 protected:
  base::test::TaskEnvironment env_;
  test::WindowFixture ui_;
  std::shared_ptr<Chooser> chooser_ = std::make_shared<Chooser>();
};

TEST_F(ChoiceSheetTest, IndexesRunDestructiveThenOptionsThenCancel) {
  const SheetCase cases[] = {
      {"photo source", std::nullopt, {"相册", "拍照"}, "取消", {"相册", "拍照", "取消"}},
      {"with destructive", "删除", {"编辑"}, "取消", {"删除", "编辑", "取消"}},
      {"no cancel", std::nullopt, {"支付宝支付"}, std::nullopt, {"支付宝支付"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (size_t pick = 0; pick < c.expectedOrder.size(); ++pick) {
      chooser_->clicked.clear();
      // A press closes the sheet, so every index gets a sheet of its own.
      auto sheet = ChoiceSheet::create("", chooser_, c.cancel, c.destructive, c.options);
      EXPECT_EQ(sheet->buttonTitles(), c.expectedOrder);
      sheet->showInView(ui_.root->view());
      ASSERT_TRUE(ui_.driver->pressAlertButton(c.expectedOrder[pick]));
      // In "with destructive", pick 1 presses 编辑 and must record exactly {1}; a click told twice
      // fails as well.
      EXPECT_EQ(chooser_->clicked, std::vector<long>{static_cast<long>(pick)});
      EXPECT_FALSE(sheet->isVisible());
    }
  }
}

TEST_F(ChoiceSheetTest, SitsAtTheBottomWithCancelLastAndTellsOfTheDismissalLater) {
  auto sheet = ChoiceSheet::create("请选择支付方式", chooser_, "取消", std::nullopt, {"支付宝支付"});
  sheet->showInView(ui_.root->view());
  EXPECT_EQ(sheet->shownInView(), ui_.root->view());
  Rect screen = Screen::mainScreen()->bounds();
  EXPECT_DOUBLE_EQ(sheet->frame().maxY(), screen.maxY());
  auto& buttons = sheet->buttonViews();
  ASSERT_EQ(buttons.size(), 2u);
  EXPECT_GT(buttons[1]->frame().minY(), buttons[0]->frame().maxY());  // cancel below, apart
  EXPECT_NE(test::UiDriver(sheet).findByText("请选择支付方式"), nullptr);
  EXPECT_TRUE(ui_.driver->writeScreenshot(test::screenshotPath("kit-choice-sheet.png")));

  ASSERT_TRUE(ui_.driver->pressAlertButton("取消"));
  // One option and no destructive title: the option is 0, so cancel is 1.
  EXPECT_EQ(chooser_->clicked, std::vector<long>{1});
  EXPECT_EQ(chooser_->dismissed, std::vector<long>{1});  // the driver ran the run loop
}

}  // namespace
}  // namespace ui
