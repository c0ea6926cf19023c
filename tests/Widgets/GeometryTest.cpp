/*
 * These tests pin down the frame arithmetic behind the view helpers: edges, sizes and centres,
 * alignment inside a parent, the position on screen, the frame left over for a screen's content,
 * sibling order and the lookup of an owning controller. The setter and alignment tests are tables
 * of cases run in a loop, with views built afresh for every row so that no result carries over.
 * The stacking test works the other way: its steps build on one another, so moving or dropping one
 * changes the expected orders after it.
 */
#include "Platform/ui/Screen.hpp"
#include "Platform/ui/ScrollView.hpp"
#include "Widgets/UIView+Frame.hpp"
#include "Widgets/UIView+KalAdditions.hpp"
#include "Widgets/UIView+Position.hpp"
#include "Widgets/UIView+ZOrder.hpp"
#include "tests/Widgets/WidgetsFixture.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace widgets::test {
namespace {

using ui::Rect;
using ui::View;

class GeometryTest : public WidgetsTest {};

// One row of the setter table: the call to make on a view framed (10, 20, 100, 50) and the whole
// frame expected afterwards, so a setter that disturbs another component fails too.
struct SetterCase {
  const char* name;
  std::function<void(View&)> apply;
  Rect expected;
};

TEST_F(GeometryTest, SettersMoveOrResizeKeepingTheRest) {
  // Right, bottom and centre setters move the view and leave its size alone. With width 100, a
  // right edge of 300 gives x = 300 − 100 = 200, and a centre of 160 gives x = 160 − 50 = 110.
  // With height 50, a bottom of 100 gives y = 50.
  std::vector<SetterCase> cases = {
      {"setLeft", [](View& v) { Position::setLeft(v, 5); }, Rect(5, 20, 100, 50)},
      {"setTop", [](View& v) { Position::setTop(v, 7); }, Rect(10, 7, 100, 50)},
      {"setRight", [](View& v) { Position::setRight(v, 300); }, Rect(200, 20, 100, 50)},
      {"setBottom", [](View& v) { Position::setBottom(v, 100); }, Rect(10, 50, 100, 50)},
      {"setWidth", [](View& v) { Position::setWidth(v, 40); }, Rect(10, 20, 40, 50)},
      {"setHeight", [](View& v) { Position::setHeight(v, 30); }, Rect(10, 20, 100, 30)},
      {"setOrigin",
       [](View& v) {
         Position::setOrigin(v, {1, 2});
       },
       Rect(1, 2, 100, 50)},
      {"setSize",
       [](View& v) {
         Position::setSize(v, {3, 4});
       },
       Rect(10, 20, 3, 4)},
      {"Frame::setRight is the same", [](View& v) { Frame::setRight(v, 300); }, Rect(200, 20, 100, 50)},
      {"setCenterX", [](View& v) { Frame::setCenterX(v, 160); }, Rect(110, 20, 100, 50)},
      {"setCenterY", [](View& v) { Frame::setCenterY(v, 100); }, Rect(10, 75, 100, 50)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto view = View::create(Rect(10, 20, 100, 50));
    c.apply(*view);
    EXPECT_EQ(view->frame(), c.expected);
  }
}

TEST_F(GeometryTest, GettersReadTheFrame) {
  auto view = View::create(Rect(10, 20, 100, 50));
  EXPECT_EQ(Frame::left(*view), 10);
  EXPECT_EQ(Frame::top(*view), 20);
  EXPECT_EQ(Position::right(*view), 110);
  EXPECT_EQ(Position::bottom(*view), 70);
  EXPECT_EQ(Position::width(*view), 100);
  EXPECT_EQ(Position::height(*view), 50);
  EXPECT_EQ(Position::origin(*view), (ui::Point{10, 20}));
  EXPECT_EQ(Position::size(*view), (ui::Size{100, 50}));
  EXPECT_EQ(Frame::centerX(*view), 60);
  EXPECT_EQ(Frame::centerY(*view), 45);
}

// The alignment helpers share one signature and need no captures, so a plain function pointer is
// enough here, unlike the lambdas of the setter table.
struct AlignCase {
  const char* name;
  void (*add)(View&, const std::shared_ptr<View>&);
  Rect expected;
};

TEST_F(GeometryTest, AligningPlacesInTheReceiverThenAddsOnTop) {
  // Free space is 320 − 100 = 220 across and 200 − 40 = 160 down; centring takes half of it, 110
  // and 80. Helpers for one axis keep the child's other coordinate, x = 3 or y = 7. The parent's
  // own origin of (50, 50) plays no part, because a child's frame is in its parent's coordinates.
  std::vector<AlignCase> cases = {
      {"horizontal centre", Position::addSubViewToHorizontalCenter, Rect(110, 7, 100, 40)},
      {"vertical centre", Position::addSubViewToVerticalCenter, Rect(3, 80, 100, 40)},
      {"centre", Position::addSubViewToCenter, Rect(110, 80, 100, 40)},
      {"left", Position::addSubViewToLeftAlign, Rect(0, 7, 100, 40)},
      {"right", Position::addSubViewToRightAlign, Rect(220, 7, 100, 40)},
      {"top", Position::addSubViewToTopAlign, Rect(3, 0, 100, 40)},
      {"bottom", Position::addSubViewToBottomAlign, Rect(3, 160, 100, 40)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto parent = View::create(Rect(50, 50, 320, 200));
    // An empty sibling goes in first; without it the child would be last in the list wherever the
    // helper inserted it.
    parent->addSubview(View::create());
    auto child = View::create(Rect(3, 7, 100, 40));
    c.add(*parent, child);
    EXPECT_EQ(child->frame(), c.expected);
    EXPECT_EQ(parent->subviews().back(), child);
  }
}

TEST_F(GeometryTest, ScreenPositionSubtractsScrollOffsetsAndTheStatusBar) {
  auto window = ui::Window::create();
  auto scroll = ui::ScrollView::create(Rect(12, 64, 320, 400));
  scroll->setContentSize({320, 2000});
  scroll->setContentOffset({4, 30});
  auto view = View::create(Rect(8, 50, 100, 44));
  window->addSubview(scroll);
  scroll->addSubview(view);

  // The view's y of 50 plus the scroll view's 64, less 30 scrolled and 20 for the status bar,
  // gives 64. Across there is no bar to subtract: 8 + 12 − 4 = 16.
  EXPECT_EQ(Position::screenTop(*view), 50 + 64 - 30 - 20);
  EXPECT_EQ(Position::screenLeft(*view), 8 + 12 - 4);
  EXPECT_EQ(Position::screenFrame(*view), Rect(16, 64, 100, 44));

  // Without a superview the view's own frame is the starting point, and the 20 still comes off the
  // top: 30 − 20 = 10.
  auto alone = View::create(Rect(5, 30, 10, 10));
  EXPECT_EQ(Position::screenLeft(*alone), 5);
  EXPECT_EQ(Position::screenTop(*alone), 10);
}

TEST_F(GeometryTest, MainFrameIsTheApplicationFrameBelowTheBars) {
  EXPECT_EQ(Frame::fullScreenBound(), Rect(0, 20, 320, 548));
  EXPECT_EQ(Frame::mainFrame(), Rect(0, 0, 320, 484));
  EXPECT_EQ(Frame::initWithMainFrame()->frame(), Rect(0, 0, 320, 484));
  // Shortening the screen from 568 (20 + 548) to 480 takes the same 88 off the main frame: 484 −
  // 88 = 396.
  ui::Screen::mainScreen()->setSize({320, 480});
  EXPECT_EQ(Frame::mainFrame(), Rect(0, 0, 320, 396));
}

TEST_F(GeometryTest, StackingOrderAmongSiblings) {
  auto parent = View::create();
  std::vector<std::shared_ptr<View>> v;
  for (int i = 0; i < 4; ++i) {
    v.push_back(View::create());
    parent->addSubview(v.back());
  }
  // Gives the depth of v[0] to v[3] in creation order, not the views from back to front: {1, 0, 2,
  // 3} says that v[0] now lies at index 1 and v[1] at index 0.
  auto order = [&] {
    std::vector<int> indexes;
    for (auto& view : v) { indexes.push_back(ZOrder::getSubviewIndex(*view)); }
    return indexes;
  };
  EXPECT_TRUE(ZOrder::isAtBack(*v[0]));
  EXPECT_TRUE(ZOrder::isInFront(*v[3]));

  ZOrder::bringOneLevelUp(*v[0]);
  EXPECT_EQ(order(), (std::vector<int>{1, 0, 2, 3}));
  ZOrder::sendOneLevelDown(*v[3]);
  EXPECT_EQ(order(), (std::vector<int>{1, 0, 3, 2}));
  // From back to front the stack is v1, v0, v3, v2 before this call and v2, v0, v3, v1 after it;
  // the two views in between keep their places.
  ZOrder::swapDepthsWithView(*v[1], *v[2]);
  EXPECT_EQ(order(), (std::vector<int>{1, 3, 0, 2}));
  ZOrder::bringToFront(*v[2]);
  EXPECT_TRUE(ZOrder::isInFront(*v[2]));
  ZOrder::sendToBack(*v[2]);
  EXPECT_TRUE(ZOrder::isAtBack(*v[2]));

  // Moves off either end, swaps across superviews and views without a superview do nothing.
  auto before = order();
  ZOrder::bringOneLevelUp(*parent->subviews().back());
  ZOrder::sendOneLevelDown(*parent->subviews().front());
  auto stranger = View::create();
  View::create()->addSubview(stranger);
  ZOrder::swapDepthsWithView(*v[0], *stranger);
  EXPECT_EQ(order(), before);

  auto alone = View::create();
  ZOrder::bringOneLevelUp(*alone);
  ZOrder::bringToFront(*alone);
  // Index 0 is also what the backmost sibling reports, so the index can't tell a detached view
  // from one at the back; isAtBack can, as it is false here.
  EXPECT_EQ(ZOrder::getSubviewIndex(*alone), 0);
  EXPECT_FALSE(ZOrder::isAtBack(*alone));
  EXPECT_FALSE(ZOrder::isInFront(*alone));
}

TEST_F(GeometryTest, ViewControllerOfAViewIsTheControllerThatOwnsIt) {
  auto screen = TestScreen::create();
  auto label = View::create();
  auto row = View::create();
  screen->view()->addSubview(row);
  // The label sits two levels below the screen's view, under a row without a controller of its
  // own, so looking at the direct superview alone would not find the screen.
  row->addSubview(label);
  EXPECT_EQ(KalAdditions::viewController(*screen->view()), screen);
  EXPECT_EQ(KalAdditions::viewController(*label), screen);
  EXPECT_EQ(KalAdditions::viewController(*View::create()), nullptr);
}

}  // namespace
}  // namespace widgets::test
