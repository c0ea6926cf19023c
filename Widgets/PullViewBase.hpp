#pragma once

#include "Platform/ui/View.hpp"

#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace ui {
class ActivityIndicator;
class ImageView;
class Label;
class ScrollView;
}  // namespace ui

/// What the list's pull-down header (PullToRefreshView) and pull-up footer
/// (PullToLoadMore) share: the scroll view they watch, the state (0 idle, 1 armed,
/// 2 loading), a status line with a text per state, a last-update line, an arrow and a
/// spinner. The subclasses lay these out and react to the scroll view's offset.
///
/// The scroll view is held weakly: the view is normally its subview, and a strong
/// reference back would keep both alive for ever. Main thread only.
class PullViewBase : public ui::View {
 public:
  enum State : int { kIdle = 0, kArmed = 1, kLoading = 2 };
  // How far past the edge a drag must go to arm (strictly more than this).
  static constexpr double kArmDistance = 65;
  // The largest inset a loading view keeps open.
  static constexpr double kLoadingInset = 60;
  // The arrow's turn and fade.
  static constexpr double kArrowSeconds = 0.1;
  // Entering loading on release, and leaving it in finishedLoading.
  static constexpr double kStartSeconds = 0.2;
  static constexpr double kFinishSeconds = 0.3;

  // The status line's text in each state.
  struct Texts {
    std::string idle;
    std::string armed;
    std::string loading;
  };

  ~PullViewBase() override;

  static constexpr base::ClassInfo kClass{"PullViewBase", &ui::View::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  int state() const { return state_; }
  // Applies the state's texts, spinner, arrow and (in the header) content inset; entering
  // idle also refreshes the last-update line. Setting the current state again re-applies it.
  void setState(int state);
  // Ends a load: only in state 2, inside a 0.3 s animation, back to state 0 (the footer
  // also hides). Any other time it does nothing, so lists may call it from every reply
  // handler, also when they sent nothing.
  virtual void finishedLoading() = 0;

  // Moves the observation to another scroll view (null: watches nothing).
  std::shared_ptr<ui::ScrollView> scrollView() const { return scrollView_.lock(); }
  void setScrollView(const std::shared_ptr<ui::ScrollView>& scrollView);

  const std::shared_ptr<ui::Label>& statusLabel() const { return statusLabel_; }
  const std::shared_ptr<ui::Label>& lastUpdatedLabel() const { return lastUpdatedLabel_; }
  const std::shared_ptr<ui::ImageView>& arrowImage() const { return arrowImage_; }
  const std::shared_ptr<ui::ActivityIndicator>& activityView() const { return activityView_; }
  // The arrow's rotation in radians: π (pointing the way to pull) or 2π (armed).
  double arrowTurn() const { return arrowTurn_; }

  // Starts (true) or stops the spinner and fades the arrow out (true) or in, in 0.1 s
  // when animated, else at once.
  void showActivity(bool shouldShow, bool animated);
  // Turns the arrow to a full turn (flipped) or half a turn, in 0.1 s.
  void setImageFlipped(bool flipped);
  // "最后更新时间: " and the delegate's date, or now, in the locale's medium date and time.
  virtual void refreshLastUpdatedDate();

 protected:
  PullViewBase(const ui::Rect& frame, Texts texts) : ui::View(frame), texts_(std::move(texts)) {}

  // Starts watching `scrollView`; subclasses call it once they are made.
  void watch(const std::shared_ptr<ui::ScrollView>& scrollView);
  // Every set of the scroll view's content offset, while this view lives.
  virtual void scrollViewOffsetDidChange(ui::ScrollView& scrollView) = 0;
  const std::string& statusText(int state) const;
  // The state's effect on the scroll view's content inset; none unless overridden.
  virtual void applyInset(int state) { (void)state; }
  // The delegate's date for the last-update line, when it answers for one.
  virtual std::optional<double> delegateLastUpdated() = 0;
  // Releasing an armed view: state 2 inside a 0.2 s animation, then the delegate asked.
  void startLoading();
  virtual void askDelegateToLoad() = 0;

  // The rule of a header above the content, for the headers' overrides. While dragging:
  // idle and pulled more than 65 points arms, armed and back within 0 < −y < 65 disarms,
  // loading keeps a top inset of min(−y, 60) (none once y ≥ 0); released while armed it
  // starts loading. The header follows the content sideways.
  void followPullDown(ui::ScrollView& scrollView);
  // A header's inset: 60 on top while loading, none otherwise (the content then closes up).
  void applyTopInset(int state);
  // Only in state 2: back to state 0 inside a 0.3 s animation.
  void endLoading();

  std::shared_ptr<ui::Label> statusLabel_;
  std::shared_ptr<ui::Label> lastUpdatedLabel_;
  std::shared_ptr<ui::ImageView> arrowImage_;
  std::shared_ptr<ui::ActivityIndicator> activityView_;

 private:
  void stopWatching();

  Texts texts_;
  int state_ = kIdle;
  double arrowTurn_ = 0;
  std::weak_ptr<ui::ScrollView> scrollView_;
};
