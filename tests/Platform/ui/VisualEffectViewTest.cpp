#include "Platform/ui/VisualEffectView.hpp"

#include "Platform/base/TaskEnvironment.hpp"
#include "Platform/ui/Renderer.hpp"

#include <gtest/gtest.h>

#include <memory>

namespace ui {
namespace {

// Black on the left half, white on the right, 100 × 40 points.
class VisualEffectViewTest : public testing::Test {
 protected:
  VisualEffectViewTest() {
    auto left = View::create(Rect(0, 0, 50, 40));
    left->setBackgroundColor(Color::black());
    auto right = View::create(Rect(50, 0, 50, 40));
    right->setBackgroundColor(Color::white());
    root_->addSubview(left);
    root_->addSubview(right);
  }
  // The grey level (0 to 1) at the middle of point (x, y) at scale 2.
  double grey(const ImagePtr& image, double x, double y) const {
    return image->pixelAt(static_cast<int>(x * 2), static_cast<int>(y * 2)).r;
  }

  base::test::TaskEnvironment env_;
  std::shared_ptr<View> root_ = View::create(Rect(0, 0, 100, 40));
};

TEST_F(VisualEffectViewTest, BlursWhatLiesBeneathAcrossAnEdge) {
  auto blur = VisualEffectView::create(BlurEffectStyle::light, Rect(20, 0, 60, 40));
  root_->addSubview(blur);
  const ImagePtr image = Renderer::render(*root_);
  // Far from the edge the colours stay (the white wash lifts the black a little);
  // at the edge they mix, and the mix falls off smoothly on either side.
  EXPECT_NEAR(grey(image, 22, 20), 0.3, 0.08);
  EXPECT_NEAR(grey(image, 78, 20), 1.0, 0.02);
  const double atEdge = grey(image, 50, 20);
  EXPECT_GT(atEdge, 0.45);
  EXPECT_LT(atEdge, 0.85);
  EXPECT_LT(grey(image, 45, 20), atEdge);
  EXPECT_GT(grey(image, 55, 20), atEdge);
  // Outside the blur view nothing changes.
  EXPECT_NEAR(grey(image, 10, 20), 0.0, 0.01);
  EXPECT_NEAR(grey(image, 90, 20), 1.0, 0.01);
}

TEST_F(VisualEffectViewTest, SeesThroughItsOwnAlphaAndDrawsItsSubviewsOnTop) {
  auto blur = VisualEffectView::create(BlurEffectStyle::light, Rect(20, 0, 60, 40));
  blur->setAlpha(0.8);  // drawn in a group of its own: the backdrop must still be found
  auto mark = View::create(Rect(25, 5, 10, 10));
  mark->setBackgroundColor(Color::fromRGB(255, 0, 0));
  blur->addSubview(mark);
  root_->addSubview(blur);
  const ImagePtr image = Renderer::render(*root_);
  const double atEdge = grey(image, 50, 20);
  EXPECT_GT(atEdge, 0.3);
  EXPECT_LT(atEdge, 0.85);
  const Color red = image->pixelAt(2 * 50, 2 * 10);
  EXPECT_GT(red.r, 0.75);
  EXPECT_LT(red.g, 0.25);
}

TEST_F(VisualEffectViewTest, TheDarkStyleWashesDarkerThanTheLightOne) {
  auto light = VisualEffectView::create(BlurEffectStyle::light, Rect(60, 0, 40, 40));
  root_->addSubview(light);
  const double underLight = grey(Renderer::render(*root_), 80, 20);
  light->removeFromSuperview();
  root_->addSubview(VisualEffectView::create(BlurEffectStyle::dark, Rect(60, 0, 40, 40)));
  EXPECT_LT(grey(Renderer::render(*root_), 80, 20), underLight - 0.3);
}

}  // namespace
}  // namespace ui
