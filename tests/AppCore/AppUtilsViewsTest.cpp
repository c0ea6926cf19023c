/*
 * Checks the helpers for images, simple views, screen geometry, files, defaults and device
 * identity. The fixture writes one double-resolution image and an Info.plist below the test's home
 * directory and points the bundle at them, so lookups by name and the version number have known
 * answers. Tests of device-dependent results set the screen size, the system version or the clock
 * first and then call the helper, because the same call must answer differently under each
 * setting.
 */
#include "AppCore/AppUtils.hpp"
#include "Platform/base/Bundle.hpp"
#include "Platform/base/Files.hpp"
#include "Platform/base/Regex.hpp"
#include "Platform/base/UserDefaults.hpp"
#include "Platform/ui/Button.hpp"
#include "Platform/ui/ImageView.hpp"
#include "Platform/ui/Label.hpp"
#include "tests/AppCore/AppCoreFixture.hpp"

#include <gtest/gtest.h>

namespace appcore::test {
namespace {

using base::Value;

/// A resource root of our own with one image and an Info.plist.
class AppUtilsViewsTest : public AppCoreTest {
 protected:
  // The files are in place before the bundle is pointed at them. EXPECT is used because ASSERT
  // contains a return, which a constructor does not allow.
  AppUtilsViewsTest() {
    resources_ = home_.dir() / "Resources";
    // Ten by six points at scale 2; the "@2x" in the file name lets it load with that same size in
    // points.
    ui::ImagePtr image = ui::Image::withColor(ui::Color::red(), {10, 6}, 2);
    EXPECT_TRUE(base::Files::writeAtomically(resources_ / "seg_bg@2x.png", image->pngData()).ok());
    EXPECT_TRUE(base::Files::writeAtomically(resources_ / "Info.plist", R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>CFBundleVersion</key><string>1.2.3</string></dict></plist>)")
                    .ok());
    base::Bundle::setResourceRoot(resources_);
  }
  // The root is shared by the whole process, so it is cleared for the tests that follow.
  ~AppUtilsViewsTest() override { base::Bundle::setResourceRoot({}); }

  std::filesystem::path resources_;
};

TEST_F(AppUtilsViewsTest, ImageHelpers) {
  ui::ImagePtr image = ui::Image::withColor(ui::Color::blue(), {10, 10}, 1);
  ui::ImagePtr scaled = AppUtils::imageWithImage(image, {20, 30});
  ASSERT_TRUE(scaled);
  EXPECT_EQ(scaled->size(), (ui::Size{20, 30}));
  // The source has scale 1 but the result has scale 2, so 20 points make 40 pixels.
  EXPECT_EQ(scaled->scale(), 2);
  EXPECT_EQ(scaled->pixelWidth(), 40);

  ui::ImagePtr stretched = AppUtils::stretchImage(image, {2, 3, 4, 1});
  ASSERT_TRUE(stretched);
  EXPECT_TRUE(stretched->isResizable());
  EXPECT_EQ(stretched->capInsets(), (ui::EdgeInsets{2, 3, 4, 1}));
  EXPECT_EQ(stretched->resizingMode(), ui::Image::ResizingMode::stretch);

  ui::ImagePtr dot = AppUtils::imageFromColor(ui::Color::fromRGB(37, 172, 223));
  ASSERT_TRUE(dot);
  EXPECT_EQ(dot->pixelWidth(), 1);
  // Channels are rounded to whole steps of 1/255, about 0.004, hence the tolerance.
  EXPECT_NEAR(dot->pixelAt(0, 0).g, 172 / 255.0, 0.01);

  ui::ImagePtr tinted = AppUtils::imageWithTintColor(image, ui::Color::green());
  ASSERT_TRUE(tinted);
  EXPECT_NEAR(tinted->pixelAt(5, 5).g, 1, 0.01);
  // No blue is left: the tint replaces the colour instead of mixing with it.
  EXPECT_NEAR(tinted->pixelAt(5, 5).b, 0, 0.01);

  // A null image gives a null result in all three helpers.
  EXPECT_FALSE(AppUtils::imageWithImage(nullptr, {1, 1}));
  EXPECT_FALSE(AppUtils::stretchImage(nullptr, {}));
  EXPECT_FALSE(AppUtils::imageWithTintColor(nullptr, ui::Color::red()));
}

TEST_F(AppUtilsViewsTest, ViewFactories) {
  auto label = AppUtils::initUILabel("车主", 13, ui::Color::fromRGB(71, 71, 71), {10, 20, 100, 30});
  EXPECT_EQ(label->text(), "车主");
  EXPECT_EQ(label->frame(), (ui::Rect{10, 20, 100, 30}));
  EXPECT_EQ(label->textColor(), ui::Color::fromRGB(71, 71, 71));
  EXPECT_TRUE(label->backgroundColor().isClear());
  EXPECT_EQ(label->font(), ui::Font::system(13));

  // The name is given without "@2x" and extension; the lookup adds them.
  auto imageView = AppUtils::initUIImageView("seg_bg", {0, 0, 10, 6});
  ASSERT_TRUE(imageView->image());
  EXPECT_EQ(imageView->image()->size(), (ui::Size{10, 6}));
  // An unknown name still gives a view, just without an image.
  EXPECT_FALSE(AppUtils::initUIImageView("missing", {})->image());

  // The frame comes first here, unlike in the image view helper above, and the image is set as the
  // background.
  auto button = AppUtils::initButton({1, 2, 30, 40}, "seg_bg");
  EXPECT_EQ(button->buttonType(), ui::ButtonType::custom);
  EXPECT_EQ(button->frame(), (ui::Rect{1, 2, 30, 40}));
  EXPECT_TRUE(button->backgroundImageForState(ui::ControlState::kNormal));
}

TEST_F(AppUtilsViewsTest, ScreenAndGeometry) {
  struct Case {
    ui::Size screen;
    bool tall;
  };
  // The longer side decides, so turning the screen changes nothing: 568x320 counts as tall and
  // 480x320 does not.
  for (Case c : {Case{{320, 568}, true}, Case{{320, 480}, false}, Case{{480, 320}, false}, Case{{568, 320}, true},
                 Case{{375, 667}, true}}) {
    SCOPED_TRACE(testing::Message() << c.screen.width << "x" << c.screen.height);
    ui::Screen::mainScreen()->setSize(c.screen);
    EXPECT_EQ(AppUtils::isIphone5OrLater(), c.tall);
  }
  ui::Screen::mainScreen()->setSize({320, 568});
  EXPECT_EQ(AppUtils::getCtrHeight(), 568);
  ui::Device::currentDevice()->setSystemVersion("6.1");
  // System version 6.1 takes 20 points off the height: 568 - 20 = 548.
  EXPECT_EQ(AppUtils::getCtrHeight(), 548);

  // Centring keeps the inner size: x is 10 + (100 - 20) / 2 = 50 and y is 10 + (50 - 10) / 2 = 30.
  EXPECT_EQ(AppUtils::CenterRc({10, 10, 100, 50}, {20, 10}), (ui::Rect{50, 30, 20, 10}));
  // The smaller of the two ratios is used, so the whole content fits: min(0.5, 2) halves 200x50.
  // In the next case min(5, 2.5) enlarges 20x40 to 50x100.
  EXPECT_EQ(AppUtils::scaleSize({100, 100}, {200, 50}), (ui::Size{100, 25}));
  EXPECT_EQ(AppUtils::scaleSize({100, 100}, {20, 40}), (ui::Size{50, 100}));
  // A zero side gives an empty size instead of a division by zero.
  EXPECT_EQ(AppUtils::scaleSize({100, 100}, {0, 40}), (ui::Size{0, 0}));
}

TEST_F(AppUtilsViewsTest, FilesDefaultsAndDevice) {
  EXPECT_EQ(AppUtils::getLocalVersion(), Value("1.2.3"));

  auto file = AppUtils::creatFilePathAndName("voice/cache", "a.amr");
  EXPECT_EQ(file, base::Files::documents() / "voice/cache" / "a.amr");
  EXPECT_TRUE(base::Files::isDirectory(base::Files::documents() / "voice/cache"));
  // A directory that already exists counts as success.
  EXPECT_TRUE(AppUtils::createPathWithFilePath(base::Files::documents() / "voice"));
  // A plain file stands where a parent directory would be needed, so creating the path must fail.
  ASSERT_TRUE(base::Files::writeAtomically(home_.dir() / "plain", "x").ok());
  EXPECT_FALSE(AppUtils::createPathWithFilePath(home_.dir() / "plain" / "below"));

  AppUtils::UserDefaultStrIn("k", "v");
  AppUtils::UserDefaultBoolIn("b", true);
  base::UserDefaults::resetStandardForTesting();  // both were written at once
  EXPECT_EQ(AppUtils::UserDefaultStrOut("k"), "v");
  EXPECT_TRUE(AppUtils::UserDefaultBoolOut("b"));
  EXPECT_EQ(AppUtils::UserDefaultStrOut("none"), std::nullopt);
  EXPECT_FALSE(AppUtils::UserDefaultBoolOut("none"));

  std::string mac = AppUtils::getMacAddress();
  // The result depends on the machine running the test, so either the error text or six upper-case
  // hex pairs will do.
  EXPECT_TRUE(mac == "if_nametoindex failure" || base::regexFullMatch("([0-9A-F]{2}:){5}[0-9A-F]{2}", mac)) << mac;

  // Fixes the clock, because the unique id ends in the current time.
  env_.setWallNow(kJune1st2024Noon);
  ui::Device::currentDevice()->setIdentifierForVendor("6F9619FF-8B86-D011-B42D-00C04FC964FF");
  EXPECT_EQ(AppUtils::getRanUniqueID(), "6F9619FF-8B86-D011-B42D-00C04FC964FF2024:06:01 12:00:00.0");
  ui::Device::currentDevice()->setSystemVersion("6.1");
  // The vendor identifier is still set, so it is the system version alone that switches the id to
  // the hardware address.
  EXPECT_EQ(AppUtils::getRanUniqueID(), mac + "2024:06:01 12:00:00.0");
  ui::Device::currentDevice()->setSystemVersion("1.0");
  // At this version neither source is used, and the text for a null value takes the place of the
  // id.
  EXPECT_EQ(AppUtils::getRanUniqueID(), "(null)2024:06:01 12:00:00.0");
}

}  // namespace
}  // namespace appcore::test
