#pragma once

#include "Platform/ui/ScrollView.hpp"

#include <memory>

/// The talk detail's outer scroll view: a touch that starts on a comment row (a table
/// cell's content view) turns its own scrolling off, so the drag moves the comment
/// table; any other touch turns it on again.
class RVScrollView2 : public ui::ScrollView {
 public:
  static std::shared_ptr<RVScrollView2> create(const ui::Rect& frame = {});

  static constexpr base::ClassInfo kClass{"RVScrollView2", &ui::ScrollView::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  std::shared_ptr<ui::View> hitTest(ui::Point point, const ui::Event* event) override;

 private:
  explicit RVScrollView2(const ui::Rect& frame) : ui::ScrollView(frame) {}
};
