/*
 * Exercises two helpers that extend existing classes from outside: one lets a tap on a screen
 * close the keyboard, the other places a button's image above or beside its title. The keyboard
 * tests follow a tap recognizer that is switched on while the keyboard is visible and off
 * otherwise, and check that its observers go away with the screen. The button test needs no
 * window, since it reads back the insets, fonts and colours that the helper sets.
 */
#include "Platform/ui/Button.hpp"
#include "Platform/ui/GestureRecognizer.hpp"
#include "Platform/ui/Keyboard.hpp"
#include "Platform/ui/TextField.hpp"
#include "Platform/ui/TextLayout.hpp"
#include "Widgets/UIButton+UIButtonImageWithLable.hpp"
#include "Widgets/UIViewController+DismissKeyboard.hpp"
#include "tests/Widgets/WidgetsFixture.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace widgets::test {
namespace {

class DismissKeyboardTest : public WidgetsTest {};

TEST_F(DismissKeyboardTest, ATapClosesTheKeyboardOnlyWhileItIsShown) {
  auto screen = TestScreen::create();
  ui::test::AppDriver app(launchWith(screen)->window());
  auto field = ui::TextField::create(ui::Rect(20, 100, 200, 30));
  auto button = ui::Button::create(ui::Rect(20, 300, 100, 40));
  button->setTitle("提交");
  int taps = 0;
  button->addTarget(ui::makeTargetAction(screen, "submit", [&](const std::shared_ptr<base::Object>&) { ++taps; }),
                    ui::ControlEvent::kTouchUpInside);
  screen->view()->addSubview(field);
  screen->view()->addSubview(button);
  DismissKeyboard::setupForDismissKeyboard(*screen);

  ASSERT_EQ(screen->view()->gestureRecognizers().size(), 1u);
  auto recognizer = screen->view()->gestureRecognizers()[0];
  // A recognizer left enabled with no keyboard up could take this tap, so the button's count and
  // the disabled state are checked together.
  ASSERT_TRUE(app.ui().tap(button));  // keyboard hidden: the button hears it
  EXPECT_EQ(taps, 1);
  EXPECT_FALSE(recognizer->isEnabled());

  // A base screen that disappears and comes back drops its own keyboard observations;
  // these stay.
  screen->viewWillDisappear(false);
  screen->viewWillAppear(false);
  // A second round shows that the observers keep switching the recognizer and do not work just
  // once.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    ASSERT_TRUE(app.ui().tap(field));
    env_.runUntilIdle();
    ASSERT_TRUE(ui::Keyboard::isVisible());
    EXPECT_TRUE(recognizer->isEnabled());
    // The point (250, 250) lies right of the field, which ends at x 220, and above the button,
    // which starts at y 300, so the tap lands on the bare screen. A null target view converts it
    // to window coordinates.
    ASSERT_TRUE(app.ui().tapAt(screen->view()->convertPointToView({250, 250}, nullptr)));
    env_.runUntilIdle();
    EXPECT_FALSE(ui::Keyboard::isVisible());
    EXPECT_FALSE(recognizer->isEnabled());
  }
  ASSERT_TRUE(app.ui().tap(button));
  EXPECT_EQ(taps, 2);
}

TEST_F(DismissKeyboardTest, ObservationsEndWithTheScreen) {
  auto& center = base::NotificationCenter::defaultCenter();
  auto screen = TestScreen::create();
  // Loads the view before counting, so that anything registered while loading stays out of the
  // difference.
  screen->view();
  const size_t before = center.observerCountForTesting();
  DismissKeyboard::setupForDismissKeyboard(*screen);
  EXPECT_EQ(center.observerCountForTesting(), before + 2);
  std::weak_ptr<TestScreen> weak = screen;
  screen.reset();
  EXPECT_TRUE(weak.expired());  // the observers do not hold it
  // At most the earlier count, not exactly it: the screen may take observers of its own along when
  // it dies.
  EXPECT_LE(center.observerCountForTesting(), before);
}

TEST(ButtonImageWithLableTest, InsetsPlaceTheImageAboveOrBesideTheTitle) {
  auto image = ui::Image::withColor(ui::Color::red(), {30, 20});
  const double t14 = ui::TextLayout::singleLineSize("附近车友", ui::Font::system(14)).width;

  auto up = ui::Button::create(ui::Rect(0, 0, 80, 80));
  UIButtonImageWithLable::setImageUp(*up, image, "附近车友", ui::ControlState::kNormal);
  // The image is 30 by 20. The negative right inset is the title's width at 14 points and the
  // title's left inset of -30 is the image's width; each cancels the room the other takes beside
  // it, so both can share one centre line.
  EXPECT_EQ(up->imageEdgeInsets(), (ui::EdgeInsets{-8, 0, 0, -t14}));
  EXPECT_EQ(up->titleEdgeInsets(), (ui::EdgeInsets{40, -30, 0, 0}));
  EXPECT_EQ(up->titleColorForState(ui::ControlState::kNormal), ui::Color::black());
  EXPECT_EQ(up->imageForState(ui::ControlState::kNormal), image);
  EXPECT_EQ(up->titleForState(ui::ControlState::kNormal), "附近车友");
  EXPECT_EQ(up->titleLabel()->font(), ui::Font::system(14));
  EXPECT_EQ(up->imageView()->contentMode(), ui::ContentMode::center);
  EXPECT_EQ(up->titleLabel()->backgroundColor(), ui::Color::clear());

  auto coloured = ui::Button::create();
  UIButtonImageWithLable::setImageUpColor(*coloured, image, "x", ui::Color::blue(), ui::ControlState::kSelected);
  // A button created without a frame gets the same insets as the 80-point one, so they do not
  // depend on the button's size.
  EXPECT_EQ(coloured->titleEdgeInsets(), (ui::EdgeInsets{40, -30, 0, 0}));
  EXPECT_EQ(coloured->titleColorForState(ui::ControlState::kSelected), ui::Color::blue());
  EXPECT_EQ(coloured->imageForState(ui::ControlState::kSelected), image);

  auto beside = ui::Button::create();
  UIButtonImageWithLable::setImage(*beside, image, "电话", ui::ControlState::kNormal);
  EXPECT_EQ(beside->titleEdgeInsets(), ui::EdgeInsets{});
  EXPECT_EQ(beside->imageEdgeInsets(), ui::EdgeInsets{});
  // Without a colour argument the title gets this orange, whereas setImageUp falls back to black.
  EXPECT_EQ(beside->titleColorForState(ui::ControlState::kNormal), ui::Color::fromRGB(240, 100, 48));

  auto pointed = ui::Button::create();
  // Set beforehand to show that this helper leaves the label's background alone, while setImageUp
  // is expected to make it clear.
  pointed->titleLabel()->setBackgroundColor(ui::Color::white());
  UIButtonImageWithLable::setImage(*pointed, image, "导航", ui::ControlState::kNormal, ui::Color::gray(), 6.5);
  // The distance becomes the title's left inset alone, which widens the gap to the image without
  // moving the image's own insets.
  EXPECT_EQ(pointed->titleEdgeInsets(), (ui::EdgeInsets{0, 6.5, 0, 0}));
  EXPECT_EQ(pointed->titleLabel()->font(), ui::Font::system(12));
  EXPECT_EQ(pointed->titleLabel()->backgroundColor(), ui::Color::white());
}

}  // namespace
}  // namespace widgets::test
