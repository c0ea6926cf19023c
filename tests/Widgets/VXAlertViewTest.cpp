/*
 * Shows alerts through the block-based helper and presses their buttons with a driver attached to
 * the app's window. The tests follow a press from the button title to the index the block
 * receives, and cover alerts with no cancel title, no buttons, no block and no owner.
 */
#include "Widgets/VXAlertView.hpp"

#include "tests/Widgets/WidgetsFixture.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace widgets::test {
namespace {

class VXAlertViewTest : public WidgetsTest {
 protected:
  VXAlertViewTest() : app_(launchWith(TestScreen::create())->window()) {}
  ui::test::AppDriver app_;
};

// One combination of titles, with the button order and cancel index it must lead to. A cancel
// title takes index 0 and pushes the others up by one.
struct IndexCase {
  const char* name;
  std::optional<std::string> cancel;
  std::vector<std::string> others;
  std::vector<std::string> expectedTitles;
  long expectedCancelIndex;
};

TEST_F(VXAlertViewTest, ButtonIndexesWithAndWithoutACancelTitle) {
  std::vector<IndexCase> cases = {
      {"cancel and others", "取消", {"同意", "拒绝"}, {"取消", "同意", "拒绝"}, 0},
      {"others only", std::nullopt, {"同意", "拒绝"}, {"同意", "拒绝"}, ui::ModalAlert::kNoButton},
      {"cancel only", "知道了", {}, {"知道了"}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<long> pressed;
    // Declared before the call because the block captures it by reference: it is still null while
    // the alert is being made and is filled in by the time a button is pressed.
    std::shared_ptr<VXAlertView> alert;
    alert = VXAlertView::showAlertWithTitle(
        "好友申请", "张三请求加您为好友",
        [&](long index, VXAlertView& shown) {
          EXPECT_EQ(&shown, alert.get());
          pressed.push_back(index);
        },
        c.cancel, c.others);
    ASSERT_TRUE(alert);
    EXPECT_TRUE(alert->isVisible());
    EXPECT_EQ(alert->title(), "好友申请");
    EXPECT_EQ(alert->message(), "张三请求加您为好友");
    EXPECT_EQ(alert->buttonTitles(), c.expectedTitles);
    EXPECT_EQ(alert->cancelButtonIndex(), c.expectedCancelIndex);

    const std::string& last = c.expectedTitles.back();
    ASSERT_TRUE(app_.pressAlertButton(last));
    // The last button's index is the title count less one: 2 for three titles, 1 for two, 0 for
    // one. The whole vector is compared, so a block called twice fails too.
    EXPECT_EQ(pressed, std::vector<long>{static_cast<long>(c.expectedTitles.size()) - 1});
    env_.fastForwardBy(1);
  }
}

// An alert without buttons could not be dismissed, so none is shown, null is returned and the
// block is never called.
TEST_F(VXAlertViewTest, NoButtonAtAllMakesNothing) {
  bool called = false;
  auto alert =
      VXAlertView::showAlertWithTitle("提示", "无按钮", [&](long, VXAlertView&) { called = true; }, std::nullopt, {});
  EXPECT_EQ(alert, nullptr);
  EXPECT_TRUE(app_.alerts().empty());
  EXPECT_FALSE(called);
}

TEST_F(VXAlertViewTest, AlertWithoutABlockStillCloses) {
  auto alert = VXAlertView::showAlertWithTitle("提示", "网络异常", nullptr, "确定", {});
  ASSERT_TRUE(app_.pressAlertButton("确定"));
  EXPECT_FALSE(alert->isVisible());
}

TEST_F(VXAlertViewTest, AlertIsItsOwnDelegateAndNeedsNoOtherOwner) {
  long pressed = -1;
  // The returned pointer is dropped at once, so the alert must stay alive by itself until the
  // press has reached the block.
  VXAlertView::showAlertWithTitle("群邀请", "加入车友群？", [&](long index, VXAlertView&) { pressed = index; }, "取消",
                                  {"加入"});
  ASSERT_TRUE(app_.pressAlertButton("加入"));  // the caller kept no reference
  EXPECT_EQ(pressed, 1);
}

}  // namespace
}  // namespace widgets::test
