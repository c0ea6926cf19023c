/*
 * Drags a scroll view in a fixture window and checks how a pull-to-refresh control follows: its
 * state, its frame and the refreshes it reports. The list's scroll events reach the owner, which
 * hands them to the control, and the control calls the owner back when a refresh starts. Offsets
 * are negative while the content is pulled down past its top. Where a test looks at the settled
 * list, it ends the drag first.
 */
#include "Platform/kit/ElasticRefreshView.hpp"

#include "Platform/base/TaskEnvironment.hpp"
#include "Platform/ui/ActivityIndicator.hpp"
#include "Platform/ui/ScrollView.hpp"
#include "tests/Platform/kit/KitTestSupport.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace ui {
namespace {

// A list screen as the chat screens wire it: the table's scroll events go to the control
// and the control's refresh comes back here.
class ListOwner : public ScrollViewDelegate, public ElasticRefreshViewDelegate {
 public:
  void scrollViewDidScroll(ScrollView& scrollView) override { refresh->scrollViewDidScroll(scrollView); }
  void scrollViewDidEndDragging(ScrollView& scrollView, bool) override { refresh->scrollViewDidEndDraging(scrollView); }
  void slimeRefreshStartRefresh(ElasticRefreshView& view) override {
    ++refreshes;
    // Ends the refresh while the control is still inside its own start callback.
    if (endAtOnce) { view.endRefresh(); }
  }

  // The scroll callbacks use this without a null check, so the fixture sets it before it makes the
  // owner the list's delegate.
  std::shared_ptr<ElasticRefreshView> refresh;
  int refreshes = 0;
  bool endAtOnce = false;
};

class ElasticRefreshViewTest : public testing::Test {
 protected:
  ElasticRefreshViewTest() {
    list_ = ScrollView::create(Rect(0, 0, 320, 400));
    list_->setContentSize({320, 1000});
    owner_->refresh = ElasticRefreshView::create();
    owner_->refresh->setSlimeMissWhenGoingBack(true);
    owner_->refresh->setDelegate(owner_);
    list_->setDelegate(owner_);
    list_->addSubview(owner_->refresh);
    ui_.root->view()->addSubview(list_);
  }

  void pullTo(double y) { list_->dragToContentOffset({0, y}); }

  base::test::TaskEnvironment env_;
  test::WindowFixture ui_;
  std::shared_ptr<ScrollView> list_;
  std::shared_ptr<ListOwner> owner_ = std::make_shared<ListOwner>();
};

TEST_F(ElasticRefreshViewTest, RestsAboveTheContentAcrossTheListsWidth) {
  auto& refresh = *owner_->refresh;
  EXPECT_EQ(refresh.frame(), Rect(0, -ElasticRefreshView::kHeight, 320, ElasticRefreshView::kHeight));
  refresh.setUpInset(20);
  // The inset lifts the resting place by its own amount: the bottom edge moves from 0 to -20.
  EXPECT_EQ(refresh.frame().y(), -20 - ElasticRefreshView::kHeight);
  EXPECT_EQ(refresh.state(), ElasticRefreshView::State::idle);
  EXPECT_EQ(refresh.lineWidth(), 1);
  EXPECT_EQ(refresh.shadowBlur(), 4);
}

TEST_F(ElasticRefreshViewTest, APullPastTheBreakRefreshesOnceAndHoldsTheSpinnerUntilEnded) {
  auto& refresh = *owner_->refresh;
  ASSERT_TRUE(list_->beginDragging());
  pullTo(-40);
  EXPECT_EQ(refresh.state(), ElasticRefreshView::State::pulling);
  EXPECT_TRUE(refresh.isShowingSlime());
  // The frame fills the pulled gap: it starts at -40 and is 40 high, so its bottom edge stays on
  // the content's top.
  EXPECT_EQ(refresh.frame(), Rect(0, -40, 320, 40));
  // One point short of the break must not refresh; reaching it does, with the drag still going on.
  pullTo(-(ElasticRefreshView::kBreakDistance - 1));
  EXPECT_EQ(owner_->refreshes, 0);
  pullTo(-ElasticRefreshView::kBreakDistance);
  EXPECT_EQ(owner_->refreshes, 1);
  EXPECT_TRUE(refresh.isLoading());
  EXPECT_FALSE(refresh.isShowingSlime());
  EXPECT_FALSE(refresh.activityIndicator()->isHidden());
  pullTo(-120);
  EXPECT_EQ(owner_->refreshes, 1);

  list_->endDragging(/*decelerate=*/false);
  // This inset holds the list open for the spinner, so endRefresh() has to take it back to 0.
  EXPECT_EQ(list_->contentInset().top, ElasticRefreshView::kLoadingHeight);
  EXPECT_EQ(list_->contentOffset().y, -ElasticRefreshView::kLoadingHeight);  // the spinner stays in view

  refresh.endRefresh();
  EXPECT_EQ(refresh.state(), ElasticRefreshView::State::idle);
  EXPECT_TRUE(refresh.activityIndicator()->isHidden());
  EXPECT_EQ(list_->contentInset().top, 0);
  EXPECT_EQ(list_->contentOffset().y, 0);
  refresh.endRefresh();  // nothing runs: nothing happens
  EXPECT_EQ(owner_->refreshes, 1);
}

TEST_F(ElasticRefreshViewTest, ARefreshEndedAtOnceDoesNotRestartUntilTheNextPull) {
  owner_->endAtOnce = true;
  ASSERT_TRUE(list_->beginDragging());
  pullTo(-90);
  EXPECT_EQ(owner_->refreshes, 1);
  EXPECT_EQ(owner_->refresh->state(), ElasticRefreshView::State::idle);
  // The control is idle again, but this is still the drag that fired at -90; being past the break
  // is not enough to fire twice.
  pullTo(-100);
  pullTo(-95);
  EXPECT_EQ(owner_->refreshes, 1);
  list_->endDragging(/*decelerate=*/false);
  EXPECT_EQ(list_->contentInset().top, 0);
  EXPECT_EQ(list_->contentOffset().y, 0);

  ASSERT_TRUE(list_->beginDragging());
  pullTo(-90);
  EXPECT_EQ(owner_->refreshes, 2);
}

TEST_F(ElasticRefreshViewTest, GoingBackMakesTheDropVanishUntilTheContentRests) {
  auto& refresh = *owner_->refresh;
  ASSERT_TRUE(list_->beginDragging());
  pullTo(-50);
  EXPECT_TRUE(refresh.isShowingSlime());
  // From -50 to -45 is a move back, so the drop goes, and pulling on to -60 does not bring it
  // back.
  pullTo(-45);
  EXPECT_FALSE(refresh.isShowingSlime());
  pullTo(-60);
  EXPECT_FALSE(refresh.isShowingSlime());
  // Reaching 0 arms the drop again, even within the same drag.
  pullTo(0);
  pullTo(-30);
  EXPECT_TRUE(refresh.isShowingSlime());

  refresh.setSlimeMissWhenGoingBack(false);
  pullTo(-20);
  EXPECT_TRUE(refresh.isShowingSlime());
  EXPECT_EQ(refresh.frame().height(), ElasticRefreshView::kHeight);  // never shorter than its rest
}

}  // namespace
}  // namespace ui
