#pragma once

#include "Platform/ui/ScrollView.hpp"

#include <memory>
#include <string>

/// The segment container's paging scroll view. Every touch that starts inside it sets
/// whether it may page: not over a conversation row (ChatListCell) or a friend row
/// (RVFriendCell) or their subclasses, nor on a slider; anywhere else it pages again.
/// The rows are recognised by class name, since the kit knows nothing of the screens.
class RVScrollView : public ui::ScrollView {
 public:
  static std::shared_ptr<RVScrollView> create(const ui::Rect& frame = {});

  static constexpr base::ClassInfo kClass{"RVScrollView", &ui::ScrollView::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  // The platform's hit view, answered as is. The row is looked for in the hit view's
  // superview (system 8.0 and later) or its superview's superview (before 8.0), as the
  // rows of those systems nest their content one level deeper.
  std::shared_ptr<ui::View> hitTest(ui::Point point, const ui::Event* event) override;

 private:
  explicit RVScrollView(const ui::Rect& frame) : ui::ScrollView(frame) {}
};
