/*
 * Checks the view tree: geometry and coordinate conversion, subview order, touch targeting,
 * autoresizing, layout and drawing passes, the responder chain and window hooks. Geometry,
 * ordering and hit tests read their results at once. Layout and drawing are deferred to the end of
 * a turn, so those tests mark views, run the task environment and inspect a log or counter filled
 * in by small View subclasses; layoutIfNeeded and displayIfNeeded do the pending work immediately.
 */
#include "Platform/ui/View.hpp"

#include "Platform/base/TaskEnvironment.hpp"
#include "Platform/ui/Control.hpp"
#include "Platform/ui/GraphicsContext.hpp"
#include "Platform/ui/ImageContext.hpp"
#include "Platform/ui/Keyboard.hpp"
#include "Platform/ui/Label.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace ui {
namespace {

class ViewTest : public testing::Test {
 protected:
  base::test::TaskEnvironment env_;
  // Clears static keyboard state that an earlier test in the same process may have left.
  ViewTest() { Keyboard::resetForTesting(); }
};

// Records its layout and draw passes, in a log shared by a whole tree.
class ProbeView : public View {
 public:
  // The private constructor rules out std::make_shared. The log is borrowed, so it must outlive
  // every pass the view runs; the tests declare it before their views.
  static std::shared_ptr<ProbeView> create(std::string name, std::vector<std::string>* log, const Rect& frame = {}) {
    auto view = std::shared_ptr<ProbeView>(new ProbeView(frame));
    view->name_ = std::move(name);
    view->log_ = log;
    return view;
  }
  void layoutSubviews() override { log_->push_back("layout " + name_); }
  void draw(const Rect& rect) override {
    log_->push_back("draw " + name_);
    // Without a fill the context is never requested, and such a view keeps no bitmap; the drawing
    // test relies on this difference.
    if (fill_) {
      ImageContext* context = currentContext();
      context->fillRect(rect, *fill_);
    }
  }
  std::optional<Color> fill_;

 private:
  explicit ProbeView(const Rect& frame) : View(frame) {}
  std::string name_;
  std::vector<std::string>* log_ = nullptr;
};

TEST_F(ViewTest, FrameFollowsCentreSizeAndTransform) {
  auto view = View::create(Rect(10, 20, 100, 50));
  // Origin plus half the size: 10 + 100 / 2 = 60 and 20 + 50 / 2 = 45.
  EXPECT_EQ(view->center(), (Point{60, 45}));
  EXPECT_EQ(view->bounds(), Rect(0, 0, 100, 50));

  view->setTransform(AffineTransform::makeScale(2, 2));
  // The centre stays at (60, 45) while the size doubles to 200 × 100, so the origin is 60 - 100 =
  // -40 and 45 - 50 = -5. The bounds are in the view's own coordinates and ignore the transform.
  EXPECT_EQ(view->frame(), Rect(-40, -5, 200, 100));  // scaled around the centre
  EXPECT_EQ(view->bounds(), Rect(0, 0, 100, 50));

  view->setFrame(Rect(0, 0, 100, 100));  // a scaled view keeps its scale: the bounds shrink
  EXPECT_EQ(view->bounds().size, (Size{50, 50}));
  EXPECT_EQ(view->frame(), Rect(0, 0, 100, 100));
}

TEST_F(ViewTest, ConvertsPointsThroughBoundsOriginsAndTransforms) {
  auto root = View::create(Rect(0, 0, 320, 568));
  auto panel = View::create(Rect(10, 100, 200, 200));
  auto inner = View::create(Rect(20, 30, 50, 50));
  root->addSubview(panel);
  panel->addSubview(inner);
  panel->setBounds(Rect(0, 40, 200, 200));  // scrolled down by 40

  // Inner's origin is (20, 30) in the panel; taking off the bounds origin gives (20, -10), and
  // adding the panel's position gives (30, 90). A null target stands for the top of the tree, here
  // root.
  EXPECT_EQ(inner->convertPointToView(Point{0, 0}, nullptr), (Point{30, 90}));
  EXPECT_EQ(inner->convertPointFromView(Point{30, 90}, root.get()), (Point{0, 0}));
  EXPECT_EQ(inner->convertRectToView(Rect(0, 0, 10, 10), panel.get()), Rect(20, 30, 10, 10));

  inner->setTransform(AffineTransform::makeRotation(M_PI / 2));  // a quarter turn clockwise about its centre
  Point p = inner->convertPointToView(Point{0, 0}, panel.get());
  // The centre is (45, 55) in the panel and the corner lies (-25, -25) from it; the quarter turn
  // makes that (25, -25), which lands on (70, 30). The tolerance is needed because the cosine of
  // M_PI / 2 is not exactly zero in a double.
  EXPECT_NEAR(p.x, 70, 1e-9);
  EXPECT_NEAR(p.y, 30, 1e-9);
  Point back = inner->convertPointFromView(p, panel.get());
  EXPECT_NEAR(back.x, 0, 1e-9);
  EXPECT_NEAR(back.y, 0, 1e-9);
}

TEST_F(ViewTest, SubviewOrderOperations) {
  auto parent = View::create();
  auto a = View::create(), b = View::create(), c = View::create(), d = View::create();
  parent->addSubview(a);
  parent->addSubview(b);
  parent->insertSubview(c, 0);       // c a b
  parent->insertSubviewAbove(d, c);  // c d a b
  EXPECT_EQ(parent->subviews(), (std::vector<std::shared_ptr<View>>{c, d, a, b}));
  parent->insertSubviewBelow(b, d);  // c b d a: moving within the parent
  EXPECT_EQ(parent->subviews(), (std::vector<std::shared_ptr<View>>{c, b, d, a}));
  parent->bringSubviewToFront(c);        // b d a c
  parent->sendSubviewToBack(a);          // a b d c
  parent->exchangeSubviewAtIndex(0, 3);  // c b d a
  parent->exchangeSubviewAtIndex(0, 9);  // out of range: nothing
  EXPECT_EQ(parent->subviews(), (std::vector<std::shared_ptr<View>>{c, b, d, a}));
  // The view is a child already, so this adds no duplicate: the four subviews become three when
  // another one leaves below.
  parent->insertSubview(a, 100);  // past the end appends
  EXPECT_EQ(parent->subviews().back(), a);

  auto other = View::create();
  other->addSubview(b);  // taken from its old parent
  EXPECT_EQ(b->superview(), other);
  EXPECT_EQ(parent->subviews().size(), 3u);
  b->removeFromSuperview();
  EXPECT_EQ(b->superview(), nullptr);
  EXPECT_TRUE(other->subviews().empty());
}

TEST_F(ViewTest, RefusesToMakeCycles) {
  auto parent = View::create();
  auto child = View::create();
  parent->addSubview(child);
  // Accepting this call or the next would close a loop, and a walk up or down the tree would never
  // end.
  child->addSubview(parent);
  child->addSubview(child);
  EXPECT_EQ(parent->superview(), nullptr);
  EXPECT_TRUE(child->subviews().empty());
}

TEST_F(ViewTest, ViewWithTagSearchesDepthFirstIncludingTheReceiver) {
  auto root = View::create();
  auto left = View::create(), deep = View::create(), right = View::create();
  root->setTag(7);
  left->setTag(1);
  // Tag 2 is used twice so that the answer shows the search order: a breadth-first search would
  // return right, one level higher than deep.
  deep->setTag(2);
  right->setTag(2);
  root->addSubview(left);
  left->addSubview(deep);
  root->addSubview(right);
  EXPECT_EQ(root->viewWithTag(7), root);
  EXPECT_EQ(root->viewWithTag(2), deep);  // the first subtree is searched before the next sibling
  EXPECT_EQ(root->viewWithTag(99), nullptr);
}

TEST_F(ViewTest, HitTestRules) {
  auto root = View::create(Rect(0, 0, 300, 300));
  auto back = View::create(Rect(0, 0, 300, 300));
  auto front = View::create(Rect(0, 0, 100, 100));
  // Covers 80 to 130 on both axes while front ends at 100, so (90, 90) lies in both but (120, 120)
  // only in the part that sticks out.
  auto sticking = View::create(Rect(80, 80, 50, 50));  // half outside `front`
  root->addSubview(back);
  root->addSubview(front);
  front->addSubview(sticking);

  EXPECT_EQ(root->hitTest({50, 50}, nullptr), front);     // the topmost sibling first
  EXPECT_EQ(root->hitTest({90, 90}, nullptr), sticking);  // inside its parent's bounds
  EXPECT_EQ(root->hitTest({120, 120}, nullptr), back);    // outside its parent: not touchable there
  EXPECT_EQ(root->hitTest({400, 10}, nullptr), nullptr);

  // Each case changes one property that takes front out of hit testing; the touch then falls
  // through to the sibling behind it, not to null.
  struct Case {
    const char* what;
    std::function<void()> change;
  };
  const Case cases[] = {
      {"hidden", [&] { front->setHidden(true); }},
      {"alpha below 0.01", [&] { front->setAlpha(0.005); }},
      {"interaction off", [&] { front->setUserInteractionEnabled(false); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.change();
    EXPECT_EQ(root->hitTest({50, 50}, nullptr), back);
    EXPECT_EQ(root->hitTest({90, 90}, nullptr), back);  // the subviews go with it
    // All three properties are restored whichever one was changed, so the next case tests its own
    // change alone.
    front->setHidden(false);
    front->setAlpha(1);
    front->setUserInteractionEnabled(true);
  }
  // Just above the limit of 0.01, a nearly invisible view still takes touches. This alpha stays in
  // place for the checks below.
  front->setAlpha(0.02);
  EXPECT_EQ(root->hitTest({50, 50}, nullptr), front);

  auto control = Control::create(Rect(0, 0, 100, 100));
  root->addSubview(control);
  EXPECT_EQ(root->hitTest({50, 50}, nullptr), control);
  control->setEnabled(false);  // a disabled control lets the touch through
  EXPECT_EQ(root->hitTest({50, 50}, nullptr), front);
}

// A view whose touch area is larger than its bounds, as screens make them.
class WideTouchView : public View {
 public:
  static std::shared_ptr<WideTouchView> create(const Rect& frame) {
    return std::shared_ptr<WideTouchView>(new WideTouchView(frame));
  }
  // Negative insets enlarge: bounds of 10 × 10 accept points from -20 up to 30 on both axes.
  bool pointInside(Point point, const Event*) const override { return bounds().insetBy(-20, -20).contains(point); }

 private:
  using View::View;
};

TEST_F(ViewTest, HitTestFollowsOverriddenPointInsideAndTransforms) {
  auto root = View::create(Rect(0, 0, 300, 300));
  auto wide = WideTouchView::create(Rect(100, 100, 10, 10));
  root->addSubview(wide);
  // In the view's coordinates this is (-15, -15), outside its bounds but within the widened area.
  EXPECT_EQ(root->hitTest({85, 85}, nullptr), wide);

  auto scaled = View::create(Rect(200, 200, 20, 20));
  scaled->setTransform(AffineTransform::makeScale(3, 3));
  root->addSubview(scaled);
  // Scaling 20 × 20 by 3 around the centre (210, 210) gives a frame from 180 to 240, whereas the
  // unscaled one starts at 200.
  EXPECT_EQ(root->hitTest({185, 185}, nullptr), scaled);  // inside the scaled-up frame
}

// The extra 100 of width and 60 of height go to the flexible parts in proportion to their sizes.
// With both side margins flexible, 20 and 80 grow by 20 and 80, so x becomes 40. With all vertical
// parts flexible, 10, 40 and 50 are multiplied by 1.6 into 16, 64 and 80. With no flexible part
// the child keeps its origin and size.
TEST_F(ViewTest, AutoresizingSharesTheChangeAmongFlexibleParts) {
  struct Case {
    unsigned mask;
    Rect expected;
  };
  // Superview 200 × 100 grows to 300 × 160; the child starts at (20, 10, 100, 40), so
  // its margins are 20 | 80 wide and 10 | 50 high.
  const Case cases[] = {
      {Autoresizing::kNone, Rect(20, 10, 100, 40)},
      {Autoresizing::kFlexibleWidth, Rect(20, 10, 200, 40)},
      {Autoresizing::kFlexibleLeftMargin, Rect(120, 10, 100, 40)},
      {Autoresizing::kFlexibleRightMargin, Rect(20, 10, 100, 40)},
      {Autoresizing::kFlexibleLeftMargin | Autoresizing::kFlexibleRightMargin, Rect(40, 10, 100, 40)},
      {Autoresizing::kFlexibleWidth | Autoresizing::kFlexibleHeight, Rect(20, 10, 200, 100)},
      {Autoresizing::kFlexibleTopMargin, Rect(20, 70, 100, 40)},
      {Autoresizing::kFlexibleTopMargin | Autoresizing::kFlexibleHeight | Autoresizing::kFlexibleBottomMargin,
       Rect(20, 16, 100, 64)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mask);
    // A new pair for each case, since a resize alters the margins the next case would start from.
    auto parent = View::create(Rect(0, 0, 200, 100));
    auto child = View::create(Rect(20, 10, 100, 40));
    child->setAutoresizingMask(c.mask);
    parent->addSubview(child);
    parent->setFrame(Rect(0, 0, 300, 160));
    EXPECT_EQ(child->frame(), c.expected);
  }

  auto parent = View::create(Rect(0, 0, 200, 100));
  auto child = View::create(Rect(20, 10, 100, 40));
  child->setAutoresizingMask(Autoresizing::kFlexibleWidth);
  parent->addSubview(child);
  // The parent's switch overrides the child's mask: the width stays 100, where the flexible-width
  // case above stretched it to 200.
  parent->setAutoresizesSubviews(false);
  parent->setBounds(Rect(0, 0, 300, 100));
  EXPECT_EQ(child->frame(), Rect(20, 10, 100, 40));
}

TEST_F(ViewTest, LayoutAndDisplayRunOncePerTurnParentsFirst) {
  std::vector<std::string> log;
  auto parent = ProbeView::create("parent", &log, Rect(0, 0, 100, 100));
  auto child = ProbeView::create("child", &log, Rect(0, 0, 10, 10));
  parent->addSubview(child);
  // New views are due for both passes, and layout covers the whole tree before drawing starts.
  env_.runUntilIdle();
  EXPECT_EQ(log, (std::vector<std::string>{"layout parent", "layout child", "draw parent", "draw child"}));

  log.clear();
  // The child asks first and twice, yet the parent is laid out first and each view once. The
  // parent does not ask for display, so only the child draws.
  child->setNeedsLayout();
  parent->setNeedsLayout();
  child->setNeedsLayout();
  child->setNeedsDisplay();
  child->setNeedsDisplay();
  EXPECT_TRUE(log.empty());  // nothing until the end of the turn
  env_.runUntilIdle();
  EXPECT_EQ(log, (std::vector<std::string>{"layout parent", "layout child", "draw child"}));

  log.clear();
  env_.runUntilIdle();
  EXPECT_TRUE(log.empty());

  child->setFrame(Rect(0, 0, 20, 20));  // a size change asks for layout, a move does not
  child->setCenter(Point{50, 50});
  // Runs the pending pass and clears the request, so the turn that follows adds nothing. The log
  // also shows that the new size caused no redraw.
  child->layoutIfNeeded();  // now, not at the end of the turn
  EXPECT_EQ(log, (std::vector<std::string>{"layout child"}));
  env_.runUntilIdle();
  EXPECT_EQ(log, (std::vector<std::string>{"layout child"}));
}

TEST_F(ViewTest, DrawingThroughTheCurrentContextKeepsABitmap) {
  std::vector<std::string> log;
  auto plain = ProbeView::create("plain", &log, Rect(0, 0, 10, 10));
  auto painted = ProbeView::create("painted", &log, Rect(0, 0, 10, 10));
  painted->fill_ = Color::red();
  plain->displayIfNeeded();
  painted->displayIfNeeded();
  EXPECT_EQ(plain->drawnContents(), nullptr);  // never asked for a context
  ASSERT_NE(painted->drawnContents(), nullptr);
  EXPECT_EQ(painted->drawnContents()->pixelWidth(), 20);  // at the screen's scale
  EXPECT_EQ(painted->drawnContents()->pixelAt(5, 5), Color::red());
}

// A view whose draw builds subviews, as a calendar grid does.
class GridView : public View {
 public:
  static std::shared_ptr<GridView> create() { return std::shared_ptr<GridView>(new GridView(Rect(0, 0, 70, 70))); }
  // Every call adds three more labels, so the count of three in the test below also shows that
  // draw ran once.
  void draw(const Rect&) override {
    for (int i = 0; i < 3; ++i) { addSubview(Label::create(Rect(i * 10.0, 0, 10, 10))); }
  }
  int layouts = 0;
  void layoutSubviews() override { ++layouts; }

 private:
  using View::View;
};

TEST_F(ViewTest, ViewsAddedWhileDrawingAreLaidOutInTheSameTurn) {
  auto root = View::create(Rect(0, 0, 100, 100));
  auto grid = GridView::create();
  root->addSubview(grid);
  // Layout runs first, then draw adds the labels, which marks the grid for layout again. The turn
  // has to go back to layout after drawing, or the labels would stay without one until a later
  // turn.
  env_.runUntilIdle();
  EXPECT_EQ(grid->subviews().size(), 3u);
  EXPECT_EQ(grid->layouts, 2);  // once when added, once for the subviews its draw added
  EXPECT_FALSE(grid->needsLayout());
  EXPECT_FALSE(grid->subviews().front()->needsLayout());
}

// A controller stand-in: the next responder of its root view.
class FakeController : public Responder {
 public:
  static std::shared_ptr<FakeController> create() {
    auto c = std::shared_ptr<FakeController>(new FakeController);
    // Captures a raw pointer because the handler is stored in the controller itself; a shared
    // pointer would make the controller keep itself alive.
    c->answer("refresh", [raw = c.get()](const base::Value&) { ++raw->refreshed; });
    return c;
  }
  // The link is weak so that the fake does not keep the tree alive; once that view is gone, lock()
  // gives null and the chain ends here.
  std::shared_ptr<Responder> nextResponder() const override { return next.lock(); }
  void touchesBegan(const std::vector<Touch>&, const Event&) override { ++touches; }
  std::weak_ptr<View> next;
  int touches = 0;
  int refreshed = 0;
};

TEST_F(ViewTest, ResponderChainGoesThroughTheControllerOfARootView) {
  auto window = View::create(Rect(0, 0, 320, 568));
  auto screen = View::create(Rect(0, 0, 320, 568));
  auto label = Label::create(Rect(0, 0, 100, 20));
  auto controller = FakeController::create();
  window->addSubview(screen);
  screen->addSubview(label);
  // Puts the controller between the screen and its superview, which would otherwise be the
  // screen's next responder.
  screen->setViewController(controller);
  controller->next = window;

  EXPECT_EQ(label->nextResponder(), screen);
  EXPECT_EQ(screen->nextResponder(), controller);
  EXPECT_EQ(controller->nextResponder(), window);
  EXPECT_EQ(window->nextResponder(), nullptr);

  Touch touch{label, {5, 5}, {5, 5}, TouchPhase::began, 1, 0};
  label->touchesBegan({touch}, Event{{touch}, 0});  // not handled by views: travels up
  EXPECT_EQ(controller->touches, 1);

  // The search climbs the chain to the responder that answers to the name, here two steps above
  // the label. A name nobody answers gives null.
  EXPECT_EQ(label->targetForAction("refresh"), controller);
  EXPECT_EQ(label->targetForAction("nobody"), nullptr);
}

TEST_F(ViewTest, ClassNamesAnswerForBaseClassesToo) {
  auto label = Label::create();
  auto control = Control::create();
  EXPECT_EQ(label->className(), "Label");
  EXPECT_TRUE(label->isKindOfClass("Label"));
  EXPECT_TRUE(label->isKindOfClass("View"));
  EXPECT_TRUE(label->isKindOfClass("Responder"));
  EXPECT_FALSE(label->isKindOfClass("Control"));
  EXPECT_TRUE(control->isKindOfClass("View"));
}

TEST_F(ViewTest, WindowHooksFollowTheRoot) {
  class FakeWindow : public View {
   public:
    static std::shared_ptr<FakeWindow> create() { return std::shared_ptr<FakeWindow>(new FakeWindow(Rect())); }
    bool isWindow() const override { return true; }
    using View::View;
  };
  class Watcher : public View {
   public:
    static std::shared_ptr<Watcher> create() { return std::shared_ptr<Watcher>(new Watcher(Rect())); }
    // Asks window() from inside the hook, so the recorded values also show that the link is
    // already updated when the hook runs.
    void didMoveToWindow() override { seen.push_back(window() != nullptr); }
    std::vector<bool> seen;
    using View::View;
  };
  auto window = FakeWindow::create();
  auto holder = View::create();
  auto watcher = Watcher::create();
  holder->addSubview(watcher);
  EXPECT_TRUE(watcher->seen.empty());  // no window yet
  // The hook reaches watcher although only its parent was attached, recording true; taking watcher
  // out then records false.
  window->addSubview(holder);
  watcher->removeFromSuperview();
  EXPECT_EQ(watcher->seen, (std::vector<bool>{true, false}));
  EXPECT_EQ(holder->window(), window);
}

}  // namespace
}  // namespace ui
