/*
 * Tests how a photo is prepared for upload: the size it is drawn at, the JPEG length aimed for,
 * and the bytes that AppUtils::imageHandleWithOriginalImage leaves in its output text. The size
 * and length rules are plain functions checked against tables of boundary values. The handler then
 * runs on generated images, and two tests repeat its encoding steps and expect the same bytes, so
 * no stored sample files are needed.
 */
#include "AppCore/AppUtils.hpp"
#include "AppCore/NormalToolKit.hpp"
#include "AppCore/UploadPhotoRules.hpp"
#include "tests/AppCore/AppCoreFixture.hpp"
#include "tests/AppCore/PhotoSupport.hpp"

#include <gtest/gtest.h>

namespace appcore::test {
namespace {

// One row of the size table. For photos that are not panoramas, tall selects the limit for the
// longer side: 1136 when true, 960 when false. An expected value of none means that the photo
// keeps its size.
struct ScaleCase {
  double w, h;
  bool tall;
  std::optional<ui::Size> expected;
};

class ScaledPhotoSizeTest : public testing::TestWithParam<ScaleCase> {};

TEST_P(ScaledPhotoSizeTest, FollowsTheTable) {
  const ScaleCase& c = GetParam();
  auto size = upload::scaledPhotoSize({c.w, c.h}, c.tall);
  // Both must agree on having a value before the comparison below may read c.expected.
  ASSERT_EQ(size.has_value(), c.expected.has_value());
  if (size) {
    EXPECT_NEAR(size->width, c.expected->width, 1e-9);
    EXPECT_NEAR(size->height, c.expected->height, 1e-9);
  }
}

const std::optional<ui::Size> kKeep;

// 4000 by 3000 shrinks by 0.284 to 1136 by 852. A side must be more than twice the other to make a
// panorama: 640 by 1281 is one, and its short side is already 640, so the same size comes back as
// a value. 640 by 1280 is not, so its long side is cut to the limit.
INSTANTIATE_TEST_SUITE_P(
    Photos, ScaledPhotoSizeTest,
    testing::Values(ScaleCase{4000, 3000, true, ui::Size{1136, 852}}, ScaleCase{4000, 3000, false, ui::Size{960, 720}},
                    ScaleCase{3000, 1000, true, kKeep} /* wide panorama, short side under 1136 */,
                    ScaleCase{3000, 1200, false, ui::Size{2840, 1136}} /* wide panorama: 1136 on every screen */,
                    ScaleCase{2000, 1000, true, ui::Size{1136, 568}} /* exactly twice as wide: landscape */,
                    ScaleCase{1136, 1000, true, kKeep},
                    ScaleCase{1136, 1000, false, ui::Size{960, 1000 * 960.0 / 1136}},
                    ScaleCase{1000, 3000, true, ui::Size{640, 1920}} /* tall panorama: short side 640 */,
                    ScaleCase{640, 1281, false, ui::Size{640, 1281}}, ScaleCase{600, 5000, true, kKeep},
                    ScaleCase{639, 639, false, kKeep}, ScaleCase{400, 400, true, kKeep},
                    ScaleCase{640, 1280, true, ui::Size{568, 1136}}, ScaleCase{640, 1280, false, ui::Size{480, 960}},
                    ScaleCase{1500, 1500, true, ui::Size{1136, 1136}}, ScaleCase{1000, 1100, true, kKeep},
                    ScaleCase{1000, 1100, false, ui::Size{960 * 1000 / 1100.0, 960}}));

TEST(JpegTargetTest, BandsOfTheFirstLength) {
  struct Case {
    size_t length;
    size_t target;
  };
  // Each band limit is followed by the next byte, which shows that the limits are inclusive. Above
  // 4096000 the target does not grow further but drops back to 204800.
  for (Case c : {Case{0, 204800}, Case{150000, 204800}, Case{204800, 204800}, Case{204801, 204800},
                 Case{614400, 204800}, Case{614401, 307200}, Case{1024000, 307200}, Case{1024001, 409600},
                 Case{2048000, 409600}, Case{2048001, 819200}, Case{3072000, 819200}, Case{3072001, 1228800},
                 Case{4096000, 1228800}, Case{4096001, 204800}}) {
    SCOPED_TRACE(c.length);
    EXPECT_EQ(upload::jpegTargetLength(c.length), c.target);
  }
  // The quality is the target divided by the first length: 700000 falls in the 307200 band and
  // gives about 0.44. A length below its target gives more than 1, as 204800 / 150000 is about
  // 1.37.
  EXPECT_DOUBLE_EQ(upload::jpegRecompressionQuality(700000), 307200.0 / 700000);
  EXPECT_DOUBLE_EQ(upload::jpegRecompressionQuality(5000000), 204800.0 / 5000000);
  EXPECT_GT(upload::jpegRecompressionQuality(150000), 1);
}

using ImageHandleTest = AppCoreTest;

TEST_F(ImageHandleTest, RecompressesARealPhotoOnce) {
  ui::ImagePtr picture = photo(900, 600);  // landscape under 960: not redrawn
  std::string first = picture->jpegData(1.0);
  ASSERT_GT(first.size(), 204800u) << "the photo must be large enough to be recompressed";
  // Starts out filled, so the comparison below also shows that the handler replaces the text and
  // does not append to it.
  std::string data = "left over from an earlier photo";
  AppUtils::imageHandleWithOriginalImage(picture, data);

  // The quality follows from the length of the first encoding at 1.0. Repeating both steps on the
  // same picture must give equal bytes, which relies on the encoder being deterministic.
  EXPECT_EQ(data, picture->jpegData(upload::jpegRecompressionQuality(first.size())));
  EXPECT_LT(data.size(), first.size());
  auto decoded = ui::Image::fromData(data);
  ASSERT_TRUE(decoded.ok());
  EXPECT_EQ(decoded.value()->pixelWidth(), 900);
  EXPECT_EQ(decoded.value()->pixelHeight(), 600);
}

TEST_F(ImageHandleTest, ScalesToTheScreenBeforeEncoding) {
  ui::ImagePtr picture = ui::Image::withColor(ui::Color::fromRGB(37, 172, 223), {2400, 1600});
  // The screen of 568 points takes the 1136 limit and the one of 480 points takes 960. The picture
  // is 3 to 2, so the heights come to about 757.3 and 640.
  for (auto [screen, width] : {std::pair{ui::Size{320, 568}, 1136.0}, std::pair{ui::Size{320, 480}, 960.0}}) {
    SCOPED_TRACE(screen.height);
    ui::Screen::mainScreen()->setSize(screen);
    std::string data;
    AppUtils::imageHandleWithOriginalImage(picture, data);
    auto decoded = ui::Image::fromData(data, /*scale=*/2);  // drawn at the screen's scale
    ASSERT_TRUE(decoded.ok());
    // Half a point is one pixel at scale 2, which leaves room for rounding to whole pixels.
    EXPECT_NEAR(decoded.value()->size().width, width, 0.5);
    EXPECT_NEAR(decoded.value()->size().height, width * 2 / 3, 0.5);
  }
}

TEST_F(ImageHandleTest, ShrunkAvatarIsOnlyEncoded) {
  // 400 by 400 is under both limits, so the handler does not redraw it and the bytes can be
  // compared with an encoding of the avatar itself.
  ui::ImagePtr avatar = NormalToolKit::reSizeImage(photo(1200, 900), {400, 400});
  ASSERT_TRUE(avatar);
  std::string data;
  AppUtils::imageHandleWithOriginalImage(avatar, data);
  std::string first = avatar->jpegData(1.0);
  EXPECT_EQ(data, avatar->jpegData(upload::jpegRecompressionQuality(first.size())));
  auto decoded = ui::Image::fromData(data);
  ASSERT_TRUE(decoded.ok());
  EXPECT_EQ(decoded.value()->pixelWidth(), 400);

  data = "stale";
  // A missing picture must clear the text, or the caller would go on with the data of an earlier
  // photo.
  AppUtils::imageHandleWithOriginalImage(nullptr, data);
  EXPECT_TRUE(data.empty());
}

}  // namespace
}  // namespace appcore::test
