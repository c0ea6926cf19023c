/*
 * Checks an overlay that asks the user for one of four needs. Its buttons start hidden in a corner
 * and fly out on a delay, so the tests move a simulated clock and look at the state just before
 * and just after each step. A choice goes first to the user defaults, then to the delegate, and
 * the overlay leaves last. Closing takes another path, which never reaches the delegate in these
 * tests.
 */
#include "Catalogue/RVChoiceNeedView.hpp"

#include "AppCore/AppDelegate.hpp"
#include "Platform/base/UserDefaults.hpp"
#include "Platform/ui/AnimationLog.hpp"
#include "Platform/ui/Button.hpp"
#include "Platform/ui/Window.hpp"
#include "tests/support/AppDriver.hpp"
#include "tests/support/ScreenFixture.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using base::Value;

// Keeps the needs in the order they arrive, so a test can tell no call from a single call or a
// repeated one.
class NeedRecorder : public RVChoiceNeedViewDelegate {
 public:
  void choiceNeedDelegate(unsigned long need) override { needs.push_back(need); }
  std::vector<unsigned long> needs;
};

/// The overlay in the key window of the app delegate, as the main screen lays it.
class RVChoiceNeedViewTest : public appcore::test::ScreenTest {
 protected:
  RVChoiceNeedViewTest() {
    overlay_ = RVChoiceNeedView::create();
    window_->addSubview(overlay_);
  }

  // Removal from the superview is the sign of closing. The fixture's own pointer keeps the overlay
  // alive, so its buttons can still be read afterwards.
  bool shown() const { return overlay_->superview() != nullptr; }
  static Value stored() { return base::UserDefaults::standard().objectForKey("isChoiceNeed"); }

  std::shared_ptr<RVChoiceNeedView> overlay_;
};

TEST_F(RVChoiceNeedViewTest, NeedButtonsFlyIntoTheirGridAfterAQuarterSecond) {
  const auto& buttons = overlay_->btMutArr();
  ASSERT_EQ(buttons.size(), 4u);
  const char* titles[] = {"我要买车", "我要车险", "我要保养", "随便逛逛"};
  for (size_t i = 0; i < buttons.size(); ++i) {
    EXPECT_EQ(buttons[i]->tag(), static_cast<int>(i));
    EXPECT_EQ(buttons[i]->currentTitle(), titles[i]);
    EXPECT_EQ(buttons[i]->frame(), (ui::Rect(245, 468, 75, 100)));
    EXPECT_EQ(buttons[i]->alpha(), 0);
  }
  EXPECT_EQ(window_->subviews().back(), overlay_);
  EXPECT_EQ(overlay_->subviews().back(), overlay_->closedBt());  // above the need buttons

  // 0.249 + 0.001 adds up to the 0.25 s delay, which pins the start from both sides.
  env_.fastForwardBy(0.249);
  EXPECT_EQ(buttons[0]->alpha(), 0);
  env_.fastForwardBy(0.001);
  const ui::Point grid[] = {{95, 210}, {227, 210}, {95, 360}, {227, 360}};
  for (size_t i = 0; i < buttons.size(); ++i) {
    EXPECT_EQ(buttons[i]->center(), grid[i]);
    EXPECT_EQ(buttons[i]->alpha(), 1);
  }
  // Each flight is 0.03 s shorter than the one before: 0.30 - 3 * 0.03 = 0.21 for the last. Only
  // the newest four log records are compared, as earlier animations may be in the log too.
  const double durations[] = {0.30, 0.27, 0.24, 0.21};
  const auto& log = ui::AnimationLog::records();
  ASSERT_GE(log.size(), 4u);
  for (size_t i = 0; i < 4; ++i) { EXPECT_NEAR(log[log.size() - 4 + i].duration, durations[i], 1e-9); }
}

TEST_F(RVChoiceNeedViewTest, AChoiceIsStoredAtOnceThenTheDelegateHearsItAndTheOverlayGoes) {
  auto recorder = std::make_shared<NeedRecorder>();
  overlay_->setDelegate(recorder);
  // 0.6 s covers the 0.25 s delay and the longest flight of 0.30 s, so the buttons are visible and
  // take touches.
  env_.fastForwardBy(0.6);
  ui::test::UiDriver ui(window_);
  ASSERT_TRUE(ui.tapText("我要保养"));
  // The button's tag is stored as text, while the delegate gets the same need as a number. The
  // store is written at the tap; the delegate waits 0.25 s.
  EXPECT_EQ(stored(), Value("2"));
  EXPECT_TRUE(recorder->needs.empty());
  env_.fastForwardBy(0.249);
  EXPECT_TRUE(shown());
  env_.fastForwardBy(0.001);
  EXPECT_EQ(recorder->needs, (std::vector<unsigned long>{2}));
  EXPECT_FALSE(shown());
}

TEST_F(RVChoiceNeedViewTest, AChoiceWithoutADelegateIsStoredAndTheOverlayGoes) {
  env_.fastForwardBy(0.6);
  ui::test::UiDriver ui(window_);
  ASSERT_TRUE(ui.tapText("随便逛逛"));
  env_.fastForwardBy(0.25);
  EXPECT_EQ(stored(), Value("3"));
  EXPECT_FALSE(shown());
}

TEST_F(RVChoiceNeedViewTest, ClosingBeforeTheButtonsShowStoresAnyNeedAndRemovesTheOverlay) {
  auto recorder = std::make_shared<NeedRecorder>();
  overlay_->setDelegate(recorder);
  ui::test::UiDriver ui(window_);
  // The need buttons are invisible and take no touches: a finger on them lands on the
  // close button above them.
  EXPECT_TRUE(stored().isMissing());
  // tap() returns false because another view took the touch. The stored "3", the same value as the
  // last need button's, shows that the close ran.
  EXPECT_FALSE(ui.tap(overlay_->buyCarBt()));
  EXPECT_EQ(stored(), Value("3"));
  EXPECT_FALSE(overlay_->isExpand());
  // The first button's flight (0.3 s) ends, then a 0.25 s cross-dissolve removes it.
  env_.fastForwardBy(0.3 + 0.25);
  EXPECT_FALSE(shown());
  EXPECT_TRUE(recorder->needs.empty());
  env_.fastForwardBy(1);  // the delayed expand runs on the removed view
  EXPECT_FALSE(shown());
  EXPECT_TRUE(recorder->needs.empty());
}

TEST_F(RVChoiceNeedViewTest, ClosingKeepsAnEarlierChoiceAndASecondCloseBringsTheButtonsBack) {
  // With a need already stored, closing must leave it alone; "3" is written only when there is
  // none.
  base::UserDefaults::standard().setObject("1", "isChoiceNeed");
  env_.fastForwardBy(0.6);
  overlay_->clickClosed();
  EXPECT_EQ(stored(), Value("1"));
  EXPECT_EQ(overlay_->buyCarBt()->alpha(), 0);
  overlay_->clickClosed();  // while the buttons are going
  EXPECT_TRUE(overlay_->isExpand());
  EXPECT_EQ(overlay_->buyCarBt()->alpha(), 1);
  env_.fastForwardBy(0.6);
  EXPECT_FALSE(shown());  // the removal already under way still happens
}

}  // namespace
