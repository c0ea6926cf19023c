/*
 * Checks the toasts, loading spinners, alerts and loading animation of AlertUtils. Toasts and
 * spinners share one slot per view: showing either first removes what is there at once, then the
 * new one hides itself after its delay, if that is above zero. The forms without a view look for
 * the top screen of a root navigation controller and do nothing if the root is a tab bar. Alerts
 * go through the application instead, so those tests launch a window and press the buttons through
 * a driver.
 */
#include "Widgets/AlertUtils.hpp"

#include "Platform/kit/PopupAlert.hpp"
#include "Platform/kit/ProgressOverlay.hpp"
#include "Platform/ui/ImageView.hpp"
#include "Platform/ui/NavigationController.hpp"
#include "Platform/ui/TabBarController.hpp"
#include "tests/Widgets/WidgetsFixture.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace widgets::test {
namespace {

using ui::ProgressOverlay;
using ui::ProgressOverlayMode;

class AlertUtilsTest : public WidgetsTest {
 protected:
  std::shared_ptr<ui::View> view_ = ui::View::create(ui::Rect(0, 0, 320, 504));

  // Returns null both for no overlay and for more than one, so a test that asserts the result also
  // proves that overlays have not piled up.
  std::shared_ptr<ProgressOverlay> onlyOverlay() {
    auto overlays = ProgressOverlay::allForView(*view_);
    return overlays.size() == 1 ? overlays.front() : nullptr;
  }

  // Null also stands for an alert of another type, as the cast then fails.
  std::shared_ptr<ui::PopupAlert> onlyAlert() {
    auto alerts = ui::Application::sharedApplication()->alerts();
    return alerts.size() == 1 ? std::dynamic_pointer_cast<ui::PopupAlert>(alerts.front()) : nullptr;
  }
};

TEST_F(AlertUtilsTest, ToastCarriesTheHouseSettings) {
  AlertUtils::showToastWithMessage("保存成功", view_);
  auto toast = onlyOverlay();
  ASSERT_TRUE(toast);
  EXPECT_TRUE(toast->isShowing());
  EXPECT_TRUE(toast->lastChangeAnimated());
  EXPECT_EQ(toast->mode(), ProgressOverlayMode::text);
  EXPECT_EQ(toast->labelText(), "保存成功");
  EXPECT_EQ(toast->labelFont().name(), "BanglaSangamMN");
  EXPECT_EQ(toast->labelFont().pointSize(), 15);
  EXPECT_EQ(toast->margin(), 10);
  EXPECT_TRUE(toast->removeFromSuperViewOnHide());

  // The spinner takes the place of the toast; if both stayed, onlyOverlay() would find two and
  // return null.
  AlertUtils::showLoadingWithMessage("请稍候", view_);
  EXPECT_EQ(onlyOverlay()->mode(), ProgressOverlayMode::indeterminate);
}

TEST_F(AlertUtilsTest, NextToastEndsThePreviousAtOnce) {
  AlertUtils::showLoadingWithMessage("登录中", view_);
  auto first = onlyOverlay();
  ASSERT_TRUE(first);

  AlertUtils::showToastWithMessage("密码错误", view_);
  EXPECT_EQ(first->superview(), nullptr);  // gone without waiting for a fade
  // Not animated, in contrast to a toast whose time runs out, which fades.
  EXPECT_FALSE(first->lastChangeAnimated());
  ASSERT_TRUE(onlyOverlay());
  EXPECT_EQ(onlyOverlay()->labelText(), "密码错误");
}

TEST_F(AlertUtilsTest, AToastWithoutTextOnlyEndsThePrevious) {
  AlertUtils::showLoadingWithMessage("加载中", view_);
  auto spinner = onlyOverlay();
  ASSERT_TRUE(spinner);
  // The old overlay is removed even though the empty text gives nothing new to show, so an empty
  // message cannot leave a spinner hanging.
  AlertUtils::showToastWithMessage("", view_);
  EXPECT_EQ(spinner->superview(), nullptr);
  EXPECT_TRUE(ProgressOverlay::allForView(*view_).empty());
  // A spinner needs no text.
  AlertUtils::showLoadingWithMessage("", view_);
  ASSERT_TRUE(onlyOverlay());
  EXPECT_EQ(onlyOverlay()->mode(), ProgressOverlayMode::indeterminate);
}

struct TimedCase {
  const char* name;
  // Takes the view as an argument, because the cases are built before it is handed to them in the
  // loop.
  std::function<void(const std::shared_ptr<ui::View>&)> show;
  double seconds;
};

TEST_F(AlertUtilsTest, ToastsHideThemselvesAfterTheirTime) {
  // The first two rows pass no delay and so pin the defaults, 1 s for a text and 10 s for a
  // spinner. The third gives its own 60 s.
  std::vector<TimedCase> cases = {
      {"text toast", [](auto& v) { AlertUtils::showToastWithMessage("已收藏", v); }, 1},
      {"loading spinner", [](auto& v) { AlertUtils::showLoadingWithMessage("加载中", v); }, 10},
      {"spinner of its own", [](auto& v) { AlertUtils::showToastWithMessage("上传中", v, 60, true); }, 60},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.show(view_);
    auto toast = onlyOverlay();
    ASSERT_TRUE(toast);
    // Stops just short of the limit and then steps onto it: a toast of 1 s still shows at 0.99 and
    // is hiding at 1.00.
    env_.fastForwardBy(c.seconds - 0.01);
    EXPECT_TRUE(toast->isShowing());
    env_.fastForwardBy(0.01);
    EXPECT_FALSE(toast->isShowing());
    EXPECT_TRUE(toast->lastChangeAnimated());
    // The fade must end before the next case, since onlyOverlay() expects a single overlay in the
    // shared view.
    env_.fastForwardBy(ProgressOverlay::kAnimationDuration);
    EXPECT_EQ(toast->superview(), nullptr);
  }
}

TEST_F(AlertUtilsTest, DelayOfZeroOrLessStaysUntilHidden) {
  // Zero and a negative delay both mean no time limit, rather than hiding at once.
  for (double delay : {0.0, -1.0}) {
    SCOPED_TRACE(delay);
    AlertUtils::showToastWithMessage("处理中", view_, delay, false);
    auto toast = onlyOverlay();
    ASSERT_TRUE(toast);
    // An hour is far beyond the default times of 1 and 10 s, so neither of them can have been
    // applied.
    env_.fastForwardBy(3600);
    EXPECT_TRUE(toast->isShowing());

    AlertUtils::hideToastInView(view_);
    EXPECT_EQ(toast->superview(), nullptr);
    EXPECT_FALSE(toast->lastChangeAnimated());
  }
}

TEST_F(AlertUtilsTest, HideToastInViewAlsoTakesAwayTheScreensSpinner) {
  auto screen = TestScreen::create();
  AlertUtils::showHudInView(*screen, view_, "加载中");
  // The spinner was shown for a controller, not as a toast, but clearing goes by view and takes
  // out overlays of either kind.
  AlertUtils::hideToastInView(view_);
  EXPECT_TRUE(ProgressOverlay::allForView(*view_).empty());
}

TEST_F(AlertUtilsTest, FormsWithoutAViewUseTheTopScreenOfARootNavigationController) {
  auto top = TestScreen::create("城市");
  // The navigation controller is itself the root here, which is what lets the forms without a view
  // find the top screen.
  launchWith(ui::NavigationController::create(top));
  AlertUtils::showToastWithMessage("定位失败");
  ASSERT_EQ(ProgressOverlay::allForView(*top->view()).size(), 1u);
  // Finds its view in the same way as the show call, so it clears the screen that got the toast.
  AlertUtils::hideToast();
  EXPECT_TRUE(ProgressOverlay::allForView(*top->view()).empty());
}

TEST_F(AlertUtilsTest, FormsWithoutAViewShowNothingUnderTheMainTabBar) {
  auto home = TestScreen::create("首页");
  auto tabs = ui::TabBarController::create();
  // There is a navigation controller, but inside a tab bar. The lookup considers only the root, so
  // it finds no screen.
  tabs->setViewControllers({ui::NavigationController::create(home)});
  auto delegate = launchWith(tabs);
  AlertUtils::showToastWithMessage("已保存");
  AlertUtils::showLoadingWithMessage("请稍候");
  AlertUtils::hideToast();
  ui::test::UiDriver driver(delegate->window());
  // Searches the whole window rather than one view, so an overlay placed elsewhere would be found
  // too.
  EXPECT_EQ(driver.findByClass("ProgressOverlay"), nullptr);
}

TEST_F(AlertUtilsTest, ShowAlertWithAMessageOnly) {
  launchWith(TestScreen::create());
  ui::test::AppDriver app(AppDelegate::delegate()->window());
  AlertUtils::showAlert("当前设备不支持拍摄功能");
  auto alert = onlyAlert();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->title(), "");
  EXPECT_EQ(alert->message(), "当前设备不支持拍摄功能");
  // The short form supplies its own single button and leaves the title empty.
  EXPECT_EQ(alert->buttonTitles(), std::vector<std::string>{"确定"});
  EXPECT_EQ(alert->transitionStyle(), ui::PopupTransitionStyle::slideFromTop);

  ASSERT_TRUE(app.pressAlertButton("确定"));
  EXPECT_FALSE(alert->isVisible());
  EXPECT_TRUE(alert->lastDismissAnimated());
}

TEST_F(AlertUtilsTest, TwoButtonAlertRunsThePressedButtonsHandlerAfterDismissing) {
  launchWith(TestScreen::create());
  ui::test::AppDriver app(AppDelegate::delegate()->window());
  for (const char* pressed : {"取消", "退出"}) {
    SCOPED_TRACE(pressed);
    std::vector<std::string> ran;
    // Declared before the handlers because they refer to it, and filled in only after showAlert.
    // That is in time, as a handler runs no earlier than the press.
    std::shared_ptr<ui::PopupAlert> alert;
    auto handler = [&](std::string name) {
      // The name is captured by copy: it is a parameter of the outer lambda and would be gone by
      // the time the button is pressed.
      return [&, name] {
        EXPECT_FALSE(alert->isVisible());  // the alert is gone when the handler runs
        ran.push_back(name);
      };
    };
    AlertUtils::showAlert("温馨提示", "确定退出登录？", "取消", handler("first"), "退出", handler("second"));
    alert = onlyAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->buttonTitles(), (std::vector<std::string>{"取消", "退出"}));

    ASSERT_TRUE(app.pressAlertButton(pressed));
    // The whole list is compared, so the other handler must not have run and the pressed one ran
    // once.
    EXPECT_EQ(ran, std::vector<std::string>{std::string(pressed) == "取消" ? "first" : "second"});
    // Lets the dismissed alert go before the next round, where onlyAlert() must again find exactly
    // one.
    env_.fastForwardBy(1);
  }
}

TEST_F(AlertUtilsTest, SecondButtonWithoutHandlerOnlyDismisses) {
  launchWith(TestScreen::create());
  ui::test::AppDriver app(AppDelegate::delegate()->window());
  int firstRuns = 0;
  // The null handler belongs to the second button. Pressing it must neither fail nor fall back on
  // the first button's handler.
  AlertUtils::showAlert(
      "提示", "有新版本", "更新", [&] { ++firstRuns; }, "以后再说", nullptr);
  ASSERT_TRUE(app.pressAlertButton("以后再说"));
  EXPECT_EQ(firstRuns, 0);
  // Holds whether the dismissed alert has already left the application's list or is still in it
  // but no longer visible.
  EXPECT_FALSE(onlyAlert() && onlyAlert()->isVisible());
}

TEST_F(AlertUtilsTest, ExplosionAnimatesTheThemesTenLoadingFrames) {
  auto view = AlertUtils::explosion();
  EXPECT_EQ(view->frame(), ui::Rect(0, 0, 110, 90));
  EXPECT_EQ(view->animationImages().size(), 10u);
  // Four seconds for one pass through ten frames, so 0.4 s a frame.
  EXPECT_EQ(view->animationDuration(), 4);
  EXPECT_TRUE(view->isAnimating());
  // The view comes back already animating but in no parent; the caller has to add it to a screen.
  EXPECT_EQ(view->superview(), nullptr);
}

}  // namespace
}  // namespace widgets::test
