/*
 * The decision rides on hit testing: the base class's answer is returned unchanged, and a null hit
 * leaves scrolling on.
 */
#include "Community/RVScrollView2.hpp"

std::shared_ptr<RVScrollView2> RVScrollView2::create(const ui::Rect& frame) {
  return std::shared_ptr<RVScrollView2>(new RVScrollView2(frame));
}

std::shared_ptr<ui::View> RVScrollView2::hitTest(ui::Point point, const ui::Event* event) {
  auto hit = ui::ScrollView::hitTest(point, event);
  setScrollEnabled(!(hit && hit->isKindOfClass("TableViewCellContentView")));
  return hit;
}
