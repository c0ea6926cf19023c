/*
 * Exercises a window from creation through root changes, key status and hiding to the pixels it
 * paints. The fixture gives each test a fresh, hidden window, and a test installs a root
 * controller and shows the window before looking at its state or drawing it. Drawing goes two
 * ways: static calls produce an image or a PNG in one go, while a renderer object keeps its bitmap
 * from frame to frame. Colour checks read pixels at twice the point coordinates, because the
 * pictures here are drawn at scale 2.
 */
#include "Platform/ui/Window.hpp"

#include "Platform/base/TaskEnvironment.hpp"
#include "Platform/ui/ActionSheet.hpp"
#include "Platform/ui/Application.hpp"
#include "Platform/ui/BarButtonItem.hpp"
#include "Platform/ui/NavigationBar.hpp"
#include "Platform/ui/NavigationController.hpp"
#include "Platform/ui/NavigationItem.hpp"
#include "Platform/ui/TabBar.hpp"
#include "Platform/ui/TabBarController.hpp"
#include "Platform/ui/TabBarItem.hpp"
#include "Platform/ui/WindowRenderer.hpp"
#include "tests/support/AppDriver.hpp"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <utility>

namespace ui {
namespace {

// Compares channel by channel and ignores alpha. With channels from 0 to 1 the tolerance is tight:
// 247 against 255 differs by 8/255, about 0.031, so a bar is still told from white, while 247 and
// 248 count as the same.
bool near(const Color& a, const Color& b) {
  return std::abs(a.r - b.r) < 0.03 && std::abs(a.g - b.g) < 0.03 && std::abs(a.b - b.b) < 0.03;
}

class WindowTest : public testing::Test {
 protected:
  // Declared before window_, so it is built first and destroyed last; the window never outlives
  // the task environment.
  base::test::TaskEnvironment env_;
  WindowTest() { window_ = Window::create(); }

  // Pictures go to the directory named by the environment variable, or to the test framework's
  // temporary directory when it is unset.
  std::filesystem::path shotPath(const char* name) {
    const char* dir = std::getenv("VRQ_SCREENSHOT_DIR");
    return std::filesystem::path(dir ? dir : testing::TempDir()) / name;
  }

  std::shared_ptr<Window> window_;
};

// A launch screen that hands over to another root while its view loads.
class HandOver : public ViewController {
 public:
  // The window is taken as a weak pointer because the window holds its root controller; a strong
  // pointer back would keep both alive for good.
  static std::shared_ptr<HandOver> create(std::weak_ptr<Window> window, std::shared_ptr<ViewController> next) {
    auto c = std::shared_ptr<HandOver>(new HandOver);
    c->window_ = std::move(window);
    c->next_ = std::move(next);
    return c;
  }
  void viewDidLoad() override {
    // This call is made while the outer setRootViewController is still loading this controller's
    // view, so the window is re-entered halfway through a swap.
    if (auto w = window_.lock()) { w->setRootViewController(next_); }
  }

 private:
  std::weak_ptr<Window> window_;
  std::shared_ptr<ViewController> next_;
};

TEST_F(WindowTest, ARootSwappedWhileTheNewRootLoadsEndsWithTheLastRoot) {
  window_->makeKeyAndVisible();
  auto next = ViewController::create();
  window_->setRootViewController(HandOver::create(window_, next));
  EXPECT_EQ(window_->rootViewController(), next);
  // Exactly one subview proves that the outer call, on resuming, did not add the abandoned
  // controller's view beside or over the one from the inner call.
  ASSERT_EQ(window_->subviews().size(), 1u);
  EXPECT_EQ(window_->subviews()[0], next->view());
}

TEST_F(WindowTest, StartsHiddenAndBecomesKeyWhenShown) {
  EXPECT_TRUE(window_->isHidden());
  EXPECT_FALSE(window_->isKeyWindow());
  window_->makeKeyAndVisible();
  EXPECT_FALSE(window_->isHidden());
  EXPECT_TRUE(window_->isKeyWindow());
  EXPECT_EQ(window_->frame(), Rect(0, 0, 320, 568));
  // Key status moves between windows: making the second one key takes it from the first. Both are
  // counted afterwards, although the second was never asked to become visible.
  auto other = Window::create();
  other->makeKeyWindow();
  EXPECT_FALSE(window_->isKeyWindow());
  EXPECT_EQ(Application::sharedApplication()->windows().size(), 2u);
}

TEST_F(WindowTest, HidingTheWindowMakesItsControllersDisappear) {
  auto root = ViewController::create();
  window_->setRootViewController(root);
  window_->makeKeyAndVisible();
  EXPECT_EQ(root->appearanceState(), AppearanceState::appeared);
  // The root stays installed throughout, so its state changes come from the window's visibility
  // alone.
  window_->setHidden(true);
  EXPECT_EQ(root->appearanceState(), AppearanceState::disappeared);
  window_->setHidden(false);
  EXPECT_EQ(root->appearanceState(), AppearanceState::appeared);
}

TEST_F(WindowTest, RendersStatusBarNavigationBarAndTabBarWithABadge) {
  auto tabs = TabBarController::create();
  auto root = ViewController::create();
  root->setTitle("消息");
  root->view()->setBackgroundColor(Color::white());
  root->navigationItem()->setRightBarButtonItem(BarButtonItem::create("编辑", BarButtonItemStyle::plain));
  auto nav = NavigationController::create(root);
  nav->tabBarItem()->setTitle("消息");
  nav->tabBarItem()->setBadgeValue("12");
  auto second = ViewController::create();
  second->setTitle("我的");
  tabs->setViewControllers({nav, second});
  window_->setRootViewController(tabs);
  window_->makeKeyAndVisible();
  test::AppDriver driver(window_);
  EXPECT_TRUE(driver.ui().findByText("12"));
  EXPECT_TRUE(driver.ui().findByText("编辑"));

  auto image = WindowRenderer::render(*window_);
  ASSERT_TRUE(image);
  // The 320 by 568 point window at scale 2 gives 640 by 1136 pixels.
  EXPECT_EQ(image->pixelWidth(), 640);
  EXPECT_EQ(image->pixelHeight(), 1136);
  // Sample points keep clear of text: x 440 lies right of the time's box, which is searched
  // separately from x 280 to 359.
  EXPECT_TRUE(near(image->pixelAt(440, 4), Color::fromRGB(247, 247, 247)));    // bar under the status bar
  EXPECT_TRUE(near(image->pixelAt(10, 100), Color::fromRGB(247, 247, 247)));   // navigation bar
  EXPECT_TRUE(near(image->pixelAt(10, 300), Color::white()));                  // the screen
  EXPECT_TRUE(near(image->pixelAt(10, 1130), Color::fromRGB(248, 248, 248)));  // tab bar
  auto badge = tabs->tabBar()->buttonAtIndex(0)->badgeView();
  ASSERT_TRUE(badge);
  // Converting to a null view gives window coordinates in points. Doubling them gives pixels, and
  // the extra 5 steps inside the badge's left edge at mid-height.
  Rect r = badge->convertRectToView(badge->bounds(), nullptr);
  EXPECT_TRUE(near(image->pixelAt(static_cast<int>(r.minX() * 2) + 5, static_cast<int>(r.midY() * 2)),
                   Color::fromRGB(255, 59, 48)));
  // Dark status-bar text on the light bar: somewhere in the time's box there is black.
  bool dark = false;
  // Both loops stop at the first dark pixel, since glyph shapes make a fixed sample point
  // unreliable.
  for (int x = 280; x < 360 && !dark; ++x) {
    for (int y = 8; y < 32 && !dark; ++y) { dark = image->pixelAt(x, y).r < 0.3; }
  }
  EXPECT_TRUE(dark);
  EXPECT_TRUE(WindowRenderer::writePng(*window_, shotPath("window-bars.png")));

  // A sheet shows over a dimmed window.
  auto sheet = ActionSheet::create("请选择支付方式", {}, "取消", std::nullopt, {"支付宝支付"});
  sheet->showInView(root->view());
  auto withSheet = WindowRenderer::render(*window_);
  // The same pixel was white before the sheet; 0.6 is what a 40 per cent black layer leaves of it.
  EXPECT_TRUE(near(withSheet->pixelAt(10, 300), Color::fromWhite(0.6)));
  EXPECT_TRUE(WindowRenderer::writePng(*window_, shotPath("window-sheet.png")));
}

// A window on a display draws frame after frame: into one bitmap, the same picture a
// screenshot gives.
TEST_F(WindowTest, FramesAreDrawnIntoOneKeptBitmapThatMatchesTheScreenshot) {
  auto root = ViewController::create();
  root->setTitle("消息");
  auto box = View::create(Rect(20, 100, 100, 60));
  box->setBackgroundColor(Color::fromRGB(0, 120, 200));
  root->view()->addSubview(box);
  window_->setRootViewController(NavigationController::create(root));
  window_->makeKeyAndVisible();

  WindowRenderer renderer;
  cairo_surface_t* first = renderer.drawFrame(*window_);
  ASSERT_NE(first, nullptr);
  for (double x : {40.0, 60.0, 80.0}) {
    box->setFrame(Rect(x, 100, 100, 60));
    EXPECT_EQ(renderer.drawFrame(*window_), first) << "no new bitmap per frame";
  }
  // Four frames have been drawn by now, the first and one for each box position.
  EXPECT_EQ(renderer.bitmapsMade(), 1);
  ImagePtr frame = Image::fromSurface(first, 2);
  ImagePtr shot = WindowRenderer::render(*window_);
  ASSERT_EQ(frame->pixelWidth(), shot->pixelWidth());
  ASSERT_EQ(frame->pixelHeight(), shot->pixelHeight());
  // These must match exactly, not just nearly. The last pair is the bottom right pixel of the 640
  // by 1136 picture.
  for (auto [x, y] : {std::pair{10, 4}, {10, 100}, {170, 260}, {150, 260}, {300, 600}, {639, 1135}}) {
    SCOPED_TRACE(testing::Message() << x << "," << y);
    EXPECT_EQ(frame->pixelAt(x, y), shot->pixelAt(x, y));
  }
  // Pixel x 170 is point 85, inside the box's final span of 80 to 180. Pixel x 150 is point 75,
  // which the earlier positions covered and the last one does not.
  EXPECT_TRUE(near(frame->pixelAt(170, 260), Color::fromRGB(0, 120, 200)));
  EXPECT_TRUE(near(frame->pixelAt(150, 260), Color::white())) << "the box moved on: nothing left of older frames";

  frame.reset();
  renderer.drawFrame(*window_, 1);  // another scale: another bitmap
  EXPECT_EQ(renderer.bitmapsMade(), 2);
}

TEST_F(WindowTest, RenderingWithoutAKeyWindowGivesNothing) {
  // The fixture's window exists but was never made key, so there is nothing to draw and the result
  // tests false.
  EXPECT_FALSE(WindowRenderer::renderKeyWindow());
}

}  // namespace
}  // namespace ui
