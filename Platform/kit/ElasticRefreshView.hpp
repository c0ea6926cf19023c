#pragma once

#include "Platform/ui/Color.hpp"
#include "Platform/ui/View.hpp"

#include <memory>
#include <string>

namespace ui {

class ActivityIndicator;
class ElasticRefreshView;
class ScrollView;

/// What an elastic refresh view tells its delegate; optional.
class ElasticRefreshViewDelegate {
 public:
  virtual ~ElasticRefreshViewDelegate() = default;
  // The drop broke off: load, then call endRefresh (at once is fine).
  virtual void slimeRefreshStartRefresh(ElasticRefreshView& refreshView) { (void)refreshView; }
};

/// A pull-down control that lives inside a scroll view (a table) above its content: as
/// the user pulls the content down, a drop hangs from the top edge and stretches; past
/// kBreakDistance it breaks off, a spinner takes its place and the delegate is told to
/// refresh. While it loads, a finger lifted keeps the spinner in view (the scroll view's
/// top inset grows by kLoadingHeight) until endRefresh gives the room back over 0.3 s.
/// The owner forwards the scroll view's did-scroll and did-end-dragging events. With
/// slimeMissWhenGoingBack the drop vanishes as soon as the pull goes back, instead of
/// shrinking, until the content rests at its top again. The delegate is held weakly.
class ElasticRefreshView : public View {
 public:
  enum class State { idle, pulling, loading };
  static constexpr double kHeight = 32;
  static constexpr double kStartRadius = 13;
  static constexpr double kBreakDistance = 80;
  static constexpr double kLoadingHeight = 44;
  static constexpr double kEndSeconds = 0.3;

  static std::shared_ptr<ElasticRefreshView> create();

  static constexpr base::ClassInfo kClass{"ElasticRefreshView", &View::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  std::shared_ptr<ElasticRefreshViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<ElasticRefreshViewDelegate> delegate) { delegate_ = std::move(delegate); }
  // The scroll view's own top inset, which the pull starts from.
  double upInset() const { return upInset_; }
  void setUpInset(double inset);
  bool slimeMissWhenGoingBack() const { return missWhenGoingBack_; }
  void setSlimeMissWhenGoingBack(bool miss) { missWhenGoingBack_ = miss; }

  // The drop's look.
  const Color& bodyColor() const { return bodyColor_; }
  void setBodyColor(const Color& color) { bodyColor_ = color; }
  const Color& skinColor() const { return skinColor_; }
  void setSkinColor(const Color& color) { skinColor_ = color; }
  const Color& shadowColor() const { return shadowColor_; }
  void setShadowColor(const Color& color) { shadowColor_ = color; }
  double lineWidth() const { return lineWidth_; }
  void setLineWidth(double width) { lineWidth_ = width; }
  double shadowBlur() const { return shadowBlur_; }
  void setShadowBlur(double blur) { shadowBlur_ = blur; }

  State state() const { return state_; }
  bool isLoading() const { return state_ == State::loading; }
  // How far the content is pulled below its resting top now.
  double pullDistance() const { return pull_; }
  // Whether the drop is drawn now (pulled, not broken, not vanished).
  bool isShowingSlime() const;
  const std::shared_ptr<ActivityIndicator>& activityIndicator() const { return spinner_; }

  // The owner's forwards.
  void scrollViewDidScroll(ScrollView& scrollView);
  void scrollViewDidEndDraging(ScrollView& scrollView);
  // Ends a refresh; nothing when none runs.
  void endRefresh();

  void renderContent(ImageContext& context) const override;

 protected:
  ElasticRefreshView();
  void didMoveToSuperview() override;

 private:
  void rest();
  ScrollView* scrollView() const;

  std::weak_ptr<ElasticRefreshViewDelegate> delegate_;
  double upInset_ = 0;
  bool missWhenGoingBack_ = false;
  Color bodyColor_ = Color::gray();
  Color skinColor_ = Color::gray();
  Color shadowColor_ = Color::gray();
  double lineWidth_ = 1;
  double shadowBlur_ = 4;
  State state_ = State::idle;
  double pull_ = 0;
  bool missing_ = false;
  bool broken_ = false;
  bool insetHeld_ = false;
  std::shared_ptr<ActivityIndicator> spinner_;
};

}  // namespace ui
