/*
 * Drives gesture recognisers with a simulated finger and checks the exact order in which views and
 * actions hear about a touch. The finger sends touches into a root view, the panel under it logs
 * what it receives, and the recognisers' actions write to the same log, so one list shows how the
 * two interleave. Time-based gestures depend on the task environment's clock, which a test must
 * move forward itself. States are logged as numbers and compared with constants made by the same
 * cast.
 */
#include "Platform/base/TaskEnvironment.hpp"
#include "Platform/ui/Button.hpp"
#include "Platform/ui/Keyboard.hpp"
#include "Platform/ui/LongPressGestureRecognizer.hpp"
#include "Platform/ui/PanGestureRecognizer.hpp"
#include "Platform/ui/SwipeGestureRecognizer.hpp"
#include "Platform/ui/TapGestureRecognizer.hpp"
#include "Platform/ui/TouchDispatcher.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace ui {
namespace {

// A view that logs the touches it gets.
class TouchLog : public View {
 public:
  // The log is borrowed, so it must outlive the view. It is set after construction, and the touch
  // methods use it without a null check, so views have to be made through this method.
  static std::shared_ptr<TouchLog> create(const Rect& frame, std::vector<std::string>* log) {
    auto view = std::shared_ptr<TouchLog>(new TouchLog(frame));
    view->log_ = log;
    return view;
  }
  // These overrides only write to the log and do not call the base versions, so a touch handled
  // here adds one line per phase.
  void touchesBegan(const std::vector<Touch>&, const Event&) override { log_->push_back("view began"); }
  void touchesMoved(const std::vector<Touch>&, const Event&) override { log_->push_back("view moved"); }
  void touchesEnded(const std::vector<Touch>&, const Event&) override { log_->push_back("view ended"); }
  void touchesCancelled(const std::vector<Touch>&, const Event&) override { log_->push_back("view cancelled"); }

 private:
  using View::View;
  std::vector<std::string>* log_ = nullptr;
};

// The screen side: gesture actions and the delegate.
class GestureTarget : public base::Object, public GestureRecognizerDelegate {
 public:
  static std::shared_ptr<GestureTarget> create(std::vector<std::string>* log) {
    auto screen = std::shared_ptr<GestureTarget>(new GestureTarget);
    screen->log_ = log;
    return screen;
  }
  // The state is read while the action runs. Reading it later would not do, because a finished tap
  // has gone back to possible by the time the finger call returns.
  void tapped(const std::shared_ptr<TapGestureRecognizer>& tap) {
    log_->push_back("tap " + std::to_string(static_cast<int>(tap->state())));
  }
  void pressed(const std::shared_ptr<LongPressGestureRecognizer>& press) {
    log_->push_back("press " + std::to_string(static_cast<int>(press->state())));
  }
  void swiped() { log_->push_back("swipe"); }
  void panned(const std::shared_ptr<PanGestureRecognizer>& pan) {
    // Only the horizontal part is logged, cut to a whole number, so the expected strings stay
    // short and exact.
    Point t = pan->translationInView(pan->view().get());
    log_->push_back("pan " + std::to_string(static_cast<int>(pan->state())) + " " +
                    std::to_string(static_cast<int>(t.x)));
  }
  // Only the view the touch landed on is compared, not its ancestors, so refusing a subview still
  // lets touches on the panel itself through.
  bool shouldReceiveTouch(GestureRecognizer&, const Touch& touch) override { return touch.view != refused; }
  std::shared_ptr<View> refused;

 private:
  std::vector<std::string>* log_ = nullptr;
};

// Members are built in the order they are declared: the log comes before the panel and the screen
// that keep pointers to it, and is destroyed after them. The root likewise has to exist before the
// finger that is given it.
class GestureTest : public testing::Test {
 protected:
  base::test::TaskEnvironment env_;
  std::vector<std::string> log_;
  std::shared_ptr<View> root_ = View::create(Rect(0, 0, 320, 568));
  std::shared_ptr<TouchLog> panel_ = TouchLog::create(Rect(0, 100, 320, 200), &log_);
  std::shared_ptr<GestureTarget> screen_ = GestureTarget::create(&log_);
  TouchDispatcher finger_{root_};

  GestureTest() {
    // Runs for each test, since the fixture is built anew each time, and clears keyboard state
    // before the panel goes into the tree.
    Keyboard::resetForTesting();
    root_->addSubview(panel_);
  }
  // Points are in root coordinates, and the panel starts at y = 100. The clock does not move
  // between down and up, so this is a tap with no holding time.
  void tapAt(Point p) {
    finger_.touchDown(p);
    finger_.touchUp(p);
  }
};

constexpr int kBegan = static_cast<int>(GestureState::began);
constexpr int kChanged = static_cast<int>(GestureState::changed);
constexpr int kEnded = static_cast<int>(GestureState::ended);

TEST_F(GestureTest, RecogniserSeesTheTouchFirstAndCancelsItInTheView) {
  auto tap = TapGestureRecognizer::create(screen_, "tapped:", &GestureTarget::tapped);
  panel_->addGestureRecognizer(tap);
  tapAt(Point{100, 150});
  // The tap is recognised when the finger lifts. The view is told of the cancellation before the
  // action runs, and gets no ended call.
  EXPECT_EQ(log_, (std::vector<std::string>{"view began", "view cancelled", "tap " + std::to_string(kEnded)}));
  EXPECT_EQ(tap->state(), GestureState::possible);  // ready for the next touch

  log_.clear();
  tap->setCancelsTouchesInView(false);
  tapAt(Point{100, 150});
  // With cancelling off the view does get its ended call, but only after the recogniser's action
  // has run.
  EXPECT_EQ(log_, (std::vector<std::string>{"view began", "tap " + std::to_string(kEnded), "view ended"}));

  log_.clear();
  finger_.touchDown(Point{100, 150});
  finger_.touchMove(Point{100, 170});  // moved too far for a tap
  finger_.touchUp(Point{100, 170});
  EXPECT_EQ(log_, (std::vector<std::string>{"view began", "view moved", "view ended"}));
}

TEST_F(GestureTest, DelegateCanKeepATouchAway) {
  auto tap = TapGestureRecognizer::create(screen_, "tapped:", &GestureTarget::tapped);
  tap->setDelegate(screen_);
  panel_->addGestureRecognizer(tap);
  // The inner view covers (0, 100) to (50, 150) in root coordinates, so the tap at (10, 110) lands
  // on it although the recogniser sits on the panel.
  auto inner = TouchLog::create(Rect(0, 0, 50, 50), &log_);
  panel_->addSubview(inner);
  screen_->refused = inner;

  tapAt(Point{10, 110});  // on `inner`: refused
  // Both lines come from the inner view, which keeps its whole touch because the refused
  // recogniser never had it to cancel.
  EXPECT_EQ(log_, (std::vector<std::string>{"view began", "view ended"}));
  log_.clear();
  tapAt(Point{200, 200});  // on the panel itself
  EXPECT_EQ(log_.back(), "tap " + std::to_string(kEnded));
}

TEST_F(GestureTest, ControlsKeepTheirTapFromAnAncestorsTapRecogniser) {
  int upInside = 0, cancelled = 0;
  // In root coordinates the button covers (10, 110) to (110, 150), so (50, 130) is on it and (200,
  // 250) is on the bare panel.
  auto button = Button::create(Rect(10, 10, 100, 40));
  button->addTarget(
      std::shared_ptr<const void>(screen_), "click", [&](const auto&) { ++upInside; }, ControlEvent::kTouchUpInside);
  button->addTarget(
      std::shared_ptr<const void>(screen_), "cancel", [&](const auto&) { ++cancelled; }, ControlEvent::kTouchCancel);
  panel_->addSubview(button);
  panel_->addGestureRecognizer(TapGestureRecognizer::create(screen_, "tapped:", &GestureTarget::tapped));

  tapAt(Point{50, 130});  // on the button
  EXPECT_EQ(upInside, 1);
  // The empty log proves two things: the panel's recogniser did not fire, and the button did not
  // pass its touch on to the panel.
  EXPECT_TRUE(log_.empty());
  tapAt(Point{200, 250});  // beside it: the panel's recogniser
  EXPECT_EQ(log_.back(), "tap " + std::to_string(kEnded));

  // A recogniser on the control itself does take the tap, and the control's touch is
  // cancelled.
  log_.clear();
  button->addGestureRecognizer(TapGestureRecognizer::create(screen_, "tapped:", &GestureTarget::tapped));
  tapAt(Point{50, 130});
  EXPECT_EQ(upInside, 1);
  EXPECT_EQ(cancelled, 1);
  EXPECT_EQ(log_, (std::vector<std::string>{"tap " + std::to_string(kEnded)}));
  EXPECT_FALSE(button->isHighlighted());

  // A long press on the ancestor still gets touches that start on the control.
  log_.clear();
  panel_->addGestureRecognizer(LongPressGestureRecognizer::create(screen_, "pressed:", &GestureTarget::pressed));
  // The button's own tap recogniser goes first, so that what follows is down to the recognisers on
  // the panel alone.
  button->removeGestureRecognizer(button->gestureRecognizers().front());
  finger_.touchDown(Point{50, 130});
  env_.fastForwardBy(0.5);
  finger_.touchUp(Point{50, 130});
  // The panel's tap recogniser is still attached but adds no line here. The press takes the touch
  // from the button, which counts a second cancel and no further click.
  EXPECT_EQ(log_, (std::vector<std::string>{"press " + std::to_string(kBegan), "press " + std::to_string(kEnded)}));
  EXPECT_EQ(upInside, 1);
  EXPECT_EQ(cancelled, 2);
}

TEST_F(GestureTest, LongPressBeginsAfterHalfASecondOnTheClock) {
  auto press = LongPressGestureRecognizer::create(screen_, "pressed:", &GestureTarget::pressed);
  panel_->addGestureRecognizer(press);
  finger_.touchDown(Point{100, 150});
  // The two steps add up to the half second: at 0.49 nothing has happened, and the last 0.01
  // starts the press without any finger movement.
  env_.fastForwardBy(0.49);
  EXPECT_EQ(log_, (std::vector<std::string>{"view began"}));
  env_.fastForwardBy(0.01);
  EXPECT_EQ(log_, (std::vector<std::string>{"view began", "view cancelled", "press " + std::to_string(kBegan)}));
  finger_.touchMove(Point{100, 160});
  finger_.touchUp(Point{100, 160});
  EXPECT_EQ(log_.back(), "press " + std::to_string(kEnded));
  // Once the press has begun, a move of 10 points is reported as a change and does not end it. The
  // last two entries are therefore changed, then ended.
  EXPECT_EQ(log_[log_.size() - 2], "press " + std::to_string(kChanged));

  // Lifting early fails it, and a tap recogniser on the same view gets the touch.
  log_.clear();
  panel_->addGestureRecognizer(TapGestureRecognizer::create(screen_, "tapped:", &GestureTarget::tapped));
  finger_.touchDown(Point{100, 150});
  env_.fastForwardBy(0.3);
  finger_.touchUp(Point{100, 150});
  // Goes well past the half second to show that the press timer of the lifted finger does not fire
  // late and add a press line.
  env_.fastForwardBy(1);
  EXPECT_EQ(log_, (std::vector<std::string>{"view began", "view cancelled", "tap " + std::to_string(kEnded)}));
}

TEST_F(GestureTest, SwipesRecogniseOnlyTheirDirection) {
  auto swipe = SwipeGestureRecognizer::create(screen_, "swiped", &GestureTarget::swiped);
  swipe->setDirection(SwipeGestureRecognizer::kDirectionLeft);
  panel_->addGestureRecognizer(swipe);
  struct Case {
    double dx, dy;
    bool recognised;
  };
  // From the top: a clean left swipe, the wrong direction, too short a stroke, too much vertical
  // drift, and a drift of 20 over 60 that is still accepted.
  const Case cases[] = {{-60, 0, true}, {60, 0, false}, {-20, 0, false}, {-60, 40, false}, {-60, 20, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.dx << ", " << c.dy);
    log_.clear();
    finger_.touchDown(Point{160, 200});
    // The stroke is cut into four moves, as a real finger would send. For dx = -60 the x values
    // are 145, 130, 115 and 100, all within the panel.
    for (int i = 1; i <= 4; ++i) { finger_.touchMove(Point{160 + c.dx * i / 4, 200 + c.dy * i / 4}); }
    finger_.touchUp(Point{160 + c.dx, 200 + c.dy});
    EXPECT_EQ(std::count(log_.begin(), log_.end(), "swipe"), c.recognised ? 1 : 0);
  }
}

TEST_F(GestureTest, PanReportsTranslationFromTheStart) {
  panel_->addGestureRecognizer(PanGestureRecognizer::create(screen_, "panned:", &GestureTarget::panned));
  finger_.touchDown(Point{100, 150});
  finger_.touchMove(Point{105, 150});  // under the threshold
  finger_.touchMove(Point{130, 150});
  finger_.touchMove(Point{160, 150});
  finger_.touchUp(Point{170, 150});
  // Translation counts from the touch down at x = 100, not from where the threshold was crossed:
  // 130 gives 30, 160 gives 60, and lifting at 170 gives 70. The small first move still reaches
  // the view, which is cancelled once the pan begins.
  EXPECT_EQ(log_, (std::vector<std::string>{
                      "view began", "view moved", "view cancelled", "pan " + std::to_string(kBegan) + " 30",
                      "pan " + std::to_string(kChanged) + " 60", "pan " + std::to_string(kEnded) + " 70"}));
}

TEST_F(GestureTest, RemovedOrDisabledRecognisersGetNothing) {
  auto tap = TapGestureRecognizer::create(screen_, "tapped:", &GestureTarget::tapped);
  panel_->addGestureRecognizer(tap);
  tap->setEnabled(false);
  // This tap meets a disabled recogniser that is still attached; the later one meets an enabled
  // recogniser that has been detached. The count at the end covers both.
  tapAt(Point{100, 150});
  tap->setEnabled(true);
  panel_->removeGestureRecognizer(tap);
  EXPECT_EQ(tap->view(), nullptr);
  tapAt(Point{100, 150});
  EXPECT_EQ(std::count(log_.begin(), log_.end(), "tap " + std::to_string(kEnded)), 0);

  // A recogniser added to another view moves there.
  auto other = View::create(Rect(0, 400, 100, 100));
  root_->addSubview(other);
  panel_->addGestureRecognizer(tap);
  // A recogniser belongs to one view at a time, so adding it here also takes it out of the panel's
  // list.
  other->addGestureRecognizer(tap);
  EXPECT_TRUE(panel_->gestureRecognizers().empty());
  EXPECT_EQ(tap->view(), other);
}

TEST_F(GestureTest, TargetsAreHeldWeakly) {
  auto tap = TapGestureRecognizer::create(screen_, "tapped:", &GestureTarget::tapped);
  panel_->addGestureRecognizer(tap);
  // Drops the fixture's reference, the last strong one. The recogniser still recognises the tap
  // and cancels the view's touch; only the action is left out.
  screen_.reset();
  tapAt(Point{100, 150});  // the screen is gone: no action, no crash
  EXPECT_EQ(log_, (std::vector<std::string>{"view began", "view cancelled"}));
}

TEST_F(GestureTest, DoubleTapCountsQuickTapsInOnePlace) {
  auto doubleTap = TapGestureRecognizer::create(screen_, "tapped:", &GestureTarget::tapped);
  doubleTap->setNumberOfTapsRequired(2);
  panel_->addGestureRecognizer(doubleTap);
  tapAt(Point{100, 150});
  env_.fastForwardBy(0.2);
  // Second tap 0.2 seconds later and a point or two away: close enough in time and place to
  // complete the pair.
  tapAt(Point{102, 151});
  EXPECT_EQ(std::count(log_.begin(), log_.end(), "tap " + std::to_string(kEnded)), 1);
  env_.fastForwardBy(1);  // too slow for a second tap
  tapAt(Point{100, 150});
  // The count stays at 1 because the late tap starts a new pair instead of joining the earlier
  // taps.
  EXPECT_EQ(std::count(log_.begin(), log_.end(), "tap " + std::to_string(kEnded)), 1);
}

}  // namespace
}  // namespace ui
