/*
 * Checks that the base screens take their colours from the theme and keep an edited field clear of
 * the keyboard. The fixture writes a small theme table and show() puts a screen in a window; taps
 * and return presses then go through the driver, and the tests read the view's top edge, the
 * keyboard state and the animation log. FormCtr builds a chain of tagged fields and counts the
 * calls that reach its hooks. Several tests depend on order: the animation log is cleared just
 * before the step under test, and the screen size is set before the screen is shown.
 */
#include "AppCore/BaseController.hpp"

#include "AppCore/BaseViewController.hpp"
#include "AppCore/ThemeManager.hpp"
#include "Platform/base/Bundle.hpp"
#include "Platform/base/Files.hpp"
#include "Platform/base/NotificationCenter.hpp"
#include "Platform/ui/AnimationLog.hpp"
#include "Platform/ui/Keyboard.hpp"
#include "Platform/ui/Label.hpp"
#include "Platform/ui/NavigationBar.hpp"
#include "Platform/ui/NavigationController.hpp"
#include "Platform/ui/Screen.hpp"
#include "Platform/ui/Window.hpp"
#include "tests/AppCore/AppCoreFixture.hpp"
#include "tests/support/AppDriver.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace appcore::test {
namespace {

using ui::AnimationLog;
using ui::AnimationOption;
using ui::Keyboard;
using ui::TextField;

// Theme colours divide by 255 in single precision, so compare components loosely.
testing::AssertionResult isRgb(const std::optional<ui::Color>& color, int red, int green, int blue) {
  // A colour missing from the theme is an ordinary outcome, so it is reported as a failed
  // comparison instead of being dereferenced.
  if (!color) { return testing::AssertionFailure() << "no colour"; }
  double r = color->r * 255, g = color->g * 255, b = color->b * 255;
  // Components are compared on the 0 to 255 scale, and the colour must also be fully opaque.
  if (std::abs(r - red) < 0.01 && std::abs(g - green) < 0.01 && std::abs(b - blue) < 0.01 && color->a == 1) {
    return testing::AssertionSuccess();
  }
  return testing::AssertionFailure() << "colour is " << r << ", " << g << ", " << b << " alpha " << color->a;
}

/// A form as the account screens build theirs: fields chained by tag, each with the
/// screen as its delegate. It counts what the base class hands to its hooks.
class FormCtr : public BaseController {
 public:
  // The Next key looks for the field whose tag is one higher, so the tags of a chain must be
  // consecutive.
  struct Field {
    int tag;
    double y;
    ui::ReturnKeyType returnKey = ui::ReturnKeyType::next;
  };
  // The fields are stored before anything asks for the view, because viewDidLoad() builds the text
  // fields from them.
  static std::shared_ptr<FormCtr> create(std::vector<Field> fields) {
    auto form = std::shared_ptr<FormCtr>(new FormCtr);
    form->fields_ = std::move(fields);
    return form;
  }

  void viewDidLoad() override {
    BaseController::viewDidLoad();
    for (const Field& wanted : fields_) {
      auto field = TextField::create(ui::Rect(10, wanted.y, 200, 30));
      field->setTag(wanted.tag);
      field->setReturnKeyType(wanted.returnKey);
      // The delegate is a weak reference. The view owns its fields, so a strong one would form a
      // cycle and keep the screen alive for good.
      field->setDelegate(base::weakSelf(this));
      view()->addSubview(field);
    }
  }
  // Counts and then passes the call on, so the base class still does its own work and the tests
  // see its real behaviour.
  void keyboardDidShow() override {
    ++shows;
    BaseController::keyboardDidShow();
  }
  void keyboardDidHide() override {
    ++hides;
    BaseController::keyboardDidHide();
  }
  // Records the tag and does nothing else, so a test can tell which fields handed their return key
  // to this hook.
  void textFieldReturn(TextField& field) override { returned.push_back(field.tag()); }

  // Gives null when no view has the tag or when the view is not a text field.
  std::shared_ptr<TextField> field(int tag) { return std::dynamic_pointer_cast<TextField>(view()->viewWithTag(tag)); }
  // Zero or the bar height at rest, and negative or smaller while the view is raised.
  double top() { return view()->frame().y(); }

  int shows = 0;
  int hides = 0;
  std::vector<int> returned;

 private:
  FormCtr() = default;
  std::vector<Field> fields_;
};

/// The app's UI state reset, a theme of our own, and a window to show screens in.
class BaseControllerTest : public AppCoreTest {
 protected:
  // The table is written before the theme manager is reset, so whatever it loads next comes from
  // this test's resources and not from an earlier test.
  BaseControllerTest() {
    resources_ = home_.dir() / "Resources";
    base::Bundle::setResourceRoot(resources_);
    writeTheme("#25ACDF", "#EEECEA");
    ThemeManager::resetForTesting();
  }
  ~BaseControllerTest() override {
    base::Bundle::setResourceRoot({});
    ThemeManager::resetForTesting();
  }

  // The table has no border_color and no border width, which the first test relies on. btn_color
  // is written without "#" to show that both spellings are read.
  void writeTheme(const std::string& themeColor, const std::string& bgColor) {
    std::string table = "<plist><dict><key>theme_color</key><string>" + themeColor +
                        "</string><key>bg_color</key><string>" + bgColor +
                        "</string><key>btn_color</key><string>FE9400</string></dict></plist>";
    ASSERT_TRUE(base::Files::writeAtomically(resources_ / "ThemeResource/default/config.plist", table).ok());
  }

  // The window becomes the owner of the root, which matters to the test where a screen has to go
  // away.
  void show(std::shared_ptr<ui::ViewController> root) {
    window_ = ui::Window::create();
    window_->setRootViewController(std::move(root));
    window_->makeKeyAndVisible();
    driver_ = std::make_unique<ui::test::AppDriver>(window_);
    driver_->settle();
  }
  ui::test::UiDriver& ui() { return driver_->ui(); }

  std::filesystem::path resources_;
  std::shared_ptr<ui::Window> window_;
  std::unique_ptr<ui::test::AppDriver> driver_;
};

TEST_F(BaseControllerTest, TakesTheThemeWhenTheViewLoads) {
  auto screen = BaseController::create();
  auto navigation = ui::NavigationController::create(screen);
  show(navigation);

  EXPECT_TRUE(isRgb(screen->view()->backgroundColor(), 238, 236, 234));
  EXPECT_TRUE(isRgb(screen->themeColor(), 37, 172, 223));
  // FE9400 is 254, 148, 0 in decimal.
  EXPECT_TRUE(isRgb(screen->themeBtnColor(), 254, 148, 0));
  EXPECT_FALSE(screen->themeBorderColor()) << "the theme has no border_color";
  // The theme gives no width, so this is the default.
  EXPECT_EQ(screen->themeBorderWidth(), 1.0);
  EXPECT_EQ(screen->preferredStatusBarStyle(), ui::StatusBarStyle::lightContent);
  EXPECT_FALSE(screen->modalPresentationCapturesStatusBarAppearance());
  EXPECT_FALSE(navigation->navigationBar()->isTranslucent());
  EXPECT_EQ(screen->view()->frame().y(), 64) << "laid out below the opaque bar";

  // Colours are fixed at load: a later change of the table reaches new screens only.
  writeTheme("#FF0000", "#000000");
  EXPECT_TRUE(isRgb(screen->themeColor(), 37, 172, 223));
  auto next = BaseController::create();
  // Pushing loads the new screen's view, and that is when the rewritten table is read.
  navigation->pushViewController(next, /*animated=*/false);
  EXPECT_TRUE(isRgb(next->themeColor(), 255, 0, 0));
  EXPECT_EQ(next->view()->backgroundColor(), ui::Color::black());
}

TEST_F(BaseControllerTest, WithoutAThemeTheViewKeepsItsDefaults) {
  // Removes the table that the fixture's constructor wrote, so the screen loads with no theme at
  // all.
  ASSERT_TRUE(base::Files::remove(resources_ / "ThemeResource").ok());
  auto screen = BaseController::create();
  show(screen);
  EXPECT_TRUE(screen->view()->backgroundColor().isClear());
  EXPECT_FALSE(screen->themeColor());
}

TEST_F(BaseControllerTest, MinimalBaseLaysOutClearOfTheBars) {
  auto screen = BaseViewController::create();
  show(ui::NavigationController::create(screen));
  // With no extended edges the view starts below the bar, at 64, although this base class does not
  // follow a theme here.
  EXPECT_EQ(screen->edgesForExtendedLayout(), ui::RectEdge::kNone);
  EXPECT_EQ(screen->view()->frame().y(), 64);
}

struct AvoidCase {
  const char* name;
  double screenHeight;
  double fieldY;       // in the screen's view (through a container when containerY is set)
  double containerY;   // 0: the field sits directly in the view
  double expectedTop;  // the view's origin while the field is edited
};

class KeyboardAvoidanceTest : public BaseControllerTest, public testing::WithParamInterface<AvoidCase> {};

// offset = trunc(y + 161 - (view height - 216)), less 88 on a 480-point screen; the view
// moves up by it when it is at least 1.
TEST_P(KeyboardAvoidanceTest, SlidesTheViewUpByTheOffset) {
  const AvoidCase& c = GetParam();
  // The size is set before the form is shown, so its view takes this height; the expected offsets
  // are based on it.
  ui::Screen::mainScreen()->setSize({320, c.screenHeight});
  // The form gets no fields of its own, because the field under test has to sit inside a
  // container.
  auto form = FormCtr::create({});
  show(form);
  // With containerY at 0 the container shares the view's origin, and y is the same in both.
  auto container = ui::View::create(ui::Rect(0, c.containerY, 320, 400));
  form->view()->addSubview(container);
  // Subtracting the container's origin keeps fieldY in the view's terms: 300 inside a container at
  // 200 is placed at 100, and must be converted back to 300 to give the offset 300 + 161 - 352 =
  // 109.
  auto field = TextField::create(ui::Rect(10, c.fieldY - c.containerY, 200, 30));
  field->setDelegate(std::weak_ptr<ui::TextFieldDelegate>(form));
  container->addSubview(field);
  // Cleared after the form is shown, so any record found later belongs to the keyboard.
  AnimationLog::clear();

  ASSERT_TRUE(ui().tap(field));
  EXPECT_TRUE(field->isFirstResponder());
  EXPECT_EQ(form->oldTextField(), field);
  EXPECT_EQ(form->top(), c.expectedTop);
  // The view is moved and not resized.
  EXPECT_EQ(form->view()->frame().size, (ui::Size{320, c.screenHeight}));
  if (c.expectedTop < 0) {
    const AnimationLog::Record* slide = AnimationLog::last();
    ASSERT_TRUE(slide);
    EXPECT_EQ(slide->kind, AnimationLog::Kind::transition);
    EXPECT_EQ(slide->duration, 0.3);
    EXPECT_EQ(slide->options, AnimationOption::kCurveEaseIn);
  } else {
    EXPECT_TRUE(AnimationLog::records().empty()) << "a field clear of the keyboard moves nothing";
  }
}

// On the 480-point screen the visible part is 480 - 216 = 264, so a field at 191 gives 191 + 161 -
// 264 = 88, and taking off 88 leaves nothing to move.
INSTANTIATE_TEST_SUITE_P(Cases, KeyboardAvoidanceTest,
                         testing::Values(AvoidCase{"Tall", 568, 300, 0, -109},            // 300 + 161 - 352
                                         AvoidCase{"Small", 480, 300, 0, -109},           // 300 + 161 - 264 - 88
                                         AvoidCase{"HighField", 568, 100, 0, 0},          // -91: stays
                                         AvoidCase{"OnePointOver", 568, 192, 0, -1},      // exactly 1 moves
                                         AvoidCase{"UnderOnePoint", 568, 191.9, 0, 0},    // 0.9 truncates to 0
                                         AvoidCase{"InAContainer", 568, 300, 200, -109},  // y converted into the view
                                         AvoidCase{"SmallHighField", 480, 191, 0, 0}),    // 88 - 88: stays
                         [](const testing::TestParamInfo<AvoidCase>& info) { return std::string(info.param.name); });

TEST_F(BaseControllerTest, NextMovesAlongTheTagsAndTheLastFieldClosesTheKeyboard) {
  auto form = FormCtr::create({{1, 300}, {2, 340}});
  auto label = ui::Label::create(ui::Rect(10, 380, 200, 20));
  // The label has the next tag but is no text field, so the search must check the type and not
  // just the tag.
  label->setTag(3);  // tag 2 + 1 is not a field: the chain ends there
  show(form);
  form->view()->addSubview(label);

  ASSERT_TRUE(ui().tap(form->field(1)));
  EXPECT_EQ(form->top(), -109);
  // Drops the first slide, so that the single record expected below proves that there was one move
  // and not a drop followed by a rise.
  AnimationLog::clear();

  ASSERT_TRUE(ui().pressReturn());
  EXPECT_TRUE(form->field(2)->isFirstResponder());
  EXPECT_TRUE(Keyboard::isVisible());
  EXPECT_TRUE(form->keyboardIsVisible());
  // The second field gives 340 + 161 - 352 = 149.
  EXPECT_EQ(form->top(), -149) << "raised for the next field, never put down in between";
  ASSERT_EQ(AnimationLog::records().size(), 1u);
  EXPECT_EQ(AnimationLog::last()->options, AnimationOption::kCurveEaseIn);

  ASSERT_TRUE(ui().pressReturn());
  EXPECT_FALSE(form->field(2)->isFirstResponder());
  EXPECT_FALSE(Keyboard::isVisible());
  EXPECT_FALSE(form->keyboardIsVisible());
  EXPECT_EQ(form->top(), 0) << "back at rest once the keyboard has gone";
  EXPECT_EQ(AnimationLog::last()->options, AnimationOption::kCurveEaseOut);
  EXPECT_EQ(AnimationLog::last()->duration, 0.3);
  // Both fields have the Next key, even the last one, which closes the keyboard without calling
  // the hook.
  EXPECT_TRUE(form->returned.empty()) << "Next never reaches the done hook";
}

// Records the order of events, since code that runs at the end of editing may ask whether the
// keyboard is still up. The answer must differ between moving to another field and closing the
// keyboard.
TEST_F(BaseControllerTest, KeyboardHidesBeforeTheFieldEndsEditing) {
  auto form = FormCtr::create({{1, 300}, {2, 340}});
  show(form);
  std::vector<std::string> order;
  auto& center = base::NotificationCenter::defaultCenter();
  auto hideObserver = center.addObserverForName(std::string(Keyboard::kWillHideNotification),
                                                [&](const base::Notification&) { order.push_back("will-hide"); });
  // Listens to the first field alone, so the second field's end of editing adds no entry.
  auto endObserver = center.addObserverForName(
      std::string(TextField::kTextDidEndEditingNotification),
      [&](const base::Notification&) {
        order.push_back(form->keyboardIsVisible() ? "end (keyboard up)" : "end (keyboard gone)");
      },
      form->field(1));

  ASSERT_TRUE(ui().tap(form->field(1)));
  ASSERT_TRUE(ui().tap(form->field(2)));  // focus moves: the keyboard stays
  ASSERT_TRUE(ui().tap(form->field(1)));
  // Three entries result: field 1 ends when field 2 is tapped, and on this call the keyboard
  // announces its hiding before field 1 ends again.
  form->view()->endEditing(/*force=*/true);
  EXPECT_EQ(order, (std::vector<std::string>{"end (keyboard up)", "will-hide", "end (keyboard gone)"}));
  EXPECT_EQ(form->top(), 0);
}

// barHidden matters only when inNavigation is set.
struct RestCase {
  const char* name;
  bool inNavigation;
  bool barHidden;
  double restingTop;
};

class RestingPlaceTest : public BaseControllerTest, public testing::WithParamInterface<RestCase> {};

TEST_P(RestingPlaceTest, TheViewReturnsBelowTheBarOrToTheTop) {
  // The field sits low, at 400, so that it has to be raised in all three cases.
  auto form = FormCtr::create({{1, 400, ui::ReturnKeyType::done}});
  if (GetParam().inNavigation) {
    auto navigation = ui::NavigationController::create(form);
    navigation->setNavigationBarHidden(GetParam().barHidden);
    show(navigation);
  } else {
    show(form);
  }
  // The resting place is asked for before the keyboard appears, and the view must come back to
  // exactly this value.
  EXPECT_EQ(form->getToOffset(), GetParam().restingTop);

  ASSERT_TRUE(ui().tap(form->field(1)));
  // Below zero, so the view has really left its resting place, be that 0 or 64.
  EXPECT_LT(form->top(), 0);
  ASSERT_TRUE(ui().pressReturn());
  EXPECT_EQ(form->returned, std::vector<int>{1}) << "the done key reaches the hook";
  EXPECT_FALSE(Keyboard::isVisible());
  EXPECT_EQ(form->top(), GetParam().restingTop);
}

INSTANTIATE_TEST_SUITE_P(Bars, RestingPlaceTest,
                         testing::Values(RestCase{"UnderShownBar", true, false, 64},
                                         RestCase{"UnderHiddenBar", true, true, 0},
                                         RestCase{"NoNavigation", false, false, 0}),
                         [](const testing::TestParamInfo<RestCase>& info) { return std::string(info.param.name); });

TEST_F(BaseControllerTest, TapOutsideTheFieldsClosesTheKeyboard) {
  auto form = FormCtr::create({{1, 300}});
  show(form);
  ASSERT_TRUE(ui().tap(form->field(1)));
  ASSERT_TRUE(Keyboard::isVisible());

  // Raised by 109, the field occupies 191 to 221 on the screen, so a tap at 400 misses it.
  ASSERT_TRUE(ui().tapAt({160, 400}));  // the view's background (raised by 109)
  EXPECT_FALSE(Keyboard::isVisible());
  EXPECT_FALSE(form->field(1)->isFirstResponder());
  EXPECT_EQ(form->top(), 0);
}

TEST_F(BaseControllerTest, AScreenThatDisappearsClosesItsKeyboardAndStopsFollowingIt) {
  auto form = FormCtr::create({{1, 300}});
  auto navigation = ui::NavigationController::create(form);
  show(navigation);
  ASSERT_TRUE(ui().tap(form->field(1)));
  EXPECT_EQ(form->shows, 1);

  // A second form, so that the counters show which of the two screens received a keyboard event.
  auto other = FormCtr::create({{1, 100}});
  navigation->pushViewController(other, /*animated=*/false);
  driver_->settle();
  EXPECT_FALSE(form->field(1)->isFirstResponder());
  EXPECT_FALSE(Keyboard::isVisible());
  EXPECT_EQ(form->hides, 0) << "stopped observing before the field gave up the keyboard";

  ASSERT_TRUE(ui().tap(other->field(1)));
  other->view()->endEditing(/*force=*/true);
  EXPECT_EQ(other->shows, 1);
  EXPECT_EQ(other->hides, 1);
  // The first form is still in the navigation stack, so this is about being off screen, not about
  // being destroyed.
  EXPECT_EQ(form->shows, 1) << "a screen in the background does not follow the keyboard";
  EXPECT_EQ(form->hides, 0);

  navigation->popViewControllerAnimated(/*animated=*/false);
  // The form never received the hide event, so its own flag has to be cleared in some other way
  // when it leaves the screen; otherwise it would come back believing the keyboard was up.
  EXPECT_FALSE(form->keyboardIsVisible());
  ASSERT_TRUE(ui().tap(form->field(1)));
  EXPECT_EQ(form->shows, 2) << "following again once shown";
  EXPECT_TRUE(form->keyboardIsVisible());
}

TEST_F(BaseControllerTest, AnEditingScreenCanGoAway) {
  std::weak_ptr<FormCtr> weak;
  {
    // The block drops the test's own reference, leaving the window as the owner.
    auto form = FormCtr::create({{1, 300}});
    weak = form;
    show(form);
    ASSERT_TRUE(ui().tap(form->field(1)));
  }
  window_->setRootViewController(ui::ViewController::create());
  driver_->settle();
  // Expires only if nothing else holds the screen strongly, be it the focused field, a keyboard
  // observer or an animation.
  EXPECT_TRUE(weak.expired());
  // A fresh field on the window brings the keyboard up and down again, which would reach the
  // destroyed form if its observers were still registered.
  auto field = TextField::create(ui::Rect(0, 0, 100, 30));
  window_->addSubview(field);
  EXPECT_TRUE(field->becomeFirstResponder());  // keyboard notifications reach no dead screen
  EXPECT_TRUE(field->resignFirstResponder());
}

}  // namespace
}  // namespace appcore::test
