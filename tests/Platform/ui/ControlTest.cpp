/*
 * Exercises controls from the finger to the handler: a dispatcher feeds touches into a view tree,
 * the controls turn them into events, and the registered actions write to a log or a counter that
 * the test compares. Other tests set properties directly and check button looks and layout, label
 * measuring, value clamping and image animation. The fixture supplies the shared root view, the
 * finger and a task environment whose clock the animation test moves by hand.
 */
#include "Platform/base/TaskEnvironment.hpp"
#include "Platform/ui/ActivityIndicator.hpp"
#include "Platform/ui/Button.hpp"
#include "Platform/ui/ImageView.hpp"
#include "Platform/ui/Keyboard.hpp"
#include "Platform/ui/Label.hpp"
#include "Platform/ui/ProgressView.hpp"
#include "Platform/ui/Slider.hpp"
#include "Platform/ui/TextLayout.hpp"
#include "Platform/ui/TouchDispatcher.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace ui {
namespace {

// The screen side of target-actions: typed handlers and handlers by name.
class ControlTarget : public Responder {
 public:
  static std::shared_ptr<ControlTarget> create() {
    auto screen = std::shared_ptr<ControlTarget>(new ControlTarget);
    // The handler is kept by the screen itself, so it captures a raw pointer. A shared_ptr here
    // would make the screen own itself, and the test that expects it to expire would fail.
    screen->answer("refresh", [raw = screen.get()](const base::Value&) { raw->log.push_back("refresh"); });
    return screen;
  }
  // Taking the sender as a Button rather than a plain object shows that a typed handler receives
  // the control that fired, here by logging its title.
  void clickBtn(const std::shared_ptr<Button>& sender) { log.push_back("click " + sender->currentTitle()); }
  void touched() { log.push_back("touched"); }
  std::vector<std::string> log;
};

class ControlTest : public testing::Test {
 protected:
  base::test::TaskEnvironment env_;
  // Members are built in declaration order, so root_ must stand before finger_, which is
  // initialised from it.
  std::shared_ptr<View> root_ = View::create(Rect(0, 0, 320, 568));
  TouchDispatcher finger_{root_};
  // The keyboard's state is static and would otherwise carry over from one test to the next.
  ControlTest() { Keyboard::resetForTesting(); }
};

TEST_F(ControlTest, TouchesBecomeControlEvents) {
  auto control = Control::create(Rect(100, 100, 100, 40));
  root_->addSubview(control);
  std::vector<std::string> events;
  const std::pair<unsigned, const char*> names[] = {
      {ControlEvent::kTouchDown, "down"},          {ControlEvent::kTouchDragInside, "in"},
      {ControlEvent::kTouchDragOutside, "out"},    {ControlEvent::kTouchDragEnter, "enter"},
      {ControlEvent::kTouchDragExit, "exit"},      {ControlEvent::kTouchUpInside, "upInside"},
      {ControlEvent::kTouchUpOutside, "upOutside"}};
  // The token stands in for a target object. It has to live as long as events are expected, since
  // an action whose target is gone does nothing.
  auto token = std::make_shared<int>();
  for (auto [event, name] : names) {
    // The capture is written name = name because C++17 does not let a lambda capture a structured
    // binding directly.
    control->addTarget(
        std::shared_ptr<const void>(token), name, [&events, name = name](const auto&) { events.push_back(name); },
        event);
  }

  finger_.touchDown(Point{150, 120});
  EXPECT_TRUE(control->isHighlighted());
  EXPECT_TRUE(control->isTracking());
  // The control ends at y = 140, so the allowance reaches to 210. At 250 the finger is outside it,
  // and the drag event comes before the exit event.
  finger_.touchMove(Point{150, 250});  // beyond the 70-point allowance below it
  EXPECT_FALSE(control->isHighlighted());
  // 200 is 60 points below the edge, which still counts as inside although it is beyond the
  // control's own bounds. Coming back gives the inside drag first, then the enter.
  finger_.touchMove(Point{150, 200});  // back within the allowance
  finger_.touchUp(Point{150, 200});
  EXPECT_EQ(events, (std::vector<std::string>{"down", "out", "exit", "in", "enter", "upInside"}));
  EXPECT_FALSE(control->isHighlighted());

  events.clear();
  finger_.touchDown(Point{150, 120});
  // The finger lifts far outside without a move in between, so no drag or exit event is expected
  // before the outside release.
  finger_.touchUp(Point{150, 400});
  EXPECT_EQ(events, (std::vector<std::string>{"down", "upOutside"}));
}

TEST_F(ControlTest, TargetActionForms) {
  auto screen = ControlTarget::create();
  auto button = Button::create(Rect(0, 0, 100, 40));
  button->setTitle("登录");
  root_->addSubview(button);
  button->addTarget(screen, "clickBtn:", &ControlTarget::clickBtn, ControlEvent::kTouchUpInside);
  button->addTarget(screen, "touched", &ControlTarget::touched, ControlEvent::kTouchDown);
  // No function is passed here; the name is looked up among those the screen registered with
  // answer().
  button->addTarget(screen, "refresh", ControlEvent::kTouchUpInside);  // by name
  // Actions are listed in the order they were added, and the touch-down action is left out because
  // it belongs to another event.
  EXPECT_EQ(button->actionsForTarget(screen.get(), ControlEvent::kTouchUpInside),
            (std::vector<std::string>{"clickBtn:", "refresh"}));
  EXPECT_EQ(button->allControlEvents(), ControlEvent::kTouchUpInside | ControlEvent::kTouchDown);

  finger_.touchDown(Point{50, 20});
  finger_.touchUp(Point{50, 20});
  EXPECT_EQ(screen->log, (std::vector<std::string>{"touched", "click 登录", "refresh"}));

  button->removeTarget(screen.get(), "refresh", ControlEvent::kAllEvents);
  // A null target is not tied to one object, so this removes the screen's touch-down action too.
  // Of the three actions just clickBtn: is left, which is why sending both events logs a single
  // entry.
  button->removeTarget(nullptr, "", ControlEvent::kTouchDown);
  screen->log.clear();
  button->sendActionsForControlEvents(ControlEvent::kTouchUpInside | ControlEvent::kTouchDown);
  EXPECT_EQ(screen->log, (std::vector<std::string>{"click 登录"}));
}

TEST_F(ControlTest, ActionWithoutTargetTravelsTheResponderChain) {
  auto screen = ControlTarget::create();
  auto page = View::create(Rect(0, 0, 320, 568));
  // This puts the screen on the chain above the page, so an action sent without a target climbs
  // from the button through the page to the screen.
  page->setViewController(screen);
  root_->addSubview(page);
  auto button = Button::create(Rect(0, 0, 100, 40));
  page->addSubview(button);
  button->addTarget(nullptr, "refresh", ControlEvent::kTouchUpInside);
  button->sendActionsForControlEvents(ControlEvent::kTouchUpInside);
  EXPECT_EQ(screen->log, (std::vector<std::string>{"refresh"}));

  std::weak_ptr<ControlTarget> gone = screen;
  button->addTarget(screen, "clickBtn:", &ControlTarget::clickBtn, ControlEvent::kTouchUpInside);
  // With the page's link and the local pointer both dropped, the expired weak pointer proves that
  // the button does not own its targets.
  page->setViewController({});
  screen.reset();
  EXPECT_TRUE(gone.expired());
  button->sendActionsForControlEvents(ControlEvent::kTouchUpInside);  // a gone target does nothing
}

TEST_F(ControlTest, ButtonShowsThePerStateLooks) {
  auto normalImage = Image::withColor(Color::red(), {10, 10});
  auto selectedImage = Image::withColor(Color::blue(), {12, 12});
  auto button = Button::create(Rect(0, 0, 100, 40));
  root_->addSubview(button);
  button->setTitle("关注");
  button->setTitle("已关注", ControlState::kSelected);
  button->setTitle("取消", ControlState::kHighlighted);
  button->setTitleColor(Color::black());
  button->setTitleColor(Color::gray(), ControlState::kDisabled);
  button->setImage(normalImage);
  button->setImage(selectedImage, ControlState::kSelected);
  button->setBackgroundImage(normalImage, ControlState::kHighlighted);

  struct Case {
    const char* what;
    bool selected, highlighted, enabled;
    const char* title;
    Color color;
    ImagePtr image;
    ImagePtr background;
  };
  // Selected and highlighted together is the subtle row. No look was set for that pair, so the
  // title and image come from the selected state, and neither the highlighted title nor its
  // background is used. Where a state has no look of its own, as with the disabled title, the
  // normal one is shown.
  const Case cases[] = {
      {"normal", false, false, true, "关注", Color::black(), normalImage, nullptr},
      {"highlighted", false, true, true, "取消", Color::black(), normalImage, normalImage},
      {"selected", true, false, true, "已关注", Color::black(), selectedImage, nullptr},
      {"selected and highlighted", true, true, true, "已关注", Color::black(), selectedImage, nullptr},
      {"disabled", false, false, false, "关注", Color::gray(), normalImage, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // All three flags are set on each pass, so a row does not depend on the state the row before
    // it left behind.
    button->setSelected(c.selected);
    button->setHighlighted(c.highlighted);
    button->setEnabled(c.enabled);
    EXPECT_EQ(button->currentTitle(), c.title);
    EXPECT_EQ(button->currentTitleColor(), c.color);
    EXPECT_EQ(button->currentImage(), c.image);
    EXPECT_EQ(button->currentBackgroundImage(), c.background);
    EXPECT_EQ(button->titleLabel()->text(), c.title);  // the subviews follow the state
    EXPECT_EQ(button->titleLabel()->textColor(), c.color);
    EXPECT_EQ(button->imageView()->image(), c.image);
  }
  // The last row leaves the button disabled, so it is returned to normal before the finger touches
  // it.
  button->setEnabled(true);
  button->setSelected(false);
  button->setHighlighted(false);

  // The finger highlights it while down.
  finger_.touchDown(Point{50, 20});
  EXPECT_EQ(button->currentTitle(), "取消");
  finger_.touchUp(Point{50, 20});
  EXPECT_EQ(button->currentTitle(), "关注");
  // titleForState reports what was stored for that state alone, whereas currentTitle falls back to
  // the normal title.
  EXPECT_FALSE(button->titleForState(ControlState::kDisabled).has_value());
  // Passing nullopt erases the selected title, after which a selected button shows the normal one
  // again.
  button->setTitle(std::nullopt, ControlState::kSelected);
  button->setSelected(true);
  EXPECT_EQ(button->currentTitle(), "关注");
}

TEST_F(ControlTest, ButtonPlacesImageAndTitleByAlignmentAndInsets) {
  auto image = Image::withColor(Color::red(), {20, 20});
  auto button = Button::create(Rect(0, 0, 200, 60));
  button->setImage(image);
  button->setTitle("发表");
  button->layoutIfNeeded();
  Size title = button->titleLabel()->sizeThatFits({200, 0});
  Size measured = TextLayout::singleLineSize("发表", Font::system(15));
  // Label sizes are rounded up to whole points, so the measured text is not cut off by a fraction.
  EXPECT_EQ(title, (Size{std::ceil(measured.width), std::ceil(measured.height)}));
  // Image and title are centred as one block. With a title 30 wide the block is 50 wide and starts
  // at 75; the image covers 75 to 95 and the title begins at 95.
  double start = 100 - (20 + title.width) / 2;  // the pair is centred
  EXPECT_EQ(button->imageView()->frame(), Rect(start, 20, 20, 20));
  EXPECT_EQ(button->titleLabel()->frame(), Rect(start + 20, 30 - title.height / 2, title.width, title.height));

  // Image above title, as the app's button category lays it out.
  button->setImageEdgeInsets({-title.height, 0, 0, -title.width});
  button->setTitleEdgeInsets({0, -20, -20, 0});
  button->layoutIfNeeded();
  EXPECT_DOUBLE_EQ(button->imageView()->frame().midX(), 100);
  EXPECT_DOUBLE_EQ(button->titleLabel()->frame().midX(), 100);
  EXPECT_LT(button->imageView()->frame().maxY(), button->titleLabel()->frame().maxY());

  button->setImageEdgeInsets({});
  button->setTitleEdgeInsets({});
  button->setContentHorizontalAlignment(ContentHorizontalAlignment::left);
  button->setContentEdgeInsets({0, 15, 0, 0});
  button->layoutIfNeeded();
  EXPECT_EQ(button->imageView()->frame().x(), 15);
  // The left inset of 15 plus the image's width of 20.
  EXPECT_EQ(button->titleLabel()->frame().x(), 35);

  auto plain = Button::create();
  plain->setTitle("确定");
  plain->setContentEdgeInsets({5, 10, 5, 10});
  plain->sizeToFit();
  // The size measured for the other title fits this one as well, both being two full-width
  // characters. The insets add 10 + 10 to the width and 5 + 5 to the height.
  EXPECT_EQ(plain->bounds().size, (Size{std::ceil(measured.width) + 20, std::ceil(measured.height) + 10}));
}

TEST_F(ControlTest, LabelMeasuresWithTheTextLayout) {
  auto label = Label::create(Rect(0, 0, 100, 20));
  label->setFont(Font::system(14));
  label->setText("车友圈的最新消息和活动");
  label->sizeToFit();
  Size one = TextLayout::singleLineSize("车友圈的最新消息和活动", Font::system(14));
  EXPECT_EQ(label->bounds().size, (Size{std::ceil(one.width), std::ceil(one.height)}));  // one line: whole width

  // Zero lines means no limit, so the text wraps to as many lines as the width of 60 needs. The
  // zero height passed next does not restrict the result either.
  label->setNumberOfLines(0);
  Size wrapped = label->sizeThatFits({60, 0});
  Size expected = TextLayout::boundingSize("车友圈的最新消息和活动", Font::system(14), {60, 0});
  EXPECT_EQ(wrapped, (Size{std::ceil(expected.width), std::ceil(expected.height)}));
  EXPECT_GT(wrapped.height, one.height * 2);

  label->setNumberOfLines(2);
  // The unlimited text was more than two lines high, so a limit of two must give a smaller height.
  // The rectangle keeps the origin of the bounds it was given.
  Rect rect = label->textRectForBounds(Rect(5, 5, 60, 500), 2);
  EXPECT_EQ(rect.origin, (Point{5, 5}));
  EXPECT_LT(rect.height(), wrapped.height);
  EXPECT_EQ(Label::create()->sizeThatFits({100, 100}), (Size{0, 0}));
}

TEST_F(ControlTest, SliderTracksTheFingerAndReportsChanges) {
  auto slider = Slider::create(Rect(10, 10, 228, 31));  // a 200-point span for the thumb's centre
  slider->setMinimumValue(0);
  slider->setMaximumValue(100);
  root_->addSubview(slider);
  int changes = 0;
  auto token = std::make_shared<int>();
  slider->addTarget(
      std::shared_ptr<const void>(token), "changed", [&](const auto&) { ++changes; }, ControlEvent::kValueChanged);
  // The thumb is 28 wide, so its centre runs from x = 24 to 224. Values come from the finger's
  // position and not from the distance moved: 124 is 100 points into the span and gives 50, though
  // the finger travelled only 94 points from here.
  finger_.touchDown(Point{30, 25});
  EXPECT_EQ(slider->value(), 0);      // touching does not jump
  finger_.touchMove(Point{124, 25});  // the thumb's centre halfway along its span
  EXPECT_NEAR(slider->value(), 50, 1e-9);
  // Past the end of the span, the value stops at the maximum.
  finger_.touchMove(Point{500, 25});
  EXPECT_EQ(slider->value(), 100);
  finger_.touchUp(Point{500, 25});
  // One report for each of the two moves; touching down and lifting add none.
  EXPECT_EQ(changes, 2);

  // When not continuous, the moves stay silent and a single change is reported as the finger
  // lifts.
  slider->setContinuous(false);
  finger_.touchDown(Point{30, 25});
  finger_.touchMove(Point{60, 25});
  finger_.touchMove(Point{80, 25});
  EXPECT_EQ(changes, 2);
  finger_.touchUp(Point{80, 25});
  EXPECT_EQ(changes, 3);

  slider->setValue(-5);
  EXPECT_EQ(slider->value(), 0);
  // NaN fails ordered comparisons, so a plain minimum and maximum check could let it through; the
  // slider must still report a real number.
  slider->setValue(NAN);
  EXPECT_EQ(slider->value(), 0);
}

TEST_F(ControlTest, SmallControlsKeepTheirValuesSane) {
  auto progress = ProgressView::create();
  progress->setProgress(1.5);
  EXPECT_EQ(progress->progress(), 1);
  progress->setProgress(-1);
  EXPECT_EQ(progress->progress(), 0);

  auto spinner = ActivityIndicator::create(ActivityIndicatorStyle::whiteLarge);
  EXPECT_EQ(spinner->bounds().size, (Size{37, 37}));
  EXPECT_TRUE(spinner->isHidden());
  spinner->startAnimating();
  EXPECT_FALSE(spinner->isHidden());
  // With this off, stopping ends the animation but leaves the spinner on screen.
  spinner->setHidesWhenStopped(false);
  spinner->stopAnimating();
  EXPECT_FALSE(spinner->isHidden());
}

TEST_F(ControlTest, ImageViewAnimatesThroughItsImagesOnTheClock) {
  auto frames = std::vector<ImagePtr>{Image::withColor(Color::red()), Image::withColor(Color::green()),
                                      Image::withColor(Color::blue())};
  auto imageView = ImageView::create(Image::withColor(Color::white(), {5, 5}));
  EXPECT_EQ(imageView->bounds().size, (Size{5, 5}));
  imageView->setAnimationImages(frames);
  // The duration is for one cycle, so three images get 0.1 s each and two cycles last 0.6 s. At
  // 0.15 s the second image shows, at 0.55 s the animation still runs, and at 0.65 s it is over.
  imageView->setAnimationDuration(0.3);
  imageView->setAnimationRepeatCount(2);
  imageView->startAnimating();
  EXPECT_EQ(imageView->displayedImage(), frames[0]);
  env_.fastForwardBy(0.15);
  EXPECT_EQ(imageView->displayedImage(), frames[1]);
  env_.fastForwardBy(0.4);
  EXPECT_TRUE(imageView->isAnimating());
  env_.fastForwardBy(0.1);  // two cycles (0.6 s) done
  EXPECT_FALSE(imageView->isAnimating());
  // Once finished, the view goes back to its own image instead of staying on the last frame.
  EXPECT_EQ(imageView->displayedImage(), imageView->image());
}

}  // namespace
}  // namespace ui
