/*
 * Plays a user's finger on a scroll view that carries the elastic refresh control and follows one
 * refresh from pull to rest. The control learns of scrolling through the list's delegate, fills
 * the gap above the content while it is pulled, and asks for a refresh when the finger lets go
 * past the threshold. It then holds the gap open with a content inset until endRefresh is called.
 * The tests read the control's frame and visibility together with the scroll view's inset and
 * offset, since these have to move together.
 */
#include "Widgets/ElasticRefreshView.hpp"

#include "Platform/ui/ActivityIndicator.hpp"
#include "Platform/ui/Renderer.hpp"
#include "Platform/ui/ScrollView.hpp"
#include "tests/Widgets/WidgetsFixture.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace widgets::test {
namespace {

using ui::Point;
using ui::Rect;

/// A list as the chat screens make it: forwards its scroll events to the control and
/// counts the refreshes it is asked for.
class ElasticList : public ui::ScrollViewDelegate, public ElasticRefreshViewDelegate {
 public:
  // Both scroll events must be forwarded: the first sizes the control during a pull, the second
  // decides whether to refresh. They use slime directly, so it has to be set before anything
  // scrolls.
  void scrollViewDidScroll(ui::ScrollView&) override { slime->scrollViewDidScroll(); }
  void scrollViewDidEndDragging(ui::ScrollView&, bool) override { slime->scrollViewDidEndDraging(); }
  void slimeRefreshStartRefresh(ElasticRefreshView& view) override {
    ++refreshes;
    // Read inside the callback to show that the gap is already open when the refresh is asked for.
    // The initial -1 stands for never asked.
    insetWhenAsked = scroll->contentInset().top;
    if (endAtOnce) { view.endRefresh(); }
  }

  std::shared_ptr<ui::ScrollView> scroll;
  std::shared_ptr<ElasticRefreshView> slime;
  int refreshes = 0;
  double insetWhenAsked = -1;
  bool endAtOnce = false;
};

class ElasticRefreshViewTest : public WidgetsTest {
 protected:
  ElasticRefreshViewTest() {
    list_->scroll = ui::ScrollView::create(Rect(0, 0, 320, 300));
    list_->scroll->setContentSize({320, 600});
    list_->scroll->setAlwaysBounceVertical(true);
    list_->scroll->setDelegate(list_);
    list_->slime = ElasticRefreshView::create();
    list_->slime->setDelegate(list_);
    list_->slime->setBackgroundColor(ui::Color::white());
    list_->scroll->addSubview(list_->slime);
  }

  // A finger pulls the content down by `pull` points, then lets go.
  void pull(double distance, bool release = true) {
    ASSERT_TRUE(list_->scroll->beginDragging());
    // The distance is given as a positive number, while content pulled down has a negative offset.
    list_->scroll->dragToContentOffset(Point{0, -distance});
    if (release) { list_->scroll->endDragging(false); }
    // After a release this lets the list settle; with the finger still down the offset stays where
    // it was dragged.
    env_.runUntilIdle();
  }
  void picture(const std::string& name) {
    auto dir = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "screenshots";
    std::filesystem::create_directories(dir);
    ASSERT_TRUE(ui::Renderer::writePng(*list_->scroll, dir / name));
  }

  std::shared_ptr<ElasticList> list_ = std::make_shared<ElasticList>();
};

TEST_F(ElasticRefreshViewTest, FillsTheGapThePullOpensAndHidesAtRest) {
  auto& slime = *list_->slime;
  EXPECT_TRUE(slime.isHidden());
  pull(50, /*release=*/false);
  EXPECT_FALSE(slime.isHidden());
  EXPECT_EQ(slime.frame(), Rect(0, -50, 320, 50));
  EXPECT_DOUBLE_EQ(slime.pullDistance(), 50);
  picture("elastic-pull-50.png");
  // One point short of the threshold, so letting go here must not start a refresh.
  list_->scroll->dragToContentOffset(Point{0, -ElasticRefreshView::kThreshold + 1});
  picture("elastic-pull-79.png");
  list_->scroll->endDragging(false);  // short of the threshold: back to rest
  env_.runUntilIdle();
  EXPECT_EQ(list_->refreshes, 0);
  EXPECT_TRUE(slime.isHidden());
  EXPECT_EQ(list_->scroll->contentOffset().y, 0);
}

TEST_F(ElasticRefreshViewTest, ReleasePastTheThresholdRefreshesOnceAndKeepsTheGapOpenUntilEnded) {
  auto& slime = *list_->slime;
  pull(ElasticRefreshView::kThreshold);
  EXPECT_EQ(list_->refreshes, 1);
  EXPECT_TRUE(slime.loading());
  EXPECT_EQ(list_->insetWhenAsked, ElasticRefreshView::kLoadingHeight);
  EXPECT_EQ(list_->scroll->contentOffset().y, -ElasticRefreshView::kLoadingHeight);  // settled against the gap
  // The pull was 80 points, but the control shrinks to the loading height of 44 once the list has
  // settled.
  EXPECT_EQ(slime.frame(), Rect(0, -44, 320, 44));
  picture("elastic-loading.png");

  // Pulling again while it refreshes asks nothing more.
  pull(ElasticRefreshView::kThreshold + 30);
  EXPECT_EQ(list_->refreshes, 1);

  slime.endRefresh();
  // The gap closes with an animation, so inset, offset and visibility are read after it has had
  // time to finish.
  env_.fastForwardBy(0.3);
  EXPECT_FALSE(slime.loading());
  EXPECT_EQ(list_->scroll->contentInset().top, 0);
  EXPECT_EQ(list_->scroll->contentOffset().y, 0);
  EXPECT_TRUE(slime.isHidden());
  slime.endRefresh();  // not refreshing: nothing

  // A finished refresh must leave the control ready for the next one, which brings the total to 2.
  pull(ElasticRefreshView::kThreshold + 10);
  EXPECT_EQ(list_->refreshes, 2);
}

TEST_F(ElasticRefreshViewTest, ARefreshEndedInsideTheCallbackLeavesTheListAtRest) {
  // Here endRefresh runs while the control is still inside its own call to the delegate. Whatever
  // it does after that call returns must not open the gap again or leave it marked as loading.
  list_->endAtOnce = true;
  pull(ElasticRefreshView::kThreshold + 20);
  EXPECT_EQ(list_->refreshes, 1);
  EXPECT_FALSE(list_->slime->loading());
  EXPECT_EQ(list_->scroll->contentInset().top, 0);
  EXPECT_EQ(list_->scroll->contentOffset().y, 0);
}

TEST_F(ElasticRefreshViewTest, MissWhenApplyingHidesAPullLetGoShortUntilTheNextPull) {
  auto& slime = *list_->slime;
  slime.setMissWhenApplying(true);
  pull(60, /*release=*/false);
  // The loop is not run after this release, so the control must hide at once and not when the list
  // has settled.
  list_->scroll->endDragging(false);
  EXPECT_TRUE(slime.isHidden());
  pull(30, /*release=*/false);
  EXPECT_FALSE(slime.isHidden());
}

TEST_F(ElasticRefreshViewTest, UpperInsetIsNotCountedAsPull) {
  list_->scroll->setContentInset({64, 0, 0, 0});
  list_->slime->setUpInset(64);
  // With an inset of 64 the list rests at -64, which without setUpInset would look like a pull of
  // 64 points.
  list_->scroll->setContentOffset(Point{0, -64});
  EXPECT_TRUE(list_->slime->isHidden());
  // The drag goes to -144, of which 64 is the inset and 80 the pull, just enough to refresh. The
  // loading gap is then added to the inset, 64 + 44 = 108.
  pull(64 + ElasticRefreshView::kThreshold);
  EXPECT_EQ(list_->refreshes, 1);
  EXPECT_EQ(list_->insetWhenAsked, 64 + ElasticRefreshView::kLoadingHeight);
}

}  // namespace
}  // namespace widgets::test
