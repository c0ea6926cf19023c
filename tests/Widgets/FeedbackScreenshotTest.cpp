#include "Platform/kit/ProgressOverlay.hpp"
#include "Platform/ui/Label.hpp"
#include "Platform/ui/NavigationController.hpp"
#include "Widgets/AlertUtils.hpp"
#include "Widgets/UIColor+WQFramework.hpp"
#include "Widgets/UILabel+WQFramework.hpp"
#include "tests/Widgets/WidgetsFixture.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <memory>

namespace widgets::test {
namespace {

class FeedbackScreenshotTest : public WidgetsTest {};

// A screen with a loading spinner over its list, a hint near the bottom of the window
// and a two-button alert, written as a PNG so a person can look at it.
TEST_F(FeedbackScreenshotTest, ToastSpinnerAndAlertTogether) {
  auto screen = TestScreen::create("车友圈");
  auto delegate = launchWith(ui::NavigationController::create(screen));
  auto view = screen->view();
  view->setBackgroundColor(WQFramework::themeBgColor());
  auto list = ui::View::create(ui::Rect(0, 0, 320, 200));
  list->setBackgroundColor(ui::Color::white());
  view->addSubview(list);
  view->addSubview(WQFramework::createWithFrame(ui::Rect(15, 220, 290, 20), "附近车友 12 人",
                                                WQFramework::themeTxtDarkColor(), ui::Font::system(15),
                                                ui::TextAlignment::left));

  AlertUtils::showHudInView(*screen, list, "加载中");
  AlertUtils::showHint("已复制到剪贴板");
  AlertUtils::showAlert("温馨提示", "确定退出登录？", "取消", nullptr, "退出", nullptr);
  env_.fastForwardBy(ui::ProgressOverlay::kAnimationDuration);

  ui::test::AppDriver app(delegate->window());
  EXPECT_TRUE(app.ui().findByText("已复制到剪贴板"));
  EXPECT_TRUE(app.ui().findByText("加载中"));
  ASSERT_EQ(app.alerts().size(), 1u);
  auto path = std::filesystem::path(testing::TempDir()) / "widgets_feedback.png";
  ASSERT_TRUE(app.writeScreenshot(path));
  EXPECT_TRUE(std::filesystem::file_size(path) > 0);
  std::cout << "screenshot: " << path.string() << "\n";
}

}  // namespace
}  // namespace widgets::test
