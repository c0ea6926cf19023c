/*
 * Calls the static helpers of NormalToolKit for images, colours, buttons and paths and reads the
 * results back. Source images are drawn in flat colours into in-memory contexts, so a few sampled
 * pixels tell where the content ended up. Colours that went through drawing or parsing are
 * compared with a tolerance, while sizes, titles and paths must match exactly.
 */
#include "AppCore/NormalToolKit.hpp"

#include "Platform/base/Files.hpp"
#include "Platform/ui/Button.hpp"
#include "Platform/ui/ImageContext.hpp"
#include "tests/AppCore/AppCoreFixture.hpp"

#include <gtest/gtest.h>

namespace appcore::test {
namespace {

using NormalToolKitTest = AppCoreTest;

// Each channel may differ by less than 0.02, about 5 steps of 255, which absorbs rounding but
// still separates the colours used here.
bool near(const ui::Color& actual, const ui::Color& expected) {
  return std::abs(actual.r - expected.r) < 0.02 && std::abs(actual.g - expected.g) < 0.02 &&
         std::abs(actual.b - expected.b) < 0.02 && std::abs(actual.a - expected.a) < 0.02;
}

TEST_F(NormalToolKitTest, ResizeSqueezesToExactPixels) {
  ui::ImageContext context({3000, 2000}, /*opaque=*/true, 1);
  context.fillRect({0, 0, 1500, 2000}, ui::Color::red());
  context.fillRect({1500, 0, 1500, 2000}, ui::Color::blue());
  // The colour edge at 1500 of 3000 lands at 200 of 400, so x 100 and x 300 sample the middle of
  // each half, away from any blending at the edge.
  ui::ImagePtr resized = NormalToolKit::reSizeImage(context.image(), {400, 400});
  ASSERT_TRUE(resized);
  EXPECT_EQ(resized->scale(), 1);
  EXPECT_EQ(resized->pixelWidth(), 400);
  EXPECT_EQ(resized->pixelHeight(), 400);
  EXPECT_TRUE(near(resized->pixelAt(100, 200), ui::Color::red()));
  EXPECT_TRUE(near(resized->pixelAt(300, 200), ui::Color::blue()));  // squeezed, not cropped
  EXPECT_FALSE(NormalToolKit::reSizeImage(nullptr, {400, 400}));
}

TEST_F(NormalToolKitTest, HexNumberColours) {
  struct Case {
    std::optional<std::string_view> text;
    ui::Color expected;
  };
  // The digits read before the stop form one number: ff80 is 0x00FF80, hence red 0, green 255,
  // blue 128. A leading # stops the reading at once and leaves 0, which is black.
  for (const Case& c :
       {Case{"FF8000", ui::Color::fromRGB(255, 128, 0)}, Case{"0xFF8000", ui::Color::fromRGB(255, 128, 0)},
        Case{"#FF8000", ui::Color::black()}, Case{std::nullopt, ui::Color::black()},
        Case{"ff80zz", ui::Color::fromRGB(0, 255, 128)} /* reading stops at "z" */,
        Case{"FFFFFFFFFF", ui::Color::white()} /* saturates */}) {
    SCOPED_TRACE(c.text.value_or("(none)"));
    EXPECT_TRUE(near(NormalToolKit::colorFromHexRGB(c.text), c.expected));
  }
}

TEST_F(NormalToolKitTest, RingImage) {
  ui::ImagePtr ring = NormalToolKit::CircleImage(ui::Color::red(), ui::Color::blue(), {40, 40}, 4);
  ASSERT_TRUE(ring);
  EXPECT_EQ(ring->scale(), 2);
  // 40 points at scale 2 make 80 pixels, and pixelAt() counts pixels: (40, 40) is the centre and
  // (2, 40) lies one point in from the left edge.
  EXPECT_EQ(ring->pixelWidth(), 80);
  EXPECT_TRUE(near(ring->pixelAt(40, 40), ui::Color::blue()));  // inside
  EXPECT_TRUE(near(ring->pixelAt(2, 40), ui::Color::red()));    // outer half of the stroke
  EXPECT_EQ(ring->pixelAt(0, 0).a, 0);                          // outside the circle
}

TEST_F(NormalToolKitTest, PlainButton) {
  auto button = NormalToolKit::SetButtonWithText("完成", "btn_nor", "btn_pre", {60, 30});
  EXPECT_EQ(button->frame(), (ui::Rect{0, 0, 60, 30}));
  EXPECT_EQ(button->titleForState(ui::ControlState::kNormal), "完成");
  EXPECT_EQ(button->titleColorForState(ui::ControlState::kNormal), ui::Color::white());
  EXPECT_EQ(button->titleColorForState(ui::ControlState::kHighlighted), ui::Color::lightGray());
  EXPECT_EQ(button->titleLabel()->font(), ui::Font::system(18));
  EXPECT_EQ(button->titleLabel()->shadowOffset(), (ui::Size{0, -1}));
}

TEST_F(NormalToolKitTest, CropsAndPaths) {
  ui::ImageContext context({4, 4}, /*opaque=*/true, 1);
  context.fillRect({0, 0, 4, 4}, ui::Color::red());
  context.fillRect({2, 2, 2, 2}, ui::Color::green());
  // Green covers only pixels 2 and 3 in each direction, so a crop that ignored the origin would
  // show red at (0, 0).
  ui::ImagePtr part = NormalToolKit::croppedImage(context.image(), {2, 2, 2, 2});
  ASSERT_TRUE(part);
  EXPECT_EQ(part->pixelWidth(), 2);
  EXPECT_TRUE(near(part->pixelAt(0, 0), ui::Color::green()));
  EXPECT_FALSE(NormalToolKit::croppedImage(nullptr, {0, 0, 1, 1}));

  EXPECT_EQ(NormalToolKit::doucumnetPath(), base::Files::documents());
  EXPECT_EQ(NormalToolKit::GetDataBaseFile(), base::Files::documents() / "data.db");
}

}  // namespace
}  // namespace appcore::test
