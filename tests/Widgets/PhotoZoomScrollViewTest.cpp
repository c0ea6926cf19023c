/*
 * Covers two things: how the photo view picks its scale, centres the picture and reports files it
 * can't show, and how the image helpers turn picture content upright or by an angle. The photo
 * view tests fix the screen at 320 × 480 and use plain coloured PNG files written to the test's
 * home directory. The orientation tests need no app or screen; they paint small bitmaps with a
 * marked area and look at where it lands after the turn.
 */
#include "Widgets/PhotoZoomScrollView.hpp"

#include "Platform/ui/ImageContext.hpp"
#include "Platform/ui/Label.hpp"
#include "Platform/ui/Screen.hpp"
#include "Widgets/UIImage+fixOrientation.hpp"
#include "tests/Widgets/WidgetsFixture.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <string>

namespace widgets::test {
namespace {

class PhotoZoomScrollViewTest : public WidgetsTest {
 protected:
  // The screen is shared by the whole process, so the size set here is reset in the destructor to
  // keep it from reaching other tests.
  PhotoZoomScrollViewTest() { ui::Screen::mainScreen()->setSize({320, 480}); }
  ~PhotoZoomScrollViewTest() override { ui::Screen::resetForTesting(); }

  // Writes a single-coloured PNG into the test's home directory and returns its path in the form
  // createWithImgUrl takes.
  std::string photoFile(const std::string& name, double width, double height) {
    auto path = home_.dir() / name;
    ui::Image::withColor(ui::Color::orange(), {width, height})->writePngFile(path);
    return path.string();
  }

  // Looks for the failure label among the direct subviews. Once found, its centre and colour are
  // checked by EXPECT, so a misplaced label fails the test although the function still returns
  // true.
  static bool showsFailure(const PhotoZoomScrollView& view) {
    for (auto& sub : view.subviews()) {
      if (auto label = std::dynamic_pointer_cast<ui::Label>(sub); label && label->text() == "加载失败！") {
        EXPECT_EQ(label->center(), (ui::Point{view.bounds().width() / 2, view.bounds().height() / 2}));
        EXPECT_EQ(label->textColor(), ui::Color::white());
        return true;
      }
    }
    return false;
  }
};

TEST_F(PhotoZoomScrollViewTest, ALargePhotoOpensZoomedOutToShowAllOfIt) {
  // Both sides need the same reduction, 320 / 640 = 480 / 960 = 0.5. The picture then fills the
  // view exactly, which is why both offsets are 0.
  auto view = PhotoZoomScrollView::createWithImgUrl(ui::Rect(0, 0, 320, 480), photoFile("big.png", 640, 960));
  ASSERT_TRUE(view->myImageView());
  EXPECT_EQ(view->minimumScale(), 0.5);
  EXPECT_EQ(view->xOffset(), 0);
  EXPECT_EQ(view->yOffset(), 0);
  EXPECT_EQ(view->minimumZoomScale(), 0.5);
  EXPECT_EQ(view->maximumZoomScale(), 3);
  EXPECT_EQ(view->zoomScale(), 0.5);
  EXPECT_EQ(view->myImageView()->frame().size, (ui::Size{320, 480}));
  EXPECT_EQ(view->backgroundColor(), ui::Color::black());
  EXPECT_FALSE(view->showsVerticalScrollIndicator());
}

TEST_F(PhotoZoomScrollViewTest, ASmallPhotoStaysCentredWhileZoomingThenScrollsFreely) {
  // A photo smaller than the view is not enlarged: the scale stays 1 and the offsets are half the
  // free space, (320 − 100) / 2 = 110 and (480 − 100) / 2 = 190.
  auto view = PhotoZoomScrollView::createWithImgUrl(ui::Rect(0, 0, 320, 480), photoFile("small.png", 100, 100));
  EXPECT_EQ(view->minimumScale(), 1);
  EXPECT_EQ(view->xOffset(), 110);
  EXPECT_EQ(view->yOffset(), 190);
  EXPECT_EQ(view->zoomScale(), 1);
  EXPECT_EQ(view->myImageView()->frame(), ui::Rect(110, 190, 100, 100));

  view->pinchToZoomScale(2);  // 200 × 200: still smaller than the screen
  // The insets are given as top, left, bottom, right. Their size is half of what the picture has
  // grown, (200 − 100) / 2 = 50, negative at the top and left and positive at the bottom and
  // right.
  EXPECT_EQ(view->contentInset(), (ui::EdgeInsets{-50, -50, 50, 50}));
  view->pinchToZoomScale(5);  // limited to 3: 300 wide, 300 high
  EXPECT_EQ(view->zoomScale(), 3);
  EXPECT_EQ(view->contentInset(), (ui::EdgeInsets{-100, -100, 100, 100}));
  // Without a higher limit the next pinch would stop at 3 again, and the picture would not outgrow
  // the screen.
  view->setMaximumZoomScale(6);
  view->pinchToZoomScale(5);  // 500 × 500: larger than the screen both ways
  // Half the growth would be (500 − 100) / 2 = 200, but the insets go no further than the opening
  // offsets, 190 down and 110 across.
  EXPECT_EQ(view->contentInset(), (ui::EdgeInsets{-190, -110, 190, 110}));
}

TEST_F(PhotoZoomScrollViewTest, WebAddressesMissingAndEmptyFilesShowTheFailureText) {
  // Opening and closing the stream leaves a file of zero length, which exists but has nothing to
  // decode.
  std::ofstream(home_.dir() / "empty.png").close();
  for (const std::string& path : {std::string("http://example.com/a.png"), (home_.dir() / "none.png").string(),
                                  (home_.dir() / "empty.png").string()}) {
    SCOPED_TRACE(path);
    auto view = PhotoZoomScrollView::createWithImgUrl(ui::Rect(0, 0, 320, 480), path);
    EXPECT_FALSE(view->myImageView());
    EXPECT_TRUE(showsFailure(*view));
  }
  // Bytes that are no picture: an image view without image, not told apart.
  auto junk = home_.dir() / "junk.png";
  // The temporary stream closes at the end of this statement, so the bytes are on file before the
  // view reads them.
  std::ofstream(junk) << "not a picture";
  auto view = PhotoZoomScrollView::createWithImgUrl(ui::Rect(0, 0, 320, 480), junk.string());
  ASSERT_TRUE(view->myImageView());
  EXPECT_FALSE(view->myImageView()->image());
  EXPECT_FALSE(showsFailure(*view));
}

TEST_F(PhotoZoomScrollViewTest, AssetShowsItsFullScreenPicture) {
  auto picture = ui::Image::withColor(ui::Color::blue(), {160, 240});
  auto view = PhotoZoomScrollView::createWithAsset(ui::Rect(0, 0, 320, 480), picture);
  EXPECT_EQ(view->myImageView()->image(), picture);
  // At scale 1 the picture is centred as a small file is: (320 − 160) / 2 = 80 and (480 − 240) / 2
  // = 120.
  EXPECT_EQ(view->myImageView()->frame(), ui::Rect(80, 120, 160, 240));
}

TEST(FixOrientationTest, PortraitPhotoTurnsUprightWithWidthAndHeightSwapped) {
  // A 4 × 2 bitmap whose left column is red, stored as a portrait camera photo.
  ui::ImageContext context({4, 2}, false, 1);
  context.fillRect(ui::Rect(0, 0, 4, 2), ui::Color::green());
  context.fillRect(ui::Rect(0, 0, 1, 2), ui::Color::red());
  // This marks the bitmap as turned without moving its pixels; the reported size already swaps
  // from 4 × 2 to 2 × 4.
  auto stored = context.image()->withOrientation(ui::Image::Orientation::right);
  EXPECT_EQ(stored->size(), (ui::Size{2, 4}));

  auto upright = fixOrientation::fixOrientation(stored);
  ASSERT_TRUE(upright);
  EXPECT_NE(upright, stored);
  EXPECT_EQ(upright->imageOrientation(), ui::Image::Orientation::up);
  EXPECT_EQ(upright->pixelWidth(), 2);
  EXPECT_EQ(upright->pixelHeight(), 4);
  // Turned a quarter clockwise: the bitmap's left column is now the top row.
  auto near = [](const ui::Color& a, const ui::Color& b) {
    // Compares the three colour channels with a small tolerance and ignores alpha.
    return std::abs(a.r - b.r) < 0.05 && std::abs(a.g - b.g) < 0.05 && std::abs(a.b - b.b) < 0.05;
  };
  EXPECT_TRUE(near(upright->pixelAt(0, 0), ui::Color::red()));
  EXPECT_TRUE(near(upright->pixelAt(1, 0), ui::Color::red()));
  EXPECT_TRUE(near(upright->pixelAt(0, 3), ui::Color::green()));

  auto up = ui::Image::withColor(ui::Color::red(), {3, 3});
  // An upright image comes back as the same object, with no redrawn copy.
  EXPECT_EQ(fixOrientation::fixOrientation(up), up);
}

// One orientation with the size and the marked pixel's place expected after the turn. Width and
// height swap for the four left and right cases and stay 3 × 2 for the up and down ones.
struct OrientationCase {
  ui::Image::Orientation orientation;
  int width, height;  // upright
  int x, y;           // where the bitmap's top-left pixel ends up
};

TEST(FixOrientationTest, EveryOrientationStandsUpright) {
  // A 3 × 2 bitmap, green but for its top-left pixel.
  ui::ImageContext context({3, 2}, false, 1);
  context.fillRect(ui::Rect(0, 0, 3, 2), ui::Color::green());
  context.fillRect(ui::Rect(0, 0, 1, 1), ui::Color::red());
  auto bitmap = context.image();
  using O = ui::Image::Orientation;
  // For right, a clockwise quarter turn takes the top-left pixel to the top right of a 2 × 3
  // picture, (1, 0); left takes it to the bottom left, (0, 2). Among cases of equal size the pixel
  // lands in four different corners, so no two orientations can be confused.
  const OrientationCase cases[] = {
      {O::up, 3, 2, 0, 0},           {O::down, 3, 2, 2, 1},          {O::left, 2, 3, 0, 2},
      {O::right, 2, 3, 1, 0},        {O::upMirrored, 3, 2, 2, 0},    {O::downMirrored, 3, 2, 0, 1},
      {O::leftMirrored, 2, 3, 0, 0}, {O::rightMirrored, 2, 3, 1, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.orientation));
    auto upright = fixOrientation::fixOrientation(bitmap->withOrientation(c.orientation));
    // The size is asserted first, because the loops below read pixels up to the expected width and
    // height.
    ASSERT_EQ(upright->pixelWidth(), c.width);
    ASSERT_EQ(upright->pixelHeight(), c.height);
    for (int x = 0; x < c.width; ++x) {
      for (int y = 0; y < c.height; ++y) {
        // One pixel should be red and the rest green, so checking the whole picture also catches
        // stray or blended pixels.
        const bool red = x == c.x && y == c.y;
        EXPECT_NEAR(upright->pixelAt(x, y).r, red ? 1 : 0, 0.05) << x << "," << y;
        EXPECT_NEAR(upright->pixelAt(x, y).g, red ? 0 : 1, 0.05) << x << "," << y;
      }
    }
  }
}

TEST(FixOrientationTest, RotatedCanvasHoldsTheTurnedPicture) {
  auto image = ui::Image::withColor(ui::Color::red(), {100, 50});
  auto quarter = fixOrientation::imageRotatedByDegrees(image, 90);
  EXPECT_EQ(quarter->size(), (ui::Size{50, 100}));
  // Clockwise: the left half comes to the top.
  ui::ImageContext halves({100, 50}, false, 1);
  halves.fillRect(ui::Rect(0, 0, 50, 50), ui::Color::red());
  halves.fillRect(ui::Rect(50, 0, 50, 50), ui::Color::green());
  auto turned = fixOrientation::imageRotatedByDegrees(halves.image(), 90);
  // The samples lie well inside the halves of the 50 × 100 result, whose colours meet at y = 50.
  EXPECT_NEAR(turned->pixelAt(25, 10).r, 1, 0.05);
  EXPECT_NEAR(turned->pixelAt(25, 90).g, 1, 0.05);
  auto eighth = fixOrientation::imageRotatedByDegrees(image, 45);
  // At 45 degrees both sides of the enclosing canvas are (100 + 50) × 0.7071, about 106.07; the
  // tolerance of 1 leaves room for rounding to whole pixels.
  EXPECT_NEAR(eighth->size().width, 106.07, 1);
  EXPECT_NEAR(eighth->size().height, 106.07, 1);
}

}  // namespace
}  // namespace widgets::test
