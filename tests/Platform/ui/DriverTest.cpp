/*
 * Drives whole screens the way a user would: a driver finds views by text, identifier, tag or
 * class, then taps, types, presses and swipes on them. The main test fills in a login form, checks
 * focus, keyboard notifications and delegate filtering, then dumps the view tree and renders it to
 * a PNG whose pixels it samples. Smaller tests cover lookups, refused taps and gestures. The last
 * one swaps in a clock that moves by itself, and has to put the mock clock back before time can be
 * advanced again.
 */
#include "Platform/base/NotificationCenter.hpp"
#include "Platform/base/TaskEnvironment.hpp"
#include "Platform/ui/ActivityIndicator.hpp"
#include "Platform/ui/Button.hpp"
#include "Platform/ui/ImageContext.hpp"
#include "Platform/ui/ImageView.hpp"
#include "Platform/ui/Keyboard.hpp"
#include "Platform/ui/Label.hpp"
#include "Platform/ui/LongPressGestureRecognizer.hpp"
#include "Platform/ui/Renderer.hpp"
#include "Platform/ui/ScrollView.hpp"
#include "Platform/ui/SwipeGestureRecognizer.hpp"
#include "Platform/ui/TapGestureRecognizer.hpp"
#include "Platform/ui/TextField.hpp"
#include "tests/Platform/ui/ImageTestSupport.hpp"
#include "tests/support/UiDriver.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace ui {
namespace {

const Color kTheme = Color::fromRGB(37, 172, 223);

ImagePtr logoImage() {
  ImageContext context({80, 80}, /*opaque=*/false, 2);
  context.setFillColor(Color::fromRGB(255, 149, 0));
  context.addEllipseInRect(Rect(0, 0, 80, 80));
  context.fillPath();
  // The white bar covers y 30 to 50 of the image, so a sample above it still hits the orange disc.
  context.fillRect(Rect(22, 30, 36, 20), Color::white());
  return context.image();
}

// A small login screen as the app builds them: a title bar, a logo, a CJK welcome
// line, a form of two fields with a delegate, and a button.
class LoginScreen : public base::Object, public TextFieldDelegate {
 public:
  // Building is a separate step because it calls shared_from_this, which throws until a shared_ptr
  // owns the object; the constructor could not do it.
  static std::shared_ptr<LoginScreen> create() {
    auto screen = std::shared_ptr<LoginScreen>(new LoginScreen);
    screen->build();
    return screen;
  }

  std::shared_ptr<View> view = View::create(Rect(0, 0, 320, 568));
  std::shared_ptr<TextField> phone;
  std::shared_ptr<TextField> password;
  std::shared_ptr<Button> login;
  std::shared_ptr<Label> status;
  std::shared_ptr<ActivityIndicator> spinner;

  // Runs before an edit is applied and can refuse it. Typing 1380013800a099 goes in character by
  // character: ten digits pass, the letter is refused, the next 0 becomes the eleventh digit, and
  // both 9s are refused because they would end at position 12. Fields other than the phone accept
  // everything.
  bool shouldChangeCharactersInRange(TextField& field, TextRange range, const std::string& text) override {
    if (&field != phone.get()) { return true; }
    // Empty text, as in a deletion, contains no forbidden character and so passes this check.
    bool digits = text.find_first_not_of("0123456789") == std::string::npos;
    return digits && range.location + text.size() <= 11;  // a phone number is 11 digits
  }
  // Return moves to the sibling whose tag is one higher. From the phone (1) that is the password
  // (2); from there tag 3 finds nothing, the cast yields null and the field gives up the focus,
  // which closes the keyboard.
  bool textFieldShouldReturn(TextField& field) override {
    auto next = std::dynamic_pointer_cast<TextField>(field.superview()->viewWithTag(field.tag() + 1));
    if (next) {
      next->becomeFirstResponder();
    } else {
      field.resignFirstResponder();
    }
    return true;
  }
  void clickLogin(const std::shared_ptr<Button>&) {
    // Ending the editing first takes the focus from whichever field has it, so the keyboard goes
    // away before the status changes.
    view->endEditing(true);
    status->setText("正在登录 " + phone->text());
    spinner->startAnimating();
  }

 private:
  void build() {
    view->setBackgroundColor(Color::groupTableViewBackground());
    auto bar = View::create(Rect(0, 0, 320, 64));
    bar->setBackgroundColor(kTheme);
    bar->setAutoresizingMask(Autoresizing::kFlexibleWidth);
    view->addSubview(bar);
    auto title = Label::create(Rect(60, 20, 200, 44));
    title->setText("用户登录");
    title->setFont(Font::boldSystem(18));
    title->setTextColor(Color::white());
    title->setTextAlignment(TextAlignment::center);
    bar->addSubview(title);
    auto back = Button::create(Rect(5, 27, 50, 30));
    back->setTitle("返回");
    back->titleLabel()->setFont(Font::system(15));
    bar->addSubview(back);

    auto logo = ImageView::create(logoImage());
    logo->setCenter({160, 120});
    // Half of the 80-point side, which turns the square view into a circle; clipping below makes
    // the image follow it.
    logo->layer().setCornerRadius(40);
    logo->setClipsToBounds(true);
    logo->setAccessibilityIdentifier("logo");
    view->addSubview(logo);

    auto welcome = Label::create(Rect(20, 172, 280, 20));
    welcome->setText("欢迎使用车友汇，请登录您的账号");
    welcome->setFont(Font::system(14));
    welcome->setTextColor(Color::darkGray());
    welcome->setTextAlignment(TextAlignment::center);
    view->addSubview(welcome);

    // The height holds two fields of 44 points with a half-point line between them: the second
    // starts at 44.5 and ends at 88.5.
    auto form = View::create(Rect(15, 205, 290, 89));
    form->setBackgroundColor(Color::white());
    form->layer().setCornerRadius(5);
    form->layer().setBorderWidth(0.5);
    form->layer().setBorderColor(Color::lightGray());
    view->addSubview(form);
    // Taken as the concrete type, since the button's action below is a member function of
    // LoginScreen.
    auto self = std::static_pointer_cast<LoginScreen>(shared_from_this());
    phone = makeField(form, 0, "请输入手机号码", 1, "手机");
    phone->setKeyboardType(KeyboardType::numberPad);
    phone->setReturnKeyType(ReturnKeyType::next);
    phone->setClearButtonMode(TextFieldViewMode::whileEditing);
    auto line = View::create(Rect(10, 44, 270, 0.5));
    line->setBackgroundColor(Color::lightGray());
    form->addSubview(line);
    password = makeField(form, 44.5, "请输入密码", 2, "密码");
    password->setSecureTextEntry(true);
    password->setReturnKeyType(ReturnKeyType::done);

    login = Button::create(Rect(15, 314, 290, 44));
    login->setTitle("登录");
    login->setTitleColor(Color::white());
    login->titleLabel()->setFont(Font::boldSystem(17));
    // Fixed edges of 4 points leave a 2-point middle of the 10-point image to stretch across the
    // button.
    login->setBackgroundImage(Image::withColor(kTheme, {10, 10})->resizable({4, 4, 4, 4}));
    login->setBackgroundImage(Image::withColor(Color::fromRGB(20, 130, 180), {10, 10}), ControlState::kHighlighted);
    login->layer().setCornerRadius(4);
    login->setClipsToBounds(true);
    // The test looks the button up by this identifier, so it must stay in step with the lookup.
    login->setAccessibilityIdentifier("login");
    login->addTarget(self, "clickLogin:", &LoginScreen::clickLogin, ControlEvent::kTouchUpInside);
    view->addSubview(login);

    status = Label::create(Rect(20, 370, 240, 30));
    status->setFont(Font::system(15));
    status->setTextColor(Color::fromRGB(51, 51, 51));
    view->addSubview(status);
    spinner = ActivityIndicator::create(ActivityIndicatorStyle::gray);
    spinner->setCenter({285, 385});
    view->addSubview(spinner);
  }

  // Both fields are made alike here, and the tag is what links them: the Return handler looks for
  // the next number in the same form. The caption goes into the left view, and the screen becomes
  // the delegate of each field.
  std::shared_ptr<TextField> makeField(const std::shared_ptr<View>& form, double y, const char* placeholder, int tag,
                                       const char* caption) {
    auto field = TextField::create(Rect(10, y, 270, 44));
    field->setPlaceholder(placeholder);
    field->setFont(Font::system(15));
    field->setTag(tag);
    auto left = Label::create(Rect(0, 0, 50, 44));
    left->setText(caption);
    left->setFont(Font::system(15));
    field->setLeftView(left);
    field->setLeftViewMode(TextFieldViewMode::always);
    field->setDelegate(std::static_pointer_cast<LoginScreen>(shared_from_this()));
    form->addSubview(field);
    return field;
  }
};

class DriverTest : public testing::Test {
 protected:
  base::test::TaskEnvironment env_;
  DriverTest() { Keyboard::resetForTesting(); }
};

TEST_F(DriverTest, SampleScreenIsTappedTypedIntoAndRendered) {
  auto screen = LoginScreen::create();
  test::UiDriver driver(screen->view);
  std::vector<std::string> keyboard;
  auto token = base::NotificationCenter::defaultCenter().addObserverForName("", [&](const base::Notification& n) {
    // rfind with position 0 tests for a prefix, which keeps notifications unrelated to the
    // keyboard out of the list.
    if (n.name.rfind("UIKeyboard", 0) == 0) { keyboard.push_back(n.name); }
  });

  // The field is still empty, so it can be found by its placeholder.
  ASSERT_TRUE(driver.tap(driver.findByText("请输入手机号码")));
  EXPECT_TRUE(screen->phone->isFirstResponder());
  EXPECT_EQ(keyboard,
            (std::vector<std::string>{"UIKeyboardWillShowNotification", "UIKeyboardWillChangeFrameNotification",
                                      "UIKeyboardDidShowNotification"}));
  ASSERT_TRUE(driver.type("1380013800a099"));  // the delegate keeps 11 digits
  EXPECT_EQ(screen->phone->text(), "13800138000");

  ASSERT_TRUE(driver.pressReturn());  // Next: the field tagged one higher
  EXPECT_TRUE(screen->password->isFirstResponder());
  // Still the three notifications from the first tap, so moving between fields neither hid nor
  // showed the keyboard.
  EXPECT_EQ(keyboard.size(), 3u);  // focus moved, the keyboard stayed
  ASSERT_TRUE(driver.type("secret"));
  EXPECT_EQ(screen->password->text(), "secret");

  ASSERT_TRUE(driver.tap(driver.findByAccessibilityId("login")));
  EXPECT_EQ(screen->status->text(), "正在登录 13800138000");
  EXPECT_FALSE(Keyboard::isVisible());
  // The hide has already finished when tap returns, with no extra waiting in the test.
  EXPECT_EQ(keyboard.back(), "UIKeyboardDidHideNotification");
  EXPECT_TRUE(screen->spinner->isAnimating());

  std::string tree = driver.dumpTree();
  // Each level is indented by two spaces, so the label appears as a child of the title bar.
  EXPECT_NE(tree.find("  View (0, 0, 320, 64)\n    Label (60, 20, 200, 44) text=\"用户登录\"\n"), std::string::npos)
      << tree;
  // The password has six letters and the dump shows three stars, so neither the text nor its
  // length leaks into the output.
  EXPECT_NE(tree.find("TextField (10, 44.5, 270, 44) text=\"***\" placeholder=\"请输入密码\" tag=2"), std::string::npos)
      << tree;
  // The logo was placed by its centre: (160, 120) less half of 80 gives the origin (120, 80).
  EXPECT_NE(tree.find("ImageView (120, 80, 80, 80) image=80x80 id=\"logo\""), std::string::npos) << tree;

  auto path = std::filesystem::path(testing::TempDir()) / "sample_screen.png";
  // At scale 2 the 320 by 568 view becomes 640 by 1136 pixels, and the sample positions below are
  // twice the view's points.
  ASSERT_TRUE(Renderer::writePng(*screen->view, path, 2));
  auto image = Image::fromFile(path, 2);
  ASSERT_TRUE(image.ok());
  EXPECT_EQ(image.value()->pixelWidth(), 640);
  EXPECT_EQ(image.value()->pixelHeight(), 1136);
  EXPECT_TRUE(test::colorNear(image.value()->pixelAt(4, 4), kTheme));                           // the title bar
  // Pixel (320, 190) is point (160, 95), or (40, 15) within the logo: inside the disc and above
  // its white bar.
  EXPECT_TRUE(test::colorNear(image.value()->pixelAt(320, 190), Color::fromRGB(255, 149, 0)));  // the logo
  // Pixel (60, 640) is point (30, 320), near the button's left edge and clear of the centred
  // title. The theme colour also shows that the highlight ended with the tap.
  EXPECT_TRUE(test::colorNear(image.value()->pixelAt(60, 640), kTheme));                        // the button
  EXPECT_TRUE(test::colorNear(image.value()->pixelAt(8, 1000), Color::groupTableViewBackground()));
  std::cout << "sample screen: " << path.string() << "\n";
}

TEST_F(DriverTest, FindsViewsByWhatTheyShowAndAreCalled) {
  auto root = View::create(Rect(0, 0, 320, 200));
  auto hiddenTwin = Label::create(Rect(0, 0, 100, 20));
  hiddenTwin->setText("确定");
  hiddenTwin->setHidden(true);
  root->addSubview(hiddenTwin);
  auto button = Button::create(Rect(0, 30, 100, 40));
  button->setTitle("确定");
  button->setTag(9);
  root->addSubview(button);
  auto field = TextField::create(Rect(0, 80, 100, 30));
  field->setPlaceholder("搜索");
  field->setAccessibilityIdentifier("search");
  root->addSubview(field);
  test::UiDriver driver(root);

  EXPECT_EQ(driver.findByText("确定"), button);  // a shown match wins over a hidden one
  EXPECT_EQ(driver.findByText("搜索"), field);   // an empty field shows its placeholder
  EXPECT_EQ(driver.findByText(""), nullptr);
  EXPECT_EQ(driver.findByAccessibilityId("search"), field);
  EXPECT_EQ(driver.findByTag(9), button);
  EXPECT_EQ(driver.findAllByClass("Label").size(), 2u);  // the hidden one and the button's title
  // Lookup by class includes subclasses: the button and the text field both count as controls.
  EXPECT_EQ(driver.findAllByClass("Control").size(), 2u);
  EXPECT_EQ(driver.findAllOf<TextField>().front(), field);
  EXPECT_EQ(driver.findByTextAs<Button>("确定"), button);
}

TEST_F(DriverTest, TapsLikeAFingerAndSaysWhenSomethingIsInTheWay) {
  auto root = View::create(Rect(0, 0, 320, 200));
  auto button = Button::create(Rect(10, 10, 100, 40));
  int clicks = 0;
  auto token = std::make_shared<int>();
  button->addTarget(
      std::shared_ptr<const void>(token), "click", [&](const auto&) { ++clicks; }, ControlEvent::kTouchUpInside);
  root->addSubview(button);
  test::UiDriver driver(root);
  EXPECT_TRUE(driver.tap(button));
  EXPECT_EQ(clicks, 1);

  auto cover = View::create(Rect(0, 0, 320, 100));
  root->addSubview(cover);
  // The result works as a bool and also carries a message that names the view in the way, which
  // helps when a tap fails in a long test.
  auto result = driver.tap(button);
  EXPECT_FALSE(result);
  EXPECT_NE(std::string(result.message()).find("covers Button"), std::string::npos) << result.message();
  EXPECT_EQ(clicks, 1);

  // The cover is still on top, but hit testing now passes it by and the tap reaches the button.
  cover->setUserInteractionEnabled(false);  // a view that takes no touches lets the finger through
  EXPECT_TRUE(driver.tap(button));
  EXPECT_EQ(clicks, 2);

  // Tapping a label taps what holds it: here a row with a tap recogniser.
  auto row = View::create(Rect(0, 120, 320, 44));
  auto caption = Label::create(Rect(15, 12, 200, 20));
  caption->setText("账号与安全");
  row->addSubview(caption);
  root->addSubview(row);
  int rowTaps = 0;
  auto tapRow = TapGestureRecognizer::create();
  tapRow->addTarget(makeTargetAction(std::shared_ptr<const void>(token), "select", [&](const auto&) { ++rowTaps; }));
  // The recogniser sits on the row, not on the caption, so the tap on the text has to reach the
  // parent to be counted.
  row->addGestureRecognizer(tapRow);
  EXPECT_TRUE(driver.tapText("账号与安全"));
  EXPECT_EQ(rowTaps, 1);
  caption->setHidden(true);
  // A hidden view is refused up front, so the row behind the caption does not get a stray tap.
  EXPECT_FALSE(driver.tap(caption));
  EXPECT_EQ(rowTaps, 1);
  button->setHidden(true);
  EXPECT_FALSE(driver.tap(button));
  EXPECT_FALSE(driver.tap(Button::create()));  // not in the tree
  EXPECT_FALSE(driver.type("x"));              // nothing has the focus
}

TEST_F(DriverTest, LongPressesAndSwipesThroughRecognisers) {
  auto root = View::create(Rect(0, 0, 320, 200));
  auto cell = View::create(Rect(0, 0, 320, 60));
  root->addSubview(cell);
  std::vector<std::string> seen;
  auto token = std::make_shared<int>();
  auto press = LongPressGestureRecognizer::create();
  // The handler runs more than once for a single press, so the recogniser's state is logged as a
  // number to tell the calls apart.
  press->addTarget(makeTargetAction(std::shared_ptr<const void>(token), "pressed", [&](const auto& sender) {
    seen.push_back("press " +
                   std::to_string(static_cast<int>(std::static_pointer_cast<GestureRecognizer>(sender)->state())));
  }));
  cell->addGestureRecognizer(press);
  auto swipe = SwipeGestureRecognizer::create();
  swipe->setDirection(SwipeGestureRecognizer::kDirectionLeft);
  swipe->addTarget(
      makeTargetAction(std::shared_ptr<const void>(token), "swiped", [&](const auto&) { seen.push_back("swipe"); }));
  cell->addGestureRecognizer(swipe);
  test::UiDriver driver(root);

  // The press takes place on the mock clock: the driver moves it by 0.6 s, so the test does not
  // really wait.
  double start = env_.now();
  EXPECT_TRUE(driver.longPress(cell));
  EXPECT_DOUBLE_EQ(env_.now() - start, 0.6);
  // The recogniser wants a left swipe, so nothing is logged for this one. The driver still returns
  // true, because its result says that the gesture was carried out, not that something reacted.
  EXPECT_TRUE(driver.swipe(cell, SwipeGestureRecognizer::kDirectionRight));
  EXPECT_TRUE(driver.swipe(cell, SwipeGestureRecognizer::kDirectionLeft));
  EXPECT_EQ(seen, (std::vector<std::string>{"press 1", "press 3", "swipe"}));
}

// A clock that moves a millisecond each time it is read, as a real one moves between the
// steps of a swipe.
class DriverTickingClock : public base::Clock {
 public:
  // Reading the time changes it, so the counter is mutable to fit the const interface. Successive
  // reads give 0.001, 0.002 and so on, and wallNow advances the same counter.
  double now() const override { return now_ += 0.001; }
  double wallNow() const override { return now(); }

 private:
  mutable double now_ = 0;
};

// On a clock that moves while the finger does, a swipe still scrolls by its distance: the
// finger rests before it lifts, so nothing is flung.
TEST_F(DriverTest, ASwipeOnAMovingClockScrollsByItsDistance) {
  auto root = View::create(Rect(0, 0, 320, 400));
  auto scroll = ScrollView::create(Rect(0, 0, 320, 400));
  // With a 400-point view there are 3600 points left to scroll, so a swipe of 150 does not run
  // into the end.
  scroll->setContentSize(Size{320, 4000});
  root->addSubview(scroll);
  test::UiDriver driver(root);
  // The environment's clock is remembered so it can be put back. The ticking clock is a local
  // object and must not stay installed after the test returns.
  base::Clock* mock = &base::Clock::current();
  DriverTickingClock ticking;
  base::Clock::setCurrent(&ticking);
  // The outcome is stored and checked after the mock clock is back in place, so no check runs on
  // the ticking clock.
  const bool swiped = driver.swipe(scroll, SwipeGestureRecognizer::kDirectionUp, 150);
  base::Clock::setCurrent(mock);
  EXPECT_TRUE(swiped);
  // Two seconds give any leftover scrolling time to play out; had the swipe ended in a fling, the
  // offset would move well past 150 by then.
  env_.fastForwardBy(2);
  EXPECT_NEAR(scroll->contentOffset().y, 150, 1);
}

}  // namespace
}  // namespace ui
