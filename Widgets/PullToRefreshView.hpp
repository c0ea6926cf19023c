#pragma once

#include "Platform/ui/Color.hpp"
#include "Widgets/PullViewBase.hpp"

#include <memory>
#include <string>

class PullToRefreshView;

/// What the list's pull-down header asks of the list; every method is optional.
class PullToRefreshViewDelegate {
 public:
  virtual ~PullToRefreshViewDelegate() = default;
  // The header entered loading: reload the list from its first page, then call
  // finishedLoading from the reply handlers (success and failure alike).
  virtual void pullToRefreshViewShouldRefresh(PullToRefreshView& /*view*/) {}
  // The date of the last update to show, when answersPullToRefreshViewLastUpdated;
  // otherwise the header shows the current moment.
  virtual bool answersPullToRefreshViewLastUpdated() const { return false; }
  virtual double pullToRefreshViewLastUpdated(PullToRefreshView& /*view*/) { return 0; }
};

/// The pull-down header of a list, placed just above the content: pulling the content
/// down by more than 65 points arms it, releasing then asks the delegate to reload (once
/// per release) and keeps the list pushed down 60 points, showing "加载中...", until
/// finishedLoading.
///
/// While dragging: armed and −65 < y < 0 disarms; loading keeps a top inset of
/// min(−y, 60) (none once y ≥ 0); idle and y < −65 arms. An offset that jumps from
/// below −65 to 0 or more in one step leaves it armed. The list adds the header to the
/// scroll view and sets its delegate.
class PullToRefreshView : public PullViewBase {
 public:
  // Laid out for the scroll view's bounds now (W × H): the header is (0, −H, W, H) and
  // follows its superview's width. Watches the scroll view from now on, in state 0 (which
  // zeroes the scroll view's content inset).
  static std::shared_ptr<PullToRefreshView> create(const std::shared_ptr<ui::ScrollView>& scrollView);

  static constexpr base::ClassInfo kClass{"PullToRefreshView", &PullViewBase::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  std::shared_ptr<PullToRefreshViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<PullToRefreshViewDelegate> delegate) { delegate_ = std::move(delegate); }

  void finishedLoading() override;
  // The text colour of both lines.
  void setShowColor(const ui::Color& color);

  const std::shared_ptr<ui::ImageView>& backgroundView() const { return background_; }

 private:
  explicit PullToRefreshView(const ui::Rect& frame)
      : PullViewBase(frame, {"下拉可以刷新...", "松开即可刷新...", "加载中..."}) {}

  void scrollViewOffsetDidChange(ui::ScrollView& scrollView) override;
  void applyInset(int state) override;
  std::optional<double> delegateLastUpdated() override;
  void askDelegateToLoad() override;

  std::weak_ptr<PullToRefreshViewDelegate> delegate_;
  std::shared_ptr<ui::ImageView> background_;
};
