/*
 * Checks a full-screen photo viewer laid over the window: opening at a chosen photo, paging,
 * deleting and closing. The fixture puts three coloured thumbnails on the root screen, and
 * shownAt() opens a viewer on them and waits out the fade. Deletes reach the recording delegate,
 * which notes the index and how many photos the viewer still has, then runs an optional hook
 * through which a test can change the screen in the middle of a delete. Pages are 320 points wide,
 * so scroll offsets translate directly into photo indexes.
 */
#include "Platform/kit/PhotoViewer.hpp"

#include "Platform/base/TaskEnvironment.hpp"
#include "Platform/kit/ZoomingPhotoPage.hpp"
#include "Platform/ui/AnimationLog.hpp"
#include "Platform/ui/Button.hpp"
#include "Platform/ui/Label.hpp"
#include "tests/Platform/kit/KitTestSupport.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace ui {
namespace {

class RecordingViewerDelegate : public PhotoViewerDelegate {
 public:
  void photoBrowserDeleteWithIndex(PhotoViewer& viewer, long index) override {
    deleted.push_back(index);
    // Taken during the call, to show whether the viewer had already dropped the photo when it told
    // the delegate.
    remaining.push_back(viewer.photos().size());
    // Runs after both notes are made, so a hook that tears down views can't disturb them. Unset in
    // most tests, hence the check.
    if (onDelete) { onDelete(); }
  }
  std::function<void()> onDelete;
  std::vector<long> deleted;
  std::vector<size_t> remaining;
};

class PhotoViewerTest : public testing::Test {
 protected:
  PhotoViewerTest() {
    for (auto color : {Color::red(), Color::green(), Color::blue()}) {
      auto thumb = ImageView::create(Rect(0, 0, 65, 65));
      // Each thumbnail has its own picture, so the tests can tell by pointer which photo a page
      // shows.
      thumb->setImage(Image::withColor(color, {400, 400}));
      ui_.root->view()->addSubview(thumb);
      thumbs_.push_back(thumb);
    }
  }

  // The publish screen's way: the pictures themselves, delete on.
  std::shared_ptr<PhotoViewer> shownAt(long index, bool deleteEnabled) {
    auto viewer = PhotoViewer::create();
    std::vector<PhotoViewerPhoto> photos;
    for (auto& thumb : thumbs_) { photos.push_back({"", thumb}); }
    viewer->setPhotos(std::move(photos));
    viewer->setCurrentPhotoIndex(index);
    viewer->setDeleteEnabled(deleteEnabled);
    viewer->setDelegate(delegate_);
    viewer->show();
    // Ends the fade-in, so the viewer is fully opaque when it is returned.
    env_.fastForwardBy(PhotoViewer::kFadeSeconds);
    return viewer;
  }

  base::test::TaskEnvironment env_;
  test::WindowFixture ui_;
  std::vector<std::shared_ptr<ImageView>> thumbs_;
  std::shared_ptr<RecordingViewerDelegate> delegate_ = std::make_shared<RecordingViewerDelegate>();
};

TEST_F(PhotoViewerTest, ShowsEveryPhotoFullScreenFromTheStartIndex) {
  // Empties the log first, so the last entry read below can only come from this viewer's opening.
  AnimationLog::clear();
  auto viewer = shownAt(1, /*deleteEnabled=*/true);
  EXPECT_EQ(viewer->superview(), ui_.window);
  EXPECT_EQ(viewer->frame(), ui_.window->bounds());
  ASSERT_TRUE(AnimationLog::last());
  EXPECT_EQ(AnimationLog::last()->duration, PhotoViewer::kFadeSeconds);
  EXPECT_EQ(viewer->alpha(), 1);
  ASSERT_EQ(viewer->pages().size(), 3u);
  for (size_t i = 0; i < 3; ++i) { EXPECT_EQ(viewer->pages()[i]->image(), thumbs_[i]->image()); }
  EXPECT_EQ(viewer->currentPhotoIndex(), 1);
  // Index 1 times the page width of 320. The label counts from 1, so it reads 2.
  EXPECT_EQ(viewer->pagingView()->contentOffset().x, 320);
  EXPECT_EQ(viewer->indexLabel()->text(), "2 / 3");
  EXPECT_TRUE(ui_.driver->ui().findByText("删除"));

  viewer->pagingView()->setContentOffset({640, 0});  // swiped to the last
  EXPECT_EQ(viewer->currentPhotoIndex(), 2);
  EXPECT_EQ(viewer->indexLabel()->text(), "3 / 3");
}

TEST_F(PhotoViewerTest, DeleteTellsTheIndexShownAndTheLastOneClosesTheViewer) {
  auto viewer = shownAt(1, /*deleteEnabled=*/true);
  ASSERT_TRUE(ui_.driver->ui().tapText("删除"));
  // The index is the photo's place when it was deleted, and later photos move down afterwards, so
  // a delegate with its own list must apply deletes in the order they come.
  EXPECT_EQ(delegate_->deleted, std::vector<long>{1});
  EXPECT_EQ(delegate_->remaining, std::vector<size_t>{2});  // gone from the viewer first
  EXPECT_EQ(viewer->currentPhotoIndex(), 1);                // the former third
  EXPECT_EQ(viewer->pages()[1]->image(), thumbs_[2]->image());
  EXPECT_EQ(viewer->indexLabel()->text(), "2 / 2");

  // Two photos are left and the second is showing. This call removes index 1 and the viewer falls
  // back to index 0; the next removes that one. With the first delete the indexes are 1, 1, 0.
  viewer->deleteCurrentPhoto();
  viewer->deleteCurrentPhoto();
  EXPECT_EQ(delegate_->deleted, (std::vector<long>{1, 1, 0}));
  env_.fastForwardBy(PhotoViewer::kFadeSeconds - 0.01);
  // Removing the last photo starts the fade-out, and the viewer counts as shown until the fade has
  // fully run.
  EXPECT_TRUE(viewer->isShown());
  env_.fastForwardBy(0.01);
  EXPECT_FALSE(viewer->isShown());
}

// The publish screen rebuilds its thumbnails when told of a delete: the photos left keep
// the pictures they show though their source views are gone.
TEST_F(PhotoViewerTest, PhotosLeftAfterADeleteKeepTheirPicturesWhenTheSourceViewsGo) {
  // Held separately because the hook below empties thumbs_, after which the pictures could not be
  // looked up there.
  std::vector<ImagePtr> pictures;
  for (const auto& thumb : thumbs_) { pictures.push_back(thumb->image()); }
  auto viewer = shownAt(0, /*deleteEnabled=*/true);
  // Runs inside the viewer's delete, taking the thumbnails off the screen and dropping the
  // fixture's hold on them while the viewer is still at work.
  delegate_->onDelete = [this] {
    for (const auto& thumb : thumbs_) { thumb->removeFromSuperview(); }
    thumbs_.clear();
  };
  ASSERT_TRUE(ui_.driver->ui().tapText("删除"));
  ASSERT_EQ(viewer->pages().size(), 2u);
  EXPECT_EQ(viewer->pages()[0]->image(), pictures[1]);
  EXPECT_EQ(viewer->pages()[1]->image(), pictures[2]);
  // The remaining pages close the gap: they stand at x 0 and 320, and the content is two pages
  // wide, 640.
  EXPECT_EQ(viewer->pages()[1]->frame().x(), 320);
  EXPECT_EQ(viewer->pagingView()->contentSize().width, 640);
  EXPECT_EQ(viewer->pagingView()->contentOffset().x, 0);
  EXPECT_EQ(viewer->indexLabel()->text(), "1 / 2");

  // Pages to the second photo and deletes it, so the viewer has to step back to the one before,
  // now without any source views.
  viewer->pagingView()->setContentOffset({320, 0});
  viewer->deleteCurrentPhoto();
  ASSERT_EQ(viewer->pages().size(), 1u);
  EXPECT_EQ(viewer->pages()[0]->image(), pictures[1]);
  EXPECT_EQ(viewer->pages()[0]->frame().x(), 0);
  EXPECT_EQ(viewer->currentPhotoIndex(), 0);
  EXPECT_TRUE(viewer->isShown());
}

TEST_F(PhotoViewerTest, ATapOnThePhotoClosesAndDeleteIsOffUnlessAsked) {
  auto viewer = shownAt(0, /*deleteEnabled=*/false);
  EXPECT_TRUE(viewer->deleteButton()->isHidden());
  ASSERT_TRUE(ui_.driver->ui().tap(viewer->pages()[0]));
  env_.fastForwardBy(PhotoViewer::kFadeSeconds);
  EXPECT_FALSE(viewer->isShown());
  // Closing by a tap takes the same fade but tells the delegate of no delete.
  EXPECT_TRUE(delegate_->deleted.empty());
}

TEST_F(PhotoViewerTest, AnAddressShowsTheSourcePictureUntilItLoads) {
  auto viewer = PhotoViewer::create();
  // The second photo's source is an empty weak pointer: it has no picture to show, but keeps its
  // page and its place in the count.
  viewer->setPhotos({{"not an address", thumbs_[2]}, {"", std::weak_ptr<ImageView>()}});
  viewer->show();
  // Checked straight after show(), with no time run, so the thumbnail's picture must be in place
  // from the start.
  EXPECT_EQ(viewer->pages()[0]->image(), thumbs_[2]->image());
  EXPECT_FALSE(viewer->pages()[1]->image());
  EXPECT_EQ(viewer->indexLabel()->text(), "1 / 2");

  auto empty = PhotoViewer::create();
  // With no photos set, show() leaves the viewer unshown, so callers need not check for an empty
  // list first.
  empty->show();  // nothing to show
  EXPECT_FALSE(empty->isShown());
}

}  // namespace
}  // namespace ui
