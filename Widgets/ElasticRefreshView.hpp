#pragma once

#include "Platform/ui/Color.hpp"
#include "Platform/ui/View.hpp"

#include <memory>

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
class ElasticRefreshView : public ui::View {
 public:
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

 protected:
  ElasticRefreshView() : ui::View(ui::Rect()) {}

  std::weak_ptr<ElasticRefreshViewDelegate> delegate_;
  double upInset_ = 0;
  bool missWhenApplying_ = false;
  ui::Color bodyColor_ = ui::Color::gray();
  ui::Color skinColor_ = ui::Color::gray();
  ui::Color shadowColor_ = ui::Color::gray();
  double lineWidth_ = 1;
  double shadowBlur_ = 0;
  bool loading_ = false;
};
