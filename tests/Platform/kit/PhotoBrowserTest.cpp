/*
 * Drives a paged photo browser inside a navigation controller, the way a chat would open it. The
 * fixture fills a data source with one usable picture and one bad address, sets the options and
 * wraps the browser; a test may still change the list before it calls present(), which slides the
 * browser in and waits for the transition to end. From there the tests page, zoom, reload, wait
 * for the controls to hide, or save a photo, and read the result from the browser, its pages and
 * the navigation bar.
 */
#include "Platform/kit/PhotoBrowser.hpp"

#include "Platform/base/TaskEnvironment.hpp"
#include "Platform/kit/ZoomingPhotoPage.hpp"
#include "Platform/ui/Button.hpp"
#include "Platform/ui/ImagePicker.hpp"
#include "Platform/ui/NavigationController.hpp"
#include "tests/Platform/base/TempHome.hpp"
#include "tests/Platform/kit/KitTestSupport.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <vector>

namespace ui {
namespace {

class PhotoList : public PhotoBrowserDataSource {
 public:
  long numberOfPhotosInPhotoBrowser(PhotoBrowser&) override { return static_cast<long>(photos.size()); }
  std::optional<BrowserPhoto> photoAtIndex(PhotoBrowser&, long index) override {
    // An index outside the list gives no photo instead of reading past the end of the vector.
    if (index < 0 || index >= static_cast<long>(photos.size())) { return std::nullopt; }
    return photos[static_cast<size_t>(index)];
  }
  // Public so that tests can swap the photos; a browser already on screen takes up the change only
  // at reloadData().
  std::vector<BrowserPhoto> photos;
};

class PhotoBrowserTest : public testing::Test {
 protected:
  PhotoBrowserTest() {
    list_->photos = {BrowserPhoto::photoWithImage(Image::withColor(Color::red(), {640, 480})),
                     BrowserPhoto::photoWithURL("not an address")};
    browser_ = PhotoBrowser::create(list_);
    // The chat's options.
    browser_->setDisplayActionButton(true);
    browser_->setDisplayNavArrows(true);
    browser_->setDisplaySelectionButtons(false);
    browser_->setAlwaysShowControls(false);
    browser_->setWantsFullScreenLayout(true);
    browser_->setZoomPhotosToFill(true);
    browser_->setEnableGrid(false);
    browser_->setStartOnGrid(false);
    browser_->setCurrentPhotoIndex(0);
    navigation_ = NavigationController::create(browser_);
  }

  // Runs the clock through the whole animated transition, so that tests meet the browser in its
  // final place.
  void present() {
    ui_.root->presentViewController(navigation_, /*animated=*/true);
    env_.fastForwardBy(ViewController::kTransitionDuration);
  }

  base::test::TaskEnvironment env_;
  base::test::TempHome home_;
  test::WindowFixture ui_;
  std::shared_ptr<PhotoList> list_ = std::make_shared<PhotoList>();
  std::shared_ptr<PhotoBrowser> browser_;
  std::shared_ptr<NavigationController> navigation_;
};

TEST_F(PhotoBrowserTest, PresentedItShowsTheDataSourcesPhotosAndDoneDismisses) {
  present();
  ASSERT_EQ(browser_->numberOfPhotos(), 2);
  ASSERT_EQ(browser_->pages().size(), 2u);
  // Compares the image pointers: the page shows the very picture the source gave, not a copy.
  EXPECT_EQ(browser_->pages()[0]->image(), list_->photos[0].image);
  EXPECT_TRUE(browser_->pages()[0]->zoomsToFill());
  EXPECT_FALSE(browser_->pages()[1]->image());  // an unusable address loads nothing
  EXPECT_EQ(browser_->title(), "1 / 2");
  // On the first photo there is nothing to go back to, and on the last, checked below, nothing
  // further on.
  EXPECT_FALSE(browser_->previousButton()->isEnabled());

  ASSERT_TRUE(ui_.driver->ui().tap(browser_->nextButton()));
  EXPECT_EQ(browser_->currentIndex(), 1);
  EXPECT_EQ(browser_->title(), "2 / 2");
  EXPECT_FALSE(browser_->nextButton()->isEnabled());

  ASSERT_TRUE(ui_.driver->tapBarButton("完成"));
  // The dismissal is animated too; the presented controller is checked only once that time has
  // passed.
  env_.fastForwardBy(ViewController::kTransitionDuration);
  EXPECT_FALSE(ui_.root->presentedViewController());
}

TEST_F(PhotoBrowserTest, OnlyPicturesShapedLikeTheScreenOpenFillingIt) {
  // Replaces the fixture's list before present(), so no reload is needed.
  list_->photos = {BrowserPhoto::photoWithImage(Image::withColor(Color::red(), {640, 1000})),
                   BrowserPhoto::photoWithImage(Image::withColor(Color::red(), {640, 480}))};
  present();
  auto& tall = *browser_->pages()[0];
  // The scales below follow from the page's size. On a 320 by 568 screen the tall picture fits at
  // 0.5 and fills at 0.568, where it is 363.52 wide, so it opens scrolled by 21.76 to hide equal
  // strips left and right. The wide one also fits at 0.5, but filling would take about 1.18 and
  // cut off more than half of it.
  const Size screen = tall.bounds().size;
  EXPECT_EQ(tall.minimumZoomScale(), screen.width / 640);  // zooming out shows it all
  EXPECT_EQ(tall.zoomScale(), screen.height / 1000);       // opens filling, its sides cut a little
  EXPECT_NEAR(tall.contentOffset().x, (tall.contentSize().width - screen.width) / 2, 0.01);
  auto& wide = *browser_->pages()[1];
  EXPECT_EQ(wide.zoomScale(), screen.width / 640);  // fitted: far from the screen's shape
  EXPECT_EQ(wide.zoomScale(), wide.minimumZoomScale());
}

TEST_F(PhotoBrowserTest, ReloadReadsTheDataSourceAgain) {
  present();
  list_->photos = {BrowserPhoto::photoWithImage(Image::withColor(Color::blue(), {10, 10}))};
  browser_->reloadData();
  ASSERT_EQ(browser_->pages().size(), 1u);
  EXPECT_EQ(browser_->pages()[0]->image(), list_->photos[0].image);
  // A single photo gets no "1 / 1" title.
  EXPECT_EQ(browser_->title(), "");
}

TEST_F(PhotoBrowserTest, ControlsHideAfterFiveSecondsAndATapBringsThemBack) {
  present();
  EXPECT_FALSE(browser_->areControlsHidden());
  browser_->setControlsHidden(false);  // shown again now: the 5 s count from here
  // Stops a hundredth of a second short of the limit, where the controls must still be up; the
  // next step reaches it exactly.
  env_.fastForwardBy(PhotoBrowser::kControlsHideSeconds - 0.01);
  EXPECT_FALSE(browser_->toolbar()->isHidden());
  env_.fastForwardBy(0.01);
  EXPECT_TRUE(browser_->areControlsHidden());
  EXPECT_TRUE(browser_->toolbar()->isHidden());
  // The navigation bar belongs to the surrounding controller, yet it hides and returns together
  // with the toolbar.
  EXPECT_TRUE(navigation_->isNavigationBarHidden());
  ASSERT_TRUE(ui_.driver->ui().tap(browser_->pages()[0]));
  EXPECT_FALSE(browser_->areControlsHidden());
  EXPECT_FALSE(navigation_->isNavigationBarHidden());

  // This setting outranks a direct request: setControlsHidden(true) then has no effect.
  browser_->setAlwaysShowControls(true);
  browser_->setControlsHidden(true);
  EXPECT_FALSE(browser_->areControlsHidden());
}

TEST_F(PhotoBrowserTest, TheActionMenuSavesTheShownPhotoToTheAlbum) {
  present();
  ASSERT_TRUE(ui_.driver->ui().tap(browser_->actionButton()));
  ASSERT_TRUE(ui_.driver->pressAlertButton(PhotoBrowser::kSaveTitle));
  auto album = ImagePicker::albumFolder();
  // Counts the files in the album. The error_code form does not throw when the folder can't be
  // opened, for instance because nothing has created it yet; that counts as 0 and the wait below
  // goes on. A default-made iterator marks the end.
  auto saved = [&] {
    std::error_code error;
    auto it = std::filesystem::directory_iterator(album, error);
    return error ? 0 : std::distance(it, std::filesystem::directory_iterator());
  };
  // The picture is encoded and written off the main thread.
  EXPECT_TRUE(env_.runUntil([&] { return saved() == 1; }, /*realTimeout=*/10));
}

}  // namespace
}  // namespace ui
