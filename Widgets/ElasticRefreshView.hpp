#pragma once

#include "Platform/ui/Color.hpp"
#include "Platform/ui/View.hpp"

#include <memory>

namespace ui {
class ActivityIndicator;
class ScrollView;
}  // namespace ui

class ElasticRefreshView;

/// What the elastic pull-down control asks of its list.
class ElasticRefreshViewDelegate {
 public:
  virtual ~ElasticRefreshViewDelegate() = default;
  // Pulled past the threshold and released: refresh, then call endRefresh.
  virtual void slimeRefreshStartRefresh(ElasticRefreshView& view) = 0;
};

/// The elastic ("slime") pull-down control that the chat screen and the conversation
/// list place at the top of their tables. The table passes on its scroll and
/// end-of-drag events; a pull past the threshold calls the delegate once.
///
/// The control fills the gap the pull opens above the content: a drop hangs from the
/// top and stretches towards the content, its lower end shrinking, until the pull
/// reaches kThreshold. Released there, it starts refreshing: the list keeps kLoadingHeight
/// points open above the content with a spinner, and the delegate is asked once;
/// endRefresh closes the gap. Released short of the threshold it shrinks back with the
/// content (or, with missWhenApplying, is hidden until the next pull).
class ElasticRefreshView : public ui::View {
 public:
  static constexpr double kThreshold = 80;      // pull (points) that arms the refresh
  static constexpr double kLoadingHeight = 44;  // gap kept open while refreshing
  static constexpr double kRadius = 15;         // the drop's upper end
  static constexpr double kMinRadius = 5;       // its lower end at full stretch
  static constexpr double kMargin = 5;          // above and below the drop

  static std::shared_ptr<ElasticRefreshView> create();

  static constexpr base::ClassInfo kClass{"ElasticRefreshView", &ui::View::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  void setDelegate(std::weak_ptr<ElasticRefreshViewDelegate> delegate) { delegate_ = std::move(delegate); }
  // The table's top inset the control rests against.
  void setUpInset(double inset) { upInset_ = inset; }
  // The control disappears when pulled back without refreshing.
  void setMissWhenApplying(bool miss) { missWhenApplying_ = miss; }
  void setBodyColor(const ui::Color& color) { bodyColor_ = color; }
  void setSkinColor(const ui::Color& color) { skinColor_ = color; }
  void setShadowColor(const ui::Color& color) { shadowColor_ = color; }
  void setLineWidth(double width) { lineWidth_ = width; }
  void setShadowBlur(double blur) { shadowBlur_ = blur; }

  // Forwarded by the table.
  void scrollViewDidScroll();
  void scrollViewDidEndDraging();
  // Ends the refreshing state (nothing when not refreshing).
  void endRefresh();
  bool loading() const { return loading_; }
  // How far the content is pulled down past the resting inset (0 when not pulled).
  double pullDistance() const;

  void layoutSubviews() override;
  void renderContent(ui::ImageContext& context) const override;

 protected:
  ElasticRefreshView();

  std::weak_ptr<ElasticRefreshViewDelegate> delegate_;
  double upInset_ = 0;
  bool missWhenApplying_ = false;
  ui::Color bodyColor_ = ui::Color::gray();
  ui::Color skinColor_ = ui::Color::gray();
  ui::Color shadowColor_ = ui::Color::gray();
  double lineWidth_ = 1;
  double shadowBlur_ = 0;
  bool loading_ = false;

 private:
  std::shared_ptr<ui::ScrollView> scrollView() const;
  // Sizes the control to the gap above the content.
  void follow(double gap);

  std::shared_ptr<ui::ActivityIndicator> indicator_;
  bool missed_ = false;  // pulled back without refreshing, with missWhenApplying
};
