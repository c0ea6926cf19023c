#pragma once

#include "Widgets/PullViewBase.hpp"

#include <memory>
#include <string>

class PullToLoadMore;

/// What the list's pull-up footer asks of the list; every method is optional.
class PullToLoadMoreViewDelegate {
 public:
  virtual ~PullToLoadMoreViewDelegate() = default;
  // The footer entered loading: load the next page, then call finishedLoading from the
  // reply handlers (success and failure alike, and also when nothing was asked).
  virtual void PullToLoadMoreViewShouldRefresh(PullToLoadMore& /*view*/) {}
  // The date of the last update to show, when answersPullToLoadMoreViewLastUpdated;
  // otherwise the footer shows the current moment.
  virtual bool answersPullToLoadMoreViewLastUpdated() const { return false; }
  virtual double PullToLoadMoreViewLastUpdated(PullToLoadMore& /*view*/) { return 0; }
};

/// The pull-up footer of a list, placed just below the content (at the list's bottom
/// edge while the content is shorter than the list): pulling up by more than 65 points
/// past the end arms it, releasing then asks the delegate for the next page (once per
/// release) and shows "加载中..." until finishedLoading, which also hides the footer
/// until the next drag. Entering loading changes no inset, so the list settles at its
/// end with the footer below the visible area.
///
/// While dragging, with d = scrollViewOffsetFromBottom: idle and d > 65 arms; armed and
/// 0 < d < 65 disarms; loading sets a bottom inset of min(y, 60) with y the offset
/// itself (none once d ≤ 0). The list adds the footer to the scroll view and sets its
/// delegate; after its content changed it may also replace the footer by a new one.
class PullToLoadMore : public PullViewBase {
 public:
  // W, Hs: the scroll view's bounds size; Y: the larger of its frame height and content
  // height; a size of 0 or less is replaced by the main screen's. The footer is
  // (0, Y, W, Hs), visible, follows its superview's width, watches the scroll view from
  // now on and is in state 0; lastScrollHeight starts as Y before that replacement.
  static std::shared_ptr<PullToLoadMore> create(const std::shared_ptr<ui::ScrollView>& scrollView);

  static constexpr base::ClassInfo kClass{"PullToLoadMore", &PullViewBase::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  std::shared_ptr<PullToLoadMoreViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<PullToLoadMoreViewDelegate> delegate) { delegate_ = std::move(delegate); }

  void finishedLoading() override;

  // How far the view's bottom has passed the content's end (for content shorter than
  // the view: the offset itself). First moves the footer to the content's end when the
  // content height changed since it was last placed.
  double scrollViewOffsetFromBottom(ui::ScrollView& scrollView);
  // The content height the footer was last placed for.
  float lastScrollHeight() const { return lastScrollHeight_; }

 private:
  explicit PullToLoadMore(const ui::Rect& frame)
      : PullViewBase(frame, {"上拉可以加载更多...", "松开即可加载更多...", "加载中..."}) {}

  void scrollViewOffsetDidChange(ui::ScrollView& scrollView) override;
  std::optional<double> delegateLastUpdated() override;
  void askDelegateToLoad() override;

  std::weak_ptr<PullToLoadMoreViewDelegate> delegate_;
  float lastScrollHeight_ = 0;
};
