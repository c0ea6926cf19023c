/*
 * Checks a container that sets a title bar over a sideways paging scroll view: its layout, and
 * above all how often each page is asked to reload after a tap, a selection from code, a swipe or
 * an overscroll. The pages count their own reloads, and tests compare those counts as one vector
 * in page order. Tests that go through show() start after page 0's delayed first load with the
 * counts back at zero, so they see only what they cause themselves. Tests that build the container
 * directly still have that load waiting on the fixture's clock. The last test covers hit testing,
 * which turns the scroll view's paging on or off by what lies under the touch.
 */
#include "Widgets/WQSegmentCtr.hpp"

#include "Platform/ui/Button.hpp"
#include "Platform/ui/Device.hpp"
#include "Platform/ui/Slider.hpp"
#include "Widgets/RVScrollView.hpp"
#include "tests/Widgets/WidgetsFixture.hpp"
#include "tests/support/ScrollDriver.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace widgets::test {
namespace {

using ui::Point;
using ui::Rect;

/// A page that counts its hooks.
class CountingPage : public BaseController {
 public:
  // The constructor is private, so make_shared cannot reach it and the page is built with a plain
  // new.
  static std::shared_ptr<CountingPage> create() { return std::shared_ptr<CountingPage>(new CountingPage); }
  // Takes a snapshot of the view at the moment of the call. The container adds the view to the
  // scroll view afterwards, so the order of these steps could not be read from the finished
  // layout.
  void UIInitWithFrame(const Rect& frame) override {
    initFrames.push_back(frame);
    viewFrameAtInit = view()->frame();
    inScrollAtInit = view()->superview() != nullptr;
  }
  void subReloadData() override { ++reloads; }

  std::vector<Rect> initFrames;
  Rect viewFrameAtInit;
  // Starts as true so that the check for false also fails when the hook was never called.
  bool inScrollAtInit = true;
  int reloads = 0;

 private:
  CountingPage() = default;
};

/// A list row known to the kit only by its class name (a conversation or friend row).
class NamedRow : public ui::View {
 public:
  // Builds a two-step class chain: for "ChatListCell" the row reports the class "SubChatListCell",
  // whose parent is "ChatListCell", whose parent is the plain view. Code that compares only the
  // row's own class name would miss it and has to walk up the parents.
  static std::shared_ptr<NamedRow> create(std::string kindOf, const Rect& frame) {
    auto row = std::shared_ptr<NamedRow>(new NamedRow(frame));
    row->kindOf_ = std::move(kindOf);
    row->name_ = "Sub" + row->kindOf_;
    row->kind_ = {row->kindOf_, &ui::View::kClass};
    // Points at the row's own kind_ member, so a row must stay where it was built; a copy would
    // still point into the old one.
    row->self_ = {row->name_, &row->kind_};
    return row;
  }
  // A subclass of the named row class, made at run time.
  const base::ClassInfo& classInfo() const override { return self_; }

 private:
  explicit NamedRow(const Rect& frame) : ui::View(frame) {}
  std::string kindOf_;
  std::string name_;
  base::ClassInfo kind_;
  base::ClassInfo self_;
};

class WQSegmentCtrTest : public WidgetsTest {
 protected:
  WQSegmentCtrTest() {
    for (int i = 0; i < 3; ++i) { pages_.push_back(CountingPage::create()); }
  }
  // The system version is set on the shared device object, so it is put back here before another
  // test can see it.
  ~WQSegmentCtrTest() override { ui::Device::resetForTesting(); }

  std::vector<std::shared_ptr<ui::ViewController>> pageList() const { return {pages_.begin(), pages_.end()}; }

  // The container as the product detail places it, in a window, page 0's first load done.
  std::shared_ptr<WQSegmentCtr> show(unsigned long type = 3) {
    // The y of 64 and the height of 400 give a view 464 high, with 370 left for the pages below
    // the bar.
    auto container = WQSegmentCtr::create(Rect(0, 64, 320, 400), {"车价", "车险", "保养"}, pageList(), type);
    window_ = ui::Window::create();
    window_->makeKeyAndVisible();
    window_->addSubview(container->view());
    env_.fastForwardBy(WQSegmentCtr::kFirstReloadSeconds);
    // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns one.
    EXPECT_EQ(reloads(), (std::vector<int>{1, 0, 0}));
    for (auto& page : pages_) { page->reloads = 0; }
    return container;
  }

  std::vector<int> reloads() const {
    std::vector<int> counts;
    for (const auto& page : pages_) { counts.push_back(page->reloads); }
    return counts;
  }

  std::vector<std::shared_ptr<CountingPage>> pages_;
  std::shared_ptr<ui::Window> window_;
};

TEST_F(WQSegmentCtrTest, LaysOutBarAndPagesAndAsksPageZeroAfterATenthOfASecond) {
  auto container = WQSegmentCtr::create(Rect(0, 64, 320, 400), {"车价", "车险", "保养"}, pageList(), 3);
  // The view is 64 higher than the height passed in: 400 + 64 = 464. The amount does not depend on
  // y, as the next test gets the same 64 with y at 0 and at 238.
  EXPECT_EQ(container->view()->frame(), Rect(0, 64, 320, 464));
  // The bar takes 30 of the 400 passed in; the extra 64 of the view does not go to the pages.
  EXPECT_EQ(container->pageAreaHeight(), 370);
  EXPECT_EQ(container->segment()->frame(), Rect(0, 0, 320, 30));
  EXPECT_EQ(container->segment()->type(), 3u);
  EXPECT_EQ(container->segment()->delegate().get(), container.get());
  auto scroll = container->subScroll();
  EXPECT_EQ(scroll->frame(), Rect(0, 30, 320, 370));
  // Three pages of 320 side by side make 960.
  EXPECT_EQ(scroll->contentSize(), ui::Size(960, 370));
  EXPECT_TRUE(scroll->isPagingEnabled());
  EXPECT_EQ(container->titleArr(), (std::vector<std::string>{"车价", "车险", "保养"}));
  for (size_t i = 0; i < pages_.size(); ++i) {
    SCOPED_TRACE(i);
    // The hook is given a frame at the origin, while the view itself already stands at its place
    // in the row of pages: page 2 gets x 0 here but its view is at 640.
    EXPECT_EQ(pages_[i]->initFrames, std::vector<Rect>{Rect(0, 0, 320, 370)});
    EXPECT_EQ(pages_[i]->viewFrameAtInit, Rect(320.0 * static_cast<double>(i), 0, 320, 370));
    EXPECT_FALSE(pages_[i]->inScrollAtInit);
    EXPECT_EQ(pages_[i]->view()->superview(), scroll);
  }

  // 0.099 and then 0.001 seconds close in on the delay from both sides, so a load that is early or
  // late fails. The five seconds after that show that it does not repeat.
  env_.fastForwardBy(0.099);
  EXPECT_EQ(reloads(), (std::vector<int>{0, 0, 0}));
  env_.fastForwardBy(0.001);
  EXPECT_EQ(reloads(), (std::vector<int>{1, 0, 0}));
  env_.fastForwardBy(5);
  EXPECT_EQ(reloads(), (std::vector<int>{1, 0, 0}));
}

TEST_F(WQSegmentCtrTest, OffsetsGrowTheViewAndShortenThePages) {
  struct Case {
    double offsetOne, offsetTwo;
    double viewHeight, pageHeight;
  };
  // The first offset is added to the view's height, 400 + 64 + 44 = 508, and the second is taken
  // from the pages, 400 - 30 - 30 = 340. Neither changes the other's result, as the third case
  // shows with 10 and 0.
  const Case cases[] = {{44, 30, 508, 340}, {0, 0, 464, 370}, {10, 0, 474, 370}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.offsetOne);
    // Two titles with an empty page list are accepted, so the scroll view's frame does not depend
    // on there being pages.
    auto container = WQSegmentCtr::create(Rect(0, 0, 300, 400), {"附近", "同城"}, {}, 2, c.offsetOne, c.offsetTwo);
    EXPECT_EQ(container->view()->frame(), Rect(0, 0, 300, c.viewHeight));
    EXPECT_EQ(container->subScroll()->frame(), Rect(0, 30, 320, c.pageHeight));  // pages are screen-wide
  }
  // The other factory follows the same sums without offsets: 801 + 64 = 865 for the view and 801 -
  // 30 = 771 for the pages.
  auto inner = WQSegmentCtr::subInitWithFrame(Rect(0, 238, 320, 801), {"车价"}, pageList(), 3);
  EXPECT_EQ(inner->view()->frame(), Rect(0, 238, 320, 865));
  EXPECT_EQ(inner->pageAreaHeight(), 771);
}

TEST_F(WQSegmentCtrTest, ATappedTitleJumpsWithoutAnimationAndAsksItsPageOnce) {
  auto container = show();
  ui::test::UiDriver ui(window_);
  ASSERT_TRUE(ui.tapText("车价"));  // the page already shown
  EXPECT_EQ(reloads(), (std::vector<int>{0, 0, 0}));

  ASSERT_TRUE(ui.tapText("保养"));
  // The offset is read straight after the tap, with no time passed, so the jump to 2 * 320 is done
  // by then. Moving the scroll view must not ask the page a second time.
  EXPECT_EQ(container->subScroll()->contentOffset(), Point(640, 0));
  EXPECT_EQ(container->segment()->lastSelectedIndex(), 2);
  EXPECT_EQ(reloads(), (std::vector<int>{0, 0, 1}));
  env_.fastForwardBy(1);  // no scrolling animation ends later
  EXPECT_EQ(reloads(), (std::vector<int>{0, 0, 1}));
}

TEST_F(WQSegmentCtrTest, SetSelectAsksAnotherPageTwiceAndTheCurrentOneOnce) {
  auto container = show();
  container->setSelect(1);
  // Two asks add up here. The bar reports a new selection, which asks the page once, as the bar's
  // own call further down shows alone; setSelect asks once more, and that is the single ask left
  // when the page is already current.
  EXPECT_EQ(reloads(), (std::vector<int>{0, 2, 0}));
  EXPECT_EQ(container->subScroll()->contentOffset(), Point(320, 0));
  EXPECT_EQ(container->segment()->lastSelectedIndex(), 1);
  container->setSelect(1);
  EXPECT_EQ(reloads(), (std::vector<int>{0, 3, 0}));

  // A selection made in the bar by code asks the page without moving the pages.
  container->segment()->setSelectIndex(2);
  // Bar and pages may disagree after this: the bar stands at 2 while the scroll view still shows
  // page 1.
  EXPECT_EQ(reloads(), (std::vector<int>{0, 3, 1}));
  EXPECT_EQ(container->subScroll()->contentOffset(), Point(320, 0));

  container->setSelect(3);  // no such page
  container->setSelect(-1);
  // An index off either end changes neither the counts nor the bar, which keeps the 2 from the
  // step before.
  EXPECT_EQ(reloads(), (std::vector<int>{0, 3, 1}));
  EXPECT_EQ(container->segment()->lastSelectedIndex(), 2);
}

TEST_F(WQSegmentCtrTest, ASwipeAsksThePageOfEveryHalfPageCrossing) {
  auto container = show();
  ui::test::ScrollDriver scroll(window_);
  ASSERT_TRUE(scroll.beginDrag(container->subScroll()));
  // The page is the offset rounded to the nearest multiple of 320, with halves going up: 159 is
  // still page 0 and 160 is page 1.
  ASSERT_TRUE(scroll.moveTo({159, 0}));
  EXPECT_EQ(reloads(), (std::vector<int>{0, 0, 0}));
  ASSERT_TRUE(scroll.moveTo({160, 0}));  // exactly half: the next page wins
  EXPECT_EQ(reloads(), (std::vector<int>{0, 1, 0}));
  EXPECT_EQ(container->segment()->lastSelectedIndex(), 1);
  ASSERT_TRUE(scroll.moveTo({150, 0}));  // back before lifting
  // Going back over the half asks page 0 again, so asks follow each change of page during the drag
  // and do not wait for the finger to lift.
  EXPECT_EQ(reloads(), (std::vector<int>{1, 1, 0}));
  // The borders lie at 160 and 480. Only the page at the new offset counts, so page 1, passed over
  // in one step, keeps its count of 1.
  ASSERT_TRUE(scroll.moveTo({500, 0}));  // one step over two crossings: page 2 only
  EXPECT_EQ(reloads(), (std::vector<int>{1, 1, 1}));
  ASSERT_TRUE(scroll.endDrag());
  EXPECT_EQ(container->subScroll()->contentOffset(), Point(640, 0));
  // Settling from 500 to 640 stays on page 2, which is already selected, so nothing more is asked.
  EXPECT_EQ(reloads(), (std::vector<int>{1, 1, 1}));
}

TEST_F(WQSegmentCtrTest, OverscrollPastTheLastPageKeepsTheSelection) {
  auto container = show();
  container->setSelect(2);
  // setSelect has just asked page 2, which would spoil the counts at the end.
  for (auto& page : pages_) { page->reloads = 0; }
  ui::test::ScrollDriver scroll(window_);
  ASSERT_TRUE(scroll.beginDrag(container->subScroll()));
  // The last page rests at 640, and 820 would round to an index of 3, which has no page. At the
  // other end -200 would round to -1.
  ASSERT_TRUE(scroll.moveTo({820, 0}));  // more than half a page past the end
  EXPECT_EQ(container->segment()->lastSelectedIndex(), 2);
  ASSERT_TRUE(scroll.moveTo({100, 0}));
  EXPECT_EQ(container->segment()->lastSelectedIndex(), 0);
  ASSERT_TRUE(scroll.moveTo({-200, 0}));  // and before the first
  EXPECT_EQ(container->segment()->lastSelectedIndex(), 0);
  ASSERT_TRUE(scroll.endDrag());
  EXPECT_EQ(container->subScroll()->contentOffset(), Point(0, 0));
  // Only the move to 100 changed the page; neither overscroll nor the spring back to 0 asked
  // anything.
  EXPECT_EQ(reloads(), (std::vector<int>{1, 0, 0}));
}

TEST_F(WQSegmentCtrTest, PagesThatAreNotScreensAreLaidOutWithoutHooks) {
  auto plain = ui::ViewController::create();
  auto container = WQSegmentCtr::create(Rect(0, 64, 320, 400), {"一", "二"}, {plain, pages_[1]}, 3);
  EXPECT_EQ(plain->view()->frame(), Rect(0, 0, 320, 370));
  EXPECT_EQ(plain->view()->superview(), container->subScroll());
  // Page 0 is a bare view controller without the reload hook, so selecting it must simply pass, as
  // must the delayed first load that runs in the second below.
  container->setSelect(0);
  container->setSelect(1);
  env_.fastForwardBy(1);
  EXPECT_EQ(pages_[1]->reloads, 2);
}

TEST_F(WQSegmentCtrTest, TouchesOverConversationAndFriendRowsOrSlidersDoNotPage) {
  auto container = show();
  auto scroll = container->subScroll();
  auto page = pages_[0]->view();
  // Each row holds a content view that fills it, and the friend row has one more view inside that
  // at x 0 to 100. The touched view is therefore one or two levels below its row, which is what
  // the cases tell apart.
  auto chatRow = NamedRow::create("ChatListCell", Rect(0, 0, 320, 60));
  auto chatContent = ui::View::create(Rect(0, 0, 320, 60));
  chatRow->addSubview(chatContent);
  auto friendRow = NamedRow::create("RVFriendCell", Rect(0, 60, 320, 60));
  auto friendContent = ui::View::create(Rect(0, 0, 320, 60));
  auto nested = ui::View::create(Rect(0, 0, 100, 60));
  friendContent->addSubview(nested);
  friendRow->addSubview(friendContent);
  auto slider = ui::Slider::create(Rect(0, 150, 320, 30));
  page->addSubview(chatRow);
  page->addSubview(friendRow);
  page->addSubview(slider);

  struct Case {
    const char* version;
    Point point;  // in the scroll view
    bool pages;
  };
  // On 8.4 the parent of the touched view decides: at (200, 30) that is the row, at (50, 90) only
  // the content view. On 7.1 the parent's parent decides, so both answers turn round. The slider
  // blocks paging on either version.
  const Case cases[] = {
      {"8.4", {200, 30}, false},   // directly in a conversation row
      {"8.4", {200, 90}, false},   // directly in a friend row
      {"8.4", {50, 90}, true},     // one level deeper
      {"8.4", {200, 300}, true},   // the page itself
      {"8.4", {100, 165}, false},  // a slider
      {"7.1", {200, 30}, true},    // older systems look one level further up
      {"7.1", {50, 90}, false},   {"7.1", {100, 165}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.version) + " " + std::to_string(c.point.y));
    ui::Device::currentDevice()->setSystemVersion(c.version);
    // Set to the opposite of the expected result, so the case passes only if the hit test itself
    // changes it.
    scroll->setScrollEnabled(!c.pages);
    EXPECT_TRUE(scroll->hitTest(c.point, nullptr));
    EXPECT_EQ(scroll->isScrollEnabled(), c.pages);
  }

  // As a finger finds it: no drag starts over the row, the next touch elsewhere pages.
  ui::Device::currentDevice()->setSystemVersion("8.4");
  ui::test::ScrollDriver driver(window_);
  // The hit test that starts this drag switches scrolling off. The next drag starts with its own
  // hit test, which switches it on again, so one touch on a row does not block paging for good.
  EXPECT_FALSE(driver.beginDrag(scroll, Point{200, 30}));
  EXPECT_TRUE(driver.drag(scroll, {320, 0}));
  EXPECT_EQ(container->segment()->lastSelectedIndex(), 1);
}

}  // namespace
}  // namespace widgets::test
