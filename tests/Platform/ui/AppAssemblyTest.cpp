// The whole app assembled headlessly: a window whose root is a four-tab bar of
// navigation controllers, a pushed list of 1,000 rows scrolled by a finger, an alert
// and a sheet pressed by title, a root swap, and the window rendered as a phone screen.

#include "Platform/base/TaskEnvironment.hpp"
#include "Platform/ui/ActionSheet.hpp"
#include "Platform/ui/AlertView.hpp"
#include "Platform/ui/Appearance.hpp"
#include "Platform/ui/Application.hpp"
#include "Platform/ui/BarButtonItem.hpp"
#include "Platform/ui/Button.hpp"
#include "Platform/ui/ImageContext.hpp"
#include "Platform/ui/Label.hpp"
#include "Platform/ui/NavigationBar.hpp"
#include "Platform/ui/NavigationController.hpp"
#include "Platform/ui/NavigationItem.hpp"
#include "Platform/ui/TabBar.hpp"
#include "Platform/ui/TabBarController.hpp"
#include "Platform/ui/TabBarItem.hpp"
#include "Platform/ui/TableView.hpp"
#include "Platform/ui/TableViewCell.hpp"
#include "Platform/ui/Window.hpp"
#include "Platform/ui/WindowRenderer.hpp"
#include "tests/support/AppDriver.hpp"
#include "tests/support/ScrollDriver.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace ui {
namespace {

Color theme() {
  return Color::fromRGB(37, 172, 223);
}
constexpr int kRows = 1000;
constexpr double kRowHeight = 60;

// A tab icon: a rounded square outline with a dot, in one colour.
ImagePtr tabIcon(const Color& color, bool filled) {
  ImageContext context({25, 25}, /*opaque=*/false, 2);
  context.setStrokeColor(color);
  context.setFillColor(color);
  context.setLineWidth(2);
  context.strokeRect(Rect(3, 3, 19, 19));
  if (filled) { context.fillRect(Rect(8, 8, 9, 9)); }
  return context.image();
}

// The dealer list: 1,000 rows, a "筛选" button that opens a sheet, and a tap on a row
// that asks (in an alert) whether to call the dealer.
class DealerListScreen : public ViewController,
                         public TableViewDataSource,
                         public TableViewDelegate,
                         public AlertViewDelegate,
                         public ActionSheetDelegate {
 public:
  static std::shared_ptr<DealerListScreen> create() {
    auto screen = std::shared_ptr<DealerListScreen>(new DealerListScreen);
    screen->setTitle("经销商");
    auto weak = std::weak_ptr<DealerListScreen>(screen);
    screen->navigationItem()->setRightBarButtonItem(BarButtonItem::create(
        "筛选", BarButtonItemStyle::bordered,
        makeTargetAction(std::shared_ptr<const void>(screen), "rightItemClick:", [weak](const auto&) {
          if (auto self = weak.lock()) { self->showFilter(); }
        })));
    return screen;
  }

  void viewDidLoad() override {
    table = TableView::create(view()->bounds());
    table->setAutoresizingMask(Autoresizing::kFlexibleWidth | Autoresizing::kFlexibleHeight);
    table->setRowHeight(kRowHeight);
    table->registerCellFactory("dealer", [](const std::string& identifier) {
      auto cell = TableViewCell::create(TableViewCellStyle::subtitle, identifier);
      cell->setAccessoryType(TableViewCellAccessoryType::disclosureIndicator);
      return cell;
    });
    auto self = std::static_pointer_cast<DealerListScreen>(shared_from_this());
    table->setDataSource(std::static_pointer_cast<TableViewDataSource>(self));
    table->setDelegate(std::static_pointer_cast<TableViewDelegate>(self));
    view()->setBackgroundColor(Color::white());
    view()->addSubview(table);
  }

  int numberOfRowsInSection(TableView&, int) override { return kRows; }
  std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& tableView, const IndexPath& path) override {
    auto cell = tableView.dequeueReusableCellWithIdentifier("dealer", path);
    cell->textLabel()->setText(fmt::format("{}经销商 {}", filter, path.row + 1));
    cell->detailTextLabel()->setText(fmt::format("距离 {:.1f} km", 0.3 + path.row * 0.1));
    ++cellsAsked;
    return cell;
  }
  void didSelectRowAtIndexPath(TableView& tableView, const IndexPath& path) override {
    tableView.deselectRowAtIndexPath(path, true);
    calling = path.row + 1;
    auto self = std::static_pointer_cast<DealerListScreen>(shared_from_this());
    AlertView::create("拨打电话", fmt::format("是否拨打经销商 {} 的电话？", calling),
                      std::static_pointer_cast<AlertViewDelegate>(self), "取消", {"呼叫"})
        ->show();
  }
  void clickedButtonAtIndex(AlertView& alert, long index) override {
    if (index != alert.cancelButtonIndex()) {
      Application::sharedApplication()->openURL(fmt::format("tel://40080{:05d}", calling));
    }
  }

  void showFilter() {
    auto self = std::static_pointer_cast<DealerListScreen>(shared_from_this());
    ActionSheet::create("请选择需求", std::static_pointer_cast<ActionSheetDelegate>(self), "取消", std::nullopt,
                        {"购车", "车险", "保养"})
        ->showInView(view());
  }
  void willPresentActionSheet(ActionSheet& sheet) override {
    for (auto& v : sheet.subviews()) {
      if (auto button = std::dynamic_pointer_cast<Button>(v)) { button->setTitleColor(theme()); }
    }
  }
  void clickedButtonAtIndex(ActionSheet& sheet, long index) override {
    if (index == sheet.cancelButtonIndex()) { return; }
    filter = sheet.buttonTitleAtIndex(index);
    table->reloadData();
  }

  std::shared_ptr<TableView> table;
  std::string filter;
  int calling = 0;
  int cellsAsked = 0;

 private:
  DealerListScreen() = default;
};

class AppAssemblyTest : public testing::Test {
 protected:
  base::test::TaskEnvironment env_;
  AppAssemblyTest() {
    // The app's bar appearance (customAppearance of the application delegate).
    auto app = Application::sharedApplication();
    app->setViewControllerBasedStatusBarAppearance(false);
    app->setStatusBarStyle(StatusBarStyle::lightContent);
    Appearance::navigationBar().backgroundImage = Image::withColor(theme());
    Appearance::navigationBar().titleTextAttributes = TextAttributes{.font = Font::system(18), .color = Color::white()};
    Appearance::navigationBar().tintColor = Color::white();
    Appearance::tabBarItem().titleTextAttributes[ControlState::kNormal] = TextAttributes{.color = Color::gray()};
    Appearance::tabBarItem().titleTextAttributes[ControlState::kSelected] = TextAttributes{.color = theme()};
    window_ = Window::create();
    window_->setBackgroundColor(Color::white());
  }

  // The main screen: four tabs, each a navigation controller around its first screen.
  std::shared_ptr<TabBarController> makeMainTabs() {
    auto tabs = TabBarController::create();
    std::vector<std::shared_ptr<ViewController>> controllers;
    for (const char* name : {"首页", "消息", "购物车", "我的"}) {
      auto root = ViewController::create();
      root->setTitle(name);
      root->view()->setBackgroundColor(Color::groupTableViewBackground());
      auto nav = NavigationController::create(root);
      nav->navigationBar()->setTranslucent(false);
      auto item = TabBarItem::create(name, tabIcon(Color::gray(), false),
                                     tabIcon(theme(), true)->withRenderingMode(Image::RenderingMode::alwaysOriginal));
      nav->setTabBarItem(item);
      controllers.push_back(nav);
    }
    tabs->setViewControllers(controllers);
    controllers[1]->tabBarItem()->setBadgeValue("3");
    return tabs;
  }

  std::filesystem::path screenshotPath(const std::string& name) {
    const char* dir = std::getenv("VRQ_SCREENSHOT_DIR");
    return std::filesystem::path(dir ? dir : testing::TempDir()) / name;
  }

  std::shared_ptr<Window> window_;
};

TEST_F(AppAssemblyTest, WindowOfFourTabsWithAListAlertsSheetsAndARootSwap) {
  auto tabs = makeMainTabs();
  window_->setRootViewController(tabs);
  window_->makeKeyAndVisible();
  test::AppDriver driver(window_);
  test::ScrollDriver scroll(window_);
  std::weak_ptr<TabBarController> weakTabs = tabs;

  // Push the list on the home tab's navigation controller.
  auto home = std::dynamic_pointer_cast<NavigationController>(tabs->viewControllers()[0]);
  auto list = DealerListScreen::create();
  std::weak_ptr<DealerListScreen> weakList = list;
  home->pushViewController(list, /*animated=*/true);
  driver.settle();
  EXPECT_EQ(driver.visibleViewController(), list);
  EXPECT_EQ(list->view()->frame(), Rect(0, 64, 320, 504));  // under the translucent tab bar
  EXPECT_EQ(home->navigationBar()->titleLabel()->text(), "经销商");
  ASSERT_TRUE(home->navigationBar()->backButton());

  // Only the rows in view are realised.
  auto table = list->table;
  table->layoutIfNeeded();
  size_t onScreen = static_cast<size_t>(std::ceil(table->bounds().height() / kRowHeight)) + 1;
  EXPECT_LE(table->visibleCells().size(), onScreen);
  EXPECT_LE(list->cellsAsked, static_cast<int>(onScreen));

  // Scroll with a finger to row 500, in ten steps.
  EXPECT_TRUE(scroll.drag(table, {0, 500 * kRowHeight}, 10));
  EXPECT_EQ(table->contentOffset().y, 500 * kRowHeight);
  auto visible = table->indexPathsForVisibleRows();
  ASSERT_FALSE(visible.empty());
  EXPECT_EQ(visible.front().row, 500);
  EXPECT_LE(table->visibleCells().size(), onScreen);
  EXPECT_TRUE(driver.ui().findByText("经销商 501"));

  // The sheet: "筛选" opens it; its buttons took the theme colour; "车险" filters.
  EXPECT_TRUE(driver.tapBarButton("筛选"));
  auto sheet = driver.topSheet();
  ASSERT_TRUE(sheet);
  EXPECT_EQ(sheet->buttonViews()[0]->currentTitleColor(), theme());
  EXPECT_TRUE(driver.pressAlertButton("车险"));
  EXPECT_FALSE(driver.topSheet());
  EXPECT_EQ(list->filter, "车险");
  EXPECT_TRUE(driver.ui().findByText("车险经销商 501"));

  // The alert: a tap on a row asks; "呼叫" calls.
  EXPECT_TRUE(scroll.tapRow(table, IndexPath::forRow(502, 0)));
  auto alert = driver.topAlert();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->message(), "是否拨打经销商 503 的电话？");
  ASSERT_TRUE(driver.writeScreenshot(screenshotPath("app-alert.png")));
  EXPECT_TRUE(driver.pressAlertButton("呼叫"));
  EXPECT_TRUE(driver.alerts().empty());
  EXPECT_EQ(Application::sharedApplication()->openedURLs(), std::vector<std::string>{"tel://4008000503"});

  // Swap the root for a fresh main screen: the old hierarchy goes away.
  list.reset();
  table.reset();
  home.reset();
  sheet.reset();
  alert.reset();
  auto fresh = makeMainTabs();
  window_->setRootViewController(fresh);
  tabs.reset();
  driver.settle();
  EXPECT_TRUE(weakTabs.expired());
  EXPECT_TRUE(weakList.expired());
  EXPECT_EQ(fresh->appearanceState(), AppearanceState::appeared);
  EXPECT_EQ(window_->subviews().size(), 1u);

  // The new main screen: the list again on the home tab, scrolled, with a badge on tab 1.
  auto newHome = std::dynamic_pointer_cast<NavigationController>(fresh->viewControllers()[0]);
  auto newList = DealerListScreen::create();
  newHome->pushViewController(newList, true);
  driver.settle();
  EXPECT_TRUE(scroll.drag(newList->table, {0, 20 * kRowHeight}, 2));
  auto path = screenshotPath("app-window.png");
  ASSERT_TRUE(driver.writeScreenshot(path));
  auto shot = Image::fromFile(path);
  ASSERT_TRUE(shot.ok());
  auto& image = shot.value();
  EXPECT_EQ(image->pixelWidth(), 640);
  EXPECT_EQ(image->pixelHeight(), 1136);
  // Theme-coloured navigation bar under the status bar, white list, tab bar at the bottom
  // with a red badge.
  auto near = [](const Color& a, const Color& b) {
    return std::abs(a.r - b.r) < 0.02 && std::abs(a.g - b.g) < 0.02 && std::abs(a.b - b.b) < 0.02;
  };
  EXPECT_TRUE(near(image->pixelAt(440, 4), theme()));    // status bar strip
  EXPECT_TRUE(near(image->pixelAt(300, 100), theme()));  // navigation bar
  EXPECT_TRUE(near(image->pixelAt(630, 600), Color::white()));
  auto badge = fresh->tabBar()->buttonAtIndex(1)->badgeView();
  ASSERT_TRUE(badge);
  Rect badgeRect = badge->convertRectToView(badge->bounds(), nullptr);
  Color badgePixel = image->pixelAt(static_cast<int>(badgeRect.minX() * 2) + 6, static_cast<int>(badgeRect.midY() * 2));
  EXPECT_TRUE(near(badgePixel, Color::fromRGB(255, 59, 48)))
      << badgeRect.x() << "," << badgeRect.y() << " " << badgePixel.r * 255 << " " << badgePixel.g * 255 << " "
      << badgePixel.b * 255;
  std::cout << "screenshots: " << path.parent_path() << "\n";
}

}  // namespace
}  // namespace ui
