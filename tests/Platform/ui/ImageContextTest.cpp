/*
 * Draws small shapes into bitmap contexts and reads single pixels back to check scale, blending,
 * clipping, saved state, transforms and shadows. Drawing calls take points, while pixelAt takes
 * pixels, so at scale 2 the coordinates in the checks are twice those in the drawing. Sample
 * pixels sit just inside and just outside an expected edge, or far enough from a curve that
 * smoothing cannot affect them.
 */
#include "Platform/ui/ImageContext.hpp"

#include "tests/Platform/ui/ImageTestSupport.hpp"

#include <gtest/gtest.h>

#include <numbers>

namespace ui {
namespace {

using test::colorNear;

TEST(ImageContextTest, DrawsInPointsAtTheContextScale) {
  ImageContext context({40, 30}, false, 2);
  EXPECT_TRUE(context.image()->pixelAt(0, 0).isClear());
  // At scale 2 the rectangle covers pixels 20 to 59 across and 20 to 29 down. The checks below sit
  // on both sides of those limits.
  context.fillRect({10, 10, 20, 5}, Color::red());
  ImagePtr image = context.image();
  EXPECT_EQ(image->scale(), 2);
  EXPECT_EQ(image->size(), (Size{40, 30}));
  EXPECT_EQ(image->pixelWidth(), 80);
  EXPECT_EQ(image->pixelAt(20, 20), Color::red());
  EXPECT_EQ(image->pixelAt(59, 29), Color::red());
  EXPECT_TRUE(image->pixelAt(19, 20).isClear());
  EXPECT_TRUE(image->pixelAt(60, 20).isClear());
  EXPECT_TRUE(image->pixelAt(20, 30).isClear());

  // The image is a snapshot: drawing on does not change it.
  context.fillRect({0, 0, 40, 30}, Color::blue());
  EXPECT_EQ(image->pixelAt(0, 0), Color::clear());
  EXPECT_EQ(context.image()->pixelAt(0, 0), Color::blue());
}

TEST(ImageContextTest, OpaqueContextsStartBlackAndTinySizesStillWork) {
  ImageContext opaque({2, 2}, true, 1);
  EXPECT_EQ(opaque.image()->pixelAt(1, 1), Color::black());
  // A scale of 0 is taken as 1 here, and a width of 0.2 still yields one whole pixel.
  ImageContext tiny({0.2, 0}, false, 0);
  EXPECT_EQ(tiny.scale(), 1);
  EXPECT_EQ(tiny.image()->pixelWidth(), 1);
}

TEST(ImageContextTest, DestinationInKeepsTheFillWhereTheImageIsOpaque) {
  // The tinting recipe: fill with the colour, then draw the image with destination-in.
  ImageContext shape({4, 2}, false, 1);
  // The mask has three bands: columns 0 and 1 opaque, column 2 half transparent, column 3 left
  // clear.
  shape.fillRect({0, 0, 2, 2}, Color::black());
  shape.fillRect({2, 0, 1, 2}, Color::black().withAlpha(0.5));
  ImagePtr mask = shape.image();

  ImageContext context({4, 2}, false, 1);
  context.fillRect({0, 0, 4, 2}, Color::red());
  // Destination-in multiplies what is already there by the alpha of what is drawn, so the red
  // survives at 1, 0.5 and 0 across the bands and the mask's black never shows.
  context.setBlendMode(BlendMode::destinationIn);
  context.drawImage(mask, {0, 0, 4, 2});
  ImagePtr out = context.image();
  EXPECT_EQ(out->pixelAt(0, 0), Color::red());
  EXPECT_TRUE(colorNear(out->pixelAt(2, 1), Color::red().withAlpha(0.5)));
  EXPECT_TRUE(out->pixelAt(3, 0).isClear());
}

TEST(ImageContextTest, ArcPathsFillStrokeAndClip) {
  const double pi = std::numbers::pi;
  ImageContext context({40, 40}, false, 1);
  context.addArc({20, 20}, 10, 0, 2 * pi, true);
  // The clip takes the circle as its shape, so the full-size fill that follows shows only within
  // 10 points of the centre.
  context.clip();
  context.fillRect({0, 0, 40, 40}, Color::green());
  ImagePtr clipped = context.image();
  EXPECT_EQ(clipped->pixelAt(20, 20), Color::green());
  EXPECT_EQ(clipped->pixelAt(12, 20), Color::green());
  // About 12 from the centre, beyond the radius of 10, though the circle's bounding square starts
  // at 10.
  EXPECT_TRUE(clipped->pixelAt(11, 11).isClear());  // inside the square, outside the circle
  EXPECT_TRUE(clipped->pixelAt(35, 20).isClear());

  // A clockwise half arc from 0 to π on screen runs through the bottom.
  ImageContext half({40, 40}, false, 1);
  half.setFillColor(Color::blue());
  // Starting at the centre makes the closed shape a half disc.
  half.moveTo({20, 20});
  half.addArc({20, 20}, 15, 0, pi, true);
  half.closePath();
  half.fillPath();
  EXPECT_EQ(half.image()->pixelAt(20, 30), Color::blue());
  EXPECT_TRUE(half.image()->pixelAt(20, 10).isClear());

  ImageContext ring({40, 40}, false, 2);
  ring.setStrokeColor(Color::red());
  ring.setLineWidth(4);
  ring.addArc({20, 20}, 10, 0, 2 * pi, true);
  ring.strokePath();
  ImagePtr stroked = ring.image();
  // The line is 4 points wide, so the ring runs from 8 to 12 points out, or 16 to 24 pixels. This
  // pixel is 20 from the centre and the next check is at the centre itself.
  EXPECT_EQ(stroked->pixelAt(60, 40), Color::red());  // (30, 20) on the ring
  EXPECT_TRUE(stroked->pixelAt(40, 40).isClear());
}

TEST(ImageContextTest, StateSavesColoursBlendAndClip) {
  ImageContext context({10, 10}, false, 1);
  context.setFillColor(Color::red());
  context.saveState();
  context.setFillColor(Color::blue());
  context.addRect({0, 0, 5, 10});
  context.clip();
  // Without a colour argument the current fill colour is used, here the blue set after the save.
  context.fillRect({0, 0, 10, 10});
  context.restoreState();
  context.restoreState();  // unbalanced: ignored
  // Row 9 is filled across the full width: red at x = 7 shows that both the old colour and the
  // unclipped area are back.
  context.fillRect({0, 9, 10, 1});
  ImagePtr out = context.image();
  EXPECT_EQ(out->pixelAt(2, 2), Color::blue());
  EXPECT_TRUE(out->pixelAt(7, 2).isClear());
  EXPECT_EQ(out->pixelAt(7, 9), Color::red());
}

TEST(ImageContextTest, TransformsApplyToLaterDrawing) {
  ImageContext context({20, 20}, false, 1);
  context.translate(10, 0);
  // Scaling after the translation acts on the shape first: x = 2 becomes 4 and then 14. The shift
  // of 10 is not doubled.
  context.scaleBy(2, 2);
  context.fillRect({0, 0, 2, 2}, Color::red());  // lands on (10, 0, 4, 4)
  ImagePtr out = context.image();
  EXPECT_EQ(out->pixelAt(13, 3), Color::red());
  EXPECT_TRUE(out->pixelAt(9, 1).isClear());
  EXPECT_TRUE(out->pixelAt(14, 1).isClear());
}

TEST(ImageContextTest, ShadowFallsAtItsOffsetAndBlurSoftensIt) {
  ImageContext sharp({40, 40}, false, 2);  // offsets are points: 10 pixels here
  // The square covers pixels 10 to 29 and its shadow 20 to 39. Where they overlap, the red lies on
  // top.
  sharp.setShadow({5, 5}, 0, Color::black());
  sharp.fillRect({5, 5, 10, 10}, Color::red());
  ImagePtr out = sharp.image();
  EXPECT_EQ(out->pixelAt(20, 20), Color::red());
  EXPECT_EQ(out->pixelAt(36, 36), Color::black());  // shadow only
  EXPECT_EQ(out->pixelAt(39, 39), Color::black());
  EXPECT_TRUE(out->pixelAt(40, 40).isClear());

  ImageContext soft({40, 40}, false, 1);
  soft.setShadow({5, 5}, 8, Color::black());
  soft.fillRect({5, 5, 10, 10}, Color::red());
  soft.clearShadow();
  soft.fillRect({30, 30, 5, 5}, Color::blue());
  ImagePtr blurred = soft.image();
  // The shadow square spans 10 to 20, so this pixel lies right at its edge, where blur leaves it
  // neither clear nor solid. The wide bounds avoid tying the test to one blur formula.
  double edge = blurred->pixelAt(20, 15).a;  // the shadow's right edge
  EXPECT_GT(edge, 0.05);
  EXPECT_LT(edge, 0.95);
  EXPECT_EQ(blurred->pixelAt(10, 10), Color::red());
  // A shadow of the blue square would cover 35 to 40, so this pixel would be dark if the setting
  // were still active.
  EXPECT_TRUE(blurred->pixelAt(36, 36).isClear());  // no shadow after clearShadow
}

}  // namespace
}  // namespace ui
