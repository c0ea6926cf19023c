/*
 * Checks a page indicator's number handling, its dot visibility, its response to taps and its
 * drawing. The range and visibility tests work on a bare control, the tap test puts it in the
 * fixture's window so that the driver can reach it, and the drawing test renders the control alone
 * and reads pixels back.
 */
#include "Platform/kit/PageDots.hpp"

#include "Platform/base/TaskEnvironment.hpp"
#include "Platform/ui/Renderer.hpp"
#include "tests/Platform/kit/KitTestSupport.hpp"

#include <gtest/gtest.h>

namespace ui {
namespace {

class PageDotsTest : public testing::Test {
 protected:
  base::test::TaskEnvironment env_;
  test::WindowFixture ui_;
};

TEST_F(PageDotsTest, TheCurrentPageStaysInRange) {
  auto dots = PageDots::create(Rect(0, 50, 320, 20));
  dots->setCurrentPage(2);
  EXPECT_EQ(dots->currentPage(), 0);  // no pages yet
  dots->setNumberOfPages(3);
  dots->setCurrentPage(5);
  EXPECT_EQ(dots->currentPage(), 2);
  dots->setCurrentPage(-1);
  EXPECT_EQ(dots->currentPage(), 0);
  dots->setCurrentPage(2);
  // Shrinking the count also pulls the current page back: page 2 of 3 becomes page 1 of 2.
  dots->setNumberOfPages(2);
  EXPECT_EQ(dots->currentPage(), 1);
  // A negative count is taken as zero, and the current page returns to 0 with it.
  dots->setNumberOfPages(-4);
  EXPECT_EQ(dots->numberOfPages(), 0);
  EXPECT_EQ(dots->currentPage(), 0);
}

TEST_F(PageDotsTest, HidingForASinglePageIsASetting) {
  struct Case {
    long pages;
    bool hidesForSinglePage;
    bool showing;
  };
  // Zero pages show no dots under either setting; the setting makes a difference only at exactly
  // one page.
  for (auto c :
       {Case{0, false, false}, Case{0, true, false}, Case{1, false, true}, Case{1, true, false}, Case{2, true, true}}) {
    SCOPED_TRACE(testing::Message() << c.pages << " pages, hides for one: " << c.hidesForSinglePage);
    auto dots = PageDots::create(Rect(0, 0, 320, 30));
    dots->setHidesForSinglePage(c.hidesForSinglePage);
    dots->setNumberOfPages(c.pages);
    EXPECT_EQ(dots->isShowingDots(), c.showing);
    // Only the dots go away: the view itself stays unhidden, so a caller can still use isHidden()
    // for its own ends.
    EXPECT_FALSE(dots->isHidden());
  }
}

TEST_F(PageDotsTest, ATapOnEitherSideStepsOnePageAndSaysSo) {
  auto dots = PageDots::create(Rect(0, 400, 320, 30));
  dots->setNumberOfPages(3);
  int changes = 0;
  dots->addTarget(makeTargetAction(std::static_pointer_cast<const void>(dots), "pageChanged",
                                   [&](const std::shared_ptr<base::Object>&) { ++changes; }),
                  ControlEvent::kValueChanged);
  ui_.root->view()->addSubview(dots);
  auto& driver = ui_.driver->ui();
  // The control spans y 400 to 430 and its middle is x 160, so (250, 415) is a tap on the right
  // half and (40, 415) one on the left. The page goes 0, 1, 2, stays at 2, then returns to 1.
  ASSERT_TRUE(driver.tapAt({250, 415}));
  ASSERT_TRUE(driver.tapAt({250, 415}));
  ASSERT_TRUE(driver.tapAt({250, 415}));  // already on the last page
  EXPECT_EQ(dots->currentPage(), 2);
  // Three taps but two notices: a tap that cannot move the page is not reported as a change.
  EXPECT_EQ(changes, 2);
  ASSERT_TRUE(driver.tapAt({40, 415}));
  EXPECT_EQ(dots->currentPage(), 1);
  EXPECT_EQ(changes, 3);
}

TEST_F(PageDotsTest, DrawsTheCurrentDotInItsOwnColourCentred) {
  auto dots = PageDots::create(Rect(0, 0, 320, 30));
  dots->setBackgroundColor(Color::fromWhite(0.2));
  dots->setNumberOfPages(3);
  dots->setCurrentPage(1);
  dots->setCurrentPageIndicatorTintColor(Color::fromRGB(222, 222, 222));
  dots->setPageIndicatorTintColor(Color::white());
  Rect middle = dots->dotFrame(1);
  EXPECT_NEAR(middle.midX(), 160, 0.5);
  EXPECT_NEAR(middle.midY(), 15, 0.5);
  // Rendered at two pixels a point, so the lambda below doubles each point: the middle dot's
  // centre (160, 15) is read at pixel (320, 30).
  auto image = Renderer::render(*dots, 2);
  ASSERT_TRUE(image);
  auto at = [&](const Rect& r) {
    return image->pixelAt(static_cast<int>(r.midX() * 2), static_cast<int>(r.midY() * 2));
  };
  EXPECT_TRUE(test::sameColor(at(middle), Color::fromRGB(222, 222, 222)));
  EXPECT_TRUE(test::sameColor(at(dots->dotFrame(0)), Color::white()));
  // Pixel (20, 30) is point (10, 15), level with the dots but far to their left, so it shows the
  // background.
  EXPECT_TRUE(test::sameColor(image->pixelAt(20, 30), Color::fromWhite(0.2)));
  EXPECT_TRUE(Renderer::writePng(*dots, test::screenshotPath("kit-page-dots.png")));
}

}  // namespace
}  // namespace ui
