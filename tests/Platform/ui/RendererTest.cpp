/*
 * Renders small view trees to an image and compares chosen pixels with the colours expected there.
 * The fixture holds a 100 by 80 point root; a test adds views, calls the render helper, then
 * samples the stored image in point coordinates. Rendering must come before sampling, and again
 * after a view changes, because the helpers read the last image and not the live tree. Flat shapes
 * are checked by exact points, while text and controls are checked by whether, or how many, pixels
 * of a region match. A last test writes a PNG file and reads it back.
 */
#include "Platform/ui/Renderer.hpp"

#include "Platform/base/TaskEnvironment.hpp"
#include "Platform/ui/ActivityIndicator.hpp"
#include "Platform/ui/Button.hpp"
#include "Platform/ui/GraphicsContext.hpp"
#include "Platform/ui/ImageContext.hpp"
#include "Platform/ui/ImageView.hpp"
#include "Platform/ui/Keyboard.hpp"
#include "Platform/ui/Label.hpp"
#include "Platform/ui/TextField.hpp"
#include "Platform/ui/TextLayout.hpp"
#include "tests/Platform/ui/ImageTestSupport.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace ui {
namespace {

using test::colorNear;

class RendererTest : public testing::Test {
 protected:
  base::test::TaskEnvironment env_;
  std::shared_ptr<View> root_ = View::create(Rect(0, 0, 100, 80));
  ImagePtr image_;

  RendererTest() { Keyboard::resetForTesting(); }

  // Appends the view to the root, so one added later is drawn over those added earlier unless a
  // test reorders them.
  std::shared_ptr<View> add(const Rect& frame, const Color& color) {
    auto view = View::create(frame);
    view->setBackgroundColor(color);
    root_->addSubview(view);
    return view;
  }
  // At scale 2 the 100 by 80 point root becomes 200 by 160 pixels, hence the factor 2 in the
  // samplers below.
  void render() { image_ = Renderer::render(*root_, 2); }
  // The pixel in the middle of the point (x, y) at scale 2.
  Color at(double x, double y) const {
    // Quarter-point coordinates pick out the pixels on either side of an edge: for an edge at 10,
    // 9.75 gives pixel 19, the last one outside, and 10.25 gives pixel 20, the first one inside.
    return image_->pixelAt(static_cast<int>(std::floor(x * 2)), static_cast<int>(std::floor(y * 2)));
  }
  // Whether any pixel of the rect (points) is darker than half grey.
  bool anyDark(const Rect& r) const {
    // The far edges are excluded, so rects that touch share no pixels. A rect must lie within the
    // image, since its corners go to pixelAt unclipped.
    for (int y = static_cast<int>(r.minY() * 2); y < static_cast<int>(r.maxY() * 2); ++y) {
      for (int x = static_cast<int>(r.minX() * 2); x < static_cast<int>(r.maxX() * 2); ++x) {
        Color c = image_->pixelAt(x, y);
        // The sum of three channels is compared with half of 3. Pure red or blue sums to 1 and
        // counts as dark too, so this suits black text on white and not coloured content.
        if (c.r + c.g + c.b < 1.5) { return true; }
      }
    }
    return false;
  }
};

TEST_F(RendererTest, ColouredViewsLandAtTheirPixels) {
  add(Rect(10, 10, 30, 20), Color::red());
  add(Rect(50, 10, 20, 20), Color::blue())->setAlpha(0.5);
  add(Rect(0, 60, 20, 20), Color::green())->setHidden(true);
  // Scaling works about the centre, (80, 60), so the 10 point square grows by 5 points on each
  // side.
  auto scaled = add(Rect(75, 55, 10, 10), Color::black());
  scaled->setTransform(AffineTransform::makeScale(2, 2));  // covers 70..90 × 50..70
  auto broken = add(Rect(0, 0, 10, 10), Color::green());
  broken->setCenter({NAN, 5});
  root_->sendSubviewToBack(broken);  // drawn first: skipped, not fatal to the rest
  render();
  ASSERT_NE(image_, nullptr);
  EXPECT_EQ(image_->pixelWidth(), 200);
  EXPECT_TRUE(colorNear(at(10.25, 10.25), Color::red()));
  EXPECT_TRUE(colorNear(at(39.75, 29.75), Color::red()));
  EXPECT_TRUE(colorNear(at(40.25, 20), Color::white()));
  EXPECT_TRUE(colorNear(at(9.75, 20), Color::white()));
  EXPECT_TRUE(colorNear(at(60, 20), Color::fromRGBA(0.5, 0.5, 1)));  // half blue over white
  EXPECT_TRUE(colorNear(at(5, 70), Color::white()));
  EXPECT_TRUE(colorNear(at(71, 51), Color::black()));
  EXPECT_TRUE(colorNear(at(89, 69), Color::black()));
  EXPECT_TRUE(colorNear(at(69, 60), Color::white()));
  // The broken view's own size would have put green here; white shows that it was left out.
  EXPECT_TRUE(colorNear(at(5, 5), Color::white()));
}

TEST_F(RendererTest, CornerRadiusClipsAndBorderIsDrawnOnTop) {
  auto card = add(Rect(10, 10, 60, 60), Color::blue());
  card->layer().setCornerRadius(20);
  card->layer().setBorderWidth(4);
  card->layer().setBorderColor(Color::green());
  // In root coordinates this spans 0..80 across and 20..60 down, while the card spans 10..70 both
  // ways. It therefore crosses the card's left and right borders but stays clear of the top and
  // bottom ones.
  auto inside = View::create(Rect(-10, 10, 80, 40));  // sticks out on both sides
  inside->setBackgroundColor(Color::red());
  card->addSubview(inside);

  render();
  EXPECT_TRUE(colorNear(at(75, 40), Color::red()));    // no clipping: it shows outside
  // The corner's arc is centred at (30, 30) with radius 20, and (11, 11) is about 27 points away
  // from it.
  EXPECT_TRUE(colorNear(at(11, 11), Color::white()));  // the rounded corner is not filled
  EXPECT_TRUE(colorNear(at(40, 12), Color::green()));  // the border is over the content
  EXPECT_TRUE(colorNear(at(40, 40), Color::red()));
  // The border ends at y 14 and the red subview starts at y 20, so the card's own background shows
  // between them.
  EXPECT_TRUE(colorNear(at(40, 17), Color::blue()));

  card->setClipsToBounds(true);
  render();
  EXPECT_TRUE(colorNear(at(75, 40), Color::white()));
  EXPECT_TRUE(colorNear(at(40, 40), Color::red()));
  // The red subview crosses this spot too, since x 12 lies within the left border's 10..14. Green
  // here shows that the border is drawn after the subviews.
  EXPECT_TRUE(colorNear(at(12, 40), Color::green()));
}

TEST_F(RendererTest, CjkLabelLandsWhereItWasMeasured) {
  auto label = Label::create(Rect(20, 30, 75, 40));
  label->setText("中文标签");
  label->setFont(Font::system(16));
  root_->addSubview(label);
  render();
  Size size = TextLayout::singleLineSize("中文标签", Font::system(16));
  // The regions below assume that the whole text fits on one line of the label, so a wider
  // measurement stops the test here.
  ASSERT_LT(size.width, 75);
  Rect text(20, 30 + (40 - size.height) / 2, size.width, size.height);  // centred vertically
  EXPECT_TRUE(anyDark(text));
  EXPECT_TRUE(anyDark(Rect(text.minX(), text.minY(), size.width / 4, size.height)));  // the first glyph
  EXPECT_TRUE(anyDark(Rect(text.maxX() - size.width / 4, text.minY(), size.width / 4, size.height)));  // the last
  // Three bands above, below and to the right of the measured box must stay free of dark pixels.
  // They start half a point away from it, which is one pixel at scale 2.
  EXPECT_FALSE(anyDark(Rect(0, 0, 100, text.minY() - 0.5)));
  EXPECT_FALSE(anyDark(Rect(0, text.maxY() + 0.5, 100, 80 - text.maxY() - 0.5)));
  EXPECT_FALSE(anyDark(Rect(text.maxX() + 0.5, 0, 100 - text.maxX() - 0.5, 80)));

  label->setTextAlignment(TextAlignment::right);
  render();
  // The label's right edge is at 20 + 75 = 95, so right-aligned text starts at 95 minus its width
  // and everything left of that is empty.
  EXPECT_FALSE(anyDark(Rect(0, 0, 95 - size.width - 0.5, 80)));
  EXPECT_TRUE(anyDark(Rect(95 - size.width / 4, text.minY(), size.width / 4, size.height)));
}

TEST_F(RendererTest, ImagesStretchByTheirCapInsets) {
  // The four insets of 10 fix the outer cells of the grid; the checks below read gridColor as
  // column, then row.
  auto grid = test::gridImage(10, 1)->resizable({10, 10, 10, 10}, Image::ResizingMode::stretch);
  auto imageView = ImageView::create(Rect(5, 10, 90, 60));
  imageView->setImage(grid);
  root_->addSubview(imageView);
  render();
  EXPECT_TRUE(colorNear(at(10, 15), test::gridColor(0, 0)));  // corners keep their size
  // The view starts at (5, 10), so the fixed corner covers 5..15 by 10..20 and this point is just
  // inside its far end.
  EXPECT_TRUE(colorNear(at(14.5, 19.5), test::gridColor(0, 0)));
  EXPECT_TRUE(colorNear(at(90, 65), test::gridColor(2, 2)));
  EXPECT_TRUE(colorNear(at(50, 40), test::gridColor(1, 1)));  // the middle stretches
  // Only a point past the 10 point cap, and already in the stretched middle column.
  EXPECT_TRUE(colorNear(at(16, 40), test::gridColor(1, 1)));
  EXPECT_TRUE(colorNear(at(50, 15), test::gridColor(1, 0)));  // edges stretch one way

  imageView->setImage(test::gridImage(10, 1));  // plain: centred by the content mode
  imageView->setContentMode(ContentMode::center);
  render();
  EXPECT_TRUE(colorNear(at(50, 40), test::gridColor(1, 1)));
  // The image now keeps its 30 points and sits centred on (50, 40), so it covers 35..65 by 25..55.
  // This point is just inside its first cell, and x 30 in the next check is outside the image.
  EXPECT_TRUE(colorNear(at(36, 26), test::gridColor(0, 0)));
  EXPECT_TRUE(colorNear(at(30, 40), Color::white()));
}

TEST_F(RendererTest, ControlsDrawTheirContent) {
  auto field = TextField::create(Rect(5, 5, 90, 20));
  field->setPlaceholder("请输入");
  field->setFont(Font::system(14));
  root_->addSubview(field);
  auto button = Button::create(Rect(5, 30, 90, 20));
  button->setTitle("确定");
  button->setTitleColor(Color::red());
  root_->addSubview(button);
  auto spinner = ActivityIndicator::create(ActivityIndicatorStyle::gray);
  spinner->setCenter({50, 65});
  root_->addSubview(spinner);

  render();
  // Counts the pixels of a rect that satisfy a predicate, with the same point-to-pixel steps and
  // excluded far edges as anyDark. The thresholds of 20 ask for a visible amount of drawing and
  // not for an exact shape.
  auto count = [&](const Rect& r, auto&& match) {
    int n = 0;
    for (int y = static_cast<int>(r.minY() * 2); y < static_cast<int>(r.maxY() * 2); ++y) {
      for (int x = static_cast<int>(r.minX() * 2); x < static_cast<int>(r.maxX() * 2); ++x) {
        if (match(image_->pixelAt(x, y))) { ++n; }
      }
    }
    return n;
  };
  // Red and blue have to be close to each other, which leaves out the coloured title. Dark pixels
  // pass as well, so the anyDark check below is what shows that the placeholder is pale.
  auto greyish = [](const Color& c) { return c.r < 0.9 && std::abs(c.r - c.b) < 0.1; };
  auto reddish = [](const Color& c) { return c.r > 0.8 && c.g < 0.6 && c.b < 0.6; };
  auto notWhite = [](const Color& c) { return c.r + c.g + c.b < 2.9; };
  EXPECT_GT(count(Rect(5, 5, 90, 20), greyish), 20);  // the placeholder
  EXPECT_FALSE(anyDark(Rect(5, 5, 90, 20)));
  EXPECT_GT(count(Rect(5, 30, 90, 20), reddish), 20);   // the title
  EXPECT_EQ(count(Rect(40, 55, 20, 20), notWhite), 0);  // a stopped spinner is hidden

  // Typed text takes the place of the placeholder, so the region that had no dark pixel before
  // must have some now.
  field->setText("13800138000");
  spinner->startAnimating();
  render();
  EXPECT_TRUE(anyDark(Rect(5, 5, 90, 20)));
  EXPECT_GT(count(Rect(40, 55, 20, 20), notWhite), 20);
}

// Draws a filled circle through the current context, as a screen's custom view does.
class Dot : public View {
 public:
  static std::shared_ptr<Dot> create(const Rect& frame) { return std::shared_ptr<Dot>(new Dot(frame)); }
  void draw(const Rect& rect) override {
    // Relies on a drawing context being current for the length of the call, so draw is not meant
    // to be called directly by a test.
    ImageContext* context = currentContext();
    context->setFillColor(Color::blue());
    context->addEllipseInRect(rect);
    context->fillPath();
    ++draws;
  }
  // Tells a fresh drawing pass apart from the reuse of contents that were drawn earlier.
  int draws = 0;

 private:
  using View::View;
};

TEST_F(RendererTest, DrawnContentsAndShadowsAreComposited) {
  auto dot = Dot::create(Rect(10, 10, 40, 40));
  root_->addSubview(dot);
  // The box covers 60..80 by 10..30. An offset of 5 each way puts its shadow at 65..85 by 15..35,
  // and radius 0 keeps the shadow's edges sharp.
  auto boxed = add(Rect(60, 10, 20, 20), Color::red());
  boxed->layer().setShadowOpacity(1);
  boxed->layer().setShadowOffset({5, 5});
  boxed->layer().setShadowRadius(0);
  render();
  render();
  EXPECT_EQ(dot->draws, 1);  // drawn once, composited each time
  EXPECT_TRUE(colorNear(at(30, 30), Color::blue()));
  EXPECT_TRUE(colorNear(at(11, 11), Color::white()));  // outside the circle
  EXPECT_TRUE(colorNear(at(70, 20), Color::red()));
  EXPECT_TRUE(colorNear(at(83, 33), Color::black()));  // the shadow, down and to the right
  // Below the box but left of x 65, where the shadow begins.
  EXPECT_TRUE(colorNear(at(62, 33), Color::white()));
}

TEST_F(RendererTest, WritesAPngThatReadsBack) {
  add(Rect(0, 0, 50, 80), Color::red());
  auto path = std::filesystem::path(testing::TempDir()) / "renderer-test.png";
  // Scale 1 gives one pixel per point, so the file is 100 pixels wide and its red half ends at
  // pixel 50.
  ASSERT_TRUE(Renderer::writePng(*root_, path, 1));
  auto read = Image::fromFile(path, 1);
  ASSERT_TRUE(read.ok());
  EXPECT_EQ(read.value()->pixelWidth(), 100);
  EXPECT_TRUE(colorNear(read.value()->pixelAt(10, 10), Color::red()));
  EXPECT_TRUE(colorNear(read.value()->pixelAt(90, 10), Color::white()));
  std::filesystem::remove(path);
  // A path in a directory that does not exist gives false, the result a caller has to check.
  EXPECT_FALSE(Renderer::writePng(*root_, "/nonexistent-dir/x.png", 1));
}

}  // namespace
}  // namespace ui
