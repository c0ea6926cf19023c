#pragma once

#include "Widgets/PullViewBase.hpp"

#include <memory>
#include <optional>
#include <string>

class PullToLoadMoreChatHisView;

/// What the chat history header asks of its owner; both optional.
class PullToLoadMoreChatHisViewDelegate {
 public:
  virtual ~PullToLoadMoreChatHisViewDelegate() = default;
  // The header entered loading: load the earlier messages, then call finishedLoading.
  virtual void pullToRefreshViewShouldRefresh(PullToLoadMoreChatHisView& /*view*/) {}
  // Asked for the last update when answersPullToRefreshViewLastUpdated (it is not shown).
  virtual bool answersPullToRefreshViewLastUpdated() const { return false; }
  virtual double pullToRefreshViewLastUpdated(PullToLoadMoreChatHisView& /*view*/) { return 0; }
};

/// A pull-down header that asks for earlier chat history: pulling the content down by
/// more than 65 points arms it ("松开即可加载..."), releasing starts the load
/// ("加载中...", the content held down by a top inset of 60) and tells the delegate once;
/// finishedLoading goes back to "下拉加载更多历史记录...". While loading, dragging keeps a
/// top inset of min(−y, 60), none once y ≥ 0. The owner adds it to the scroll view
/// (frame (0, −H, W, H) for the scroll view's bounds W × H when made). Its last-update
/// line is made but never placed and stays empty. Main thread only.
class PullToLoadMoreChatHisView : public PullViewBase {
 public:
  static std::shared_ptr<PullToLoadMoreChatHisView> create(const std::shared_ptr<ui::ScrollView>& scrollView);

  static constexpr base::ClassInfo kClass{"PullToLoadMoreChatHisView", &PullViewBase::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  std::shared_ptr<PullToLoadMoreChatHisViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<PullToLoadMoreChatHisViewDelegate> delegate) { delegate_ = std::move(delegate); }

  // Only in state 2: back to state 0 inside a 0.3 s animation; otherwise nothing.
  void finishedLoading() override;
  // Asks the delegate for its date as the other headers do, and leaves the line empty.
  void refreshLastUpdatedDate() override;

 private:
  explicit PullToLoadMoreChatHisView(const ui::Rect& frame)
      : PullViewBase(frame, {"下拉加载更多历史记录...", "松开即可加载...", "加载中..."}) {}

  void scrollViewOffsetDidChange(ui::ScrollView& scrollView) override;
  void applyInset(int state) override;
  std::optional<double> delegateLastUpdated() override;
  void askDelegateToLoad() override;

  std::weak_ptr<PullToLoadMoreChatHisViewDelegate> delegate_;
};
