/*
 * Checks how ThemeManager picks a theme folder, reads colours from its config.plist and loads its
 * images. The fixture moves the resource root into the test's home directory, where tests write
 * just the theme files they need. The chosen name is stored through DataUtils while the manager is
 * a shared instance, so tests that store a name directly call resetForTesting() before asking for
 * the manager again. The last test returns to the bundle's own resources and checks the theme
 * found there.
 */
#include "AppCore/ThemeManager.hpp"

#include "AppCore/DataUtils.hpp"
#include "Platform/base/Bundle.hpp"
#include "Platform/base/Files.hpp"
#include "Platform/base/UserDefaults.hpp"
#include "Platform/ui/Screen.hpp"
#include "tests/AppCore/AppCoreFixture.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace appcore::test {
namespace {

// Theme colours divide by 255 in single precision, so compare components loosely.
testing::AssertionResult isThemeRgb(const std::optional<ui::Color>& color, int red, int green, int blue) {
  if (!color) { return testing::AssertionFailure() << "no colour"; }
  // Scaled back to 0 to 255, a component may be off by less than 0.01, far below one step, so a
  // neighbouring colour value still fails. Alpha has to be exactly 1.
  double r = color->r * 255, g = color->g * 255, b = color->b * 255;
  if (std::abs(r - red) < 0.01 && std::abs(g - green) < 0.01 && std::abs(b - blue) < 0.01 && color->a == 1) {
    return testing::AssertionSuccess();
  }
  return testing::AssertionFailure() << "colour is " << r << ", " << g << ", " << b << " alpha " << color->a;
}

// Entries are inserted without escaping, so callers pass complete key and value elements.
std::string colorTable(const std::string& entries) {
  return R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>)" +
         entries + "</dict></plist>";
}

/// A resource root of our own, so each test writes the theme folders it needs.
class ThemeManagerTest : public AppCoreTest {
 protected:
  // The new root is set before the reset, so the manager that the test then asks for starts under
  // it and not with state from an earlier test.
  ThemeManagerTest() {
    resources_ = home_.dir() / "Resources";
    base::Bundle::setResourceRoot(resources_);
    ThemeManager::resetForTesting();
  }
  // The empty path gives the bundle its default root back, and the reset keeps a theme chosen here
  // from reaching the next test.
  ~ThemeManagerTest() override {
    base::Bundle::setResourceRoot({});
    ThemeManager::resetForTesting();
  }

  // Returns void because ASSERT_TRUE needs that. A failed write is recorded as a failure but ends
  // only this helper, and the calling test goes on.
  void write(const std::string& relative, const std::string& bytes) {
    ASSERT_TRUE(base::Files::writeAtomically(resources_ / "ThemeResource" / relative, bytes).ok());
  }

  std::filesystem::path resources_;
};

TEST_F(ThemeManagerTest, DefaultThemeWhenNoneStored) {
  ThemeManager& theme = ThemeManager::sharedManager();
  EXPECT_EQ(theme.themeName(), "default");
  EXPECT_EQ(theme.currentThemeName(), "default");
  EXPECT_EQ(theme.themePath(), resources_ / "ThemeResource" / "default");
  // No file has been written in this test, so the path is put together without checking that the
  // image exists.
  EXPECT_EQ(theme.getImagePath("segmented_left_nor.png"), resources_ / "ThemeResource/default/segmented_left_nor.png");
  EXPECT_FALSE(DataUtils::dataForKey(ThemeManager::kCurrentThemeKey).isText());  // reading stores nothing
}

TEST_F(ThemeManagerTest, StoredNameChoosesTheFolder) {
  DataUtils::setData(base::Value("red"), ThemeManager::kCurrentThemeKey);
  // Makes the next sharedManager() start from the stored name, as after a relaunch.
  ThemeManager::resetForTesting();
  EXPECT_EQ(ThemeManager::sharedManager().themeName(), "red");
  EXPECT_EQ(ThemeManager::sharedManager().themePath(), resources_ / "ThemeResource" / "red");
}

TEST_F(ThemeManagerTest, NamesThatLeaveTheThemeFolderAreNotThemes) {
  // A stored "../.." made the colour table and images come from outside ThemeResource.
  write("../secret/config.plist", colorTable("<key>theme_color</key><string>ff0000</string>"));
  // Every name here holds a slash, a backslash or two dots in a row. "a/b" and "x..y" would stay
  // inside ThemeResource, yet they are refused too: the rule looks at the text of the name, not at
  // where it leads.
  for (const char* name : {"../..", "..", "../secret", "red/../..", "a/b", "a\\b", "x..y"}) {
    SCOPED_TRACE(name);
    DataUtils::setData(base::Value(name), ThemeManager::kCurrentThemeKey);
    ThemeManager::resetForTesting();
    ThemeManager& theme = ThemeManager::sharedManager();
    EXPECT_EQ(theme.themeName(), "default");
    EXPECT_EQ(theme.themePath(), resources_ / "ThemeResource" / "default");
    EXPECT_FALSE(theme.colorForKey("theme_color"));

    theme.changeThemeName(name);
    EXPECT_EQ(theme.themeName(), "default");
  }
  // The last bad name is still stored, so falling back to the default theme does not write
  // "default" over it.
  EXPECT_EQ(DataUtils::dataForKey(ThemeManager::kCurrentThemeKey).text(), "x..y");  // what the test stored
}

TEST_F(ThemeManagerTest, ColoursAreReadAgainOnEveryCall) {
  ThemeManager& theme = ThemeManager::sharedManager();
  // The leading # is optional, as the second table shows. 25, AC and DF are 37, 172 and 223.
  write("default/config.plist", colorTable("<key>theme_color</key><string>#25ACDF</string>"));
  EXPECT_TRUE(isThemeRgb(theme.colorForKey("theme_color"), 37, 172, 223));

  write("default/config.plist", colorTable("<key>theme_color</key><string>ff0000</string>"));
  EXPECT_TRUE(isThemeRgb(theme.colorForKey("theme_color"), 255, 0, 0));

  // With the file gone the colour goes too, so no earlier value is served from memory.
  ASSERT_TRUE(base::Files::remove(theme.themePath() / "config.plist").ok());
  EXPECT_FALSE(theme.colorForKey("theme_color"));
}

TEST_F(ThemeManagerTest, MissingOrMalformedColours) {
  ThemeManager& theme = ThemeManager::sharedManager();
  EXPECT_FALSE(theme.colorForKey("theme_color")) << "no theme folder at all";

  write("default/config.plist", colorTable("<key>bg_color</key><string>#FFF</string>"
                                           "<key>btn_color</key><integer>255</integer>"));
  EXPECT_FALSE(theme.colorForKey("theme_color")) << "key missing";
  // A key that is present with an unusable value gives white, while a missing key, file or
  // dictionary gives no colour at all.
  EXPECT_EQ(theme.colorForKey("bg_color"), ui::Color::white()) << "three digits";
  EXPECT_EQ(theme.colorForKey("btn_color"), ui::Color::white()) << "not a text";

  write("default/config.plist", "<plist><dict><key>bg_color</key>");
  EXPECT_FALSE(theme.colorForKey("bg_color")) << "broken table";
  write("default/config.plist", "<plist><array><string>#25ACDF</string></array></plist>");
  EXPECT_FALSE(theme.colorForKey("bg_color")) << "not a dictionary";
}

TEST_F(ThemeManagerTest, ChangingTheThemeStoresItAndSwitchesFolders) {
  write("default/config.plist", colorTable("<key>theme_color</key><string>#000000</string>"));
  write("black/config.plist", colorTable("<key>theme_color</key><string>#111111</string>"));
  ThemeManager& theme = ThemeManager::sharedManager();

  theme.changeThemeName("default");  // the current one: nothing to remember
  EXPECT_TRUE(DataUtils::dataForKey(ThemeManager::kCurrentThemeKey).isMissing());

  theme.changeThemeName("black");
  EXPECT_EQ(theme.themeName(), "black");
  EXPECT_EQ(theme.themePath(), resources_ / "ThemeResource" / "black");
  // 11 in hexadecimal is 17; the default table holds 000000, so this value can only come from the
  // black folder.
  EXPECT_TRUE(isThemeRgb(theme.colorForKey("theme_color"), 17, 17, 17));

  // The flush has to come before the reset, since the new defaults start from what was written
  // out.
  env_.runUntilIdle();                            // the defaults flush
  base::UserDefaults::resetStandardForTesting();  // a relaunch keeps the choice
  ThemeManager::resetForTesting();
  EXPECT_EQ(ThemeManager::sharedManager().themeName(), "black");
}

TEST_F(ThemeManagerTest, ImagesPreferTheRetinaFileOnARetinaScreen) {
  ThemeManager& theme = ThemeManager::sharedManager();
  write("default/dot.png", ui::Image::withColor(ui::Color::red(), {4, 4}, 1)->pngData());
  // This file has 8 pixels a side and the plain one 4, so each measures 4 points at its own scale.
  // The size cannot tell them apart, but the colour can.
  write("default/dot@2x.png", ui::Image::withColor(ui::Color::blue(), {8, 8}, 1)->pngData());
  write("default/plain.png", ui::Image::withColor(ui::Color::green(), {4, 4}, 1)->pngData());
  write("default/broken.png", "not a png");

  ui::ImagePtr dot = theme.getImage("dot.png");
  ASSERT_TRUE(dot);
  EXPECT_EQ(dot->scale(), 2);
  EXPECT_EQ(dot->size(), (ui::Size{4, 4}));
  EXPECT_EQ(dot->pixelAt(0, 0), ui::Color::blue());
  // Has no @2x file, so the retina screen falls back to the plain one.
  ASSERT_TRUE(theme.getImage("plain.png"));

  // The same manager follows the new screen scale on its next call, so the earlier blue image is
  // not reused.
  ui::Screen::mainScreen()->setScale(1);
  dot = theme.getImage("dot.png");
  ASSERT_TRUE(dot);
  EXPECT_EQ(dot->pixelAt(0, 0), ui::Color::red());

  EXPECT_FALSE(theme.getImage("missing.png"));
  EXPECT_FALSE(theme.getImage("broken.png"));
  EXPECT_FALSE(theme.getImage(""));
}

// The theme that ships with the app: its colour table holds the four colours as
// hexadecimal texts, and every image the screens ask for is there at both scales.
TEST_F(ThemeManagerTest, ShippedDefaultTheme) {
  // Undoes the root set by the fixture, then drops the manager so that it starts from the bundle's
  // own resources.
  base::Bundle::setResourceRoot({});
  ThemeManager::resetForTesting();
  ThemeManager& theme = ThemeManager::sharedManager();

  auto table = base::Bundle::readPropertyList(theme.themePath() / "config.plist");
  ASSERT_TRUE(table.ok());
  for (const char* key : {"theme_color", "bg_color", "btn_color", "border_color"}) {
    base::Value value = table.value().get(key);
    EXPECT_TRUE(value.isText() && value.text().size() == 7 && value.text()[0] == '#') << key;
    // White is also the answer for an unusable value, so no shipped colour may be plain white if
    // this check is to pass.
    EXPECT_NE(theme.colorForKey(key), ui::Color::white()) << key << " is not a valid colour";
  }
  EXPECT_TRUE(isThemeRgb(theme.colorForKey("theme_color"), 37, 172, 223));

  std::vector<std::string> images;
  for (const char* position : {"left", "middle", "right"}) {
    for (const char* state : {"nor", "hover"}) {
      images.push_back(fmt::format("segmented_{}_{}.png", position, state));
    }
  }
  // Three positions in two states and ten loading frames make 16 names.
  for (int frame = 1; frame <= 10; ++frame) { images.push_back(fmt::format("loading_{}.png", frame)); }
  for (const std::string& name : images) {
    ui::ImagePtr image = theme.getImage(name);
    ASSERT_TRUE(image) << name;
    EXPECT_EQ(image->scale(), 2) << name;
    // getImagePath() names the plain file even on a retina screen. Together with the scale of 2
    // above, this shows that both files exist.
    EXPECT_TRUE(base::Files::exists(theme.getImagePath(name))) << name << " at scale 1";
  }
  // The segment edges leave room for their stretch caps (14 points fixed, 1 stretched, 1 fixed).
  EXPECT_GE(theme.getImage("segmented_left_nor.png")->size().width, 16);
  EXPECT_GE(theme.getImage("segmented_middle_nor.png")->size().width, 3);
  EXPECT_EQ(theme.getImage("loading_1.png")->size(), (ui::Size{110, 90}));
}

}  // namespace
}  // namespace appcore::test
