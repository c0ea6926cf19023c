/*
 * Checks the theme colours, styled buttons, labels, generated images and the Chinese-text check
 * against a small set of themes written to disk for each test. The fixture points the resource
 * root at a temporary folder and writes three theme plists; tests then switch the shared theme
 * manager between them and look at what the helpers return. Colours that have passed through an
 * image are compared with a tolerance, while those read straight from a view property are compared
 * exactly. The current theme is shared state, so within a test the order of theme changes and
 * helper calls decides the result.
 */
#include "Platform/base/Files.hpp"
#include "Platform/ui/Button.hpp"
#include "Platform/ui/ImageContext.hpp"
#include "Platform/ui/Label.hpp"
#include "Platform/ui/Screen.hpp"
#include "Platform/ui/TextLayout.hpp"
#include "Widgets/NSString+Valid.hpp"
#include "Widgets/UIButton+WQFramework.hpp"
#include "Widgets/UIColor+WQFramework.hpp"
#include "Widgets/UIImage+WQFramework.hpp"
#include "Widgets/UILabel+WQFramework.hpp"
#include "Widgets/WQImageUtils.hpp"
#include "tests/Widgets/WidgetsFixture.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace widgets::test {
namespace {

using ui::Color;

// Pixels hold 8 bits a channel: compare colours to the nearest step.
testing::AssertionResult near(const Color& actual, const Color& expected) {
  // One step is 1/255. Half alpha shows why the slack is needed: 0.5 * 255 is 127.5, which 8 bits
  // can only hold as 127 or 128, so an exact comparison would fail although the drawing is right.
  auto close = [](double a, double b) { return std::abs(a - b) <= 1.0 / 255; };
  if (close(actual.r, expected.r) && close(actual.g, expected.g) && close(actual.b, expected.b) &&
      close(actual.a, expected.a)) {
    return testing::AssertionSuccess();
  }
  // Red, green and blue are printed on the 0 to 255 scale used by fromRGB, but alpha stays between
  // 0 and 1, so a half transparent red reads 255, 0, 0, 0.5.
  return testing::AssertionFailure() << "rgba " << actual.r * 255 << ", " << actual.g * 255 << ", " << actual.b * 255
                                     << ", " << actual.a << " instead of " << expected.r * 255 << ", "
                                     << expected.g * 255 << ", " << expected.b * 255 << ", " << expected.a;
}

class ThemeViewsTest : public WidgetsTest {
 protected:
  // The resource root and the theme manager outlive a single test, so both are set again here;
  // without the reset a test could start in the theme its predecessor chose. The tests rely on
  // "default" being current after the reset. "plain" deliberately has no theme_color entry, which
  // gives the tests a theme whose main colour is absent.
  ThemeViewsTest() {
    base::Bundle::setResourceRoot(home_.dir() / "Resources");
    ThemeManager::resetForTesting();
    writeTheme("default", "<key>theme_color</key><string>#25ACDF</string>");
    writeTheme("red", "<key>theme_color</key><string>#FF0000</string>");
    writeTheme("plain", "<key>bg_color</key><string>#EEECEA</string>");
  }

  // The entries are pasted into the dict as they are, so the caller must pass well-formed key and
  // value elements with any XML special characters already escaped. A failed write leaves only
  // this helper, but it counts as a fatal failure, so GoogleTest does not go on to run the test
  // body.
  void writeTheme(const std::string& name, const std::string& entries) {
    auto file = home_.dir() / "Resources" / "ThemeResource" / name / "config.plist";
    std::string plist =
        R"(<?xml version="1.0" encoding="UTF-8"?><plist version="1.0"><dict>)" + entries + "</dict></plist>";
    ASSERT_TRUE(base::Files::writeAtomically(file, plist).ok());
  }

  // Reads the image set on the button, not a rendering of the button, so the rounded corners of
  // the layer cannot affect pixel (0, 0). A missing image yields the clear colour, which makes the
  // comparison with an opaque colour fail instead of dereferencing null.
  static Color backgroundPixel(const ui::Button& button) {
    auto image = button.backgroundImageForState(ui::ControlState::kNormal);
    return image ? image->pixelAt(0, 0) : Color::clear();
  }
};

// Each change of theme must show in the very next call, so a colour cached from the earlier theme
// would fail here. The optional is asserted before it is first dereferenced; #25ACDF is 37, 172,
// 223 in decimal.
TEST_F(ThemeViewsTest, ThemeColourFollowsTheCurrentTheme) {
  ASSERT_TRUE(WQFramework::themeColor());
  EXPECT_TRUE(near(*WQFramework::themeColor(), Color::fromRGB(37, 172, 223)));
  ThemeManager::sharedManager().changeThemeName("red");
  EXPECT_TRUE(near(*WQFramework::themeColor(), Color::fromRGB(255, 0, 0)));
  ThemeManager::sharedManager().changeThemeName("plain");
  EXPECT_EQ(WQFramework::themeColor(), std::nullopt);

  // "plain" is still current, and its bg_color #EEECEA is 238, 236, 234. Its plist has no entry
  // for the two text colours, so they have to be available without one.
  EXPECT_EQ(WQFramework::themeBgColor(), Color::fromRGB(238, 236, 234));
  EXPECT_EQ(WQFramework::themeTxtGrayColor(), Color::fromRGB(171, 171, 171));
  EXPECT_EQ(WQFramework::themeTxtDarkColor(), Color::fromRGB(71, 71, 71));
}

// A button takes its colour when it is created and keeps it. The first is made under "default" and
// the second under "red", and both are inspected only after the switch, so a button that followed
// the theme later would turn red and fail.
TEST_F(ThemeViewsTest, ThemeButtonTakesTheColourOfItsTimeAndRunsItsAction) {
  int taps = 0;
  auto target = std::make_shared<int>(0);
  // The lambda counts through a reference to the local taps, and target is kept in a local
  // variable so that it lives until the taps are sent.
  auto action = ui::makeTargetAction(target, "loginBtnClick:", [&](const std::shared_ptr<base::Object>&) { ++taps; });
  auto before = WQFramework::createWithSystemTheme(ui::Rect(10, 300, 300, 40), "登录", action);
  ThemeManager::sharedManager().changeThemeName("red");
  auto after = WQFramework::createWithSystemTheme(ui::Rect(10, 350, 300, 40), "注册");

  EXPECT_TRUE(near(backgroundPixel(*before), Color::fromRGB(37, 172, 223)));
  EXPECT_TRUE(near(backgroundPixel(*after), Color::fromRGB(255, 0, 0)));
  auto image = before->backgroundImageForState(ui::ControlState::kNormal);
  // The background is an image of the full button size, not a one-pixel colour stretched by the
  // button.
  EXPECT_EQ(image->size(), (ui::Size{300, 40}));
  EXPECT_EQ(before->titleForState(ui::ControlState::kNormal), "登录");
  EXPECT_EQ(before->titleColorForState(ui::ControlState::kNormal), Color::white());
  EXPECT_EQ(before->titleLabel()->font(), ui::Font::system(15));
  EXPECT_EQ(before->layer().cornerRadius(), 3);
  EXPECT_TRUE(before->clipsToBounds());

  before->sendActionsForControlEvents(ui::ControlEvent::kTouchUpInside);
  // The second button shares no action with the first, so the count must stay at 1 after both
  // events.
  after->sendActionsForControlEvents(ui::ControlEvent::kTouchUpInside);  // made without an action
  EXPECT_EQ(taps, 1);

  // With no theme_color there is nothing to paint, so the button gets no background image at all.
  // The title was left out of the call too, and must read back as unset, which differs from an
  // empty string.
  ThemeManager::sharedManager().changeThemeName("plain");
  auto plain = WQFramework::createWithSystemTheme(ui::Rect(0, 0, 100, 30));
  EXPECT_EQ(plain->backgroundImageForState(ui::ControlState::kNormal), nullptr);
  EXPECT_EQ(plain->titleForState(ui::ControlState::kNormal), std::nullopt);
}

// Three helpers that differ in how they treat the frame and the corners: creating with a colour
// gives square corners, styling an existing button rounds them by 3, and the outlined style rounds
// them by half the height used here.
TEST_F(ThemeViewsTest, ColouredAndOutlinedButtons) {
  Color orange = Color::fromRGB(254, 148, 0);
  auto square = WQFramework::createWithColorTheme(orange, ui::Rect(130, 0, 95, 40), "加入购物车", {});
  EXPECT_TRUE(near(backgroundPixel(*square), orange));
  EXPECT_EQ(square->layer().cornerRadius(), 0);

  auto existing = ui::Button::create(ui::Rect(5, 5, 50, 20));
  // The rectangle passed in only sizes the background image: the button keeps its own 50 by 20
  // frame while the image becomes 80 by 44.
  WQFramework::setWithColorTheme(*existing, orange, ui::Rect(0, 0, 80, 44), "马上抢", {});
  EXPECT_EQ(existing->frame(), ui::Rect(5, 5, 50, 20));
  EXPECT_EQ(existing->backgroundImageForState(ui::ControlState::kNormal)->size(), (ui::Size{80, 44}));
  EXPECT_EQ(existing->layer().cornerRadius(), 3);

  auto outlined = ui::Button::create();
  Color grey = Color::fromRGB(149, 149, 149);
  // Unlike setWithColorTheme, this call does move the button to the given rectangle. The one
  // colour serves both the title and the border, and a radius of 11 on a height of 22 makes the
  // ends semicircles.
  WQFramework::setLineColorTheme(*outlined, grey, ui::Rect(200, 10, 80, 22), "取消订单", ui::Font::system(13), {});
  EXPECT_EQ(outlined->frame(), ui::Rect(200, 10, 80, 22));
  EXPECT_EQ(outlined->titleColorForState(ui::ControlState::kNormal), grey);
  EXPECT_EQ(outlined->titleLabel()->font(), ui::Font::system(13));
  EXPECT_EQ(outlined->layer().borderWidth(), 1);
  EXPECT_EQ(outlined->layer().borderColor(), grey);
  EXPECT_EQ(outlined->layer().cornerRadius(), 11);
  EXPECT_TRUE(outlined->clipsToBounds());
}

TEST_F(ThemeViewsTest, HouseLabel) {
  // Every argument must reach its own property. The clear background is the one value checked
  // below that the caller does not pass.
  auto label = WQFramework::createWithFrame(ui::Rect(10, 10, 200, 20), "厂商指导价", Color::red(), ui::Font::system(14),
                                            ui::TextAlignment::right);
  EXPECT_EQ(label->frame(), ui::Rect(10, 10, 200, 20));
  EXPECT_EQ(label->text(), "厂商指导价");
  EXPECT_EQ(label->textColor(), Color::red());
  EXPECT_EQ(label->font(), ui::Font::system(14));
  EXPECT_EQ(label->backgroundColor(), Color::clear());
  EXPECT_EQ(label->textAlignment(), ui::TextAlignment::right);
}

// The look a label must have after labelWithType has been applied with the given type.
struct LabelTypeCase {
  int type;
  ui::Font font;
  Color color;
  ui::TextAlignment alignment;
};

// Types 0 to 2 restyle the label, and type 3 stands for a number without a style, which must leave
// the label alone.
TEST_F(ThemeViewsTest, LabelTypes) {
  std::vector<LabelTypeCase> cases = {
      {0, ui::Font::system(12), Color::fromRGB(120, 120, 120), ui::TextAlignment::center},
      {1, ui::Font::system(18), Color::white(), ui::TextAlignment::center},
      {2, ui::Font::system(16), Color::white(), ui::TextAlignment::right},  // alignment kept
      {3, ui::Font::system(9), Color::blue(), ui::TextAlignment::right},    // untouched
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    auto label = ui::Label::create();
    // The starting values are picked so that they can be told apart from a restyled label: no
    // styled type uses size 9, blue or a green background. Right alignment is what shows that type
    // 2 does not touch the alignment, since types 0 and 1 change it to centre.
    label->setFont(ui::Font::system(9));
    label->setTextColor(Color::blue());
    label->setBackgroundColor(Color::green());
    label->setTextAlignment(ui::TextAlignment::right);
    WQFramework::labelWithType(*label, c.type);
    EXPECT_EQ(label->font(), c.font);
    EXPECT_EQ(label->textColor(), c.color);
    EXPECT_EQ(label->textAlignment(), c.alignment);
    EXPECT_EQ(label->backgroundColor(), c.type == 3 ? Color::green() : Color::clear());
  }
}

// The frame's width acts as an upper limit and not as a fixed size: short text narrows the label
// below 200, while long text stays within 200 and grows downwards. The origin stays put, and the
// helper itself turns on unlimited lines and word wrapping.
TEST_F(ThemeViewsTest, AutoHeightFitsBothSidesToTheText) {
  auto shortLabel = ui::Label::create(ui::Rect(10, 10, 200, 20));
  shortLabel->setText("车价");
  WQFramework::autoHeight(*shortLabel);
  EXPECT_LT(shortLabel->frame().width(), 200);
  EXPECT_EQ(shortLabel->frame().origin, (ui::Point{10, 10}));
  EXPECT_EQ(shortLabel->numberOfLines(), 0);
  EXPECT_EQ(shortLabel->lineBreakMode(), ui::LineBreakMode::wordWrap);

  auto longLabel = ui::Label::create(ui::Rect(10, 10, 200, 20));
  longLabel->setText(std::string(30, 'x') + " 这是一段很长的评论内容，需要换行显示才能完整地看到全部文字。");
  WQFramework::autoHeight(*longLabel);
  EXPECT_LE(longLabel->frame().width(), 200);
  // More than two line heights means that the text really wrapped onto further lines; the original
  // height of 20 plays no part in the result.
  EXPECT_GT(longLabel->frame().height(), 2 * longLabel->font().lineHeight());
}

// Only the height changes here, in contrast to autoHeight, which narrows the width as well. The
// expected height is measured within the label's original 200 by 300 box and rounded up to a whole
// point, so that the last line is not cut off.
TEST_F(ThemeViewsTest, VerticalAlignmentTopShrinksTheHeightToTheText) {
  auto label = ui::Label::create(ui::Rect(10, 20, 200, 300));
  label->setText("一行字");
  label->setNumberOfLines(0);
  WQFramework::setVerticalAlignmentTop(*label);
  double oneLine = std::ceil(ui::TextLayout::boundingSize("一行字", label->font(), {200, 300}).height);
  EXPECT_EQ(label->frame(), ui::Rect(10, 20, 200, oneLine));
}

TEST_F(ThemeViewsTest, ColourImages) {
  auto dot = WQImageUtils::imageWithColor(Color::fromRGB(37, 172, 223));
  EXPECT_EQ(dot->pixelWidth(), 1);
  EXPECT_EQ(dot->pixelHeight(), 1);
  EXPECT_TRUE(near(dot->pixelAt(0, 0), Color::fromRGB(37, 172, 223)));

  // The rectangle's size sets the canvas, but its origin still shifts the fill. On a 50 by 30
  // canvas the fill starts at (10, 10) and is cut off at the edges, so it covers x 10 to 49 and y
  // 10 to 29 and leaves clear bands on the left and at the top.
  auto offset = WQImageUtils::createImageWithColor(Color::red(), ui::Rect(10, 10, 50, 30));
  EXPECT_EQ(offset->size(), (ui::Size{50, 30}));
  EXPECT_EQ(offset->scale(), 1);
  EXPECT_EQ(offset->pixelAt(9, 20).a, 0);  // left band
  EXPECT_EQ(offset->pixelAt(20, 9).a, 0);  // top band
  EXPECT_TRUE(near(offset->pixelAt(10, 10), Color::red()));
  EXPECT_TRUE(near(offset->pixelAt(49, 29), Color::red()));
  // A rectangle with no width has no pixels to draw, so the result is null and not an empty image.
  EXPECT_EQ(WQImageUtils::createImageWithColor(Color::red(), ui::Rect(0, 0, 0, 10)), nullptr);

  EXPECT_EQ(WQImageUtils::colorWithImage(dot).pattern, dot);
}

// Tinting must replace the colour and keep each pixel's opacity, so the half transparent band has
// to come out as half transparent red.
TEST_F(ThemeViewsTest, TintKeepsTheImagesAlpha) {
  // Bands 3 points wide: opaque, half transparent, clear.
  ui::ImageContext context({9, 2}, /*opaque=*/false, 1);
  context.fillRect(ui::Rect(0, 0, 3, 2), Color::blue());
  context.fillRect(ui::Rect(3, 0, 3, 2), Color::blue().withAlpha(0.5));
  auto icon = context.image();

  auto tinted = WQFramework::imageWithTintColor(icon, Color::red());
  ASSERT_TRUE(tinted);
  EXPECT_EQ(tinted->size(), (ui::Size{9, 2}));
  EXPECT_EQ(tinted->scale(), ui::Screen::mainScreen()->scale());
  // Pixel positions count at the screen's scale, not in points. These columns suit a scale of 2,
  // where each 3-point band is 6 pixels wide: 3, 9 and 15 then fall in the opaque, half
  // transparent and clear bands.
  EXPECT_TRUE(near(tinted->pixelAt(3, 1), Color::red()));
  EXPECT_TRUE(near(tinted->pixelAt(9, 1), Color::red().withAlpha(0.5)));
  EXPECT_EQ(tinted->pixelAt(15, 1).a, 0);
  EXPECT_EQ(WQFramework::imageWithTintColor(nullptr, Color::red()), nullptr);
}

// The view sits at (50, 50) in its parent, yet its own top left corner must land on pixel (0, 0).
// Forty points giving forty pixels shows that the screen's scale is not applied. The green subview
// covers only x 0 to 9, so x = 30 samples the bare view.
TEST_F(ThemeViewsTest, ImageOfAViewIsItsBoundsAtScaleOne) {
  auto view = ui::View::create(ui::Rect(50, 50, 40, 20));
  auto inner = ui::View::create(ui::Rect(0, 0, 10, 20));
  inner->setBackgroundColor(Color::green());
  view->addSubview(inner);
  auto image = WQImageUtils().imageWithUIView(*view);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->pixelWidth(), 40);
  EXPECT_EQ(image->pixelHeight(), 20);
  EXPECT_TRUE(near(image->pixelAt(5, 5), Color::green()));
  EXPECT_EQ(image->pixelAt(30, 5).a, 0);  // the view's clear background stays clear
}

// The picture is written only into the "red" folder, so the lookup must find nothing under
// "default" and must not fall back to another theme.
TEST_F(ThemeViewsTest, ThemeImagesComeFromTheCurrentTheme) {
  auto file = home_.dir() / "Resources" / "ThemeResource" / "red" / "badge.png";
  ASSERT_TRUE(base::Files::writeAtomically(file, ui::Image::withColor(Color::red(), {3, 3})->pngData()).ok());
  EXPECT_EQ(WQFramework::themeImageNamed("badge.png"), nullptr);
  ThemeManager::sharedManager().changeThemeName("red");
  ASSERT_TRUE(WQFramework::themeImageNamed("badge.png"));
  EXPECT_EQ(WQFramework::themeImageNamed("badge.png")->pixelWidth(), 3);
}

struct ChineseCase {
  const char* text;
  bool expected;
};

TEST_F(ThemeViewsTest, IsChinese) {
  // Every character has to be in the range, and there must be at least one. The second and third
  // rows are its two ends, U+9FA5 and U+4E00; a digit, a space or a full-width comma is enough to
  // reject text that is otherwise Chinese.
  for (const ChineseCase& c : std::vector<ChineseCase>{{"张三", true},
                                                       {"龥", true},
                                                       {"一", true},
                                                       {"", false},
                                                       {"张三1", false},
                                                       {"张 三", false},
                                                       {"张三，", false},
                                                       {"abc", false},
                                                       {"123", false},
                                                       {"\xe9\xbe\xa6", false}}) {  // U+9FA6, just past the range
    EXPECT_EQ(Valid::isChinese(c.text), c.expected) << c.text;
  }
}

}  // namespace
}  // namespace widgets::test
