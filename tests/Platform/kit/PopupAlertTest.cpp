/*
 * Tests a modal alert through the public interface and through a UI driver that presses buttons by
 * title. Each test builds an alert, adds its buttons and shows it, then presses a button or
 * dismisses it from code. The results are read from the alert itself, from the application's list
 * of shown alerts and from `log_`, which the button handlers fill. The order matters here, because
 * a press takes the alert off the screen first and runs the handler second.
 */
#include "Platform/kit/PopupAlert.hpp"

#include "Platform/base/TaskEnvironment.hpp"
#include "Platform/ui/AnimationLog.hpp"
#include "Platform/ui/Application.hpp"
#include "Platform/ui/Button.hpp"
#include "Platform/ui/Screen.hpp"
#include "tests/Platform/kit/KitTestSupport.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ui {
namespace {

class PopupAlertTest : public testing::Test {
 protected:
  base::test::TaskEnvironment env_;
  test::WindowFixture ui_;
  std::vector<std::string> log_;

  // Searches a snapshot of the application's alerts by pointer, so another alert with the same
  // title does not count as this one.
  bool isShown(const std::shared_ptr<ModalAlert>& alert) const {
    auto shown = Application::sharedApplication()->alerts();
    return std::find(shown.begin(), shown.end(), alert) != shown.end();
  }
};

TEST_F(PopupAlertTest, ButtonsKeepTheirOrderAndAPressDismissesBeforeItsHandlerRuns) {
  auto alert = PopupAlert::create("温馨提示", "绑定注册城市不能修改，请慎重选择");
  alert->setTransitionStyle(PopupTransitionStyle::slideFromTop);
  alert->addButtonWithTitle("取消", PopupButtonType::defaultType, [&](PopupAlert&) { log_.push_back("取消"); });
  alert->addButtonWithTitle("确认", PopupButtonType::defaultType, [&](PopupAlert& pressed) {
    // Both flags are read while the handler runs, so the logged line captures the alert's state at
    // that moment and not after the press has returned.
    log_.push_back(fmt::format("确认 visible={} registered={}", pressed.isVisible(), isShown(alert)));
  });
  alert->show();
  EXPECT_EQ(alert->buttonTitles(), (std::vector<std::string>{"取消", "确认"}));
  ASSERT_EQ(alert->buttonViews().size(), 2u);
  EXPECT_LT(alert->buttonViews()[0]->frame().minX(), alert->buttonViews()[1]->frame().minX());
  EXPECT_TRUE(isShown(alert));

  ASSERT_TRUE(ui_.driver->pressAlertButton("确认"));
  // The single entry also shows that the handler of the other button, 取消, did not run.
  EXPECT_EQ(log_, std::vector<std::string>{"确认 visible=false registered=false"});
  EXPECT_TRUE(alert->lastDismissAnimated());
  EXPECT_FALSE(ui_.driver->pressAlertButton("取消"));  // gone with its other button
}

TEST_F(PopupAlertTest, SeveralCanBeOpenAndAHandlerMayOpenTheNext) {
  auto first = PopupAlert::create("温馨提示", "登录超时，请重新登录");
  first->addButtonWithTitle("确定", PopupButtonType::defaultType, [&](PopupAlert&) {
    auto next = PopupAlert::create("温馨提示", "支付成功");
    next->addButtonWithTitle("确认", PopupButtonType::defaultType, {});
    // `next` is a local of the handler, so once the handler returns only the showing keeps this
    // alert alive.
    next->show();
  });
  auto second = PopupAlert::create("温馨提示", "你的账号在另一台手机登录，请重新登录");
  second->addButtonWithTitle("重新登录", PopupButtonType::defaultType, [&](PopupAlert&) { log_.push_back("relogin"); });
  first->show();
  second->show();
  EXPECT_EQ(ui_.driver->alerts().size(), 2u);

  // The driver finds a button by title across the open alerts, so the three alerts use different
  // button titles.
  ASSERT_TRUE(ui_.driver->pressAlertButton("确定"));
  auto shown = ui_.driver->alerts();
  ASSERT_EQ(shown.size(), 2u);
  // The list keeps the order of showing: `first` has left, `second` moves up to index 0 and the
  // alert opened by the handler is appended at index 1.
  EXPECT_EQ(shown[0], second);
  EXPECT_EQ(shown[1]->title(), "温馨提示");
  ASSERT_TRUE(ui_.driver->pressAlertButton("确认"));  // a button without a handler only dismisses
  ASSERT_TRUE(ui_.driver->pressAlertButton("重新登录"));
  EXPECT_EQ(log_, std::vector<std::string>{"relogin"});
  EXPECT_TRUE(ui_.driver->alerts().empty());
}

TEST_F(PopupAlertTest, ShowsCentredAfterItsTransitionAndDismissesFromCodeWithoutAHandler) {
  auto alert = PopupAlert::create("温馨提示", "支付失败");
  alert->setTransitionStyle(PopupTransitionStyle::slideFromTop);
  alert->addButtonWithTitle("确定", PopupButtonType::cancel, [&](PopupAlert&) { log_.push_back("handler"); });
  // The animation log is shared, so it is emptied first; whatever `last()` returns below then
  // comes from this `show()`.
  AnimationLog::clear();
  alert->show();
  ASSERT_NE(AnimationLog::last(), nullptr);
  EXPECT_DOUBLE_EQ(AnimationLog::last()->duration, PopupAlert::kAnimationDuration);
  Rect screen = Screen::mainScreen()->bounds();
  // No time has passed since `show()`, so the frame already holds the final position while the
  // slide is only being animated.
  EXPECT_NEAR(alert->frame().midX(), screen.midX(), 0.5);
  EXPECT_NEAR(alert->frame().midY(), screen.midY(), 0.5);
  EXPECT_EQ(alert->buttonTypeAtIndex(0), PopupButtonType::cancel);
  // Index 7 is out of range and answers the default type. The only button is a cancel button, so
  // the answer cannot have come from it.
  EXPECT_EQ(alert->buttonTypeAtIndex(7), PopupButtonType::defaultType);

  alert->show();  // already shown: nothing changes
  EXPECT_EQ(ui_.driver->alerts().size(), 1u);
  alert->dismissAnimated(/*animated=*/false);
  EXPECT_FALSE(alert->isVisible());
  EXPECT_FALSE(alert->lastDismissAnimated());
  // Dismissing from code leaves the log empty: handlers run for a press only.
  EXPECT_TRUE(log_.empty());
  alert->show();  // and comes back with its buttons
  EXPECT_TRUE(ui_.driver->pressAlertButton("确定"));
  EXPECT_EQ(log_, std::vector<std::string>{"handler"});
}

TEST_F(PopupAlertTest, RendersOverTheDimmedWindow) {
  auto alert = PopupAlert::create("温馨提示", "绑定注册城市不能修改，请慎重选择");
  alert->setTransitionStyle(PopupTransitionStyle::slideFromTop);
  alert->addButtonWithTitle("取消", PopupButtonType::cancel, {});
  alert->addButtonWithTitle("确认", PopupButtonType::defaultType, {});
  alert->show();
  auto shot = ui_.driver->screenshot();
  ASSERT_TRUE(shot);
  double scale = shot->scale();
  Rect panel = alert->frame();
  // The frame is in points and the screenshot in pixels, hence the scale. The sample lies 6 points
  // in and 8 points down from the panel's top left corner, clear of the centred text.
  EXPECT_TRUE(test::sameColor(
      shot->pixelAt(static_cast<int>((panel.minX() + 6) * scale), static_cast<int>((panel.minY() + 8) * scale)),
      Color::white()));
  EXPECT_TRUE(ui_.driver->writeScreenshot(test::screenshotPath("kit-popup-alert.png")));
}

}  // namespace
}  // namespace ui
