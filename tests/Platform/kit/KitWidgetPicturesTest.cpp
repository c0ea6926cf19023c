/*
 * Draws kit widgets in a real window and saves each scene as a PNG for a person to look at; the
 * tests assert little beyond the file being written. Each test builds its scene on the fixture's
 * root screen, brings it to the state worth seeing, such as a finished fade or a pulled list, and
 * ends in write(), which lets pending work finish before it renders the whole window. Photos come
 * from scenery(), so no image files are needed.
 */
#include "Platform/base/TaskEnvironment.hpp"
#include "Platform/kit/ChatInputTextView.hpp"
#include "Platform/kit/ElasticRefreshView.hpp"
#include "Platform/kit/PhotoBrowser.hpp"
#include "Platform/kit/PhotoViewer.hpp"
#include "Platform/ui/ImageContext.hpp"
#include "Platform/ui/NavigationController.hpp"
#include "Platform/ui/Renderer.hpp"
#include "Platform/ui/ScrollView.hpp"
#include "tests/Platform/kit/KitTestSupport.hpp"
#include "tests/support/Pictures.hpp"

#include <gtest/gtest.h>

#include <iostream>
#include <memory>
#include <string>

namespace ui {
namespace {

// A landscape-ish picture with a horizon and a sun, so placement shows.
ImagePtr scenery(double width, double height) {
  ImageContext context({width, height}, true, 1);
  context.fillRect(Rect(0, 0, width, height), Color::fromRGB(0x3A, 0x7B, 0xC8));
  context.fillRect(Rect(0, height * 0.65, width, height * 0.35), Color::fromRGB(0x4C, 0xA0, 0x3C));
  // A square with a corner radius of half its side comes out as a circle: at 400 by 300 it is 64
  // by 64 at (280, 36) with radius 32.
  context.fillRoundedRect(Rect(width * 0.7, height * 0.12, width * 0.16, width * 0.16), width * 0.08, Color::yellow());
  return context.image();
}

class KitWidgetPicturesTest : public testing::Test {
 protected:
  // Call this last in a test. A failed ASSERT returns from this function only, so the path isn't
  // printed for a picture that was not written, but the calling test would carry on.
  void write(const std::string& name) {
    env_.runUntilIdle();
    auto path = test::picturePath(name);
    ASSERT_TRUE(Renderer::writePng(*ui_.window, path));
    std::cout << "picture: " << path.string() << "\n";
  }

  base::test::TaskEnvironment env_;
  test::WindowFixture ui_;
};

TEST_F(KitWidgetPicturesTest, PhotoViewerWithDelete) {
  auto thumb = ImageView::create(Rect(19, 100, 65, 65));
  thumb->setImage(scenery(400, 300));
  ui_.root->view()->addSubview(thumb);
  auto viewer = PhotoViewer::create();
  viewer->setPhotos({{"", thumb}, {"", thumb}});
  viewer->setDeleteEnabled(true);
  viewer->show();
  // Runs the clock through the whole fade-in; a picture taken sooner would catch the viewer half
  // transparent.
  env_.fastForwardBy(PhotoViewer::kFadeSeconds);
  write("kit_photo_viewer.png");
}

TEST_F(KitWidgetPicturesTest, PhotoBrowserPresented) {
  class OnePhoto : public PhotoBrowserDataSource {
   public:
    // Three pages, all showing the same scenery drawn afresh at each request, so the index needs
    // no check.
    long numberOfPhotosInPhotoBrowser(PhotoBrowser&) override { return 3; }
    std::optional<BrowserPhoto> photoAtIndex(PhotoBrowser&, long) override {
      return BrowserPhoto::photoWithImage(scenery(600, 400));
    }
  };
  auto source = std::make_shared<OnePhoto>();
  auto browser = PhotoBrowser::create(source);
  browser->setDisplayNavArrows(true);
  ui_.root->presentViewController(NavigationController::create(browser), /*animated=*/false);
  env_.runUntilIdle();
  write("kit_photo_browser.png");
}

TEST_F(KitWidgetPicturesTest, ElasticRefreshPulledAndChatInput) {
  auto list = ScrollView::create(Rect(0, 64, 320, 300));
  list->setBackgroundColor(Color::fromRGB(248, 248, 248));
  list->setContentSize({320, 600});
  auto row = View::create(Rect(0, 0, 320, 44));
  row->setBackgroundColor(Color::white());
  list->addSubview(row);
  auto refresh = ElasticRefreshView::create();
  refresh->setBackgroundColor(Color::white());
  list->addSubview(refresh);
  ui_.root->view()->addSubview(list);
  ASSERT_TRUE(list->beginDragging());
  // A negative offset pulls the content down below the list's top edge, which opens the gap the
  // refresh view is drawn in.
  list->dragToContentOffset({0, -60});
  // The test gives the list no delegate, so it passes the scroll event on by hand, after the drag
  // so that the refresh view reads the pulled offset.
  refresh->scrollViewDidScroll(*list);

  auto empty = ChatInputTextView::create(Rect(50, 420, 172, 36));
  empty->setPlaceholder("输入新消息");
  empty->setFont(Font::system(15));
  empty->layer().setBorderWidth(0.65);
  empty->layer().setBorderColor(Color::fromWhite(0.8));
  empty->layer().setCornerRadius(6);
  ui_.root->view()->addSubview(empty);
  auto typed = ChatInputTextView::create(Rect(50, 470, 172, 60));
  typed->setFont(Font::system(15));
  // Fifteen full-width characters at 15 points need about 225 points, more than the 172 of the
  // box, so this also shows how the text wraps.
  typed->setText("周末一起去自驾游吧，路线我来定");
  typed->layer().setBorderWidth(0.65);
  typed->layer().setBorderColor(Color::fromWhite(0.8));
  typed->layer().setCornerRadius(6);
  ui_.root->view()->addSubview(typed);
  write("kit_refresh_and_input.png");
}

}  // namespace
}  // namespace ui
