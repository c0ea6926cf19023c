/*
 * Builds whole screens from the pull-to-refresh, segment and web browser widgets and saves them as
 * PNG files for a person to look at, while a few expectations check the state in each scene. A
 * test launches the app around the shared screen, brings the widgets into the wanted state and
 * calls the fixture's write, which lets pending work finish before it captures the window. The web
 * page test also swaps the process-wide network transport, which the fixture puts back when it is
 * destroyed.
 */
#include "AppCore/DataUtils.hpp"
#include "Platform/kit/KitTransport.hpp"
#include "Platform/net/HttpTransport.hpp"
#include "Platform/ui/Label.hpp"
#include "Platform/ui/NavigationController.hpp"
#include "Platform/ui/TableView.hpp"
#include "Widgets/PullToLoadMore.hpp"
#include "Widgets/PullToRefreshView.hpp"
#include "Widgets/UIColor+WQFramework.hpp"
#include "Widgets/WQSegmentCtr.hpp"
#include "Widgets/WQWebBrowser.hpp"
#include "tests/Widgets/WidgetsFixture.hpp"
#include "tests/support/FakeProductServer.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace widgets::test {
namespace {

using ui::Rect;

// Next to the test program, inside the build directory.
std::filesystem::path shotPath(const std::string& name) {
  // On Linux this link names the running program, so the folder doesn't depend on the directory
  // the tests are started from. An existing folder is no error for the next line, and an older
  // picture's path is simply reused.
  std::filesystem::path dir = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "screenshots";
  std::filesystem::create_directories(dir);
  return dir / name;
}

/// Twelve dealer rows.
class DealerRows : public ui::TableViewDataSource {
 public:
  int numberOfRowsInSection(ui::TableView& /*tableView*/, int /*section*/) override { return 12; }
  // A dequeued cell may still carry the texts of another row, so both labels are set on each call,
  // whether the cell is new or reused. Row 0 reads as shop 1 at 1.20km.
  std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                           const ui::IndexPath& indexPath) override {
    auto cell = tableView.dequeueReusableCellWithIdentifier("dealer");
    if (!cell) { cell = ui::TableViewCell::create(ui::TableViewCellStyle::subtitle, "dealer"); }
    cell->textLabel()->setText("杭州中升之星 " + std::to_string(indexPath.row + 1) + " 号店");
    cell->detailTextLabel()->setText("距离 " + std::to_string(indexPath.row + 1) + ".20km");
    return cell;
  }
};

/// A page of the container: a coloured panel naming itself.
class PanelPage : public BaseController {
 public:
  // The constructor is private, which rules out std::make_shared. Name and colour are stored
  // before the page is handed out, because UIInitWithFrame reads both when it builds the panel.
  static std::shared_ptr<PanelPage> create(std::string name, ui::Color colour) {
    auto page = std::shared_ptr<PanelPage>(new PanelPage);
    page->name_ = std::move(name);
    page->colour_ = colour;
    return page;
  }
  void UIInitWithFrame(const Rect& frame) override {
    view()->setBackgroundColor(ui::Color::white());
    // Leaves a margin of 15 on both sides: a frame 320 wide gives a panel of 290.
    auto panel = ui::Label::create(Rect(15, 15, frame.width() - 30, 120));
    panel->setBackgroundColor(colour_);
    panel->setText(name_ + "页面");
    panel->setTextAlignment(ui::TextAlignment::center);
    panel->setTextColor(ui::Color::white());
    view()->addSubview(panel);
  }

 private:
  PanelPage() = default;
  std::string name_;
  ui::Color colour_;
};

class KitScreenshotTest : public WidgetsTest {
 protected:
  // The default transport and DataUtils hold state that outlives a test, so both are reset here. A
  // destructor does this even when a failed ASSERT leaves the test body early.
  ~KitScreenshotTest() override {
    ui::kit::setDefaultTransportForTesting(nullptr);
    DataUtils::resetForTesting();
  }

  std::shared_ptr<TestScreen> screen_ = TestScreen::create("附近经销商");

  // Settles pending work, then captures the window. ASSERT_TRUE needs a function returning void
  // and leaves just this helper, so after a failed screenshot the calling test still runs on.
  void write(const std::shared_ptr<AppDelegate>& delegate, const std::string& name) {
    env_.runUntilIdle();
    ui::test::AppDriver app(delegate->window());
    auto path = shotPath(name);
    ASSERT_TRUE(app.writeScreenshot(path));
    std::cout << "screenshot: " << path.string() << "\n";
  }
};

TEST_F(KitScreenshotTest, AListWithItsPullHeaderLoadingAndItsFooter) {
  auto delegate = launchWith(ui::NavigationController::create(screen_));
  auto rows = std::make_shared<DealerRows>();
  auto table = ui::TableView::create(Rect(0, 0, 320, 504));
  table->setDataSource(rows);
  screen_->view()->addSubview(table);
  table->reloadData();
  auto header = PullToRefreshView::create(table);
  table->addSubview(header);
  auto footer = PullToLoadMore::create(table);
  table->addSubview(footer);
  env_.runUntilIdle();

  ASSERT_TRUE(table->beginDragging());
  // Pulled 80 points past the top, the header offers to refresh but loads nothing while the finger
  // is down. Releasing starts the load, and the list then rests at −60 so that the header stays in
  // view.
  table->dragToContentOffset({0, -80});
  write(delegate, "widgets-pull-armed.png");
  EXPECT_EQ(header->statusLabel()->text(), "松开即可刷新...");
  table->endDragging(false);
  write(delegate, "widgets-pull-loading.png");
  EXPECT_EQ(header->statusLabel()->text(), "加载中...");
  EXPECT_EQ(table->contentOffset().y, -60);

  // Ends the header's load, so that the drag at the bottom starts from a list that is no longer
  // refreshing.
  header->finishedLoading();
  // The largest offset that still fills the table with content. With the table 504 high, content
  // of 600 would give 96, and the drag below would then go to 176, 80 past the end.
  const double end = table->contentSize().height - table->bounds().height();
  ASSERT_TRUE(table->beginDragging());
  table->dragToContentOffset({0, end + 80});
  write(delegate, "widgets-pull-footer-armed.png");
  EXPECT_EQ(footer->statusLabel()->text(), "松开即可加载更多...");
  table->endDragging(false);
}

TEST_F(KitScreenshotTest, ASegmentContainerOnItsSecondPage) {
  auto delegate = launchWith(ui::NavigationController::create(screen_));
  screen_->view()->setBackgroundColor(WQFramework::themeBgColor());
  auto flat = WQSegmentCtr::create(Rect(0, 0, 320, 170), {"车价", "车险", "保养"},
                                   {PanelPage::create("车价", ui::Color::fromRGB(0x25, 0xAC, 0xDF)),
                                    PanelPage::create("车险", ui::Color::fromRGB(0x2E, 0xB8, 0x8A)),
                                    PanelPage::create("保养", ui::Color::fromRGB(0xFE, 0x94, 0x00))},
                                   3);
  screen_->view()->addSubview(flat->view());
  // Indexes count from 0, so this selects the second page; the segment must report the same index
  // at the end of the test.
  flat->setSelect(1);
  auto underline = WQSegmentCtr::create(Rect(0, 250, 320, 190), {"附近团友", "同城团友"},
                                        {PanelPage::create("附近团友", ui::Color::fromRGB(0x8E, 0x5C, 0xD9)),
                                         PanelPage::create("同城团友", ui::Color::fromRGB(0x25, 0x3B, 0x55))},
                                        2);
  screen_->view()->addSubview(underline->view());
  // The home tab's own switch, in the theme's images.
  auto images = WQSegment::create(Rect(60, 190, 200, 30), {"经销商", "团友"}, 1);
  screen_->view()->addSubview(images);
  images->setSelectIndex(1);
  // Lets time pass on the test clock before the capture; write by itself just runs until nothing
  // is left to do.
  env_.fastForwardBy(1);
  write(delegate, "widgets-segment-container.png");
  EXPECT_EQ(flat->segment()->lastSelectedIndex(), 1);
}

TEST_F(KitScreenshotTest, AWebPageWithItsTitleAndShareButton) {
  net::test::FakeProductServer server;
  server.setReply("/activity", net::test::ScriptedReply::text(
                                   200, "text/html; charset=utf-8",
                                   "<html><head><title>春季团购</title></head><body><h1>团购季</h1>"
                                   "<p>以上杭州报价仅供参考，请以当地实际成交价格为准</p></body></html>"));
  // The browser's request has to travel over HTTP to reach the local server. The setting is
  // process-wide and is undone by the fixture's destructor.
  ui::kit::setDefaultTransportForTesting(net::HttpTransport::create());
  auto delegate = launchWith(ui::NavigationController::create(screen_));
  auto browser =
      WQWebBrowser::create(base::Value::dictionary({{"weburl", server.url("/activity")}, {"needShare", true}}));
  screen_->navigationController()->pushViewController(browser, /*animated=*/false);
  // The page arrives over a connection, so the test waits for the load itself to end, up to the
  // limit of 20, and stops before the screenshot if it doesn't.
  ASSERT_TRUE(env_.runUntil([&] { return !browser->mainWeb()->isLoading(); }, 20));
  write(delegate, "widgets-web-page.png");
  // No title is passed in the parameters above; the expected one is the title element of the
  // served page.
  EXPECT_EQ(browser->title(), "春季团购");
}

}  // namespace
}  // namespace widgets::test
